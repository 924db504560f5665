// Receipts and payments made that a cheque's clearing recorded: the cheque keeps the entry's id in
// `payment` while it stands cleared, and only its steps (a bounce) take the entry back. On the ledger
// such an entry is not deleted, and only its note and date are corrected.

import { chequeList } from './cheque-book.js';
import { tr } from './i18n.js';
import { isObject } from './util.js';

// The fields of such an entry that may still be corrected on the ledger.
const FREE_FIELDS = ['note', 'date', 'posted'];

// The cleared cheque of `books` whose clearing recorded the payments entry `entry`, or undefined.
export function lockingCheque(books, entry) {
  if (!isObject(entry) || entry.id == null || entry.id === '') return undefined;
  return chequeList(books).find(c => isObject(c) && c.status === 'cleared' && c.payment === entry.id);
}

// True when `after` changes a field of `before` beyond its note and date.
export function lockedChange(before, after) {
  const keys = new Set(Object.keys(before).concat(Object.keys(after)));
  return Array.from(keys).some(k => !FREE_FIELDS.includes(k) && JSON.stringify(before[k]) !== JSON.stringify(after[k]));
}

// Why the entry cannot be deleted or changed so, naming the cheque.
export function lockedText(cheque) {
  return tr('chequeLocked').replace('{no}', String(cheque.no ?? ''));
}
