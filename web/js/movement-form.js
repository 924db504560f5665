// The movement form: a use, transfer, return or count of a material at a place, new or corrected, and
// the deletion of a movement. A movement is refused with a message (nothing saved) when its figures
// cannot stand (movementRefusal); saved, it posts like every entry and the history keeps corrections.

import { historyEntry, saveChanges, saveWithHistory } from './db.js';
import { editorHead } from './editor.js';
import { KINDS, STORE, holding, movementRefusal, movementsOf } from './figures/site-stock.js';
import { bx, projectName, tr } from './i18n.js';
import { postEntry } from './posting.js';
import { closeModal, modal, render, renderNav } from './shell.js';
import { db, lang } from './state.js';
import { $, esc, newId, today } from './util.js';

// The note a count keeps when the user gives no reason.
export const COUNT_NOTE = 'count';

// A quantity in the digits of the language, up to three decimals.
const QTY = { bn: new Intl.NumberFormat('bn-BD', { maximumFractionDigits: 3 }), en: new Intl.NumberFormat('en-IN', { maximumFractionDigits: 3 }) };

export function qtyShown(n, unit = '') {
  const text = (lang === 'en' ? QTY.en : QTY.bn).format(Number(n));
  return unit ? `${text} ${unit}` : text;
}

const materialName = m => bx(m.nameBn, m.nameEn) || String(m.id);

// The places to choose from: every project, then the store.
function placeOptions(chosen) {
  const places = db.projects.filter(p => p && typeof p.id === 'string').map(p => [p.id, projectName(p) || p.id]).concat([[STORE, tr('store')]]);
  return places.map(([id, name]) => `<option value="${esc(id)}"${id === chosen ? ' selected' : ''}>${esc(name)}</option>`).join('');
}

// The movement being corrected (null for a new one) while the form is open.
let editing = null;

// Opens the form: empty (at the place `from`, of the material `material` when given), or filled with
// the movement `rec` to correct it.
export function movementModal(rec = null, preset = {}) {
  editing = rec;
  const materials = db.materials.filter(m => m && typeof m.id === 'string');
  const v = rec || { kind: 'use', material: preset.material || (materials.length ? materials[0].id : ''), from: preset.from ?? STORE, to: STORE, qty: '', date: today(), note: '' };
  const field = (id, label, input, cls = '') => `<div class="field${cls}"><label for="${id}">${esc(label)}</label>${input}</div>`;
  const known = materials.some(m => m.id === v.material);
  modal(editorHead(tr(rec ? 'editMovement' : 'addMovement')) +
    '<form id="movementForm" novalidate><div class="formgrid">' +
    field('movementKind', tr('kind'), `<select id="movementKind">${KINDS.map(k =>
      `<option value="${k}"${k === v.kind ? ' selected' : ''}>${esc(tr('kind_' + k))}</option>`).join('')}</select>`) +
    field('movementMaterial', tr('stockMaterial'), `<select id="movementMaterial">` +
      (known ? '' : `<option value="${esc(v.material)}" selected>${esc(v.material || '—')}</option>`) +
      materials.map(m => `<option value="${esc(m.id)}"${m.id === v.material ? ' selected' : ''}>${esc(materialName(m))}${m.unit ? ' (' + esc(m.unit) + ')' : ''}</option>`).join('') + '</select>') +
    field('movementFrom', tr('mvFrom'), `<select id="movementFrom">${placeOptions(v.from)}</select>`) +
    field('movementTo', tr('mvTo'), `<select id="movementTo">${placeOptions(v.kind === 'transfer' ? v.to : STORE)}</select>`, ' movementto') +
    field('movementQty', tr('qty'), `<input id="movementQty" type="number" min="0" step="any" value="${esc(v.qty)}">`) +
    field('movementDate', tr('date'), `<input id="movementDate" type="date" value="${esc(v.date)}">`) +
    field('movementNote', tr('note'), `<input id="movementNote" type="text" value="${esc(v.note)}">`) +
    '</div><div id="movementHolds" class="posthint" aria-live="polite"></div>' +
    '<div id="movementError" class="notice warn hidden" role="alert"></div>' +
    `<button type="submit" class="primary" style="margin-top:12px">${esc(tr('save'))}</button></form>`);
  $('#movementForm').oninput = followKind;
  $('#movementForm').onchange = followKind;
  followKind();
  $('#movementForm').onsubmit = e => {
    e.preventDefault();
    saveMovement();
  };
}

// The form follows its kind: the place it goes to is chosen for a transfer, the store for a return, none
// otherwise; under the fields, what the place holds now.
function followKind() {
  const kind = $('#movementKind').value;
  const to = $('#movementTo');
  to.disabled = kind !== 'transfer';
  if (kind === 'return') to.value = STORE;
  to.closest('.field').classList.toggle('hidden', kind === 'use' || kind === 'count');
  const material = db.materials.find(m => m && m.id === $('#movementMaterial').value);
  const holds = material ? holding(db, material.id, $('#movementFrom').value, editing) : null;
  $('#movementHolds').textContent = holds === null ? ''
    : tr(kind === 'count' ? 'countHint' : 'holdsNow').replace('{holds}', qtyShown(holds, material.unit || ''));
}

// The movement the form describes; a correction keeps its id and any field the form does not hold.
function formMovement() {
  const kind = $('#movementKind').value;
  const text = $('#movementQty').value.trim();
  const note = $('#movementNote').value;
  const v = {
    id: editing ? editing.id : newId('MOV-'), date: $('#movementDate').value, kind,
    material: $('#movementMaterial').value, from: $('#movementFrom').value,
    to: kind === 'transfer' ? $('#movementTo').value : STORE, qty: text === '' ? NaN : Number(text),
    note: kind === 'count' && note.trim() === '' ? COUNT_NOTE : note
  };
  return editing ? Object.assign({}, editing, v) : v;
}

function refuse(message) {
  const box = $('#movementError');
  box.textContent = message;
  box.classList.remove('hidden');
}

// Saves the movement the form describes, or shows why it cannot be saved and saves nothing. A count
// keeps what it records as used (`used`: the stock shown less the count), which it posts. When storage
// refuses, the books are put back and the form stays open.
async function saveMovement() {
  const before = editing;
  const v = formMovement();
  const refusal = movementRefusal(db, v, before);
  if (refusal) {
    const m = db.materials.find(r => r && r.id === v.material);
    refuse(tr(refusal.key).replace('{holds}', qtyShown(refusal.holds ?? 0)).replace('{unit}', m && m.unit ? m.unit : ''));
    return;
  }
  if (v.kind === 'count') v.used = Math.round((holding(db, v.material, v.from, before) - v.qty) * 1e6) / 1e6;
  else delete v.used;
  const had = Array.isArray(db.movements);
  if (!had) db.movements = [];
  const { entry, changes, undo } = postEntry(db, 'movements', before, v);
  const saved = before
    ? await saveWithHistory(changes, [historyEntry('edit', 'movements', before, entry)], undo)
    : await saveChanges(changes);
  if (!saved) {
    if (!before) undo();
    if (!had) delete db.movements;
    return;
  }
  closeModal();
  renderNav();
  render();
}

// The movement with the id `id`.
export function movementById(id) {
  return movementsOf(db).find(v => v && v.id === id);
}

// Asks, then deletes the movement: what it posted is taken back and the history keeps it.
export async function deleteMovement(id) {
  const rec = movementById(id);
  if (!rec || !confirm('Delete entry?')) return;
  const { changes, undo } = postEntry(db, 'movements', rec, null);
  if (await saveWithHistory(changes, [historyEntry('delete', 'movements', rec)], undo)) {
    renderNav();
    render();
  }
}
