// The work order form: a new order to a subcontractor for a project, or the correction of one. Lines of
// work (item, unit, rate, quantity) are added with `addOrderLine`; the retention rate starts from the
// setting `subRetentionRate`. A line that measured bills name stays (its place is its key).

import { editorHead } from './editor.js';
import { nextOrderNo, orderAmount, orderBills, orderLines, subcontractorList } from './figures/subcontracts.js';
import { historyEntry, saveChanges, saveWithHistory } from './db.js';
import { projectName, tr } from './i18n.js';
import { projectNamed } from './posting.js';
import { closeModal, modal, render } from './shell.js';
import { db } from './state.js';
import { $, $$, esc, money, newId, num, shown, toNum, today } from './util.js';

// The order being corrected (null for a new one) while the form is open.
let editing = null;

const field = (id, label, input) => `<div class="field"><label for="${id}">${esc(label)}</label>${input}</div>`;

// The choices of a select: [value, label] pairs, `value` chosen; a stored value no longer offered is kept.
function options(pairs, value) {
  const all = value && !pairs.some(([v]) => v === value) ? [[value, value]].concat(pairs) : pairs;
  return all.map(([v, label]) => `<option value="${esc(v)}"${v === value ? ' selected' : ''}>${esc(label)}</option>`).join('');
}

// Opens the order form: empty for a new order (for `partyId` when given), or filled with `order`.
export function workOrderModal(order = null, partyId = '') {
  editing = order;
  const billed = order ? billedLines(order) : new Set();
  const parties = subcontractorList(db).map(s => [s.id, String(s.name ?? '') + (s.trade ? ` (${s.trade})` : '')]);
  const projects = db.projects.map(p => [String(p.nameBn ?? ''), String(projectName(p) || p.nameBn || '')]);
  const party = order ? String(order.party ?? '') : partyId || (parties[0] || [''])[0];
  const sub = subcontractorList(db).find(s => s.id === party);
  const project = order ? String(order.project ?? '') : String((projectNamed(db, sub && sub.project) || db.projects[0] || {}).nameBn ?? '');
  const rate = order ? order.retentionRate : (db.settings || {}).subRetentionRate;
  modal(editorHead(tr(order ? 'editWorkOrder' : 'newWorkOrder')) +
    '<form id="orderForm" novalidate><div class="formgrid">' +
    field('orderParty', tr('subcontractor'), `<select id="orderParty"${order ? ' disabled' : ''}>${options(parties, party)}</select>`) +
    field('orderProject', tr('project'), `<select id="orderProject"${order ? ' disabled' : ''}>${options(projects, project)}</select>`) +
    field('orderDate', tr('date'), `<input id="orderDate" type="date" value="${esc(order ? order.date : today())}" required>`) +
    field('orderRetention', tr('retentionRate'), `<input id="orderRetention" type="number" min="0" max="100" step="any" value="${shown(num(rate))}">`) +
    field('orderNote', tr('note'), `<input id="orderNote" type="text" value="${esc(order ? order.note : '')}">`) +
    '</div><div class="tablewrap billwrap"><table class="billlines orderlines"><thead><tr>' +
    ['item', 'unit', 'rate', 'qty', 'amount'].map(k => `<th>${esc(tr(k))}</th>`).join('') +
    `<th></th></tr></thead><tbody id="orderLines">${(order ? orderLines(order) : [{}]).map((l, i) => lineRow(l, billed.has(i))).join('')}</tbody></table></div>` +
    `<button type="button" id="addOrderLine" class="ghost" style="margin-top:8px">＋ ${esc(tr('addOrderLine'))}</button>` +
    `<div class="billfigures"><div class="figline net"><span>${esc(tr('orderValue'))}</span><b id="orderTotal"></b></div></div>` +
    '<div id="orderError" class="notice warn hidden" role="alert"></div>' +
    `<button type="submit" class="primary" style="margin-top:12px">${esc(tr('save'))}</button></form>`);
  $('#addOrderLine').onclick = () => {
    $('#orderLines').insertAdjacentHTML('beforeend', lineRow({}, false));
    updateTotal();
    $('#orderLines tr:last-child .lineItem').focus();
  };
  $('#orderForm').oninput = () => updateTotal();
  $('#orderForm').onclick = e => {
    if (!e.target.classList.contains('removeLine')) return;
    e.target.closest('tr').remove();
    updateTotal();
  };
  $('#orderForm').onsubmit = e => {
    e.preventDefault();
    saveOrder();
  };
  updateTotal();
}

// The indexes of the order's lines that its bills name.
function billedLines(order) {
  const lines = new Set();
  for (const b of orderBills(db, order.id)) for (const l of Array.isArray(b.lines) ? b.lines : []) if (l && Number.isInteger(l.line)) lines.add(l.line);
  return lines;
}

// A line's row: its place among the stored lines (`data-line`, '' for a new one); a billed line has
// no remove button.
function lineRow(line, billed) {
  const value = v => (v === undefined || v === '' ? '' : shown(v));
  return `<tr class="orderLine">` +
    `<td><input class="lineItem" type="text" value="${esc(line.item)}" aria-label="${esc(tr('item'))}"></td>` +
    `<td><input class="lineUnit" type="text" value="${esc(line.unit)}" aria-label="${esc(tr('unit'))}"></td>` +
    `<td><input class="lineRate" type="number" step="any" min="0" value="${value(line.rate)}" aria-label="${esc(tr('rate'))}"></td>` +
    `<td><input class="lineQty" type="number" step="any" min="0" value="${value(line.qty)}" aria-label="${esc(tr('qty'))}"></td>` +
    '<td class="amount"></td>' +
    `<td>${billed ? '' : `<button type="button" class="ghost removeLine">${esc(tr('removeLine'))}</button>`}</td></tr>`;
}

const fieldNumber = input => (input.value.trim() === '' ? 0 : toNum(input.value));

// The lines the form holds, in order: { item, unit, rate, qty }.
function formLines() {
  return $$('#orderLines tr').map(row => ({
    item: row.querySelector('.lineItem').value.trim(), unit: row.querySelector('.lineUnit').value.trim(),
    rate: fieldNumber(row.querySelector('.lineRate')), qty: fieldNumber(row.querySelector('.lineQty'))
  }));
}

function updateTotal() {
  const lines = formLines();
  $$('#orderLines tr').forEach((row, i) => { row.querySelector('.amount').textContent = money(num(lines[i].qty) * num(lines[i].rate)); });
  $('#orderTotal').textContent = money(orderAmount({ lines }));
}

// The first fault of the form, as a message; '' when it can be saved. Empty lines are left out first.
function formFault(lines, retentionRate) {
  if (!$('#orderParty').value) return tr('orderNeedsParty');
  if (!$('#orderProject').value) return tr('orderNeedsProject');
  if (!$('#orderDate').value) return tr('orderNeedsDate');
  const bad = n => !Number.isFinite(n) || n < 0;
  if (lines.some(l => bad(l.qty) || bad(l.rate))) return tr('orderBadNumber');
  if (bad(retentionRate) || retentionRate > 100) return tr('orderBadRate');
  if (lines.some(l => l.item === '')) return tr('orderLineItem');
  if (!lines.some(l => l.qty > 0 && l.rate > 0)) return tr('orderNeedsLine');
  return '';
}

// Stores the order the form describes: a new one numbered next among its project's orders, or the
// correction in place of the one corrected (its id, number, party and project stay; the history keeps
// it). A line of the corrected order that bills name may not go, as bills name lines by their place.
async function saveOrder() {
  const lines = formLines().filter(l => l.item !== '' || l.unit !== '' || l.rate !== 0 || l.qty !== 0);
  const retentionRate = fieldNumber($('#orderRetention'));
  let fault = formFault(lines, retentionRate);
  if (!fault && editing) {
    const lost = [...billedLines(editing)].find(i => i >= lines.length);
    if (lost !== undefined) fault = tr('orderLineBilled').replace('{line}', lost + 1);
  }
  const error = $('#orderError');
  error.textContent = fault;
  error.classList.toggle('hidden', !fault);
  if (fault) return;
  if (!Array.isArray(db.workOrders)) db.workOrders = [];
  const before = editing ? db.workOrders.find(o => o === editing) || db.workOrders.find(o => o.id === editing.id) || null : null;
  const project = before ? before.project : $('#orderProject').value;
  const record = {
    id: before ? before.id : newId('WO-'), no: before ? before.no : nextOrderNo(db, project), date: $('#orderDate').value,
    party: before ? before.party : $('#orderParty').value, project, lines, retentionRate, note: $('#orderNote').value
  };
  const after = before ? Object.assign({}, before, record) : record;
  const list = db.workOrders;
  db.workOrders = list.slice();
  if (before) db.workOrders[db.workOrders.indexOf(before)] = after; else db.workOrders.push(after);
  const undo = () => { db.workOrders = list; };
  const changes = [{ member: 'workOrders', before, after }];
  if (before && JSON.stringify(before) === JSON.stringify(after)) undo();
  else if (before) {
    if (!(await saveWithHistory(changes, [historyEntry('edit', 'workOrders', before, after)], undo))) return;
  } else if (!(await saveChanges(changes))) {
    undo();
    return;
  }
  editing = null;
  closeModal();
  render();
}
