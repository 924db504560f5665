// The seven ledger pages: their columns, tables, totals, search and period filter.

import { csvNumber } from '../csv.js';
import { bx, tr } from '../i18n.js';
import { periodFields, periodTest, readPeriod, showPeriodFields } from '../period.js';
import { RECEIPT } from '../posting.js';
import { pageHead } from '../shell.js';
import { db, page } from '../state.js';
import { appendRow, rowGroups, tableTools } from '../tables.js';
import { emptyState } from '../empty-state.js';
import { $, $$, esc, money, num, shown, sumOf } from '../util.js';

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

// A worker's wages earned: the daily wage times the days present.
export function wagesEarned(w) {
  return num(w.daily) * num(w.present);
}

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

function addButton(type) {
  return `<button type="button" class="primary" data-addsimple="${type}">＋ ${esc(tr('add'))}</button>`;
}

// A ledger table in stored order. Each row carries its record's place in the list (data-at) and its date
// (data-date) and ends with the edit and delete buttons; the totals row sums the money columns.
function recordTable(columns, records) {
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

// The search field and the period choice above a ledger table.
function ledgerFilters() {
  return '<div class="toolbar ledgerfilters">' +
    `<input id="ledgerSearch" class="search" type="text" placeholder="${esc(tr('search'))}">` +
    periodFields('ledger') + '</div>';
}

// A ledger page: head with the add, export and history buttons (and `actions`), the filters, the table
// and, when given, `foot` under the table inside its panel.
function ledgerPage(pageId, actions = '', foot = '') {
  const { type, sub } = LEDGERS[pageId];
  const table = recordTable(LEDGERS[pageId].columns(), db[type]);
  return pageHead(esc(tr(pageId)), bx(sub[0], sub[1]), addButton(type) + actions + tableTools()) +
    ledgerFilters() + (db[type].length ? '' : emptyState(type)) +
    (foot ? `<div class="panel"><div class="tablewrap">${table}</div>${foot}</div>` : `<div class="panel tablewrap">${table}</div>`);
}

export function clients() {
  return ledgerPage('clients');
}

// The sum of the estimate lines' totals: the estimates page's notice and the quotation's grand total.
export function estimateTotal() {
  return db.estimates.reduce((sum, e) => sum + num(e.total), 0);
}

export function estimates() {
  const print = `<button type="button" id="printEstimate" class="ghost">🖨 ${esc(tr('print'))}</button>`;
  return ledgerPage('estimates', print, `<div class="notice">${esc(tr('total'))}: <b>${money(estimateTotal())}</b></div>`);
}

export function purchase() {
  return ledgerPage('purchase');
}

export function workers() {
  return ledgerPage('workers');
}

export function suppliers() {
  return ledgerPage('suppliers');
}

export function payments() {
  return ledgerPage('payments');
}

export function expenses() {
  return ledgerPage('expenses');
}

// The rows of the ledger table on the page, in stored order.
function ledgerRows() {
  return $$('#main tbody tr[data-at]');
}

// Each row's search text: the texts of its cells but the buttons, lower-cased, made on first use.
const rowTexts = new WeakMap();

function rowText(row) {
  let text = rowTexts.get(row);
  if (text === undefined) {
    text = Array.from(row.cells, c => (c.classList.contains('actions') ? '' : c.textContent)).join('\n').toLowerCase();
    rowTexts.set(row, text);
  }
  return text;
}

// Shows the month field or the two date fields that the period needs, then narrows the table.
export function choosePeriod() {
  showPeriodFields('ledger');
  filterLedger();
}

// Narrows the ledger table by the search text and the period together, hiding rows in place (nothing is
// drawn again, so the fields keep their text and focus); the totals row follows the rows shown.
export function filterLedger() {
  const q = $('#ledgerSearch').value.toLowerCase();
  const inPeriod = periodTest(readPeriod('ledger')) || (() => true);
  ledgerRows().forEach(row => row.classList.toggle('hidden', !(rowText(row).includes(q) && inPeriod(row.dataset.date))));
  showTotals();
}

// The totals row follows the rows shown.
function showTotals() {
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
