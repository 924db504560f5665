// The cheque register in the books: cheques received and given, the steps of their life, what a step
// posts and takes back, and the reminders. Pure functions over the books given; nothing here reads the
// page's state.

import { historyEntry } from './db.js';
import { PAYOUT, RECEIPT, namedRecords, postEntry } from './posting.js';
import { isObject, num } from './util.js';

// The method of the receipts and payments made that clearing records.
export const CHEQUE_METHOD = 'চেক';

export const STATUSES = ['hand', 'deposited', 'cleared', 'bounced', 'cancelled'];

// The steps a cheque may take: direction → status now → the statuses it may move to. A received cheque
// goes to the bank before it clears; a given one is presented by its payee. A bounced cheque may be
// presented again (a received one deposited again, a given one back to waiting), or cancelled.
const STEPS = {
  in: { hand: ['deposited', 'cancelled'], deposited: ['cleared', 'bounced'], cleared: ['bounced'], bounced: ['deposited', 'cancelled'] },
  out: { hand: ['cleared', 'bounced', 'cancelled'], cleared: ['bounced'], bounced: ['hand', 'cancelled'] }
};

// Uncleared: neither cleared nor cancelled.
export const OPEN = ['hand', 'deposited', 'bounced'];

const DATE_TEXT = /^\d{4}-\d{2}-\d{2}$/;

// The books' cheques; books written before the register existed have none.
export function chequeList(books) {
  return Array.isArray(books.cheques) ? books.cheques : [];
}

// The direction of a cheque: 'out' for a cheque given, 'in' for any other value.
export function directionOf(cheque) {
  return cheque.direction === 'out' ? 'out' : 'in';
}

// The statuses `cheque` may move to from its status now.
export function nextSteps(cheque) {
  const from = STEPS[directionOf(cheque)];
  return Object.prototype.hasOwnProperty.call(from, cheque.status) ? from[cheque.status] : [];
}

// The date of the cheque's last step (the day it was received or given while in hand).
export function stepDate(cheque) {
  const steps = Array.isArray(cheque.steps) ? cheque.steps.filter(isObject) : [];
  return steps.length ? String(steps[steps.length - 1].date ?? '') : String(cheque.got ?? '');
}

// The receipt (a cheque received) or payment made (a cheque given) that clearing the cheque on `date`
// records: for the cheque's party, project and bill, by cheque, the note naming the cheque.
export function clearingEntry(cheque, date, id) {
  const entry = {
    id, date, project: cheque.project, type: directionOf(cheque) === 'in' ? RECEIPT : PAYOUT, party: cheque.party,
    amount: num(cheque.amount), method: CHEQUE_METHOD,
    note: `চেক নং ${cheque.no ?? ''}` + (cheque.bank ? ` (${cheque.bank})` : '')
  };
  if (directionOf(cheque) === 'in' && cheque.bill) entry.bill = cheque.bill;
  return entry;
}

// Why the step of `cheque` to `to` on `date` cannot be taken (a word of the table), or '' when it can.
export function refusal(cheque, to, date) {
  if (!cheque) return 'chequeGone';
  if (!DATE_TEXT.test(String(date))) return 'chequeNoDate';
  if (!nextSteps(cheque).includes(to)) {
    if (to === 'cleared' && cheque.status === 'cleared') return 'chequeClearedAlready';
    if (to === 'deposited' && directionOf(cheque) === 'out') return 'chequeGivenNoDeposit';
    return 'chequeStepRefused';
  }
  if (to === 'cleared' && !(num(cheque.amount) > 0)) return 'chequeNoAmount';
  return '';
}

// Moves the cheque `cheque` of the books to `to` on `date`: the cheque takes the status, its step is
// added to `steps`, and clearing records its receipt or payment (the cheque keeps its id in
// `payment`), while a bounce after clearing takes that entry back. Everything is made in memory and
// returned as one save: { changes, entries (history), undo, cheque (as stored) }; or { refused: word }
// when the step cannot be taken, and nothing changes. `id` names the entry clearing records.
export function stepCheque(books, cheque, to, date, id) {
  const at = chequeList(books).indexOf(cheque);
  const why = at < 0 ? 'chequeGone' : refusal(cheque, to, date);
  if (why) return { refused: why };
  const after = Object.assign({}, cheque, { status: to });
  after.steps = (Array.isArray(cheque.steps) ? cheque.steps : []).concat([{ status: to, date }]);
  const changes = [];
  const entries = [];
  const undos = [];
  if (to === 'cleared') {
    const done = postEntry(books, 'payments', null, clearingEntry(cheque, date, id));
    after.payment = done.entry.id;
    changes.push(...done.changes);
    undos.push(done.undo);
  } else if (cheque.status === 'cleared') {
    const paid = books.payments.find(p => isObject(p) && p.id === cheque.payment);
    if (paid) {
      const done = postEntry(books, 'payments', paid, null);
      changes.push(...done.changes);
      entries.push(historyEntry('delete', 'payments', paid));
      undos.push(done.undo);
    }
    after.payment = '';
  }
  const list = books.cheques;
  books.cheques = list.slice();
  books.cheques[at] = after;
  changes.unshift({ member: 'cheques', before: cheque, after });
  entries.unshift(historyEntry('edit', 'cheques', cheque, after));
  const undo = () => {
    books.cheques = list;
    undos.reverse().forEach(u => u());
  };
  return { changes, entries, undo, cheque: after };
}

// The record a cheque's party is, as its receipt or payment would post to it: [member, record] or
// [member, undefined].
export function chequeParty(books, cheque) {
  const type = directionOf(cheque) === 'in' ? RECEIPT : PAYOUT;
  const found = namedRecords(books, 'payments', { type, party: cheque.party, project: cheque.project });
  const [member, rec] = type === RECEIPT ? found[1] : found[0];
  return [member, rec];
}

// The uncleared cheques of the party `rec` of books[member] (clients: received; suppliers and workers:
// given), by cheque date.
export function partyCheques(books, member, rec) {
  const want = member === 'clients' ? 'in' : 'out';
  return byDate(chequeList(books).filter(c => isObject(c) && OPEN.includes(c.status) && directionOf(c) === want &&
    chequeParty(books, c)[1] === rec));
}

// Cheques in order of their date (undated first), then of the day they were received or given, stored
// order within that.
export function byDate(list) {
  const keyed = list.map((c, i) => ({ c, i, date: String(c.date ?? ''), got: String(c.got ?? '') }));
  keyed.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.got < b.got ? -1 : a.got > b.got ? 1 : a.i - b.i));
  return keyed.map(k => k.c);
}

// The date text `days` after the date text `day`.
export function addDays(day, days) {
  const d = new Date(Date.UTC(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10)) + days));
  return d.toISOString().slice(0, 10);
}

// The dashboard's reminders on the day `day`: received cheques still in hand whose date has come
// (to deposit today or overdue), and given cheques not yet presented whose date falls within `ahead`
// days (those past their date too, as they may be presented any day), each by date, with their total.
export function chequeReminders(books, day, ahead = 7) {
  const until = addDays(day, ahead);
  const dated = c => isObject(c) && c.status === 'hand' && DATE_TEXT.test(String(c.date));
  const deposit = byDate(chequeList(books).filter(c => dated(c) && directionOf(c) === 'in' && c.date <= day));
  const due = byDate(chequeList(books).filter(c => dated(c) && directionOf(c) === 'out' && c.date <= until));
  const total = list => list.reduce((s, c) => s + num(c.amount), 0);
  return { deposit, depositTotal: total(deposit), due, dueTotal: total(due) };
}
