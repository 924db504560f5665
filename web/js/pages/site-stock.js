// The site stock page: for one place (a project's site or the store) every material it planned, got,
// moved, used and holds, with the plan typed in its rows and the over-plan and low-stock flags; under
// it the movements at the place, with the ledgers' search, period, totals, CSV, print and history.

import { csvNumber, csvText, saveFile } from '../csv.js';
import { STORE, movedCost, movementsOf, placeFigures, placeRows, planOf, rowTotals } from '../figures/site-stock.js';
import { storeRecord } from '../db.js';
import { emptyState } from '../empty-state.js';
import { bx, projectName, tr } from '../i18n.js';
import { searchText } from '../ledger-table.js';
import { movementModal, qtyShown } from '../movement-form.js';
import { periodFields, periodTest, readPeriod, showPeriodFields } from '../period.js';
import { REPORT_STYLE, businessHead } from '../print.js';
import { pageHead, render, showPage } from '../shell.js';
import { db } from '../state.js';
import { itemsOf, showItems, windowTable } from '../row-window.js';
import { tableTools } from '../tables.js';
import { $, esc, money, num, today } from '../util.js';

// The place on view (a project's id, or STORE), kept while the application runs.
let chosenPlace = null;

// The place on view: the one chosen while it exists, else the first project, else the store.
export function currentPlace() {
  const ids = db.projects.filter(p => p && typeof p.id === 'string').map(p => p.id);
  if (chosenPlace === STORE || ids.includes(chosenPlace)) return chosenPlace;
  return ids.length ? ids[0] : STORE;
}

const materialName = m => bx(m.nameBn, m.nameEn) || String(m.id);

// The project with the id, found from an index made once per list of projects.
let projectIndex = { list: null, byId: new Map() };

function projectById(id) {
  if (projectIndex.list !== db.projects) {
    const byId = new Map();
    for (const p of db.projects) if (p && !byId.has(p.id)) byId.set(p.id, p);
    projectIndex = { list: db.projects, byId };
  }
  return projectIndex.byId.get(id);
}

// A place's name: the project's name in the language, the store, or the id of a project no longer there.
export function placeName(place) {
  if (place === STORE) return tr('store');
  const p = projectById(place);
  return p ? projectName(p) || place : String(place ?? '');
}

// The columns of the stock table: header, cell markup, CSV cells.
function stockColumns(place) {
  const q = key => r => qtyShown(r[key], r.material.unit || '');
  const figure = (word, key) => ({ head: tr(word), cell: r => esc(q(key)(r)), csv: [[tr(word), r => csvNumber(r[key])]] });
  const planCell = r => (place === STORE ? '—'
    : `<input class="planQty" type="number" min="0" step="any" data-material="${esc(r.material.id)}" value="${r.planned || ''}" aria-label="${esc(tr('planQty'))}">`);
  return [
    { head: tr('stockMaterial'), cell: r => `<b>${esc(materialName(r.material))}</b>`, csv: [[tr('stockMaterial'), r => materialName(r.material)], [tr('unit'), r => r.material.unit]] },
    { head: tr('planned'), cell: planCell, csv: [[tr('planned'), r => csvNumber(r.planned)]] },
    figure('delivered', 'delivered'), figure('movedIn', 'in'), figure('movedOut', 'out'), figure('used', 'used'),
    { head: tr('inStock'), cell: r => `<b>${esc(q('stock')(r))}</b>`, csv: [[tr('inStock'), r => csvNumber(r.stock)]] },
    {
      head: tr('planUsed'), cell: r => (r.share === null ? '—' : `${esc(qtyShown(Math.round(r.share)))}%`),
      csv: [[tr('planUsed') + ' %', r => (r.share === null ? '' : Math.round(r.share * 10) / 10)]]
    },
    {
      head: tr('status'), cell: flags,
      csv: [[tr('status'), r => [r.over ? tr('over') : '', r.low ? tr('low') : ''].filter(Boolean).join(', ')]]
    },
    { head: tr('stockValue'), cell: r => money(r.value), csv: [[tr('stockValue'), r => Math.round(r.value * 100) / 100]], total: rows => money(rowTotals(rows).value) }
  ];
}

function flags(r) {
  return (r.over ? `<span class="status low">${esc(tr('over'))}</span> ` : '') +
    (r.low ? `<span class="status hold">${esc(tr('low'))}</span>` : '') +
    (r.short > 0 ? ` <span class="status low">⚠</span>` : '');
}

function stockRow(columns, r) {
  const cls = 'stockRow' + (r.over ? ' over' : '') + (r.low ? ' low' : '') + (r.short > 0 ? ' short' : '');
  return `<tr class="${cls}" data-material="${esc(r.material.id)}" data-place="${esc(r.place)}" data-planned="${r.planned}"` +
    ` data-delivered="${r.delivered}" data-in="${r.in}" data-out="${r.out}" data-used="${r.used}" data-stock="${r.stock}">` +
    columns.map(c => `<td>${c.cell(r)}</td>`).join('') + '</tr>';
}

function totalsRow(columns, rows) {
  return '<tr class="totals">' + columns.map((c, i) => `<td>${c.total ? c.total(rows) : i === 0 ? esc(tr('total')) : ''}</td>`).join('') + '</tr>';
}

// The columns of the movements table.
function movementColumns(cost) {
  const byId = new Map();
  for (const m of db.materials) if (m && !byId.has(m.id)) byId.set(m.id, m);
  const material = v => byId.get(v.material);
  const name = v => (material(v) ? materialName(material(v)) : String(v.material ?? ''));
  const unit = v => (material(v) ? material(v).unit || '' : '');
  const to = v => (v.kind === 'transfer' || v.kind === 'return' ? placeName(v.to) : '');
  const text = (head, f) => ({ head, cell: v => esc(f(v)), csv: [[head, f]] });
  return [
    text(tr('date'), v => v.date ?? ''), text(tr('kind'), v => tr('kind_' + v.kind)), text(tr('stockMaterial'), name),
    text(tr('mvFrom'), v => placeName(v.from)), text(tr('mvTo'), to),
    { head: tr('qty'), cell: v => esc(qtyShown(num(v.qty), unit(v))) + (v.kind === 'count' ? `<br><small>${esc(tr('used'))}: ${esc(qtyShown(num(v.used)))}</small>` : ''),
      csv: [[tr('qty'), v => csvNumber(v.qty)], [tr('unit'), unit], [tr('used'), v => (v.kind === 'count' ? csvNumber(v.used) : '')]] },
    { head: tr('movedCost'), cell: v => (cost(v) ? money(cost(v)) : ''), csv: [[tr('movedCost'), v => Math.round(cost(v) * 100) / 100]],
      total: list => money(list.reduce((s, v) => s + cost(v), 0)) },
    text(tr('note'), v => v.note ?? '')
  ];
}

function movementRow(columns, v) {
  const id = esc(v.id);
  return `<tr class="movementRow" data-id="${id}" data-date="${esc(v.date)}">` + columns.map(c => `<td>${c.cell(v)}</td>`).join('') +
    `<td class="actions"><button type="button" class="ghost editMovement" data-id="${id}">${esc(tr('edit'))}</button> ` +
    `<button type="button" class="danger delMovement" data-id="${id}">${esc(tr('delete'))}</button></td></tr>`;
}

function movementTotals(columns, list) {
  return '<tr class="totals">' + columns.map((c, i) => `<td>${c.total ? c.total(list) : i === 0 ? esc(tr('total')) : ''}</td>`).join('') +
    '<td class="actions"></td></tr>';
}

// The movements at `place` (from it or to it), newest first by date, stored order within a date.
function placeMovements(place) {
  const list = movementsOf(db).filter(v => v && typeof v === 'object' && (v.from === place || ((v.kind === 'transfer' || v.kind === 'return') && (v.kind === 'return' ? STORE : v.to) === place)));
  return list.map((v, i) => [v, i]).sort((a, b) => (String(b[0].date ?? '') > String(a[0].date ?? '') ? 1 : String(b[0].date ?? '') < String(a[0].date ?? '') ? -1 : b[1] - a[1])).map(x => x[0]);
}

// The figures of the last draw, for the filters, CSV and print.
let drawn = null;

export function siteStock() {
  const place = currentPlace();
  const rows = placeRows(db, place, placeFigures(db));
  const { cost } = movedCost(db);
  const columns = stockColumns(place);
  const mcolumns = movementColumns(cost);
  const moves = placeMovements(place);
  drawn = { place, rows, columns, mcolumns, moves };
  const options = db.projects.filter(p => p && typeof p.id === 'string').map(p => [p.id, projectName(p) || p.id]).concat([[STORE, tr('store')]])
    .map(([id, name]) => `<option value="${esc(id)}"${id === place ? ' selected' : ''}>${esc(name)}</option>`).join('');
  const shorts = rows.filter(r => r.short > 0).map(r => `<div class="notice warn stockshort" data-material="${esc(r.material.id)}"><b>${esc(materialName(r.material))}</b>: ` +
    esc(place === STORE ? tr('storeShort').replace('{short}', qtyShown(r.short, r.material.unit || ''))
      : tr('siteShort').replace('{stock}', qtyShown(r.stock, r.material.unit || ''))) + '</div>').join('');
  const stockTable = rows.length ? windowTable({
    className: 'rows stocktable',
    head: '<tr>' + columns.map(c => `<th>${esc(c.head)}</th>`).join('') + '</tr>',
    items: rows, row: r => stockRow(columns, r), foot: totalsRow(columns, rows)
  }) : `<div class="notice">${esc(tr('noStockRows'))}</div>`;
  const moveTable = windowTable({
    className: 'rows movementtable',
    head: '<tr>' + mcolumns.map(c => `<th>${esc(c.head)}</th>`).join('') + `<th>${esc(tr('action'))}</th></tr>`,
    items: moves, row: v => movementRow(mcolumns, v), foot: movementTotals(mcolumns, moves)
  });
  return pageHead(esc(tr('siteStock')), esc(tr('siteStockSub')),
    `<button type="button" id="addMovement" class="primary">＋ ${esc(tr('addMovement'))}</button>` +
    `<button type="button" id="siteStockPrint" class="ghost">🖨 ${esc(tr('print'))}</button>` +
    `<button type="button" id="movementCsv" class="ghost">⇩ ${esc(tr('movementCsv'))}</button>` + tableTools()) +
    '<div class="toolbar ledgerfilters stockfilters">' +
    `<label class="stockplace">${esc(tr('stockPlace'))} <select id="stockPlace" class="search">${options}</select></label>` +
    `<input id="stockSearch" class="search" type="text" placeholder="${esc(tr('search'))}">` + periodFields('stock') + '</div>' +
    (db.materials.length ? '' : emptyState('materials')) + shorts +
    `<div class="panel"><div class="tablewrap">${stockTable}</div>${planAdder(place, rows)}</div>` +
    `<h3 class="stockmovestitle">${esc(tr('movements'))}: ${esc(placeName(place))}</h3>` +
    `<div class="panel tablewrap">${moves.length ? '' : `<div class="notice">${esc(tr('noMovementsHere'))}</div>`}${moveTable}</div>`;
}

// Under a site's table: a material not yet in its rows and its planned quantity, added to the plan.
function planAdder(place, rows) {
  if (place === STORE) return '';
  const shownIds = new Set(rows.map(r => r.material.id));
  const rest = db.materials.filter(m => m && typeof m.id === 'string' && !shownIds.has(m.id));
  if (!rest.length) return '';
  return '<div class="toolbar planadder">' +
    `<select id="planMaterial" class="search" aria-label="${esc(tr('stockMaterial'))}">${rest.map(m => `<option value="${esc(m.id)}">${esc(materialName(m))}</option>`).join('')}</select>` +
    `<input id="planNewQty" class="search" type="number" min="0" step="any" placeholder="${esc(tr('planQty'))}" aria-label="${esc(tr('planQty'))}">` +
    `<button type="button" id="addPlan" class="ghost">＋ ${esc(tr('addPlan'))}</button></div>`;
}

// Opens the page at `place`.
export function openSiteStock(place) {
  chosenPlace = place;
  showPage('siteStock');
}

export function chooseStockPlace() {
  chosenPlace = $('#stockPlace').value;
  render();
}

export function chooseStockPeriod() {
  showPeriodFields('stock');
  filterStock();
}

// Narrows the stock rows by the search text (the material's name) and the movements by the search text
// and the period, over the figures of the draw; the totals follow everything shown, drawn or not.
export function filterStock() {
  if (!drawn) return;
  const q = $('#stockSearch').value.toLowerCase();
  const inPeriod = periodTest(readPeriod('stock'));
  const stock = $('#main table.stocktable');
  if (stock) {
    const rows = drawn.rows.filter(r => q === '' || searchText(drawn.columns.slice(0, 1), r).includes(q));
    showItems(stock, rows);
    stock.tFoot.innerHTML = totalsRow(drawn.columns, rows);
  }
  const moves = $('#main table.movementtable');
  if (moves) {
    const list = drawn.moves.filter(v => (!inPeriod || inPeriod(v.date == null ? '' : String(v.date))) && (q === '' || searchText(drawn.mcolumns, v).includes(q)));
    showItems(moves, list);
    moves.tFoot.innerHTML = movementTotals(drawn.mcolumns, list);
  }
}

const shownRows = () => itemsOf($('#main table.stocktable'));
const shownMoves = () => itemsOf($('#main table.movementtable'));

// The CSV of the stock rows shown (the page's table export).
export function siteStockCsv() {
  if (!drawn) return null;
  return [[[tr('stockPlace'), r => placeName(r.place)]].concat(drawn.columns.flatMap(c => c.csv)), shownRows()];
}

// Saves the movements shown as "Movra-movements-<date>.csv".
export function movementsCsv() {
  if (!drawn) return;
  saveFile(`Movra-movements-${today()}.csv`, csvText(drawn.mcolumns.flatMap(c => c.csv), shownMoves()), 'text/csv;charset=utf-8');
}

// Prints the place's stock rows and the movements shown, under the business head. A blocked pop-up does
// nothing.
export function printSiteStock() {
  if (!drawn) return;
  const win = window.open('', '_blank', 'width=900,height=700');
  if (!win) return;
  const plain = html => String(html).replace(/<input[^>]*value="([^"]*)"[^>]*>/g, '$1');
  const table = (columns, list, extra) => '<table><tr>' + columns.map(c => `<th>${esc(c.head)}</th>`).join('') + '</tr>' +
    list.map(r => '<tr>' + columns.map(c => `<td>${plain(c.cell(r))}</td>`).join('') + '</tr>').join('') + extra + '</table>';
  const rows = shownRows();
  const moves = shownMoves();
  win.document.write(`<html><head><meta charset="UTF-8"><title>${esc(tr('siteStock'))}</title>` +
    `<style>${REPORT_STYLE}</style></head><body>` +
    businessHead(db.settings, `<b>${esc(tr('siteStock'))}</b><br>${esc(placeName(drawn.place))}<br>${today()}`) +
    table(drawn.columns, rows, totalsRow(drawn.columns, rows)) +
    `<h3>${esc(tr('movements'))}</h3>` + table(drawn.mcolumns, moves, movementTotals(drawn.mcolumns, moves).replace('<td class="actions"></td>', '')) +
    '<script>window.print()<\/script></body></html>');
  win.document.close();
}

export function addMovement() {
  movementModal(null, { from: currentPlace() });
}

// Stores the plan of the place's project for one material: `text` as typed (empty takes the material
// out of the plan). A quantity that is no number of 0 or more is refused with a message, nothing saved.
async function storePlan(materialId, text) {
  const place = currentPlace();
  const project = db.projects.find(p => p && p.id === place);
  if (!project) return false;
  const qty = text.trim() === '' ? null : Number(text);
  if (qty !== null && !(Number.isFinite(qty) && qty >= 0)) {
    alert(tr('planBad'));
    return false;
  }
  const plan = Array.isArray(project.materialPlan) ? project.materialPlan.filter(l => !(l && l.material === materialId)) : [];
  if (qty !== null) plan.push({ material: materialId, qty });
  if (!(await storeRecord('projects', Object.assign({}, project, { materialPlan: plan })))) return false;
  render();
  return true;
}

export async function changePlan(input) {
  if (!(await storePlan(input.dataset.material, input.value))) {
    const project = db.projects.find(p => p && p.id === currentPlace());
    input.value = planOf(project).get(input.dataset.material) || '';
  }
}

export function addPlanLine() {
  const material = $('#planMaterial').value;
  if (material) storePlan(material, $('#planNewQty').value);
}
