// The ledgers' tables: their columns, rows drawn in windows from the records in memory, totals over
// every record shown, the search and period test, and showing a saved change without drawing the page.

import { csvNumber } from './csv.js';
import { wagesEarned } from './figures/labour.js';
import { estimateTotal } from './figures/estimates.js';
import { tr } from './i18n.js';
import { periodTest, readPeriod } from './period.js';
import { RECEIPT } from './posting.js';
import { appendItem, bringIntoView, drawnRows, itemsOf, removeItem, replaceItem, rowItem, windowTable } from './row-window.js';
import { db, lang, page } from './state.js';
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

// The ledger pages (and the subcontractors' list of the subcontracts page): page id → collection, sub-title (Bengali, English) and columns.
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
  subcontracts: {
    type: 'subcontractors', sub: ['পিস-রেটের গ্যাং ও সাব-কন্ট্রাক্টর: বিল, পরিশোধ ও বকেয়া', 'Piece-rate gangs and subcontractors: billed, paid and due'],
    columns: () => [
      textColumn(tr('date'), 'date'), textColumn(tr('name'), 'name'), textColumn(tr('phone'), 'phone'),
      textColumn(tr('trade'), 'trade'), textColumn(tr('project'), 'project'), textColumn(tr('note'), 'note'),
      moneyColumn(tr('billed'), 'billed'), moneyColumn(tr('paid'), 'paid'), moneyColumn(tr('due'), 'due')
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

// A ledger table of `records` (stored order), drawn in windows (row-window.js). Each row carries its
// record's place in the list (data-at) and its date (data-date) and ends with the edit and delete buttons;
// the totals row sums the money columns over every record of the table, drawn or not.
export function recordTable(columns, records) {
  const type = LEDGERS[page].type;
  return windowTable({
    head: '<tr>' + columns.map(c => `<th>${esc(c.head)}</th>`).join('') + `<th>${esc(tr('action'))}</th></tr>`,
    items: records,
    row: r => ledgerRow(columns, r, placeOf(db[type], r)),
    foot: totalsRow(columns, records)
  });
}

// Each record's place in its list, made once per list (a save replaces the list it changes).
let places = { list: null, at: new Map() };

function placeOf(list, rec) {
  if (places.list !== list) places = { list, at: new Map(list.map((r, i) => [r, i])) };
  return places.at.get(rec);
}

// Parties (clients, suppliers, workers) have a statement besides the edit and delete buttons.
const PARTY_LISTS = ['clients', 'suppliers', 'workers', 'subcontractors'];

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

// The ledger table on the page.
export function ledgerTable() {
  return $('#main table.rows');
}

// "Showing n of m entries", in the current language's digits.
export function countText(shownCount, total) {
  const n = v => new Intl.NumberFormat(lang === 'bn' ? 'bn-BD' : 'en-US').format(v);
  return tr('rowsShown').replace('{shown}', n(shownCount)).replace('{total}', n(total));
}

// Each record's search text: the texts its cells show but the buttons, lower-cased, made on first use.
// The ledgers and the bills page search by it.
const searchTexts = new WeakMap();

const ENTITIES = { '&amp;': '&', '&lt;': '<', '&gt;': '>', '&quot;': '"', '&#39;': "'" };

export function searchText(columns, r) {
  let text = searchTexts.get(r);
  if (text === undefined) {
    text = columns.map(c => c.cell(r).replace(/<[^>]*>/g, '').replace(/&(amp|lt|gt|quot|#39);/g, e => ENTITIES[e])).join('\n').toLowerCase();
    searchTexts.set(r, text);
  }
  return text;
}

// The test a record passes to be shown: the search text and the period of the page's fields together.
export function ledgerTest() {
  const q = $('#ledgerSearch').value.toLowerCase();
  const inPeriod = periodTest(readPeriod('ledger'));
  const columns = LEDGERS[page].columns();
  return r => (!inPeriod || inPeriod(r.date == null ? '' : String(r.date))) && (q === '' || searchText(columns, r).includes(q));
}

// The totals row, the count and, on the estimates page, the total notice follow the records shown.
export function showTotals() {
  const foot = $('#main tfoot');
  const shownList = shownEntries();
  if (foot) foot.innerHTML = totalsRow(LEDGERS[page].columns(), shownList);
  const count = $('#ledgerCount');
  if (count) count.textContent = countText(shownList.length, db[LEDGERS[page].type].length);
  const sum = $('#estimateSum');
  if (sum) sum.innerHTML = money(estimateTotal(db.estimates));
}

// Shows the record just appended to the list of the ledger on view as its last row (when the search
// and the period let it through) and counts it in the totals, instead of drawing the page again. False
// on another page, which is then drawn again as before.
export function showAddedRow(type, record) {
  return showEntryChange(type, null, record);
}

// Shows a saved change of the ledger on view without drawing the page again: an added record `after`
// (before null), a corrected one (`before` became `after`: only its row is drawn again) or a deleted one
// (`after` null; `at` its place before it went: the rows after it move up a place). The totals follow.
// False when the change is not of the ledger on view.
export function showEntryChange(type, before, after, at = -1) {
  const ledger = LEDGERS[page];
  const table = ledgerTable();
  if (!ledger || ledger.type !== type || !table) return false;
  if (!before) {
    const list = db[type];
    if (list[list.length - 1] !== after) return false;
    if (ledgerTest()(after)) {
      appendItem(table, after);
      bringIntoView(table, after);
    }
    $$('#main .emptystate').forEach(el => el.remove());
  } else if (after) {
    if (!replaceItem(table, before, after)) return false;
    bringIntoView(table, after);
  } else {
    removeItem(table, before);
    for (const tr of drawnRows(table).values()) {
      if (Number(tr.dataset.at) > at) {
        tr.dataset.at = Number(tr.dataset.at) - 1;
        tr.querySelectorAll('[data-at]').forEach(b => { b.dataset.at = tr.dataset.at; });
      }
    }
  }
  showTotals();
  return true;
}

// The records shown on the ledger page (every one the search and the period let through, drawn or
// not), in stored order.
export function shownEntries() {
  return itemsOf(ledgerTable());
}

// The record of the ledger row that holds `button`.
export function rowEntry(button) {
  return rowItem(button.closest('tr'));
}

// The CSV columns and the records shown (every one the search and the period let through), when a
// ledger page is on view; else null.
export function ledgerCsv() {
  return own(LEDGERS, page) ? [LEDGERS[page].columns().flatMap(c => c.csv), shownEntries()] : null;
}
