// The wage sheet: a week's days, wages earned and paid per worker, the balance due now, and a pay
// button that opens the payment form filled in. Printed with the business header, exported as CSV.

import { localDate, weekOf, wageRows } from './attendance.js';
import { csvText, saveFile } from './csv.js';
import { editorHead } from './editor.js';
import { simpleModal } from './entry-form.js';
import { bx, tr } from './i18n.js';
import { PAYOUT } from './posting.js';
import { businessHead, REPORT_STYLE } from './print.js';
import { closeModal, modal } from './shell.js';
import { db, lang } from './state.js';
import { $, esc, isObject, money, num, today } from './util.js';

// The period the sheet shows: this week, last week or a range of dates.
const sheet = { period: 'this', from: '', to: '' };

// The first and last day of the chosen period as date texts; a range end left empty does not narrow.
function wagePeriodBounds(period = sheet.period, from = sheet.from, to = sheet.to, day = today()) {
  if (period === 'last') return weekOf(day, 1);
  if (period === 'range') return { from: from || '0000-01-01', to: to || '9999-12-31' };
  return weekOf(day);
}

function count(n) {
  return new Intl.NumberFormat(lang === 'bn' ? 'bn-BD' : 'en-US').format(n);
}

// A day of the period with its weekday in the current language; an open end as an ellipsis.
function dayText(date) {
  const d = date > '0000-01-01' && date < '9999-12-31' ? localDate(date) : null;
  if (!d) return '…';
  return new Intl.DateTimeFormat(lang === 'bn' ? 'bn-BD' : 'en-GB',
    { weekday: 'short', day: 'numeric', month: 'short', year: 'numeric' }).format(d);
}

function periodLine({ from, to }) {
  return `${esc(dayText(from))} – ${esc(dayText(to))}`;
}

function totalsOf(rows) {
  return rows.reduce((t, r) => ({
    full: t.full + r.full, half: t.half + r.half, earned: t.earned + r.earned, paid: t.paid + r.paid, due: t.due + r.due
  }), { full: 0, half: 0, earned: 0, paid: 0, due: 0 });
}

const HEADS = () => [tr('name'), tr('role'), tr('fullDays'), tr('halfDays'), tr('earned'), tr('paidInPeriod'), tr('balanceDue')];

function sheetTable(rows) {
  const t = totalsOf(rows);
  const body = rows.map(r => `<tr class="wage" data-id="${esc(r.worker.id)}"><td>${esc(r.worker.name)}</td>` +
    `<td>${esc(r.worker.role)}</td><td>${count(r.full)}</td><td>${count(r.half)}</td><td>${money(r.earned)}</td>` +
    `<td>${money(r.paid)}</td><td>${money(r.due)}</td>` +
    `<td><button type="button" class="primary pay">${esc(tr('pay'))}</button></td></tr>`).join('');
  return '<div class="tablewrap"><table><thead><tr>' + HEADS().map(h => `<th>${esc(h)}</th>`).join('') +
    `<th>${esc(tr('action'))}</th></tr></thead><tbody>` +
    (body || `<tr><td colspan="8">${esc(tr('noWages'))}</td></tr>`) + '</tbody>' +
    `<tfoot><tr class="totals"><td>${esc(tr('total'))}</td><td></td><td>${count(t.full)}</td><td>${count(t.half)}</td>` +
    `<td>${money(t.earned)}</td><td>${money(t.paid)}</td><td>${money(t.due)}</td><td></td></tr></tfoot></table></div>`;
}

function periodChoice() {
  const options = [['this', 'thisWeek'], ['last', 'lastWeek'], ['range', 'periodRange']]
    .map(([v, key]) => `<option value="${v}"${sheet.period === v ? ' selected' : ''}>${esc(tr(key))}</option>`).join('');
  return '<div class="toolbar">' +
    `<select id="wagePeriod" class="search period" aria-label="${esc(tr('wageSheet'))}">${options}</select>` +
    `<span id="wageRange" class="daterange${sheet.period === 'range' ? '' : ' hidden'}">` +
    `<label>${esc(tr('from'))} <input id="wageFrom" class="search" type="date" value="${esc(sheet.from)}"></label>` +
    `<label>${esc(tr('to'))} <input id="wageTo" class="search" type="date" value="${esc(sheet.to)}"></label></span>` +
    `<button type="button" id="wagePrint" class="ghost">🖨 ${esc(tr('print'))}</button>` +
    `<button type="button" id="wageCsv" class="ghost">⇩ ${esc(tr('exportCsv'))}</button></div>`;
}

// Opens the wage sheet of the chosen period in the modal host.
export function openWageSheet() {
  const bounds = wagePeriodBounds();
  const rows = wageRows(db, bounds.from, bounds.to);
  modal(editorHead(tr('wageSheet')) + `<div id="wageSheetView">${periodChoice()}` +
    `<p class="facts" id="wageWeek" data-from="${esc(bounds.from)}" data-to="${esc(bounds.to)}">${periodLine(bounds)}</p>${sheetTable(rows)}</div>`);
  $('#wagePeriod').onchange = () => {
    sheet.period = $('#wagePeriod').value;
    if (sheet.period === 'range' && !sheet.from && !sheet.to) Object.assign(sheet, wagePeriodBounds('this'));
    openWageSheet();
  };
  $('#wageFrom').onchange = () => { sheet.from = $('#wageFrom').value; openWageSheet(); };
  $('#wageTo').onchange = () => { sheet.to = $('#wageTo').value; openWageSheet(); };
  $('#wagePrint').onclick = () => printWageSheet(bounds, rows);
  $('#wageCsv').onclick = () => exportWageSheet(bounds, rows);
  document.querySelectorAll('#wageSheetView .pay').forEach(b => {
    b.onclick = () => payWorker(rows.find(r => r.worker.id === b.closest('tr').dataset.id));
  });
}

// Opens the payment form filled in for the worker's balance, dated today.
function payWorker(row) {
  if (!row) return;
  closeModal();
  simpleModal('payments', null, {
    project: row.worker.project, type: PAYOUT, party: row.worker.name, amount: Math.max(0, num(row.due)), method: 'নগদ', note: tr('wages')
  });
}

function exportWageSheet(bounds, rows) {
  const columns = [
    [tr('name'), r => r.worker.name], [tr('role'), r => r.worker.role], [tr('fullDays'), r => r.full],
    [tr('halfDays'), r => r.half], [tr('earned'), r => r.earned], [tr('paidInPeriod'), r => r.paid],
    [tr('balanceDue'), r => r.due]
  ];
  saveFile(`Movra-wages-${bounds.from}-${bounds.to}.csv`, csvText(columns, rows), 'text/csv;charset=utf-8');
}

// Opens the sheet in a window of its own with the business header and a signature cell per worker,
// and starts printing there. A blocked pop-up does nothing.
function printWageSheet(bounds, rows) {
  const win = window.open('', '_blank', 'width=900,height=700');
  if (!win) return;
  const s = isObject(db.settings) ? db.settings : {};
  const t = totalsOf(rows);
  const cells = list => list.map(([text, numeric]) => `<td${numeric ? ' class="num"' : ''}>${text}</td>`).join('');
  const body = rows.map(r => '<tr>' + cells([[esc(r.worker.name)], [esc(r.worker.role)], [count(r.full), true],
    [count(r.half), true], [money(r.earned), true], [money(r.paid), true], [money(r.due), true], ['']]) + '</tr>').join('');
  win.document.write(`<html><head><meta charset="UTF-8"><title>${esc(tr('wageSheet'))}</title>` +
    `<style>${REPORT_STYLE}</style></head><body>` +
    businessHead(s, `<b>${esc(tr('wageSheet'))}</b><br>${periodLine(bounds)}<br>${esc(bx('ছাপা', 'Printed'))}: ${today()}`) +
    '<table><tr>' + HEADS().concat([tr('signature')]).map(h => `<th>${esc(h)}</th>`).join('') + '</tr>' + body +
    '<tr>' + cells([[`<b>${esc(tr('total'))}</b>`], [''], [count(t.full), true], [count(t.half), true],
      [money(t.earned), true], [money(t.paid), true], [money(t.due), true], ['']]) + '</tr></table>' +
    '<script>window.print()<\/script></body></html>');
  win.document.close();
}
