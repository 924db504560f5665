// The printed measured bill: the business head, the subcontractor, the work order and bill numbers, a
// line per order line with the ordered quantity, what earlier bills measured, this bill and the total to
// date, then the gross, retention, advance recovered and the net in figures and in words, and the
// signature lines of the subcontractor and the site engineer.

import { qtyText } from './bill-form.js';
import { orderById, orderParty, subBillRows } from './figures/subcontracts.js';
import { tr } from './i18n.js';
import { BILL_STYLE } from './bill-print.js';
import { businessHead } from './print.js';
import { db, lang } from './state.js';
import { takaInWords } from './taka-in-words.js';
import { esc, money, num } from './util.js';

// Opens the bill in the current language in a new window and starts printing there. A blocked pop-up
// does nothing.
export function printSubBill(bill) {
  if (!bill) return;
  const win = window.open('', '_blank', 'width=900,height=700');
  if (!win) return;
  win.document.write(subBillDocument(db, bill, lang));
  win.document.close();
}

// The printed bill's document in the language `language` (its words are the page's language).
export function subBillDocument(books, bill, language) {
  const digits = language === 'en' ? 'en' : 'bn';
  const m = n => money(n, digits);
  const q = n => qtyText(n, language);
  const order = orderById(books, bill.order) || { id: bill.order, no: '', lines: [], project: '' };
  const party = orderParty(books, order);
  const title = tr('subBillTitle').replace('{no}', q(bill.no));
  const cell = text => `<td class="num">${text}</td>`;
  const rows = subBillRows(books, order, bill).filter(r => r.qty || r.prev).map(r =>
    `<tr${r.over ? ' class="over"' : ''}><td>${esc(r.item)}${r.over ? ` <b>▲ ${esc(tr('overOrder'))}</b>` : ''}</td><td>${esc(r.unit)}</td>` +
    cell(m(r.rate)) + cell(q(r.ordered)) + cell(q(r.prev)) + cell(q(r.qty)) + cell(q(r.toDate)) + cell(m(r.amount)) + '</tr>').join('');
  const figure = (label, value, cls = '') => `<tr${cls ? ` class="${cls}"` : ''}><td>${label}</td>${cell(value)}</tr>`;
  return `<html lang="${digits}"><head><meta charset="UTF-8"><title>${esc(title)}</title><style>${BILL_STYLE}` +
    'tr.over td{background:#eee}</style></head><body>' +
    businessHead(books.settings || {}, `<div class="title">${esc(title)}</div>${esc(tr('orderTitle').replace('{no}', q(order.no)))}<br>${esc(tr('date'))}: ${esc(bill.date)}`) +
    '<div class="parties"><div>' +
    `<b>${esc(tr('subcontractor'))}:</b> ${esc(party ? party.name : '')}${party && party.trade ? ` (${esc(party.trade)})` : ''}` +
    (party && party.phone ? `<br><b>${esc(tr('phone'))}:</b> ${esc(party.phone)}` : '') +
    `<br><b>${esc(tr('project'))}:</b> ${esc(order.project)}</div></div>` +
    '<table><tr>' + ['item', 'unit', 'rate', 'ordered', 'prevQty', 'thisQty', 'toDateQty', 'thisAmount'].map(k => `<th>${esc(tr(k))}</th>`).join('') + '</tr>' +
    rows + '</table>' +
    '<table class="figures">' + figure(`<b>${esc(tr('gross'))}</b>`, `<b>${m(bill.gross)}</b>`) +
    figure(`${esc(tr('retention'))} (${q(num(bill.retentionRate))}%)`, '− ' + m(bill.retention)) +
    figure(esc(tr('advance')), '− ' + m(bill.advance)) +
    figure(esc(tr('net')), m(bill.net), 'net') + '</table>' +
    `<div class="words">${esc(tr('inWords'))}: ${esc(takaInWords(bill.net, language))}</div>` +
    (bill.note ? `<p>${esc(tr('note'))}: ${esc(bill.note)}</p>` : '') +
    `<div class="sig"><span>${esc(tr('partySign'))}</span><span>${esc(tr('siteEngineerSign'))}</span></div>` +
    '<script>window.print()<\/script></body></html>';
}
