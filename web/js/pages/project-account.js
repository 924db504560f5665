// The project's account: its contract and bills, cost against budget by kind, built, cost used and
// billed side by side with their warnings, the margin, the materials delivered and the month chart,
// for the period chosen above them; printed and exported as CSV.

import { chartBlock, drawCharts, loadCharts, locale, monthName, printPictures } from '../charts.js';
import { csvText, saveFile } from '../csv.js';
import { projectAccount, warningsOf } from '../figures/project-account.js';
import { bx, projectName, tr } from '../i18n.js';
import { periodFields, periodTest, readPeriod, showPeriodFields } from '../period.js';
import { businessHead, REPORT_STYLE } from '../print.js';
import { periodText } from '../report-charts.js';
import { pageHead, render, showPage, stat } from '../shell.js';
import { db } from '../state.js';
import { esc, money, today } from '../util.js';

// The project on view (its id) and the period chosen, kept while the application runs.
let shownId = null;
let chosen = { period: 'all', month: '', from: '', to: '' };

// Opens the account of the project with the id `id`, for all dates.
export function openProjectAccount(id) {
  shownId = id;
  chosen = { period: 'all', month: '', from: '', to: '' };
  showPage('projectAccount');
  window.scrollTo(0, 0);
}

// The period fields changed: the account is drawn again for the new period, the changed field keeping
// the focus.
export function chooseAccountPeriod(e) {
  showPeriodFields('account');
  chosen = readPeriod('account');
  const id = e && e.currentTarget.id;
  render();
  if (id) document.getElementById(id)?.focus();
}

// The project on view: the first with its id.
const shownProject = () => db.projects.find(p => p && p.id === shownId);

// The account of the project on view for the chosen period, or null when the project is gone.
function currentAccount() {
  const p = shownProject();
  return p ? projectAccount(db, p, periodTest(chosen)) : null;
}

// A percentage in the language's digits, one decimal at most; "—" when there is nothing to measure.
export function percent(n) {
  return n === null ? '—' : n.toLocaleString(locale(), { maximumFractionDigits: 1 }) + '%';
}

// The words of a warning's key ('costAhead' → 'acctCostAhead').
export const wordOf = k => 'acct' + k[0].toUpperCase() + k.slice(1);

// The plain-language warnings of a standing: [[key, warning, why]].
function warningTexts(s) {
  const fill = text => text.replace('{used}', percent(s.costUsed)).replace('{built}', percent(s.built))
    .replace('{billed}', percent(s.billedShare));
  return warningsOf(s).map(k => [k, tr(wordOf(k)), fill(tr(wordOf(k) + 'Why'))]);
}

// The cost kinds as the account holds them: [key of the words, figures].
const kinds = a => [['acctMaterialsCost', a.materials], ['acctLabourCost', a.labour], ['acctOtherCost', a.other],
  ['acctSubcontractCost', a.subcontract]];

// A bar of `value` percent (at most 100 wide), marked over when above 100.
function bar(value, cls = '') {
  const width = value === null ? 0 : Math.min(Math.max(value, 0), 100);
  return `<span class="meter ${cls}${value !== null && value > 100 ? ' over' : ''}"><i style="width:${width}%"></i></span>`;
}

// The cost table: a row per kind with its budget and the share used, the other cost's categories under
// it, and the total.
function costTable(a) {
  const used = k => `<td class="num">${percent(k.used)}${bar(k.used)}</td>`;
  const rows = kinds(a).map(([key, k]) =>
    `<tr><th scope="row">${esc(tr(key))}</th><td class="num">${money(k.cost)}</td><td class="num">${k.budget ? money(k.budget) : esc(tr('acctNoBudget'))}</td>${used(k)}</tr>` +
    (key === 'acctMaterialsCost' ? movedLines(a).map(([cls, word, v]) =>
      `<tr class="sub ${cls}"><th scope="row">${esc(tr(word))}</th><td class="num">${money(v)}</td><td></td><td></td></tr>`).join('') : '') +
    (key === 'acctOtherCost' ? a.categories.map(([name, v]) =>
      `<tr class="sub"><th scope="row">${esc(name)}</th><td class="num">${money(v)}</td><td></td><td></td></tr>`).join('') : ''));
  return '<div class="tablewrap"><table class="accounttable accountcost"><thead><tr>' +
    [tr('acctCostKind'), tr('acctCostToDate'), tr('acctBudget'), tr('acctUsedShare')].map(h => `<th scope="col">${esc(h)}</th>`).join('') +
    `</tr></thead><tbody>${rows.join('')}</tbody><tfoot><tr class="totals"><th scope="row">${esc(tr('acctTotalCost'))}</th>` +
    `<td class="num">${money(a.cost.cost)}</td><td class="num">${a.cost.budget ? money(a.cost.budget) : esc(tr('acctNoBudget'))}</td>${used(a.cost)}</tr></tfoot></table></div>`;
}

// The materials' cost apart, when cost moved in or out with the site's materials: [class, word, amount]
// (moved out as a negative amount).
function movedLines(a) {
  const m = a.moved;
  if (!m.in && !m.out) return [];
  return [['purchased', 'purchasedCost', m.purchased], ['movedin', 'movedInCost', m.in], ['movedout', 'movedOutCost', -m.out]];
}

// The site's materials today: planned, delivered, used and in stock per material, with the flags.
const QTY_DIGITS = { maximumFractionDigits: 3 };

function sitePanel(a) {
  const q = (n, unit) => esc(n.toLocaleString(locale(), QTY_DIGITS)) + (unit ? ' ' + esc(unit) : '');
  const flags = r => (r.over ? `<span class="status low">${esc(tr('over'))}</span> ` : '') + (r.low ? `<span class="status hold">${esc(tr('low'))}</span>` : '');
  const rows = a.site.rows;
  const body = rows.length
    ? '<div class="tablewrap"><table class="accounttable accountsite"><thead><tr>' +
      [tr('acctMaterial'), tr('planned'), tr('delivered'), tr('used'), tr('inStock'), ''].map(h => `<th scope="col">${esc(h)}</th>`).join('') +
      '</tr></thead><tbody>' + rows.map(r => `<tr class="siteRow${r.over ? ' over' : ''}${r.low ? ' low' : ''}" data-material="${esc(r.material.id)}">` +
        `<td>${esc(bx(r.material.nameBn, r.material.nameEn))}</td><td class="num">${q(r.planned, r.material.unit)}</td><td class="num">${q(r.delivered, r.material.unit)}</td>` +
        `<td class="num">${q(r.used, r.material.unit)}</td><td class="num">${q(r.stock, r.material.unit)}</td><td>${flags(r)}</td></tr>`).join('') +
      '</tbody></table></div>'
    : `<div class="notice">${esc(tr('noStockRows'))}</div>`;
  return `<section class="panel" aria-labelledby="siteTitle"><h3 id="siteTitle">${esc(tr('siteMaterials'))}</h3>${body}</section>`;
}

// Built, cost used and billed side by side, the warnings, and the margin.
function pacePanel(a) {
  const s = a.toDate;
  const gauge = (key, value, cls, none) => `<div class="pace ${cls}"><span>${esc(tr(key))}</span>` +
    `<b>${value === null ? esc(tr(none)) : percent(value)}</b>${bar(value, cls)}</div>`;
  const warnings = warningTexts(s);
  return `<section class="panel accountpace" aria-labelledby="paceTitle"><h3 id="paceTitle">${esc(tr('acctBuilt'))} • ${esc(tr('acctCostUsed'))} • ${esc(tr('acctBilledShare'))}</h3>` +
    '<div class="paces">' +
    gauge('acctBuilt', s.built, 'built', 'acctNoBudget') +
    gauge('acctCostUsed', s.costUsed, s.costAhead ? 'costuse warn' : 'costuse', 'acctNoBudget') +
    gauge('acctBilledShare', s.billedShare, s.billingBehind ? 'billuse warn' : 'billuse', 'acctNoContract') +
    '</div><div class="accountwarnings" role="status">' +
    (warnings.length
      ? warnings.map(([k, text, why]) => `<div class="notice warn accountwarn" data-warning="${k}"><b>⚠ ${esc(text)}</b><br>${esc(why)}</div>`).join('')
      : `<div class="notice ok accountok">${esc(tr('acctOnPace'))}</div>`) +
    '</div>' +
    `<div class="margin ${s.margin < 0 ? 'loss' : 'gain'}"><span>${esc(tr('acctMargin'))}</span><b id="accountMargin">${money(s.margin)}</b>` +
    `<small>${esc(tr('acctMarginWhy'))}</small></div>` +
    `<p class="accountnote">${esc(tr('acctToDateNote'))}</p></section>`;
}

// The month chart's series: running cost by kind, billed and received.
function monthSeries(m) {
  return [
    { label: tr('acctMaterialsCost'), data: m.materials, colour: 'materials', stack: 'cost' },
    { label: tr('acctLabourCost'), data: m.labour, colour: 'labour', stack: 'cost' },
    { label: tr('acctOtherCost'), data: m.other, colour: 'other', stack: 'cost' },
    { label: tr('acctSubcontractCost'), data: m.subcontract, colour: 'subcontract', stack: 'cost' },
    { label: tr('acctBilled'), data: m.billed, colour: 'contract', stack: 'billed' },
    { label: tr('received'), data: m.received, colour: 'in', stack: 'received' }
  ];
}

// The chart def of an account.
function chartDefs(a) {
  const m = a.months;
  const now = m.months.indexOf(today().slice(0, 7));
  return [{ id: 'accountChart', title: tr('acctAccountChart'), labels: m.months.map(x => monthName(x)), series: monthSeries(m), current: now >= 0 ? now : undefined }];
}

function monthBlock(a) {
  const m = a.months;
  const rows = m.months.map((x, i) => [esc(monthName(x, { month: 'long', year: 'numeric' })),
    money(m.materials[i]), money(m.labour[i]), money(m.other[i]), money(m.subcontract[i]), money(m.cost[i]), money(m.billed[i]), money(m.received[i])]);
  return chartBlock('accountChart', tr('acctAccountChart'),
    [tr('acctMonth'), tr('acctMaterialsCost'), tr('acctLabourCost'), tr('acctOtherCost'), tr('acctSubcontractCost'), tr('acctCumulativeCost'), tr('acctBilled'), tr('received')], rows, 'wide');
}

// The materials delivered: per material its quantity with unit and amount.
function deliveredPanel(a) {
  const body = a.delivered.length
    ? '<div class="tablewrap"><table class="accounttable accountdelivered"><thead><tr>' +
      [tr('acctMaterial'), tr('qty'), tr('amount')].map(h => `<th scope="col">${esc(h)}</th>`).join('') + '</tr></thead><tbody>' +
      a.delivered.map(d => `<tr><td>${esc(d.name)}</td><td class="num">${esc(d.qty.toLocaleString(locale(), { maximumFractionDigits: 3 }))} ${esc(d.unit)}</td>` +
        `<td class="num">${money(d.amount)}</td></tr>`).join('') + '</tbody></table></div>'
    : `<div class="notice">${esc(tr('acctNoDeliveries'))}</div>`;
  return `<section class="panel" aria-labelledby="deliveredTitle"><h3 id="deliveredTitle">${esc(tr('acctDelivered'))}</h3>${body}</section>`;
}

// The figures of the last draw, for the chart drawn after it.
let drawn = null;

export function drawAccountCharts() {
  if (drawn) drawCharts(chartDefs(drawn));
}

export function projectAccountPage() {
  const a = drawn = currentAccount();
  const back = `<button type="button" id="accountBack" class="ghost">← ${esc(tr('acctAllProjectsBack'))}</button>`;
  if (!a) {
    return pageHead(esc(tr('acctProjectAccount')), '', back) +
      `<div id="projectAccount" class="accountview"><div class="notice">${esc(tr('acctNoProject'))}</div></div>`;
  }
  const p = a.project;
  return pageHead(esc(tr('acctProjectAccount')) + ': ' + esc(projectName(p)), esc(tr('acctAccountSub')),
    back + `<button type="button" id="projectAccountPrint" class="ghost">🖨 ${esc(tr('print'))}</button>` +
    `<button type="button" id="projectAccountCsv" class="ghost">⇩ ${esc(tr('exportCsv'))}</button>`) +
    `<div id="projectAccount" class="accountview" data-id="${esc(p.id)}">` +
    `<div class="toolbar accountfilters">${periodFields('account', chosen)}</div>` +
    '<div class="cards accountcards">' +
    stat(esc(tr('contract')), money(a.contract)) +
    stat(esc(tr('acctEstimateTotal')), money(a.estimate)) +
    stat(esc(tr('acctBilled')), money(a.billed)) +
    stat(esc(tr('received')), money(a.received)) +
    stat(esc(tr('acctOutstanding')), money(a.outstanding)) +
    stat(esc(tr('acctRetentionHeld')), money(a.retention)) +
    '</div><div class="grid2 accountgrid">' +
    `<section class="panel" aria-labelledby="costTitle"><h3 id="costTitle">${esc(tr('acctCostToDate'))}</h3>${costTable(a)}</section>` +
    pacePanel(a) + '</div>' + monthBlock(a) + deliveredPanel(a) + sitePanel(a) + '</div>';
}

// The rows of the account as CSV: section, item, amount, budget, share used, quantity, unit.
function csvRows(a) {
  const s = a.toDate;
  const row = (section, item, amount = '', budget = '', used = '', qty = '', unit = '') => ({ section, item, amount, budget, used, qty, unit });
  const round = n => (n === null ? '' : Math.round(n * 10) / 10);
  const head = tr('acctProjectAccount');
  return [
    row(head, tr('contract'), a.contract), row(head, tr('acctEstimateTotal'), a.estimate), row(head, tr('acctBilled'), a.billed),
    row(head, tr('received'), a.received), row(head, tr('acctOutstanding'), a.outstanding), row(head, tr('acctRetentionHeld'), a.retention),
    ...kinds(a).flatMap(([key, k]) => [row(tr('acctCostToDate'), tr(key), k.cost, k.budget, round(k.used))]
      .concat(key === 'acctMaterialsCost' ? movedLines(a).map(([, word, v]) => row(tr('acctCostToDate'), `${tr(key)}: ${tr(word)}`, v)) : [])
      .concat(key === 'acctOtherCost' ? a.categories.map(([name, v]) => row(tr('acctCostToDate'), `${tr(key)}: ${name}`, v)) : [])),
    row(tr('acctCostToDate'), tr('acctTotalCost'), a.cost.cost, a.cost.budget, round(a.cost.used)),
    row(tr('acctToDateNote'), tr('acctBuilt'), '', '', round(s.built)),
    row(tr('acctToDateNote'), tr('acctCostUsed'), s.cost, s.budget.total, round(s.costUsed)),
    row(tr('acctToDateNote'), tr('acctBilledShare'), s.billed, a.contract, round(s.billedShare)),
    ...warningTexts(s).map(([, text, why]) => row(tr('acctToDateNote'), `${text}: ${why}`)),
    row(tr('acctToDateNote'), tr('acctMargin'), s.margin),
    ...a.delivered.map(d => row(tr('acctDelivered'), d.name, d.amount, '', '', d.qty, d.unit)),
    ...a.site.rows.flatMap(r => [['planned', r.planned], ['used', r.used], ['inStock', r.stock]].map(([word, n]) =>
      row(tr('siteMaterials'), `${bx(r.material.nameBn, r.material.nameEn)}: ${tr(word)}${word === 'used' && r.over ? ' (' + tr('over') + ')' : ''}`, '', '', '', n, r.material.unit)))
  ];
}

const fileName = p => String(p.nameEn || p.id || '').replace(/[\\/:*?"<>|\s]+/g, '_').slice(0, 40);

// Saves the account on view as "Movra-account-<project>-<date>.csv".
export function projectAccountCsv() {
  const a = currentAccount();
  if (!a) return;
  const columns = [[tr('acctAccountSection'), r => r.section], [tr('acctFigure'), r => r.item], [tr('amount'), r => r.amount],
    [tr('acctBudget'), r => r.budget], [tr('acctUsedShare') + ' %', r => r.used], [tr('qty'), r => r.qty], [tr('unit'), r => r.unit]];
  saveFile(`Movra-account-${fileName(a.project)}-${today()}.csv`, csvText(columns, csvRows(a)), 'text/csv;charset=utf-8');
}

// Opens the account on view, with the business head and the month chart as a picture, in a new window
// and starts printing there; without the chart library it prints without the picture. A blocked pop-up
// does nothing.
export function printProjectAccount() {
  const a = currentAccount();
  if (!a) return;
  const win = window.open('', '_blank', 'width=900,height=700');
  if (!win) return;
  const defs = chartDefs(a);
  const pictures = printPictures(defs);
  const write = list => writeAccount(win, a, defs, list);
  if (pictures) write(pictures);
  else loadCharts().then(() => write(printPictures(defs)), () => write([]));
}

function writeAccount(win, a, defs, pictures) {
  const table = (heads, rows) => '<table>' + (heads ? '<tr>' + heads.map(h => `<th>${esc(h)}</th>`).join('') + '</tr>' : '') +
    rows.map(cells => '<tr>' + cells.map(([text, n]) => `<td${n ? ' class="num"' : ''}>${text}</td>`).join('') + '</tr>').join('') + '</table>';
  const amount = n => [money(n), true];
  const s = a.toDate;
  const figures = [['contract', a.contract], ['acctEstimateTotal', a.estimate], ['acctBilled', a.billed], ['received', a.received],
    ['acctOutstanding', a.outstanding], ['acctRetentionHeld', a.retention]].map(([k, n]) => [[esc(tr(k))], amount(n)]);
  const costs = kinds(a).flatMap(([key, k]) => [[[esc(tr(key))], amount(k.cost), amount(k.budget), [percent(k.used), true]]]
    .concat(key === 'acctMaterialsCost' ? movedLines(a).map(([, word, v]) => [[' – ' + esc(tr(word))], amount(v), ['', false], ['', false]]) : [])
    .concat(key === 'acctOtherCost' ? a.categories.map(([name, v]) => [[' – ' + esc(name)], amount(v), ['', false], ['', false]]) : []))
    .concat([[[`<b>${esc(tr('acctTotalCost'))}</b>`], amount(a.cost.cost), amount(a.cost.budget), [percent(a.cost.used), true]]]);
  const paces = [[[esc(tr('acctBuilt'))], [percent(s.built), true]], [[esc(tr('acctCostUsed'))], [percent(s.costUsed), true]],
    [[esc(tr('acctBilledShare'))], [percent(s.billedShare), true]], [[`<b>${esc(tr('acctMargin'))}</b>`], amount(s.margin)]];
  const warnings = warningTexts(s).map(([, text, why]) => `<p><b>⚠ ${esc(text)}</b>: ${esc(why)}</p>`).join('');
  const delivered = a.delivered.map(d => [[esc(d.name)], [esc(d.qty.toLocaleString(locale(), { maximumFractionDigits: 3 })) + ' ' + esc(d.unit), true], amount(d.amount)]);
  const qty = (n, unit) => [esc(n.toLocaleString(locale(), QTY_DIGITS)) + ' ' + esc(unit), true];
  const site = a.site.rows.map(r => [[esc(bx(r.material.nameBn, r.material.nameEn)) + (r.over ? ` (${esc(tr('over'))})` : '') + (r.low ? ` (${esc(tr('low'))})` : '')],
    qty(r.planned, r.material.unit), qty(r.delivered, r.material.unit), qty(r.used, r.material.unit), qty(r.stock, r.material.unit)]);
  const period = chosen.period === 'all' ? '' : `<br>${esc(periodText(chosen))}`;
  const charts = pictures.map((src, i) => `<figure><figcaption>${esc(defs[i].title)}</figcaption><img src="${src}" alt="${esc(defs[i].title)}"></figure>`).join('');
  win.document.write(`<html><head><meta charset="UTF-8"><title>${esc(tr('acctProjectAccount'))}</title>` +
    `<style>${REPORT_STYLE}</style></head><body>` +
    businessHead(db.settings, `<b>${esc(tr('acctProjectAccount'))}</b><br>${esc(projectName(a.project))}${period}<br>${today()}`) +
    table(null, figures) +
    `<h3>${esc(tr('acctCostToDate'))}</h3>` + table([tr('acctCostKind'), tr('acctCostToDate'), tr('acctBudget'), tr('acctUsedShare')], costs) +
    `<h3>${esc(tr('acctToDateNote'))}</h3>` + table(null, paces) + warnings +
    charts +
    `<h3>${esc(tr('acctDelivered'))}</h3>` + (delivered.length ? table([tr('acctMaterial'), tr('qty'), tr('amount')], delivered) : `<p>${esc(tr('acctNoDeliveries'))}</p>`) +
    (site.length ? `<h3>${esc(tr('siteMaterials'))}</h3>` + table([tr('acctMaterial'), tr('planned'), tr('delivered'), tr('used'), tr('inStock')], site) : '') +
    '<script>window.print()<\/script></body></html>');
  win.document.close();
}

// Back to the projects page.
export function leaveProjectAccount() {
  showPage('projects');
}

