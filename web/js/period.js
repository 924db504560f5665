// The period choice (all dates, this month, last month, a month, a range) shared by the ledgers and the
// report: its fields, what they hold and the test a record's date passes.

import { tr } from './i18n.js';
import { $, esc, today } from './util.js';

export const PERIODS = ['all', 'this', 'last', 'month', 'range'];

const DATE_TEXT = /^\d{4}-\d{2}-\d{2}$/;

const label = p => tr('period' + p[0].toUpperCase() + p.slice(1));

// The fields of the period choice, their ids starting with `prefix` (ledgerPeriod, ledgerMonth,
// ledgerRange, ledgerFrom, ledgerTo), showing `chosen` ({ period, month, from, to }).
export function periodFields(prefix, chosen = { period: 'all' }) {
  const value = v => (v ? ` value="${esc(v)}"` : '');
  const hidden = show => (show ? '' : ' hidden');
  return `<select id="${prefix}Period" class="search period" aria-label="${esc(tr('date'))}">` +
    PERIODS.map(p => `<option value="${p}"${p === chosen.period ? ' selected' : ''}>${esc(label(p))}</option>`).join('') +
    '</select>' +
    `<input id="${prefix}Month" class="search period${hidden(chosen.period === 'month')}" type="month"` +
    ` aria-label="${esc(tr('periodMonth'))}"${value(chosen.month)}>` +
    `<span id="${prefix}Range" class="daterange${hidden(chosen.period === 'range')}">` +
    `<label>${esc(tr('from'))} <input id="${prefix}From" class="search" type="date"${value(chosen.from)}></label>` +
    `<label>${esc(tr('to'))} <input id="${prefix}To" class="search" type="date"${value(chosen.to)}></label></span>`;
}

// What the period fields with ids starting with `prefix` hold.
export function readPeriod(prefix) {
  return {
    period: $(`#${prefix}Period`).value,
    month: $(`#${prefix}Month`).value,
    from: $(`#${prefix}From`).value,
    to: $(`#${prefix}To`).value
  };
}

// Shows the month field or the two date fields that the chosen period needs; a month chosen without
// one starts at the current month.
export function showPeriodFields(prefix) {
  const period = $(`#${prefix}Period`).value;
  const month = $(`#${prefix}Month`);
  if (period === 'month' && !month.value) month.value = today().slice(0, 7);
  month.classList.toggle('hidden', period !== 'month');
  $(`#${prefix}Range`).classList.toggle('hidden', period !== 'range');
}

// The test that a record's date text passes for `chosen`, or null for all dates (every record, dated or
// not). The others let through only records dated inside the period; an empty month or range end does
// not narrow.
export function periodTest(chosen, now = new Date()) {
  const inMonth = m => d => DATE_TEXT.test(d) && (!m || d.slice(0, 7) === m);
  if (chosen.period === 'this') return inMonth(today(now).slice(0, 7));
  if (chosen.period === 'last') return inMonth(today(new Date(now.getFullYear(), now.getMonth() - 1, 1)).slice(0, 7));
  if (chosen.period === 'month') return inMonth(chosen.month);
  if (chosen.period === 'range') {
    const { from, to } = chosen;
    return d => DATE_TEXT.test(d) && (!from || d >= from) && (!to || d <= to);
  }
  return null;
}
