// The seven ledger pages: their heads, tables, search and period filter.

import { emptyState } from '../empty-state.js';
import { estimateTotal } from '../figures/estimates.js';
import { bx, tr } from '../i18n.js';
import { LEDGERS, ledgerRows, recordTable, showTotals } from '../ledger-table.js';
import { periodFields, periodTest, readPeriod, showPeriodFields } from '../period.js';
import { pageHead } from '../shell.js';
import { db } from '../state.js';
import { tableTools } from '../tables.js';
import { $, esc, money } from '../util.js';

function addButton(type) {
  return `<button type="button" class="primary" data-addsimple="${type}">＋ ${esc(tr('add'))}</button>`;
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

export function estimates() {
  const print = `<button type="button" id="printEstimate" class="ghost">🖨 ${esc(tr('print'))}</button>`;
  return ledgerPage('estimates', print, `<div class="notice">${esc(tr('total'))}: <b>${money(estimateTotal(db.estimates))}</b></div>`);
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

