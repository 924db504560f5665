// The measured bill form: a bill against a work order, or the correction of one. Every line of the order
// is a row (`subBillLine`, `data-line` its place in the order) with the ordered quantity, what earlier
// bills of the order measured and this bill's quantity (`subBillQty`); the advance recovered starts at
// the subcontractor's advances not yet recovered; the retention rate is the order's.

import { editorHead } from './editor.js';
import { qtyText } from './bill-form.js';
import {
  advanceOpen, nextSubBillNo, orderById, orderParty, subBillAmounts, subBillList, subBillRows
} from './figures/subcontracts.js';
import { historyEntry, saveChanges, saveWithHistory } from './db.js';
import { tr } from './i18n.js';
import { postEntry } from './posting.js';
import { closeModal, modal, render, renderNav } from './shell.js';
import { db, lang } from './state.js';
import { takaInWords } from './taka-in-words.js';
import { $, $$, esc, money, newId, num, shown, toNum, today } from './util.js';

// The bill being corrected (null for a new one) and its order, while the form is open.
let editing = null;
let order = null;

const field = (id, label, input) => `<div class="field"><label for="${id}">${esc(label)}</label>${input}</div>`;

// Opens the form for a new bill of the order `orderId`, or to correct `bill`.
export function subBillModal(orderId, bill = null) {
  order = orderById(db, bill ? bill.order : orderId);
  if (!order) return;
  editing = bill;
  const party = orderParty(db, order);
  const no = bill ? num(bill.no) : nextSubBillNo(db, order.id);
  const advance = bill ? num(bill.advance) : Math.max(0, advanceOpen(db, party));
  const rows = subBillRows(db, order, { no, lines: bill && Array.isArray(bill.lines) ? bill.lines : [] });
  modal(editorHead(tr(bill ? 'editSubBill' : 'newSubBill')) +
    '<form id="subBillForm" novalidate>' +
    `<div class="billhead"><b id="subBillTitle" data-no="${no}">${esc(tr('subBillTitle').replace('{no}', qtyText(no)))}</b> • ` +
    `${esc(tr('orderTitle').replace('{no}', qtyText(order.no)))} • ${esc(party ? party.name : '')} • ${esc(order.project)}</div>` +
    '<div class="formgrid">' +
    field('subBillDate', tr('date'), `<input id="subBillDate" type="date" value="${esc(bill ? bill.date : today())}" required>`) +
    field('subBillRetention', tr('retentionRate'), `<input id="subBillRetention" type="number" min="0" max="100" step="any" value="${shown(num(bill ? bill.retentionRate : order.retentionRate))}">`) +
    field('subBillAdvance', tr('advance'), `<input id="subBillAdvance" type="number" min="0" step="any" value="${shown(advance)}">`) +
    field('subBillNote', tr('note'), `<input id="subBillNote" type="text" value="${esc(bill ? bill.note : '')}">`) +
    '</div><div class="tablewrap billwrap"><table class="billlines"><thead><tr>' +
    ['item', 'unit', 'rate', 'ordered', 'prevQty', 'thisQty', 'toDateQty', 'thisAmount'].map(k => `<th>${esc(tr(k))}</th>`).join('') +
    `</tr></thead><tbody id="subBillLines">${rows.map(lineRow).join('')}</tbody></table></div>` +
    '<div id="subBillFigures" class="billfigures" aria-live="polite"></div>' +
    '<div id="subBillError" class="notice warn hidden" role="alert"></div>' +
    `<button type="submit" class="primary" style="margin-top:12px">${esc(tr('save'))}</button></form>`);
  $('#subBillForm').oninput = e => {
    const row = e.target.closest('tr');
    if (row) updateRow(row);
    updateFigures();
  };
  $('#subBillForm').onsubmit = e => {
    e.preventDefault();
    saveSubBill();
  };
  $$('#subBillLines tr').forEach(updateRow);
  updateFigures();
}

function lineRow(r) {
  return `<tr class="subBillLine" data-line="${r.line}" data-rate="${r.rate}" data-ordered="${r.ordered}" data-prev="${r.prev}">` +
    `<td>${shown(r.item)}</td><td>${shown(r.unit)}</td><td>${money(r.rate)}</td><td>${qtyText(r.ordered)}</td><td>${qtyText(r.prev)}</td>` +
    `<td><input class="subBillQty" type="number" step="any" min="0" value="${r.qty ? shown(r.qty) : ''}" aria-label="${esc(tr('thisQty'))}"></td>` +
    '<td class="toDate"></td><td class="amount"></td></tr>';
}

const fieldNumber = input => (input.value.trim() === '' ? 0 : toNum(input.value));

// A row's quantity to date and amount; past the ordered quantity the row is marked `over`.
function updateRow(row) {
  const qty = fieldNumber(row.querySelector('.subBillQty'));
  const toDate = num(row.dataset.prev) + num(qty);
  row.querySelector('.toDate').textContent = qtyText(toDate);
  row.querySelector('.amount').textContent = money(num(qty) * num(row.dataset.rate));
  row.classList.toggle('over', toDate > num(row.dataset.ordered) + 1e-9);
  row.title = row.classList.contains('over') ? tr('overOrder') : '';
}

// What the form describes: { lines (those with a quantity), retentionRate, advance }.
function formState() {
  const lines = $$('#subBillLines tr').map(row => ({ line: Number(row.dataset.line), qty: fieldNumber(row.querySelector('.subBillQty')) }))
    .filter(l => l.qty !== 0);
  return { lines, retentionRate: fieldNumber($('#subBillRetention')), advance: fieldNumber($('#subBillAdvance')) };
}

function updateFigures() {
  const state = formState();
  const a = subBillAmounts(order, state);
  const line = (key, value, rate) => `<div class="figline"><span>${esc(tr(key))}${rate === undefined ? '' : ` (${qtyText(rate)}%)`}</span><b>${value}</b></div>`;
  const less = n => '− ' + money(n);
  $('#subBillFigures').innerHTML = line('gross', `<span id="subBillGross">${money(a.gross)}</span>`) +
    line('retention', less(a.retention), num(state.retentionRate)) + line('advance', less(a.advance)) +
    `<div class="figline net"><span>${esc(tr('net'))}</span><b id="subBillNet">${money(a.net)}</b></div>` +
    `<div class="words" id="subBillWords">${esc(tr('inWords'))}: ${esc(takaInWords(a.net, lang))}</div>`;
}

// The first fault of the form, as a message; '' when it can be saved.
function formFault(state, amounts, open) {
  if (!$('#subBillDate').value) return tr('subBillNeedsDate');
  const bad = n => !Number.isFinite(n) || n < 0;
  if (state.lines.some(l => bad(l.qty)) || bad(state.advance) || bad(state.retentionRate) || state.retentionRate > 100) return tr('subBillBadNumber');
  if (!state.lines.some(l => l.qty > 0)) return tr('subBillNeedsLine');
  if (state.advance > Math.max(0, open) + 0.005) return tr('subBillAdvanceTooMuch').replace('{amount}', money(Math.max(0, open)));
  if (amounts.net < 0) return tr('subBillNegativeNet');
  return '';
}

// Stores the bill: a new one numbered next among its order's bills, or the correction in place of the
// one corrected (its id, number and `paid` stay; the history keeps it). Posting moves the
// subcontractor's billed and due with it. A fault is told in the form, which stays open; so does a
// refused save.
async function saveSubBill() {
  const state = formState();
  const a = subBillAmounts(order, state);
  const all = subBillList(db);
  const before = editing ? all.find(b => b === editing) || all.find(b => b.id === editing.id) || null : null;
  const fault = formFault(state, a, advanceOpen(db, orderParty(db, order), before));
  const error = $('#subBillError');
  error.textContent = fault;
  error.classList.toggle('hidden', !fault);
  if (fault) return;
  if (!Array.isArray(db.subBills)) db.subBills = [];
  const record = {
    id: before ? before.id : newId('SBL-'), order: order.id, no: before ? before.no : num($('#subBillTitle').dataset.no),
    date: $('#subBillDate').value, lines: state.lines, gross: a.gross, retentionRate: state.retentionRate,
    retention: a.retention, advance: a.advance, net: a.net, paid: before ? num(before.paid) : 0, note: $('#subBillNote').value
  };
  const after = before ? Object.assign({}, before, record) : record;
  if (before) {
    const stored = Object.assign({}, before);
    delete stored.posted;
    const next = Object.assign({}, after);
    delete next.posted;
    if (JSON.stringify(stored) !== JSON.stringify(next)) {
      const { entry, changes, undo } = postEntry(db, 'subBills', before, after);
      if (!(await saveWithHistory(changes, [historyEntry('edit', 'subBills', before, entry)], undo))) return;
    }
  } else {
    const { changes, undo } = postEntry(db, 'subBills', null, after);
    if (!(await saveChanges(changes))) {
      undo();
      return;
    }
  }
  editing = null;
  closeModal();
  renderNav();
  render();
}
