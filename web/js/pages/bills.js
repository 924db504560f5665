// The bills page: every running bill, newest first, with its figures and status; the search and period
// choice of the ledgers, and totals over the bills shown.

import { csvNumber } from '../csv.js';
import { billDeductions, billList, billStatus, billTotals, oldestFirst, settlingReceipts } from '../figures/bills.js';
import { historyEntry, saveWithHistory } from '../db.js';
import { emptyState } from '../empty-state.js';
import { tr } from '../i18n.js';
import { searchText } from '../ledger-table.js';
import { periodFields, periodTest, readPeriod, showPeriodFields } from '../period.js';
import { changeSet } from '../posting.js';
import { pageHead, render } from '../shell.js';
import { db, lang } from '../state.js';
import { itemsOf, showItems, windowTable } from '../row-window.js';
import { tableTools } from '../tables.js';
import { $, esc, money, num, shown } from '../util.js';

// The bill statuses and the class of their mark.
const STATUS_CLASS = { open: 'low', retention: 'hold', settled: 'ok' };

export function statusMark(bill) {
  const status = billStatus(bill);
  return `<span class="status ${STATUS_CLASS[status]}">${esc(tr('status_' + status))}</span>`;
}

// The columns of the bills table: header, cell markup, CSV cells and, for money, the totals cell.
function billColumns() {
  const moneyColumn = (head, value, total) => ({ head, cell: b => money(value(b)), csv: [[head, value]], total });
  return [
    { head: tr('project'), cell: b => shown(b.project), csv: [[tr('project'), b => b.project]] },
    { head: tr('client'), cell: b => shown(b.client), csv: [[tr('client'), b => b.client]] },
    {
      head: tr('billNo'), cell: b => shown(b.no) + (b.final ? ` <span class="pill">${esc(tr('finalBill'))}</span>` : ''),
      csv: [[tr('billNo'), b => csvNumber(b.no)], [tr('finalBill'), b => (b.final ? tr('finalBill') : '')]]
    },
    { head: tr('date'), cell: b => shown(b.date), csv: [[tr('date'), b => b.date]] },
    moneyColumn(tr('gross'), b => num(b.gross), t => t.gross),
    moneyColumn(tr('deductions'), billDeductions, t => t.gross - t.net),
    moneyColumn(tr('net'), b => num(b.net), t => t.net),
    moneyColumn(tr('received'), b => num(b.received), t => t.received),
    { head: tr('status'), cell: statusMark, csv: [[tr('status'), b => tr('status_' + billStatus(b))]] }
  ];
}

// The bills newest first (by date, then running number), each with its place in db.bills.
function newestFirst() {
  return billList(db).map((b, at) => ({ b, at }))
    .sort((x, y) => oldestFirst(y.b, x.b));
}

function billRow(columns, b, at) {
  const id = esc(b.id);
  return `<tr data-at="${at}" data-date="${esc(b.date)}">` + columns.map(c => `<td>${c.cell(b)}</td>`).join('') +
    `<td class="actions"><button type="button" class="ghost billPrint" data-id="${id}">🖨 ${esc(tr('print'))}</button> ` +
    `<button type="button" class="ghost editBill" data-id="${id}">${esc(tr('edit'))}</button> ` +
    `<button type="button" class="danger delBill" data-id="${id}">${esc(tr('delete'))}</button></td></tr>`;
}

// The totals row over `bills`: the money columns summed (billTotals).
function totalsRow(columns, bills) {
  const t = billTotals(bills);
  return '<tr class="totals">' + columns.map((c, i) => `<td>${c.total ? money(c.total(t)) : i === 0 ? esc(tr('total')) : ''}</td>`).join('') +
    '<td class="actions"></td></tr>';
}

export function bills() {
  const columns = billColumns();
  const list = newestFirst();
  const places = new Map(list.map(({ b, at }) => [b, at]));
  const items = list.map(x => x.b);
  const table = windowTable({
    className: 'rows billtable',
    head: '<tr>' + columns.map(c => `<th>${esc(c.head)}</th>`).join('') + `<th>${esc(tr('action'))}</th></tr>`,
    items,
    row: b => billRow(columns, b, places.get(b)),
    foot: totalsRow(columns, items)
  });
  return pageHead(esc(tr('bills')), esc(tr('billsSub')),
    `<button type="button" id="newBill" class="primary">＋ ${esc(tr('newBill'))}</button>` + tableTools()) +
    '<div class="toolbar ledgerfilters">' +
    `<input id="billSearch" class="search" type="text" placeholder="${esc(tr('search'))}">` + periodFields('bills') + '</div>' +
    (list.length ? '' : emptyState('bills')) +
    `<div class="panel tablewrap">${list.length ? table : `<div class="notice">${esc(tr('noBills'))}</div>`}</div>`;
}

export function chooseBillsPeriod() {
  showPeriodFields('bills');
  filterBills();
}

// Narrows the bills to those of any date that the search text and the period let through, read from the
// books in memory (rows drawn before are kept); the totals follow every bill shown, drawn or not.
export function filterBills() {
  const table = $('#main table.billtable');
  if (!table) return;
  const q = $('#billSearch').value.toLowerCase();
  const inPeriod = periodTest(readPeriod('bills'));
  const columns = billColumns();
  showItems(table, newestFirst().map(x => x.b)
    .filter(b => (!inPeriod || inPeriod(b.date == null ? '' : String(b.date))) && (q === '' || searchText(columns, b).includes(q))));
  const foot = $('#main tfoot');
  if (foot) foot.innerHTML = totalsRow(columns, shownBills());
}

// The bills shown, newest first (every one the search and the period let through); the CSV export writes
// these.
export function shownBills() {
  const table = $('#main table.billtable');
  return table ? itemsOf(table) : [];
}

export function billCsv() {
  return [billColumns().flatMap(c => c.csv), shownBills()];
}

export function billById(id) {
  return billList(db).find(b => b.id === id);
}

// Deletes the bill after asking; a bill that receipts settled (or that holds money received) is
// refused with a message naming those receipts, and nothing changes.
export async function deleteBill(id) {
  const bill = billById(id);
  if (!bill) return;
  const receipts = settlingReceipts(db, bill);
  if (receipts.length) {
    const list = receipts.map(p => `${p.id} (${p.date ?? ''}, ${money(p.amount, lang)})`).join(', ');
    alert(tr('billDeleteRefused').replace('{no}', bill.no).replace('{list}', list));
    return;
  }
  if (num(bill.received) !== 0) {
    alert(tr('billDeleteReceived').replace('{no}', bill.no).replace('{amount}', money(bill.received, lang)));
    return;
  }
  if (!confirm('Delete entry?')) return;
  const set = changeSet(db);
  set.put('bills', bill, null);
  if (await saveWithHistory([{ member: 'bills', before: bill, after: null }], [historyEntry('delete', 'bills', bill)], set.undo)) render();
}
