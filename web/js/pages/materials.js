// The materials page: the stock table, its filters and the material editor.

import { csvNumber } from '../csv.js';
import { dropRecords } from '../db.js';
import { editorButtons, editorField, editorHead, pictureChooser, pictureField } from '../editor.js';
import { bx, tr } from '../i18n.js';
import { closeModal, modal, pageHead, render, renderNav } from '../shell.js';
import { db } from '../state.js';
import { showItems, windowTable } from '../row-window.js';
import { tableTools } from '../tables.js';
import { emptyState } from '../empty-state.js';
import { deleteQuestion, namingCount } from '../rename.js';
import { followNote, storeRenamed } from '../rename-editor.js';
import { $, esc, money, newId, num, own, shown, toNum } from '../util.js';

// Material categories: key → [Bengali, English], in list order.
const cats = {
  structure: ['স্ট্রাকচার', 'Structure'],
  finish: ['ফিনিশিং', 'Finishing'],
  electric: ['ইলেক্ট্রিক', 'Electrical'],
  plumbing: ['প্লাম্বিং', 'Plumbing'],
  other: ['অন্যান্য', 'Other']
};

// The category's name in the current language; an unknown key is shown as itself.
export function catName(k) {
  return own(cats, k) ? bx(cats[k][0], cats[k][1]) : k;
}

function catOptions() {
  return Object.keys(cats).map(k => `<option value="${k}">${esc(catName(k))}</option>`).join('');
}

// The material table of `list` (all materials when not given), drawn in windows (row-window.js). Its
// mark reads the rule as it stands: a missing `min` gives no number, so it never marks low.
function materialTable(list = db.materials) {
  const heads = ['image', 'name', 'category', 'supplier', 'qty', 'buy', 'rate', 'action'];
  return '<div class="tablewrap">' + windowTable({
    head: '<tr>' + heads.map(h => `<th>${esc(tr(h))}</th>`).join('') + '</tr>',
    items: list,
    row: materialRow
  }) + '</div>';
}

function materialRow(m) {
  const id = esc(m.id);
  const low = toNum(m.qty) <= toNum(m.min);
  return '<tr>' +
    `<td><img class="material-photo" src="${esc(m.image)}" alt=""></td>` +
    `<td><b>${esc(bx(m.nameBn, m.nameEn))}</b><br><small>${shown(m.note)}</small></td>` +
    `<td>${esc(catName(m.category))}</td>` +
    `<td>${shown(m.supplier)}</td>` +
    `<td><span class="status ${low ? 'low' : 'ok'}">${shown(m.qty)} ${shown(m.unit)}</span></td>` +
    `<td>${money(m.buy)}</td>` +
    `<td>${money(m.rate)}</td>` +
    `<td><button type="button" class="ghost editmaterial" data-id="${id}">${esc(tr('edit'))}</button> ` +
    `<button type="button" class="danger delmaterial" data-id="${id}">${esc(tr('delete'))}</button></td>` +
    '</tr>';
}

export function materials() {
  return pageHead(esc(tr('materials')), bx('নির্মাণসামগ্রীর ছবি, স্টক, দর ও সরবরাহকারী', 'Material images, stock, rates and suppliers'),
    `<button type="button" id="addMaterial" class="primary">＋ ${esc(tr('addMaterial'))}</button>` + tableTools()) +
    '<div class="panel"><div class="toolbar">' +
    `<input id="materialSearch" class="search" type="text" placeholder="${esc(tr('search'))}">` +
    `<select id="catFilter" class="search" style="max-width:180px"><option value="">${bx('সব ক্যাটাগরি', 'All Categories')}</option>${catOptions()}</select>` +
    `</div><div id="materialTable">${materialTable()}</div>${db.materials.length ? '' : emptyState('materials')}</div>`;
}

// Narrows the table by the search text and the category together, over the materials in memory; both
// controls keep their values. Rows drawn before keep their elements and buttons' handlers.
export function filterMaterials() {
  showItems($('#materialTable table'), shownMaterials());
}

// Search texts of the materials, made on first use.
const searchTexts = new WeakMap();

function searchText(m) {
  let text = searchTexts.get(m);
  if (text === undefined) {
    text = [m.nameBn, m.nameEn, m.supplier, m.note].join(' ').toLowerCase();
    searchTexts.set(m, text);
  }
  return text;
}

// The materials that the search text and the category let through, in stored order.
export function shownMaterials() {
  const q = $('#materialSearch').value.toLowerCase();
  const cat = $('#catFilter').value;
  return db.materials.filter(m => (!cat || m.category === cat) && searchText(m).includes(q));
}

export function materialModal(m) {
  const rec = m || {
    id: newId('M'), category: 'structure', nameBn: '', nameEn: '', unit: 'পিস', qty: 0, min: 5,
    buy: 0, rate: 0, supplier: '', image: 'assets/cement.svg', note: ''
  };
  modal(editorHead(rec.nameBn ? tr('edit') : tr('addMaterial')) +
    '<form id="materialForm"><div class="formgrid">' +
    editorField('বাংলা নাম', 'mbn', 'text', rec.nameBn, ' required') +
    editorField('English Name', 'men', 'text', rec.nameEn, ' required') +
    `<div class="field"><label for="mcat">${esc(tr('category'))}</label><select id="mcat">${catOptions()}</select></div>` +
    editorField(tr('supplier'), 'msupplier', 'text', rec.supplier) +
    editorField(tr('unit'), 'munit', 'text', rec.unit) +
    editorField(tr('qty'), 'mqty', 'number', rec.qty) +
    editorField(tr('minStock'), 'mmin', 'number', rec.min) +
    editorField(tr('buy'), 'mbuy', 'number', rec.buy) +
    editorField(tr('rate'), 'mrate', 'number', rec.rate) +
    editorField(tr('note'), 'mnote', 'text', rec.note) +
    pictureField(tr('image'), 'mimg', 'mprev', rec.image) +
    '</div><div id="renameNote" class="notice hidden" aria-live="polite"></div>' + editorButtons() + '</form>');
  // An unknown key leaves the list without a choice, so saving stores an empty category.
  $('#mcat').value = own(cats, rec.category) ? rec.category : '';
  const pic = pictureChooser($('#mimg'), $('#mprev'), rec.image);
  $('#materialForm .close2').onclick = closeModal;
  if (m) followNote('materials', m, () => Object.assign({}, rec, { nameBn: $('#mbn').value, nameEn: $('#men').value }));
  $('#materialForm').onsubmit = async e => {
    e.preventDefault();
    const text = id => $('#' + id).value;
    const saved = Object.assign({}, rec, {
      nameBn: text('mbn'), nameEn: text('men'), category: text('mcat'), supplier: text('msupplier'),
      unit: text('munit'), qty: num(text('mqty')), min: num(text('mmin')), buy: num(text('mbuy')),
      rate: num(text('mrate')), note: text('mnote'), image: pic.image
    });
    if (!(await storeRenamed('materials', saved))) return;
    closeModal();
    renderNav();
    render();
  };
}

export async function deleteMaterial(id) {
  const rec = db.materials.find(m => m.id === id);
  if (!confirm(deleteQuestion(rec ? bx(rec.nameBn, rec.nameEn) : '', namingCount(db, 'materials', db.materials.filter(m => m.id === id)), 'Delete material?'))) return;
  if (!(await dropRecords('materials', id))) return;
  renderNav();
  render();
}

// The materials' CSV columns: [header, value] pairs.
const MATERIAL_CSV = () => [
  ['ID', m => m.id], [tr('name'), m => bx(m.nameBn, m.nameEn)], [tr('category'), m => catName(m.category)],
  [tr('supplier'), m => m.supplier], [tr('qty'), m => csvNumber(m.qty)], [tr('unit'), m => m.unit],
  [tr('minStock'), m => csvNumber(m.min)], [tr('buy'), m => num(m.buy)], [tr('rate'), m => num(m.rate)],
  [tr('note'), m => m.note]
];

// The CSV columns and the materials the filters let through.
export function materialCsv() {
  return [MATERIAL_CSV(), shownMaterials()];
}
