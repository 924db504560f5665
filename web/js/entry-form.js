// The quick-add form of the ledgers: adding, correcting and deleting an entry.

import { historyEntry, saveChanges, saveWithHistory } from './db.js';
import { tr } from './i18n.js';
import { LEDGERS, TOTALLED, rowEntry } from './pages/ledgers.js';
import { closeModal, modal, render } from './shell.js';
import { db, page } from './state.js';
import { $, esc, isObject, num, own, shown, toNum, today } from './util.js';

// Field definitions of the quick-add form, per collection: field key and input type, in form order.
const defs = {
  clients: [['name', 'text'], ['phone', 'text'], ['address', 'text'], ['project', 'text'],
    ['contract', 'number'], ['paid', 'number'], ['due', 'number']],
  estimates: [['project', 'text'], ['item', 'text'], ['unit', 'text'], ['qty', 'number'], ['rate', 'number']],
  purchases: [['project', 'text'], ['supplier', 'text'], ['material', 'text'], ['qty', 'number'],
    ['unit', 'text'], ['rate', 'number'], ['paid', 'number']],
  workers: [['name', 'text'], ['phone', 'text'], ['role', 'text'], ['project', 'text'],
    ['daily', 'number'], ['present', 'number'], ['paid', 'number'], ['due', 'number']],
  suppliers: [['name', 'text'], ['phone', 'text'], ['category', 'text'], ['due', 'number']],
  payments: [['project', 'text'], ['type', 'text'], ['party', 'text'], ['amount', 'number'],
    ['method', 'text'], ['note', 'text']],
  expenses: [['project', 'text'], ['category', 'text'], ['note', 'text'], ['amount', 'number']]
};

export function editEntry(button) {
  const rec = rowEntry(button);
  if (rec) simpleModal(LEDGERS[page].type, rec);
}

// Asks, then removes the record of the row and keeps it in the history.
export async function deleteEntry(button) {
  if (!confirm('Delete entry?')) return;
  const type = LEDGERS[page].type;
  const before = db[type];
  const rec = rowEntry(button);
  if (!rec) return;
  db[type] = before.filter(r => r !== rec);
  const change = { member: type, before: rec, after: null };
  if (await saveWithHistory([change], [historyEntry('delete', type, rec)], () => { db[type] = before; })) render();
}

// Opens the quick-add form for the collection `type`, empty with today's date, or filled with `rec` to
// edit it; a name without definitions gives a form with the date alone. A record without a date may stay
// without one.
export function simpleModal(type, rec) {
  const fields = own(defs, type) ? defs[type] : [];
  const date = rec ? rec.date : today();
  const dateRequired = !rec || (date != null && date !== '');
  const value = key => (rec ? ` value="${shown(rec[key])}"` : '');
  modal(`<div class="modalhead"><h3>${esc(tr(rec ? 'edit' : 'add'))}</h3><button type="button" class="close">×</button></div>` +
    '<form id="simpleForm"><div class="formgrid">' +
    `<div class="field"><label for="f_date">${esc(tr('date'))}</label>` +
    `<input id="f_date" type="date" value="${esc(date)}"${dateRequired ? ' required' : ''}></div>` +
    fields.map(([key, kind]) => `<div class="field"><label for="f_${key}">${esc(tr(key))}</label>` +
      `<input id="f_${key}" type="${kind}"${value(key)} required></div>`).join('') +
    `</div><button type="submit" class="primary" style="margin-top:12px">${esc(tr('save'))}</button></form>`);
  $('#simpleForm').onsubmit = e => {
    e.preventDefault();
    if (rec) replaceEntry(type, fields, rec); else addRecord(type, fields);
  };
}

// The record that the quick-add form describes: `id`, `date`, the form's fields in list order and
// `total` for estimates and purchases. An edited record `rec` keeps its id, the order of its fields and
// any fields the form does not hold.
function formRecord(type, fields, rec) {
  const record = { id: rec ? rec.id : type.slice(0, 3).toUpperCase() + '-' + Date.now() };
  const date = $('#f_date').value;
  if (date || !rec) record.date = date;
  fields.forEach(([key, kind]) => {
    const text = $('#f_' + key).value;
    record[key] = kind === 'number' ? toNum(text) : text;
  });
  if (TOTALLED.includes(type)) record.total = num(record.qty) * num(record.rate);
  return rec ? Object.assign({}, rec, record) : record;
}

// Appends the record the quick-add form describes and saves. When storage refuses, the record is taken
// out again and the form stays open, so a second press of Save adds it once.
async function addRecord(type, fields) {
  const record = formRecord(type, fields);
  const list = db[type];
  list.push(record);
  if (!(await saveChanges([{ member: type, before: null, after: record }]))) {
    list.splice(list.lastIndexOf(record), 1);
    return;
  }
  closeModal();
  render();
}

// Puts the edited record in place of `rec` (same id, same position) and keeps both in the history. An
// unchanged record stores nothing; when storage refuses, the form stays open.
async function replaceEntry(type, fields, rec) {
  const before = db[type];
  const at = entryPlace(before, rec);
  const record = formRecord(type, fields, rec);
  if (JSON.stringify(record) !== JSON.stringify(rec)) {
    const list = before.slice();
    if (at >= 0) list[at] = record; else list.push(record);
    db[type] = list;
    const change = { member: type, before: at >= 0 ? before[at] : null, after: record };
    if (!(await saveWithHistory([change], [historyEntry('edit', type, rec, record)], () => { db[type] = before; }))) return;
  }
  closeModal();
  render();
}

// The place of the edited record `rec` in `list`: the same object, else (the database was taken over from
// another window while the form was open) the record with its id; -1 when the other window removed it,
// and the edited record is then added again rather than lost.
function entryPlace(list, rec) {
  const at = list.indexOf(rec);
  return at >= 0 ? at : list.findIndex(r => isObject(r) && r.id === rec.id);
}
