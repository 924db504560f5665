// The ledger tables: the seven ledgers' columns, their rows and totals, and the records of the rows
// shown, for the ledger pages, the quick-add form and the CSV export.

import { csvNumber } from './csv.js';
import { wagesEarned } from './figures/labour.js';
import { tr } from './i18n.js';
import { readPeriod } from './period.js';
import { RECEIPT } from './posting.js';
import { db, page } from './state.js';
import { appendRow, rowGroups } from './tables.js';
import { $, $$, esc, money, num, own, shown, sumOf } from './util.js';

// Collections whose form-made records carry `total`, the product of `qty` and `rate`.
export const TOTALLED = ['estimates', 'purchases'];

// Ledger columns: the header, the cell's markup, the CSV cells as [header, value] pairs and, for money
// columns, the markup of the totals cell over a list of records.
function textColumn(head, key) {
  return { head, cell: r => shown(r[key]), csv: [[head, r => r[key]]] };
}

function numberColumn(head, key) {
  return { head, cell: r => shown(r[key]), csv: [[head, r => csvNumber(r[key])]] };
}

function moneyColumn(head, key, value = r => num(r[key])) {
  return { head, cell: r => money(value(r)), csv: [[head, value]], total: list => money(sumOf(list, value)) };
}

// The seven ledger pages: page id → collection, sub-title (Bengali, English) and columns.
export const LEDGERS = {
  clients: {
    type: 'clients', sub: ['ক্লায়েন্ট ও প্রজেক্টভিত্তিক বকেয়া', 'Clients and project dues'],
    columns: () => [
      textColumn(tr('name'), 'name'), textColumn(tr('phone'), 'phone'), textColumn(tr('project'), 'project'),
      moneyColumn(tr('contract'), 'contract'), moneyColumn(tr('paid'), 'paid'), moneyColumn(tr('due'), 'due')
    ]
  },
  estimates: {
    type: 'estimates', sub: ['কাজের পরিমাণ, দর ও মোট এস্টিমেট', 'Quantity, rate and estimate'],
    columns: () => [
      textColumn('ID', 'id'), textColumn(tr('project'), 'project'), textColumn(tr('item'), 'item'),
      numberColumn(tr('qty'), 'qty'), textColumn(tr('unit'), 'unit'), rateColumn(tr('rate'), 'rate'),
      moneyColumn(tr('total'), 'total')
    ]
  },
  purchase: {
    type: 'purchases', sub: ['প্রজেক্টভিত্তিক মালামাল ক্রয়', 'Project material purchases'],
    columns: () => [
      textColumn(tr('date'), 'date'), textColumn(tr('project'), 'project'), textColumn(tr('supplier'), 'supplier'),
      textColumn(tr('item'), 'material'),
      {
        head: tr('qty'), cell: r => shown(r.qty) + ' ' + shown(r.unit),
        csv: [[tr('qty'), r => csvNumber(r.qty)], [tr('unit'), r => r.unit]]
      },
      rateColumn(tr('rate'), 'rate'), moneyColumn(tr('total'), 'total'), moneyColumn(tr('paid'), 'paid'),
      moneyColumn(tr('due'), 'due', r => num(r.total) - num(r.paid))
    ]
  },
  workers: {
    type: 'workers', sub: ['শ্রমিক, উপস্থিতি, দৈনিক মজুরি ও বকেয়া', 'Workers, attendance, daily wages and dues'],
    columns: () => [
      textColumn(tr('date'), 'date'), textColumn(tr('name'), 'name'), textColumn(tr('phone'), 'phone'),
      textColumn(tr('role'), 'role'), textColumn(tr('project'), 'project'), rateColumn(tr('daily'), 'daily'),
      numberColumn(tr('present'), 'present'), moneyColumn(tr('earned'), 'earned', wagesEarned),
      moneyColumn(tr('paid'), 'paid'), moneyColumn(tr('due'), 'due')
    ]
  },
  suppliers: {
    type: 'suppliers', sub: ['সরবরাহকারী ও পাওনা', 'Suppliers and payable'],
    columns: () => [
      textColumn(tr('name'), 'name'), textColumn(tr('phone'), 'phone'), textColumn(tr('category'), 'category'),
      moneyColumn(tr('due'), 'due')
    ]
  },
  payments: {
    type: 'payments', sub: ['ক্লায়েন্ট কিস্তি ও সরবরাহকারী/শ্রমিক পেমেন্ট', 'Client receipts and supplier/worker payments'],
    columns: () => [
      textColumn(tr('date'), 'date'), textColumn(tr('project'), 'project'),
      {
        head: tr('type'), cell: r => `<span class="status ${r.type === RECEIPT ? 'ok' : 'low'}">${esc(r.type)}</span>`,
        csv: [[tr('type'), r => r.type]]
      },
      textColumn(tr('party'), 'party'), paymentAmountColumn(), textColumn(tr('method'), 'method'),
      textColumn(tr('note'), 'note')
    ]
  },
  expenses: {
    type: 'expenses', sub: ['সাইটভিত্তিক দৈনিক খরচ', 'Daily project expenses'],
    columns: () => [
      textColumn(tr('date'), 'date'), textColumn(tr('project'), 'project'), textColumn(tr('category'), 'category'),
      textColumn(tr('note'), 'note'), moneyColumn(tr('amount'), 'amount')
    ]
  }
};

// A rate is money per unit: shown as money, exported as a number, never added into a total.
function rateColumn(head, key) {
  return { head, cell: r => money(r[key]), csv: [[head, r => num(r[key])]] };
}

// Payments mix money received and money paid out, so their total shows the two apart.
function paymentAmountColumn() {
  return Object.assign(moneyColumn(tr('amount'), 'amount'), {
    total: list => `${esc(tr('receipts'))}: ${money(sumOf(list.filter(r => r.type === RECEIPT), r => r.amount))}<br>` +
      `${esc(tr('payouts'))}: ${money(sumOf(list.filter(r => r.type !== RECEIPT), r => r.amount))}`
  });
}

// A ledger table in stored order. Each row carries its record's place in the list (data-at) and its date
// (data-date) and ends with the edit and delete buttons; the totals row sums the money columns.
export function recordTable(columns, records) {
  return '<table class="rows"><thead><tr>' + columns.map(c => `<th>${esc(c.head)}</th>`).join('') +
    `<th>${esc(tr('action'))}</th></tr></thead>` +
    rowGroups(records.map((r, at) => ledgerRow(columns, r, at))) +
    `<tfoot>${totalsRow(columns, records)}</tfoot></table>`;
}

// Parties (clients, suppliers, workers) have a statement besides the edit and delete buttons.
const PARTY_LISTS = ['clients', 'suppliers', 'workers'];

// The row of the record `r`, at place `at` of its list.
function ledgerRow(columns, r, at) {
  return `<tr data-at="${at}" data-date="${esc(r.date)}">` + columns.map(c => `<td>${c.cell(r)}</td>`).join('') +
    entryButtons(r, at) + '</tr>';
}

function entryButtons(r, at) {
  const id = esc(r.id);
  const type = LEDGERS[page].type;
  return '<td class="actions">' + (PARTY_LISTS.includes(type)
    ? `<button type="button" class="ghost statement" data-member="${type}" data-at="${at}">${esc(tr('statement'))}</button> ` : '') +
    `<button type="button" class="ghost editentry" data-id="${id}">${esc(tr('edit'))}</button> ` +
    `<button type="button" class="danger delentry" data-id="${id}">${esc(tr('delete'))}</button></td>`;
}

// The totals row over `records`: the word "total" in the first cell, a sum under each money column.
function totalsRow(columns, records) {
  return '<tr class="totals">' +
    columns.map((c, i) => `<td>${c.total ? c.total(records) : i === 0 ? esc(tr('total')) : ''}</td>`).join('') +
    '<td class="actions"></td></tr>';
}

// The rows of the ledger table on the page, in stored order.
export function ledgerRows() {
  return $$('#main tbody tr[data-at]');
}

// The totals row follows the rows shown.
export function showTotals() {
  const foot = $('#main tfoot');
  if (foot) foot.innerHTML = totalsRow(LEDGERS[page].columns(), shownEntries());
}

// Shows the record just appended to the list of the ledger on view as its last row and counts it in
// the totals, instead of drawing the page again. False when the page is drawn again as before: another
// page, the estimates page (its total notice follows its lines), or a search or period narrowing the
// table (drawing clears them, so the new row shows).
export function showAddedRow(type, record) {
  const ledger = LEDGERS[page];
  const table = $('#main table.rows');
  const list = db[type];
  if (!ledger || ledger.type !== type || page === 'estimates' || !table || list[list.length - 1] !== record) return false;
  if ($('#ledgerSearch').value !== '' || readPeriod('ledger').period !== 'all') return false;
  appendRow(table, ledgerRow(ledger.columns(), record, list.length - 1));
  $$('#main .emptystate').forEach(el => el.remove());
  showTotals();
  return true;
}

// The records of the rows shown on the ledger page, in stored order.
export function shownEntries() {
  const list = db[LEDGERS[page].type];
  return ledgerRows().filter(row => !row.classList.contains('hidden')).map(row => list[Number(row.dataset.at)]);
}

// The record of the ledger row that holds `button`.
export function rowEntry(button) {
  return db[LEDGERS[page].type][Number(button.closest('tr').dataset.at)];
}

// The CSV columns and the records of the rows shown, when a ledger page is on view; else null.
export function ledgerCsv() {
  return own(LEDGERS, page) ? [LEDGERS[page].columns().flatMap(c => c.csv), shownEntries()] : null;
}
