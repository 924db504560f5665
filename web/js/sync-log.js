// The recording of every stored change for merging: each save's changes become ops of the change log
// (merge.js), stamped with this device's id and the books' clock, and stored in the same transaction.

import { DEVICEKEY } from './config.js';
import { SAMPLE } from './demo.js';
import { opsOf } from './merge.js';
import { db } from './state.js';
import { newId } from './util.js';

// This browser profile's device id (the one sign-in sends): "DEV-" and eight base-36 capitals, made
// once per profile.
export function deviceId() {
  let id = localStorage.getItem(DEVICEKEY);
  if (!id) {
    id = 'DEV-' + Math.random().toString(36).slice(2, 10).toUpperCase();
    try {
      localStorage.setItem(DEVICEKEY, id);
    } catch (e) { /* the id of this page's life */ }
  }
  return id;
}

// A new book id: made when books begin.
export function newBookId() {
  return newId('BOOK-');
}

// Gives `books` a book id when they have none; true when one was made. Stored members beyond the demo's
// come back at the next start in their names' order, so those named after it move after it: a backup is
// then the same file before and after a reload.
export function ensureBookId(books) {
  if (typeof books.bookId === 'string' && books.bookId) return false;
  books.bookId = newBookId();
  for (const key of Object.keys(books)) {
    if (key > 'bookId' && !Object.hasOwn(SAMPLE, key)) {
      const value = books[key];
      delete books[key];
      books[key] = value;
    }
  }
  return true;
}

// Whether the books' id is stored: true for books loaded with one. Books without one (an earlier
// version's, the demo's first start) get it with their first save, or before a backup or an exchange
// names them, so a start alone changes nothing.
let idStored = false;

export function booksLoaded(books) {
  idStored = typeof books.bookId === 'string' && books.bookId !== '';
}

// After a whole write of the books: their id, when they have one, is stored.
export function bookIdStored() {
  idStored = typeof db.bookId === 'string' && db.bookId !== '';
}

// The change that stores the book id while it is not stored yet; then none.
export function bookIdChanges() {
  if (idStored) return [];
  ensureBookId(db);
  idStored = true;
  return [{ member: 'bookId', before: undefined, after: db.bookId }];
}

// Counts the changes recorded by this page, so that a merge computed meanwhile is computed again.
let recorded = 0;

export function recordedCount() {
  return recorded;
}

// The ops for `changes` (already made in db), with db.syncHave moved on in memory. Returns { ops,
// changes }: `changes` adds the change of syncHave when there are ops, to be stored with them.
export function recordChanges(changes) {
  const have = db.syncHave !== null && typeof db.syncHave === 'object' ? db.syncHave : {};
  const { ops, have: next } = opsOf(db, changes, deviceId(), have, Date.now());
  changes = changes.concat(bookIdChanges());
  if (!ops.length) return { ops, changes };
  const before = db.syncHave;
  db.syncHave = next;
  recorded++;
  return { ops, changes: changes.concat([{ member: 'syncHave', before, after: next }]) };
}
