// The quick-add form of the ledgers: adding, correcting and deleting an entry.

import { billSelect, followBillChoice, withBill } from './bill-choice.js';
import { lockedChange, lockedText, lockingCheque } from './cheque-lock.js';
import { historyEntry, saveChanges, saveWithHistory } from './db.js';
import { orderList } from './figures/subcontracts.js';
import { followSubBillChoice, subBillSelect, withSubBill } from './sub-bill-choice.js';
import { tr } from './i18n.js';
import { LEDGERS, TOTALLED, rowEntry, showAddedRow, showEntryChange } from './ledger-table.js';
import { PAYOUT, POSTING, RECEIPT, namedRecords, postEntry, savedBeforePosting } from './posting.js';
import { deleteQuestion, followRename, namingCount, renamePlan } from './rename.js';
import { followNote } from './rename-editor.js';
import { bindPage, closeModal, modal, render, renderNav } from './shell.js';
import { db, page } from './state.js';
import { $, $$, esc, isObject, newId, num, own, shown, toNum, today } from './util.js';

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
  payments: [['project', 'text'], ['type', 'choice'], ['party', 'text'], ['amount', 'number'],
    ['method', 'text'], ['note', 'text'], ['bill', 'bill'], ['subBill', 'subBill']],
  expenses: [['project', 'text'], ['category', 'text'], ['note', 'text'], ['amount', 'number']],
  subcontractors: [['name', 'text'], ['phone', 'text'], ['trade', 'text'], ['project', 'text'], ['note', 'text']]
};

// Figures a record of these lists starts with; posting moves them from then on.
const POSTED_FIGURES = { subcontractors: { billed: 0, paid: 0, due: 0 } };

export function editEntry(button) {
  const rec = rowEntry(button);
  if (rec) simpleModal(LEDGERS[page].type, rec);
}

// Asks, then removes the record of the row and keeps it in the history; on its ledger page only its
// row is taken out. A receipt or payment that a cleared cheque recorded is refused, naming the cheque;
// a subcontractor with work orders is refused, naming them, before asking.
export async function deleteEntry(button) {
  const type = LEDGERS[page].type;
  const cheque = type === 'payments' ? lockingCheque(db, rowEntry(button)) : undefined;
  if (cheque) {
    alert(lockedText(cheque));
    return;
  }
  const held = type === 'subcontractors' ? rowEntry(button) : null;
  const orders = held ? orderList(db).filter(o => o.party === held.id) : [];
  if (orders.length) {
    alert(tr('subcontractorDeleteRefused').replace('{name}', String(held.name ?? '')).replace('{list}', orders.map(o => `${o.no} (${o.project ?? ''})`).join(', ')));
    return;
  }
  const named = PARTIES.includes(type) ? rowEntry(button) : undefined;
  if (!confirm(deleteQuestion(named ? String(named.name ?? '') : '', named ? namingCount(db, type, named) : 0, 'Delete entry?'))) return;
  const rec = rowEntry(button);
  if (!rec) return;
  const at = db[type].indexOf(rec);
  const { changes, undo } = postEntry(db, type, rec, null);
  if (await saveWithHistory(changes, [historyEntry('delete', type, rec)], undo) && !showEntryChange(type, rec, null, at)) render();
}

// The ledgers whose records entries name: a rename carries to those entries.
const PARTIES = ['clients', 'suppliers', 'workers', 'subcontractors'];

// Opens the quick-add form for the collection `type`, empty with today's date (or with the `preset`
// values), or filled with `rec` to edit it; a name without definitions gives a form with the date alone.
// A record without a date may stay without one.
export function simpleModal(type, rec, preset) {
  const fields = own(defs, type) ? defs[type] : [];
  const date = rec ? rec.date : today();
  const dateRequired = !rec || (date != null && date !== '');
  modal(`<div class="modalhead"><h3>${esc(tr(rec ? 'edit' : 'add'))}</h3><button type="button" class="close">×</button></div>` +
    '<form id="simpleForm"><div class="formgrid">' +
    `<div class="field"><label for="f_date">${esc(tr('date'))}</label>` +
    `<input id="f_date" type="date" value="${esc(date)}"${dateRequired ? ' required' : ''}></div>` +
    fields.map(([key, kind]) => `<div class="field"><label for="f_${key}">${esc(tr(key))}</label>` +
      fieldInput(key, kind, rec, preset) + '</div>').join('') +
    '</div>' + postChoice(type, rec) + lockNote(type, rec) + '<div id="postHint" class="posthint" aria-live="polite"></div>' +
    (rec && PARTIES.includes(type) ? '<div id="renameNote" class="notice hidden" aria-live="polite"></div>' : '') +
    `<button type="submit" class="primary" style="margin-top:12px">${esc(tr('save'))}</button></form>` + nameLists(type));
  $$('#simpleForm input, #simpleForm select').forEach(el => { el.oninput = () => postHint(type, fields); });
  postHint(type, fields);
  offerNames(type);
  if (type === 'payments') {
    followBillChoice(rec, preset);
    followSubBillChoice(rec, preset);
  }
  if (rec && PARTIES.includes(type)) followNote(type, rec, () => formRecord(type, fields, rec));
  $('#simpleForm').onsubmit = e => {
    e.preventDefault();
    if (rec) replaceEntry(type, fields, rec); else addRecord(type, fields);
  };
}

// On the correction of a receipt or payment that a cleared cheque recorded: why only its note and date
// may change.
function lockNote(type, rec) {
  const cheque = rec && type === 'payments' ? lockingCheque(db, rec) : undefined;
  return cheque ? `<div id="chequeLockNote" class="notice warn">${esc(lockedText(cheque))}</div>` : '';
}

// On the correction of an entry saved before entries posted: the choice to post it, unticked, and why.
function postChoice(type, rec) {
  if (!rec || !POSTING.includes(type) || !savedBeforePosting(rec)) return '';
  return `<div class="postold"><label for="f_post"><input id="f_post" type="checkbox"> ${esc(tr('postThisEntry'))}</label>` +
    `<small>${esc(tr('postOldWhy'))}</small></div>`;
}

// The record that the quick-add form describes: `id`, `date`, the form's fields in list order and
// `total` for estimates and purchases. An edited record `rec` keeps its id, the order of its fields and
// any fields the form does not hold.
function formRecord(type, fields, rec) {
  const record = { id: rec ? rec.id : newId(type.slice(0, 3).toUpperCase() + '-') };
  const date = $('#f_date').value;
  if (date || !rec) record.date = date;
  fields.forEach(([key, kind]) => {
    const text = $('#f_' + key).value;
    if (kind !== 'bill' && kind !== 'subBill') record[key] = kind === 'number' ? toNum(text) : text;
  });
  if (!rec && own(POSTED_FIGURES, type)) Object.assign(record, POSTED_FIGURES[type]);
  if (TOTALLED.includes(type)) record.total = num(record.qty) * num(record.rate);
  const result = rec ? Object.assign({}, rec, record) : record;
  return type === 'payments' ? withSubBill(withBill(result)) : result;
}

// Appends the record the quick-add form describes, posts it and saves both. When storage refuses, the
// record and what it posted are taken out again and the form stays open, so a second press of Save adds
// it once. On its own ledger page the record's row is added to the table shown; elsewhere the page is
// drawn again.
async function addRecord(type, fields) {
  const { entry, changes, undo } = postEntry(db, type, null, formRecord(type, fields));
  if (!(await saveChanges(changes))) {
    undo();
    return;
  }
  closeModal();
  renderNav();
  if (showAddedRow(type, entry)) bindPage(); else render();
}

// Puts the edited record in place of `rec` (same id, same position): what the stored record posted is
// taken back and the edited one posts; the history keeps both, with what each posted. An entry saved
// before entries posted posts nothing unless "post this entry" is ticked. An unchanged record stores
// nothing unless it is to post now; when storage refuses, the books are put back and the form stays open.
// On its ledger page only its row is drawn again.
async function replaceEntry(type, fields, rec) {
  const at = entryPlace(db[type], rec);
  const record = formRecord(type, fields, rec);
  const post = Boolean($('#f_post') && $('#f_post').checked);
  const before = at >= 0 ? db[type][at] : null;
  const cheque = type === 'payments' ? lockingCheque(db, before || rec) : undefined;
  if (cheque && lockedChange(before || rec, record)) {
    $('#postHint').innerHTML = `<div class="notice warn">${esc(lockedText(cheque))}</div>`;
    return;
  }
  let after = before;
  if (post || JSON.stringify(record) !== JSON.stringify(rec)) {
    const plan = before && PARTIES.includes(type) ? renamePlan(db, type, before, record) : [];
    const { entry, changes, undo } = postEntry(db, type, before, record, post);
    const follow = followRename(db, plan);
    if (!(await saveWithHistory(changes.concat(follow.changes), [historyEntry('edit', type, rec, entry)].concat(follow.entries), () => {
      follow.undo();
      undo();
    }))) return;
    after = entry;
  }
  closeModal();
  if (!before || !showEntryChange(type, before, after)) render();
}

// The place of the edited record `rec` in `list`: the same object, else (the database was taken over from
// another window while the form was open) the record with its id; -1 when the other window removed it,
// and the edited record is then added again rather than lost.
function entryPlace(list, rec) {
  const at = list.indexOf(rec);
  return at >= 0 ? at : list.findIndex(r => isObject(r) && r.id === rec.id);
}

// The input of a form field, filled from the edited record `rec` or, for a new one, from `preset`: a
// payment's type is a choice of the two texts (and keeps any other stored text); names offer the
// existing ones as the user types.
function fieldInput(key, kind, rec, preset) {
  if (kind === 'bill') return billSelect();
  if (kind === 'subBill') return subBillSelect();
  const filled = rec || (preset && own(preset, key));
  const stored = rec ? rec[key] : filled ? preset[key] : undefined;
  if (kind === 'choice') {
    const texts = [RECEIPT, PAYOUT].concat(stored != null && stored !== RECEIPT && stored !== PAYOUT ? [String(stored)] : []);
    const label = t => (t === RECEIPT ? tr('receipts') : t === PAYOUT ? tr('payouts') : t);
    return `<select id="f_${key}" required>${texts.map(t =>
      `<option value="${esc(t)}"${t === (stored ?? RECEIPT) ? ' selected' : ''}>${esc(label(t))}</option>`).join('')}</select>`;
  }
  const list = own(NAME_LISTS, key) ? ` list="names_${key}"` : '';
  return `<input id="f_${key}" type="${kind}"${filled ? ` value="${shown(stored)}"` : ''}${list} required>`;
}

// The names offered per field: projects, parties, suppliers and materials of the books.
const NAME_LISTS = {
  project: () => db.projects.flatMap(p => [p.nameBn, p.nameEn]),
  party: () => ['clients', 'suppliers', 'workers', 'subcontractors'].flatMap(m => (Array.isArray(db[m]) ? db[m] : []).map(r => r.name)),
  supplier: () => db.suppliers.map(s => s.name),
  material: () => db.materials.flatMap(m => [m.nameBn, m.nameEn])
};

// The fields of the form `type` that offer names.
const namedFields = type => (own(defs, type) ? defs[type].map(([key]) => key).filter(key => own(NAME_LISTS, key)) : []);

function nameLists(type) {
  return namedFields(type).map(key => `<datalist id="names_${key}"></datalist>`).join('');
}

// Names offered at a time: those that begin with the typed text first, then those that hold it.
const OFFERED = 50;

// Fills each name list of the open form from what its field holds, and again as the user types; the
// names of the books are gathered once a form.
function offerNames(type) {
  for (const key of namedFields(type)) {
    const field = $('#f_' + key);
    const list = $('#names_' + key);
    if (!field || !list) continue;
    let names = null;
    const offer = () => {
      names ??= Array.from(new Set(NAME_LISTS[key]().filter(n => typeof n === 'string' && n.trim() !== '')), n => [n, n.toLowerCase()]);
      const q = field.value.trim().toLowerCase();
      const first = [];
      const inside = [];
      for (const [n, low] of names) {
        if (first.length >= OFFERED) break;
        const at = q ? low.indexOf(q) : 0;
        if (at === 0) first.push(n);
        else if (at > 0 && inside.length < OFFERED) inside.push(n);
      }
      list.innerHTML = first.concat(inside).slice(0, OFFERED).map(n => `<option value="${esc(n)}"></option>`).join('');
    };
    field.addEventListener('input', offer);
    offer();
  }
}

// Under the form: for a payment or purchase, each name that matches no record, so that the entry is
// known to post to nothing there before it is saved.
function postHint(type, fields) {
  const hint = $('#postHint');
  if (!hint) return;
  const entry = {};
  fields.forEach(([key]) => { entry[key] = $('#f_' + key).value; });
  const missing = namedRecords(db, type, entry).filter(([, rec, text]) => !rec && String(text ?? '').trim() !== '');
  hint.innerHTML = missing.map(([member, , text]) => `<div class="notice warn">${esc(tr('noneNamed_' + member).replace('{name}', String(text).trim()))}</div>`).join('');
}
