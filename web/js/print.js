// The printed quotation, report and statement, each in a window of its own.

import { loadCharts, printPictures } from './charts.js';
import { bx, projectName, tr } from './i18n.js';
import { estimateTotal } from './figures/estimates.js';
import { reportFigures } from './figures/report.js';
import { periodTest } from './period.js';
import { periodText, reportChartDefs } from './report-charts.js';
import { partyChequesBlock } from './cheques-in-hand.js';
import { currentStatement } from './statement.js';
import { db } from './state.js';
import { esc, money, shown, today } from './util.js';

// The head of a printed paper: the business's name, address and phone from the settings `s`, and
// `right` (markup) beside them.
export function businessHead(s, right) {
  return `<div class="head"><div><h2>${esc(s.company)}</h2><p>${esc(s.address)}<br>${esc(s.phone)}</p></div>` +
    `<div>${right}</div></div>`;
}

const QUOTATION_STYLE =
  'body{font-family:Arial,"Noto Sans Bengali";padding:30px;color:#111}' +
  'table{width:100%;border-collapse:collapse}' +
  'th,td{border:1px solid #aaa;padding:8px;text-align:left}' +
  'h2{margin:0}' +
  '.head{display:flex;justify-content:space-between;border-bottom:2px solid #111;padding-bottom:15px;margin-bottom:20px}' +
  '.sig{margin-top:60px;display:flex;justify-content:space-between}' +
  '.sig span{width:180px;border-top:1px solid #111;text-align:center;padding-top:6px}';

// Opens the quotation of all estimate lines in a new window and starts printing there. A blocked
// pop-up does nothing.
export function printEstimate() {
  const grand = estimateTotal(db.estimates);
  const win = window.open('', '_blank', 'width=900,height=700');
  if (!win) return;
  const s = db.settings;
  const rows = db.estimates.map(e => `<tr><td>${esc(e.project)}</td><td>${esc(e.item)}</td><td>${shown(e.qty)}</td>` +
    `<td>${esc(e.unit)}</td><td>${money(e.rate)}</td><td>${money(e.total)}</td></tr>`).join('');
  win.document.write('<html><head><meta charset="UTF-8"><title>Quotation</title>' +
    `<style>${QUOTATION_STYLE}</style></head><body>` +
    businessHead(s, `<b>ESTIMATE / QUOTATION</b><br>${today()}`) +
    '<table><tr><th>Project</th><th>Work / Item</th><th>Qty</th><th>Unit</th><th>Rate</th><th>Total</th></tr>' +
    rows + `<tr><td colspan="5"><b>Grand Total</b></td><td><b>${money(grand)}</b></td></tr></table>` +
    '<div class="sig"><span>Client Signature</span><span>Contractor Signature</span></div>' +
    '<script>window.print()<\/script></body></html>');
  win.document.close();
}

export const REPORT_STYLE =
  'body{font-family:Arial,"Noto Sans Bengali";padding:30px;color:#111;font-size:13px}' +
  'table{width:100%;border-collapse:collapse;margin-bottom:18px}' +
  'th,td{border:1px solid #aaa;padding:7px;text-align:left}' +
  'th{background:#f1f1f1}' +
  'td.num{text-align:right;white-space:nowrap}' +
  'h2{margin:0}' +
  'h3{margin:20px 0 8px;font-size:15px}' +
  '.head{display:flex;justify-content:space-between;border-bottom:2px solid #111;padding-bottom:15px;margin-bottom:20px}' +
  '.head div:last-child{text-align:right}' +
  'figure{margin:0 0 18px;break-inside:avoid}' +
  'figure img{display:block;width:100%;max-width:900px;border:1px solid #aaa}' +
  'figcaption{font-weight:bold;font-size:14px;margin-bottom:6px}' +
  '@media print{body{padding:0}tr{break-inside:avoid}}';

// Opens the report of the period `chosen` ({ period, month, from, to }): figures, charts, project lines
// and client dues in the current language, in a new window and starts printing there. The charts are pictures in greys and hatchings
// that a black-and-white printer keeps; without the chart library the report prints without them. A
// blocked pop-up does nothing.
export function printReport(chosen) {
  const f = reportFigures(db, periodTest(chosen));
  const win = window.open('', '_blank', 'width=900,height=700');
  if (!win) return;
  const defs = reportChartDefs(f);
  const pictures = printPictures(defs);
  const write = list => writeReport(win, chosen, f, defs, list);
  if (pictures) write(pictures);
  else loadCharts().then(() => write(printPictures(defs)), () => write([]));
}

function writeReport(win, chosen, f, defs, pictures) {
  const s = db.settings;
  const table = (heads, rows) => '<table>' + (heads ? '<tr>' + heads.map(h => `<th>${esc(h)}</th>`).join('') + '</tr>' : '') +
    rows.map(cells => '<tr>' + cells.map(([text, cls]) => `<td${cls ? ' class="num"' : ''}>${text}</td>`).join('') + '</tr>').join('') +
    '</table>';
  const amount = n => [money(n), true];
  const figures = [
    ['totalReceived', f.received], ['purchaseCost', f.purchaseCost], ['laborCost', f.labour],
    ['expenseCost', f.other]].concat(f.subcontract ? [['acctSubcontractCost', f.subcontract]] : [],
    [['profit', f.profit], ['inventoryValue', f.stock]]).concat(f.billed || f.taxAtSource ? [['billed', f.billed], ['taxAtSource', f.taxAtSource]] : [])
    .map(([key, n]) => [[esc(tr(key))], amount(n)]);
  const withBills = f.lines.some(l => l.billed || l.tax);
  const lines = f.lines.map(({ project: p, received, bought, spent, billed, tax }) =>
    [[esc(projectName(p))], amount(received), amount(bought), amount(spent)]
      .concat(withBills ? [amount(billed), amount(tax)] : []).concat([[shown(p.progress) + '%', true]]));
  const dues = db.clients.map(c => [[esc(c.name)], [shown(c.project)], amount(c.due)]);
  const period = chosen.period === 'all' ? '' : `<br>${esc(periodText(chosen))}`;
  const charts = pictures.map((src, i) => `<figure><figcaption>${esc(defs[i].title)}</figcaption>` +
    `<img src="${src}" alt="${esc(defs[i].title)}"></figure>`).join('');
  win.document.write(`<html><head><meta charset="UTF-8"><title>${esc(tr('reports'))}</title>` +
    `<style>${REPORT_STYLE}</style></head><body>` +
    businessHead(s, `<b>${esc(tr('reports'))}</b><br>${esc(bx('প্রজেক্ট, খরচ ও লাভের সারাংশ', 'Project, cost and profit summary'))}` +
      `${period}<br>${today()}`) +
    table(null, figures) + charts +
    `<h3>${esc(bx('প্রজেক্ট লাভ/ব্যয় চিত্র', 'Project financial view'))}</h3>` +
    table([tr('project'), tr('received'), tr('purchase'), tr('expenses')]
      .concat(withBills ? [tr('billed'), tr('taxAtSource')] : []).concat([tr('progress')]), lines) +
    `<h3>${esc(tr('clientDue'))}</h3>` +
    table([tr('client'), tr('project'), tr('due')], dues) +
    '<script>window.print()<\/script></body></html>');
  win.document.close();
}

// Opens the statement on view in the current language, with the business header and the party's
// cheques in hand under it, in a new window and starts printing there. A blocked pop-up does nothing.
export function printStatement() {
  const st = currentStatement();
  if (!st) return;
  const win = window.open('', '_blank', 'width=900,height=700');
  if (!win) return;
  const s = db.settings;
  const p = st.party;
  const cell = (text, n) => `<td${n ? ' class="num"' : ''}>${text}</td>`;
  const amount = n => (n ? money(n) : '');
  const row = r => '<tr>' + cell(esc(r.date)) + cell(esc(r.what)) + cell(amount(r.got), true) + cell(amount(r.gave), true) +
    cell(money(r.balance), true) + '</tr>';
  const period = st.from || st.to ? `${esc(st.from)} – ${esc(st.to)}` : esc(tr('periodAll'));
  const later = st.later === null ? '' : row({ date: st.to, what: tr('laterMovements'), balance: st.later });
  win.document.write(`<html><head><meta charset="UTF-8"><title>${esc(tr('statement'))}</title>` +
    `<style>${REPORT_STYLE}</style></head><body>` +
    businessHead(s, `<b>${esc(tr('statement'))}</b><br>${esc(p.name)}<br>${esc(p.phone)}<br>${period}<br>${today()}`) +
    '<table><tr>' + [tr('date'), tr('details'), tr('got'), tr('gave'), tr('balance')].map(h => `<th>${esc(h)}</th>`).join('') + '</tr>' +
    row({ date: st.from, what: tr('openingBalance'), balance: st.opening }) + st.rows.map(row).join('') + later +
    `<tr><td>${today()}</td><td><b>${esc(tr('closingBalance'))}</b></td><td></td><td></td><td class="num"><b>${money(st.closing)}</b></td></tr>` +
    '</table>' + partyChequesBlock(st.member, st.party) + '<script>window.print()<\/script></body></html>');
  win.document.close();
}
