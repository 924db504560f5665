// The bill form: a new running bill of a project, or the correction of one. Every estimate line of the
// project is a row with what earlier bills claimed of it and this bill's quantity; lines of its own
// carry work outside the estimate; deductions at source and the advance recovered give the net.

import { editorHead } from './editor.js';
import { billAmounts, billList, billOfProject, billedQuantities, earlierBills, nextBillNo } from './figures/bills.js';
import { historyEntry, saveChanges, saveWithHistory } from './db.js';
import { projectName, tr } from './i18n.js';
import { changeSet, nameKey, projectNamed } from './posting.js';
import { closeModal, modal, render, renderNav } from './shell.js';
import { db, lang } from './state.js';
import { takaInWords } from './taka-in-words.js';
import { $, $$, esc, money, newId, num, shown, toNum, today } from './util.js';

// The estimate lines of the project named `projectText` (its Bengali or English name), in stored order.
export function projectEstimates(books, projectText) {
  const project = projectNamed(books, projectText);
  const keys = new Set(project ? [nameKey(project.nameBn), nameKey(project.nameEn)] : [nameKey(projectText)]);
  keys.delete('');
  return books.estimates.filter(e => e && keys.has(nameKey(e.project)));
}

// A quantity as the form shows it: in the digits of the language, up to three decimals.
const QTY = { bn: new Intl.NumberFormat('bn-BD', { maximumFractionDigits: 3 }), en: new Intl.NumberFormat('en-IN', { maximumFractionDigits: 3 }) };

export function qtyText(n, language = lang) {
  return (language === 'en' ? QTY.en : QTY.bn).format(num(n));
}

// The bill being corrected (null for a new one) while the form is open.
let editing = null;

// Opens the bill form: empty for a new bill, or filled with `bill` to correct it (its project stays).
export function billModal(bill = null) {
  editing = bill;
  const s = db.settings || {};
  const projectText = bill ? String(bill.project ?? '') : String(db.projects[0]?.nameBn ?? '');
  const names = db.projects.map(p => String(p.nameBn ?? ''));
  const choices = names.includes(projectText) || projectText === '' ? names : [projectText].concat(names);
  const projectOptions = choices.map(n => {
    const p = projectNamed(db, n);
    return `<option value="${esc(n)}"${n === projectText ? ' selected' : ''}>${esc(p ? projectName(p) || n : n)}</option>`;
  }).join('');
  const field = (id, label, input) => `<div class="field"><label for="${id}">${esc(label)}</label>${input}</div>`;
  const rate = (id, key, value) => field(id, tr(key), `<input id="${id}" type="number" min="0" max="100" step="any" value="${shown(num(value))}">`);
  modal(editorHead(tr(bill ? 'editBill' : 'newBill')) +
    '<form id="billForm" novalidate><div class="formgrid">' +
    field('billProject', tr('project'), `<select id="billProject"${bill ? ' disabled' : ''}>${projectOptions}</select>`) +
    field('billDate', tr('date'), `<input id="billDate" type="date" value="${esc(bill ? bill.date : today())}" required>`) +
    field('billClient', tr('client'), `<input id="billClient" type="text" list="billClients" value="${esc(bill ? bill.client : '')}">`) +
    '</div>' +
    `<div class="billhead"><b id="billTitle"></b> <span id="billFinalNote"></span></div>` +
    '<div class="tablewrap billwrap"><table class="billlines"><thead><tr>' +
    ['item', 'unit', 'rate', 'estQty', 'prevQty', 'thisQty', 'toDateQty', 'thisAmount'].map(k => `<th>${esc(tr(k))}</th>`).join('') +
    '<th></th></tr></thead><tbody id="billEstLines"></tbody><tbody id="billOwnLines"></tbody></table></div>' +
    `<div id="billNoLines"></div>` +
    `<button type="button" id="addBillLine" class="ghost" style="margin-top:8px">＋ ${esc(tr('addBillLine'))}</button>` +
    '<div class="formgrid" style="margin-top:12px">' +
    rate('billRetention', 'retentionRate', bill ? bill.retentionRate : s.retentionRate) +
    rate('billAit', 'aitRate', bill ? bill.aitRate : s.aitRate) +
    rate('billVat', 'vatRate', bill ? bill.vatRate : s.vatRate) +
    field('billAdvance', tr('advance'), `<input id="billAdvance" type="number" min="0" step="any" value="${shown(num(bill ? bill.advance : 0))}">`) +
    field('billNote', tr('note'), `<input id="billNote" type="text" value="${esc(bill ? bill.note : '')}">`) +
    `<div class="field billfinal"><label><input id="billFinal" type="checkbox"${bill && bill.final ? ' checked' : ''}> ${esc(tr('isFinal'))}</label></div>` +
    '</div><div id="billFigures" class="billfigures" aria-live="polite"></div>' +
    '<div id="billError" class="notice warn hidden" role="alert"></div>' +
    `<button type="submit" class="primary" style="margin-top:12px">${esc(tr('save'))}</button></form>` +
    `<datalist id="billClients">${Array.from(new Set(db.clients.map(c => c.name).filter(n => typeof n === 'string' && n.trim()))).map(n => `<option value="${esc(n)}"></option>`).join('')}</datalist>`);
  drawLines(bill);
  $('#billProject').onchange = () => {
    const p = projectNamed(db, $('#billProject').value);
    $('#billClient').value = p ? String(p.client ?? '') : '';
    drawLines(null);
  };
  $('#addBillLine').onclick = () => {
    $('#billOwnLines').insertAdjacentHTML('beforeend', ownRow({}));
    updateFigures();
    $('#billOwnLines tr:last-child .ownItem').focus();
  };
  $('#billForm').oninput = e => {
    const row = e.target.closest('tr');
    if (row) updateRow(row);
    updateFigures();
  };
  $('#billForm').onclick = e => {
    if (!e.target.classList.contains('removeLine')) return;
    e.target.closest('tr').remove();
    updateFigures();
  };
  $('#billForm').onsubmit = e => {
    e.preventDefault();
    saveBill();
  };
}

// The rows of the project chosen: its estimate lines (and, for a correction, the bill's lines of
// estimate lines no longer there), then the bill's lines of its own. Earlier bills are summed in one pass.
function drawLines(bill) {
  const projectText = $('#billProject').value;
  if (!bill && !$('#billClient').value) $('#billClient').value = String(projectNamed(db, projectText)?.client ?? '');
  const no = bill ? num(bill.no) : nextBillNo(db, projectText);
  const before = billedQuantities(earlierBills(db, projectText, no));
  const own = bill && Array.isArray(bill.lines) ? bill.lines.filter(l => l && typeof l === 'object') : [];
  const byEstimate = new Map(own.filter(l => l.estimate).map(l => [l.estimate, l]));
  const estimates = projectEstimates(db, projectText);
  const rows = estimates.map(e => {
    const line = byEstimate.get(e.id);
    byEstimate.delete(e.id);
    return estimateRow(line ? { ...line, estQty: e.qty } : { estimate: e.id, item: e.item, unit: e.unit, rate: e.rate, estQty: e.qty }, before.get(e.id) || 0);
  });
  for (const line of byEstimate.values()) rows.push(estimateRow({ ...line, estQty: null }, before.get(line.estimate) || 0));
  $('#billEstLines').innerHTML = rows.join('');
  $('#billOwnLines').innerHTML = own.filter(l => !l.estimate).map(ownRow).join('');
  $('#billNoLines').innerHTML = rows.length ? '' : `<div class="notice">${esc(tr('noEstimateLines'))}</div>`;
  $('#billTitle').textContent = tr('billNo') + ' ' + qtyText(no);
  $('#billTitle').dataset.no = no;
  const project = projectNamed(db, projectText);
  const finalBill = billList(db).find(b => b !== editing && b.final && (project ? billOfProject(b, project) : nameKey(b.project) === nameKey(projectText)));
  $('#billFinalNote').innerHTML = finalBill ? `<span class="notice warn">${esc(tr('billFinalExists').replace('{no}', finalBill.no))}</span>` : '';
  $$('#billEstLines tr').forEach(updateRow);
  updateFigures();
}

function estimateRow(line, previous) {
  const qty = line.qty === undefined || num(line.qty) === 0 ? '' : shown(line.qty);
  return `<tr class="billLine" data-estimate="${esc(line.estimate)}" data-rate="${num(line.rate)}" data-est="${line.estQty == null ? '' : num(line.estQty)}" data-prev="${previous}"` +
    ` data-item="${esc(line.item)}" data-unit="${esc(line.unit)}">` +
    `<td>${shown(line.item)}</td><td>${shown(line.unit)}</td><td>${money(line.rate)}</td>` +
    `<td>${line.estQty == null ? '–' : qtyText(line.estQty)}</td><td>${qtyText(previous)}</td>` +
    `<td><input class="billQty" type="number" step="any" min="0" value="${qty}" aria-label="${esc(tr('thisQty'))}"></td>` +
    '<td class="toDate"></td><td class="amount"></td><td></td></tr>';
}

function ownRow(line) {
  const value = v => (v === undefined || v === '' ? '' : shown(v));
  return '<tr class="billOwn">' +
    `<td><input class="ownItem" type="text" value="${esc(line.item)}" aria-label="${esc(tr('item'))}"></td>` +
    `<td><input class="ownUnit" type="text" value="${esc(line.unit)}" aria-label="${esc(tr('unit'))}"></td>` +
    `<td><input class="ownRate" type="number" step="any" min="0" value="${value(line.rate)}" aria-label="${esc(tr('rate'))}"></td>` +
    '<td>–</td><td>–</td>' +
    `<td><input class="billQty" type="number" step="any" min="0" value="${value(line.qty)}" aria-label="${esc(tr('thisQty'))}"></td>` +
    '<td class="toDate"></td><td class="amount"></td>' +
    `<td><button type="button" class="ghost removeLine">${esc(tr('removeLine'))}</button></td></tr>`;
}

// A quantity or rate field read: empty is 0; NaN for text that is no number.
const fieldNumber = input => (input.value.trim() === '' ? 0 : toNum(input.value));

// The line a row of the form describes.
function rowLine(row) {
  const qty = fieldNumber(row.querySelector('.billQty'));
  if (row.classList.contains('billLine')) {
    return { estimate: row.dataset.estimate, item: row.dataset.item, unit: row.dataset.unit, rate: num(row.dataset.rate), qty };
  }
  return { estimate: '', item: row.querySelector('.ownItem').value.trim(), unit: row.querySelector('.ownUnit').value.trim(), rate: fieldNumber(row.querySelector('.ownRate')), qty };
}

// A row's quantity to date and amount; an estimate line billed past its estimate quantity is marked.
function updateRow(row) {
  const line = rowLine(row);
  const qty = num(line.qty);
  const previous = num(row.dataset.prev);
  row.querySelector('.toDate').textContent = qtyText(previous + qty);
  row.querySelector('.amount').textContent = money(qty * num(line.rate));
  const est = row.dataset.est;
  row.classList.toggle('over', row.classList.contains('billLine') && est !== '' && previous + qty > num(est) + 1e-9);
  row.title = row.classList.contains('over') ? tr('overEstimate') : '';
}

// What the form describes now: { lines (those with a quantity or, of its own, a name), rates, advance }.
function formState() {
  const lines = $$('#billEstLines tr, #billOwnLines tr').map(rowLine)
    .filter(l => (l.estimate ? l.qty !== 0 : l.qty !== 0 || l.item !== '' || l.rate !== 0));
  return {
    lines,
    retentionRate: fieldNumber($('#billRetention')), aitRate: fieldNumber($('#billAit')),
    vatRate: fieldNumber($('#billVat')), advance: fieldNumber($('#billAdvance'))
  };
}

// The gross, each deduction with its rate, the net and the net in words, as the user types.
function updateFigures() {
  const state = formState();
  const a = billAmounts(state);
  const line = (key, value, rate) => `<div class="figline"><span>${esc(tr(key))}${rate === undefined ? '' : ` (${qtyText(rate)}%)`}</span><b>${value}</b></div>`;
  const less = n => '− ' + money(n);
  $('#billFigures').innerHTML = line('gross', money(a.gross)) +
    line('retention', less(a.retention), num(state.retentionRate)) + line('advance', less(a.advance)) +
    line('ait', less(a.ait), num(state.aitRate)) + line('vat', less(a.vat), num(state.vatRate)) +
    `<div class="figline net"><span>${esc(tr('net'))}</span><b id="billNet">${money(a.net)}</b></div>` +
    `<div class="words" id="billWords">${esc(tr('inWords'))}: ${esc(takaInWords(a.net, lang))}</div>`;
}

// The first fault of the form, as a message; '' when it can be saved.
function formFault(state, amounts) {
  if (!$('#billProject').value.trim()) return tr('billNeedsProject');
  if (!$('#billDate').value) return tr('billNeedsDate');
  const bad = n => !Number.isFinite(n) || n < 0;
  if (state.lines.some(l => bad(l.qty) || bad(l.rate)) || bad(state.advance)) return tr('billBadNumber');
  if ([state.retentionRate, state.aitRate, state.vatRate].some(r => bad(r) || r > 100)) return tr('billBadRate');
  if (state.lines.some(l => !l.estimate && l.item === '')) return tr('billLineItem');
  if (!state.lines.some(l => l.qty > 0)) return tr('billNeedsLine');
  if (amounts.net < 0) return tr('billNegativeNet');
  return '';
}

// Stores the bill the form describes: a new one at the end of db.bills, or the correction in place of
// the bill corrected (its id, number and what receipts settled of it stay; its history is kept). An
// unchanged correction stores nothing. A fault is told in the form, which stays open; so does a refused save.
async function saveBill() {
  const state = formState();
  const a = billAmounts(state);
  const fault = formFault(state, a);
  const error = $('#billError');
  error.textContent = fault;
  error.classList.toggle('hidden', !fault);
  if (fault) return;
  if (!Array.isArray(db.bills)) db.bills = [];
  const before = editing ? db.bills.find(b => b === editing) || db.bills.find(b => b.id === editing.id) || null : null;
  const record = {
    id: before ? before.id : newId('BIL-'), no: before ? before.no : num($('#billTitle').dataset.no),
    date: $('#billDate').value, project: before ? before.project : $('#billProject').value,
    client: $('#billClient').value.trim(), lines: state.lines,
    gross: a.gross, retentionRate: state.retentionRate, retention: a.retention, advance: a.advance,
    aitRate: state.aitRate, ait: a.ait, vatRate: state.vatRate, vat: a.vat, net: a.net,
    received: before ? num(before.received) : 0, final: $('#billFinal').checked, note: $('#billNote').value
  };
  const after = before ? Object.assign({}, before, record) : record;
  const set = changeSet(db);
  set.put('bills', before, after);
  const changes = [{ member: 'bills', before, after }];
  if (before && JSON.stringify(before) === JSON.stringify(after)) {
    set.undo();
  } else if (before) {
    if (!(await saveWithHistory(changes, [historyEntry('edit', 'bills', before, after)], set.undo))) return;
  } else if (!(await saveChanges(changes))) {
    set.undo();
    return;
  }
  editing = null;
  closeModal();
  renderNav();
  render();
}
