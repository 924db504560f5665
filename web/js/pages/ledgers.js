// The seven ledger pages: their heads, tables, search and period filter.

import { emptyState } from '../empty-state.js';
import { estimateTotal } from '../figures/estimates.js';
import { bx, tr } from '../i18n.js';
import { LEDGERS, countText, ledgerTable, ledgerTest, recordTable, showTotals } from '../ledger-table.js';
import { periodFields, showPeriodFields } from '../period.js';
import { showItems } from '../row-window.js';
import { pageHead } from '../shell.js';
import { db, page } from '../state.js';
import { tableTools } from '../tables.js';
import { esc, money } from '../util.js';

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
export function ledgerPage(pageId, actions = '', foot = '') {
  const { type, sub } = LEDGERS[pageId];
  const table = recordTable(LEDGERS[pageId].columns(), db[type]);
  const count = `<p id="ledgerCount" class="rowcount" aria-live="polite">${esc(countText(db[type].length, db[type].length))}</p>`;
  return pageHead(esc(tr(pageId)), bx(sub[0], sub[1]), addButton(type) + actions + tableTools()) +
    ledgerFilters() + (db[type].length ? '' : emptyState(type)) +
    (foot ? `<div class="panel"><div class="tablewrap">${table}</div>${foot}${count}</div>`
      : `<div class="panel tablewrap">${table}</div>${count}`);
}

export function clients() {
  return ledgerPage('clients');
}

export function estimates() {
  const print = `<button type="button" id="printEstimate" class="ghost">🖨 ${esc(tr('print'))}</button>`;
  return ledgerPage('estimates', print, `<div class="notice">${esc(tr('total'))}: <b id="estimateSum">${money(estimateTotal(db.estimates))}</b></div>`);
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

// Shows the month field or the two date fields that the period needs, then narrows the table.
export function choosePeriod() {
  showPeriodFields('ledger');
  filterLedger();
}

// Narrows the ledger table to the records of any date that the search text and the period let through,
// read from the books in memory; the fields keep their text and focus, rows drawn before are kept. The
// totals and the count follow the records shown, drawn or not.
export function filterLedger() {
  const table = ledgerTable();
  if (!table) return;
  showItems(table, db[LEDGERS[page].type].filter(ledgerTest()));
  showTotals();
}

