// The printed bill: the business head, the bill's number and parties, a line per item with what was
// billed before and to date, the deductions with their rates, and the net in figures and in words.

import { billedQuantities, earlierBills } from './figures/bills.js';
import { projectEstimates, qtyText } from './bill-form.js';
import { projectName, tr } from './i18n.js';
import { businessHead, REPORT_STYLE } from './print.js';
import { projectNamed } from './posting.js';
import { db, lang } from './state.js';
import { takaInWords } from './taka-in-words.js';
import { esc, money, num } from './util.js';

// The print's lines: the bill's own lines in its order, then the project's estimate lines that earlier
// bills claimed and this one does not (this bill's quantity 0), so the paper shows all work to date.
// Each: { item, unit, rate, est (null when no estimate line), prev, qty, amount }.
export function billPrintLines(books, bill) {
  const before = billedQuantities(earlierBills(books, bill.project, num(bill.no)));
  const estimates = new Map(projectEstimates(books, bill.project).map(e => [e.id, e]));
  const lines = (Array.isArray(bill.lines) ? bill.lines : []).filter(l => l && typeof l === 'object');
  const out = lines.map(l => {
    const e = l.estimate ? estimates.get(l.estimate) : undefined;
    return { item: l.item, unit: l.unit, rate: num(l.rate), est: e ? num(e.qty) : null, prev: l.estimate ? before.get(l.estimate) || 0 : 0, qty: num(l.qty) };
  });
  const inBill = new Set(lines.map(l => l.estimate).filter(Boolean));
  for (const [id, e] of estimates) {
    if (!inBill.has(id) && before.get(id)) out.push({ item: e.item, unit: e.unit, rate: num(e.rate), est: num(e.qty), prev: before.get(id), qty: 0 });
  }
  return out.map(l => ({ ...l, amount: l.qty * l.rate }));
}

export const BILL_STYLE = REPORT_STYLE +
  '.title{font-size:17px;font-weight:bold;margin:0 0 4px}' +
  '.parties{display:flex;justify-content:space-between;gap:20px;margin-bottom:14px}' +
  'table.figures{width:auto;min-width:340px;margin-left:auto}' +
  'tr.net td{font-weight:bold;border-top:2px solid #111}' +
  '.words{border:1px solid #111;padding:8px;margin:6px 0 0;font-weight:bold}' +
  '.sig{margin-top:70px;display:flex;justify-content:space-between;gap:30px}' +
  '.sig span{width:230px;border-top:1px solid #111;text-align:center;padding-top:6px}';

// Opens the bill in the current language in a new window and starts printing there. A blocked pop-up
// does nothing.
export function printBill(bill) {
  if (!bill) return;
  const win = window.open('', '_blank', 'width=900,height=700');
  if (!win) return;
  win.document.write(billDocument(db, bill, lang));
  win.document.close();
}

// The printed bill's document in the language `language`.
export function billDocument(books, bill, language) {
  const digits = language === 'en' ? 'en' : 'bn';
  const m = n => money(n, digits);
  const q = n => (n === null ? '–' : qtyText(n, language));
  const s = books.settings || {};
  const project = projectNamed(books, bill.project);
  const title = tr(bill.final ? 'finalBillNo' : 'runningBillNo').replace('{no}', qtyText(bill.no, language));
  const num3 = text => `<td class="num">${text}</td>`;
  const rows = billPrintLines(books, bill).map(l => '<tr>' + `<td>${esc(l.item)}</td><td>${esc(l.unit)}</td>` +
    num3(m(l.rate)) + num3(q(l.est)) + num3(q(l.prev)) + num3(q(l.qty)) + num3(q(l.prev + l.qty)) + num3(m(l.amount)) + '</tr>').join('');
  const figure = (label, value, cls = '') => `<tr${cls ? ` class="${cls}"` : ''}><td>${label}</td>${num3(value)}</tr>`;
  const rate = (key, r) => `${esc(tr(key))} (${qtyText(r, language)}%)`;
  const deductions = [
    [rate('retention', num(bill.retentionRate)), bill.retention], [esc(tr('advance')), bill.advance],
    [rate('ait', num(bill.aitRate)), bill.ait], [rate('vat', num(bill.vatRate)), bill.vat]
  ].filter(([, v]) => num(v) !== 0).map(([label, v]) => figure(label, '− ' + m(v))).join('');
  return `<html lang="${digits}"><head><meta charset="UTF-8"><title>${esc(title)}</title><style>${BILL_STYLE}</style></head><body>` +
    businessHead(s, `<div class="title">${esc(title)}</div>${esc(tr('date'))}: ${esc(bill.date)}`) +
    '<div class="parties"><div>' +
    `<b>${esc(tr('client'))}:</b> ${esc(bill.client)}<br><b>${esc(tr('project'))}:</b> ${esc(project ? projectName(project) || bill.project : bill.project)}` +
    (project && project.location ? `<br><b>${esc(tr('location'))}:</b> ${esc(project.location)}` : '') + '</div></div>' +
    '<table><tr>' + ['item', 'unit', 'rate', 'estQty', 'prevQty', 'thisQty', 'toDateQty', 'thisAmount'].map(k => `<th>${esc(tr(k))}</th>`).join('') + '</tr>' +
    rows + '</table>' +
    '<table class="figures">' + figure(`<b>${esc(tr('gross'))}</b>`, `<b>${m(bill.gross)}</b>`) + deductions +
    figure(esc(tr('net')), m(bill.net), 'net') + '</table>' +
    `<div class="words">${esc(tr('inWords'))}: ${esc(takaInWords(bill.net, language))}</div>` +
    (bill.note ? `<p>${esc(tr('note'))}: ${esc(bill.note)}</p>` : '') +
    `<div class="sig"><span>${esc(tr('contractorSign'))}</span><span>${esc(tr('engineerSign'))}</span></div>` +
    '<script>window.print()<\/script></body></html>';
}
