// The cheque form: recording a cheque received or given, and correcting one that has not cleared.
// Recording posts nothing: a cheque in hand is not money.

import { chequeList, directionOf } from './cheque-book.js';
import { historyEntry, saveChanges, saveWithHistory } from './db.js';
import { billOutstanding, billStatus, clientBills } from './figures/bills.js';
import { tr } from './i18n.js';
import { PAYOUT, RECEIPT, clientNamed, nameKey, namedRecords } from './posting.js';
import { closeModal, modal, render } from './shell.js';
import { db } from './state.js';
import { $, esc, isObject, money, newId, own, shown, toNum, today } from './util.js';

// Opens the form empty (a cheque received, dated today) or filled with `cheque` to correct it. A
// cleared cheque is not corrected: its receipt or payment is posted.
export function chequeModal(cheque) {
  const c = cheque || {};
  const value = key => (cheque ? ` value="${shown(c[key])}"` : '');
  const direction = cheque ? directionOf(c) : 'in';
  const field = (id, label, input) => `<div class="field" id="${id}Field"><label for="${id}">${esc(tr(label))}</label>${input}</div>`;
  const fixed = cheque && c.status !== 'hand';
  modal(`<div class="modalhead"><h3>${esc(tr(cheque ? 'editCheque' : 'addCheque'))}</h3><button type="button" class="close">×</button></div>` +
    '<form id="chequeForm"><div class="formgrid">' +
    field('chequeDirection', 'chequeDirection', `<select id="chequeDirection"${fixed ? ' disabled' : ''}>` +
      ['in', 'out'].map(d => `<option value="${d}"${d === direction ? ' selected' : ''}>${esc(tr(d === 'in' ? 'directionIn' : 'directionOut'))}</option>`).join('') +
      '</select>') +
    field('chequeNo', 'chequeNo', `<input id="chequeNo" type="text"${value('no')} required>`) +
    field('chequeBank', 'chequeBank', `<input id="chequeBank" type="text"${value('bank')} required>`) +
    field('chequeParty', 'party', `<input id="chequeParty" type="text" list="chequeNames"${value('party')} required>`) +
    field('chequeProject', 'project', `<input id="chequeProject" type="text" list="chequeProjects"${value('project')}>`) +
    field('chequeAmount', 'amount', `<input id="chequeAmount" type="number" min="1"${value('amount')} required>`) +
    field('chequeDate', 'chequeDate', `<input id="chequeDate" type="date" value="${esc(cheque ? c.date : today())}" required>`) +
    field('chequeGot', direction === 'in' ? 'chequeGotIn' : 'chequeGotOut',
      `<input id="chequeGot" type="date" value="${esc(cheque ? c.got : today())}" required>`) +
    field('chequeBill', 'chequeBill', '<select id="chequeBill"></select>') +
    field('chequeNote', 'note', `<input id="chequeNote" type="text"${value('note')}>`) +
    '</div><div id="chequeHint" class="posthint" aria-live="polite"></div>' +
    `<button type="submit" class="primary" style="margin-top:12px">${esc(tr('save'))}</button></form>` +
    `<datalist id="chequeNames"></datalist><datalist id="chequeProjects">${names(db.projects.flatMap(p => (isObject(p) ? [p.nameBn, p.nameEn] : [])))}</datalist>`);
  const follow = () => formChanged(cheque);
  ['chequeDirection', 'chequeParty', 'chequeProject', 'chequeNo', 'chequeBank'].forEach(id => { $('#' + id).oninput = follow; });
  $('#chequeDirection').onchange = follow;
  formChanged(cheque);
  $('#chequeForm').onsubmit = e => {
    e.preventDefault();
    saveCheque(cheque);
  };
}

function names(list) {
  return Array.from(new Set(list.filter(n => typeof n === 'string' && n.trim() !== '')))
    .map(n => `<option value="${esc(n)}"></option>`).join('');
}

// The form follows its direction and party: the date label, the names offered, the client's open bills
// (shown only when there are any) and the warnings.
function formChanged(cheque) {
  const direction = $('#chequeDirection').value;
  $('#chequeGotField label').textContent = tr(direction === 'in' ? 'chequeGotIn' : 'chequeGotOut');
  const members = direction === 'in' ? ['clients'] : ['suppliers', 'workers'];
  $('#chequeNames').innerHTML = names(members.flatMap(m => db[m].map(r => (isObject(r) ? r.name : ''))));
  const select = $('#chequeBill');
  const chosen = select.value || (cheque ? String(cheque.bill ?? '') : '');
  const bills = direction === 'in' ? openBills($('#chequeParty').value, $('#chequeProject').value, chosen) : [];
  select.innerHTML = `<option value="">${esc(tr('noBill'))}</option>` + bills.map(b =>
    `<option value="${esc(b.id)}"${String(b.id) === chosen ? ' selected' : ''}>${esc(tr('billNo'))} ${shown(b.no)} • ${esc(b.date)} • ` +
    `${esc(tr('billLeft'))} ${money(billOutstanding(b))}</option>`).join('');
  $('#chequeBillField').classList.toggle('hidden', !bills.length);
  hint(cheque);
}

// The bills of the client the party names that are not settled, and the bill `keep` (the cheque's own).
function openBills(party, project, keep) {
  const client = clientNamed(db, party, project);
  if (!client) return [];
  return clientBills(db, client).filter(b => isObject(b) && (billStatus(b) !== 'settled' || (keep && String(b.id) === keep)));
}

// Under the form: a party that matches no record (its receipt or payment will post to nothing), and a
// cheque of the same number and bank already recorded.
function hint(cheque) {
  const direction = $('#chequeDirection').value;
  const entry = { type: direction === 'in' ? RECEIPT : PAYOUT, party: $('#chequeParty').value, project: $('#chequeProject').value };
  const found = namedRecords(db, 'payments', entry);
  const checked = direction === 'in' ? found.slice(1) : found;
  const lines = checked.filter(([, rec, text]) => !rec && String(text ?? '').trim() !== '')
    .map(([member, , text]) => tr('noneNamed_' + member).replace('{name}', String(text).trim()));
  const no = nameKey($('#chequeNo').value);
  const bank = nameKey($('#chequeBank').value);
  if (no && chequeList(db).some(c => isObject(c) && c !== cheque && directionOf(c) === direction && nameKey(c.no) === no && nameKey(c.bank) === bank)) {
    lines.push(tr('chequeSameNo'));
  }
  $('#chequeHint').innerHTML = lines.map(l => `<div class="notice warn">${esc(l)}</div>`).join('');
}

// The cheque the form describes: a new one is in hand, posts nothing and starts its steps with the day
// it was received or given; a corrected one keeps its id, status, payment and steps (the first step
// follows its date while it is in hand) and any field the form does not hold.
function formCheque(cheque) {
  const direction = cheque && cheque.status !== 'hand' ? directionOf(cheque) : $('#chequeDirection').value;
  const got = $('#chequeGot').value;
  const billShown = !$('#chequeBillField').classList.contains('hidden');
  const rec = {
    id: cheque ? cheque.id : newId('CHQ-'), direction, no: $('#chequeNo').value, bank: $('#chequeBank').value,
    party: $('#chequeParty').value, project: $('#chequeProject').value, amount: toNum($('#chequeAmount').value),
    date: $('#chequeDate').value, got, status: cheque ? cheque.status : 'hand', payment: cheque ? cheque.payment ?? '' : '',
    bill: direction === 'in' && billShown ? $('#chequeBill').value : '', note: $('#chequeNote').value
  };
  if (!cheque) return Object.assign(rec, { steps: [{ status: 'hand', date: got }] });
  const steps = Array.isArray(cheque.steps) ? cheque.steps.slice() : [];
  if (steps.length && isObject(steps[0]) && steps[0].status === 'hand' && steps[0].date === cheque.got) steps[0] = { status: 'hand', date: got };
  return Object.assign({}, cheque, rec, own(cheque, 'steps') || steps.length ? { steps } : {});
}

// Stores the cheque of the form: added at the end of the list, or in place of `cheque` with the history
// keeping both. A cleared cheque is refused; when storage refuses, the books are put back and the form
// stays open.
async function saveCheque(cheque) {
  const note = $('#chequeHint');
  if (!(toNum($('#chequeAmount').value) > 0)) {
    note.innerHTML = `<div class="notice warn">${esc(tr('chequeAmountPositive'))}</div>`;
    return;
  }
  const had = own(db, 'cheques');
  const list = chequeList(db);
  const current = cheque ? list.find(c => c === cheque) || list.find(c => isObject(c) && c.id === cheque.id) : null;
  if (cheque && current && current.status === 'cleared') {
    note.innerHTML = `<div class="notice warn">${esc(tr('chequeNotEditable'))}</div>`;
    return;
  }
  const rec = formCheque(current || null);
  const undo = () => {
    if (had) db.cheques = list; else delete db.cheques;
  };
  let ok;
  if (current) {
    if (JSON.stringify(rec) === JSON.stringify(current)) {
      closeModal();
      return;
    }
    db.cheques = list.map(c => (c === current ? rec : c));
    ok = await saveWithHistory([{ member: 'cheques', before: current, after: rec }], [historyEntry('edit', 'cheques', current, rec)], undo);
  } else {
    db.cheques = list.concat([rec]);
    ok = await saveChanges([{ member: 'cheques', before: null, after: rec }]);
    if (!ok) undo();
  }
  if (!ok) return;
  closeModal();
  render();
}
