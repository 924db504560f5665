// The long lists of the books, read after the first page is drawn. At start only the short lists, the
// settings and what posting keeps in them are read (db.js's loadBooks); each longer list stays empty in
// memory and is named here as pending until it has been read whole, in short chunks with the page free in
// between. A list is put in place only whole: no page ever shows part of one.

import { readListChunk } from './books-store.js';
import { db } from './state.js';

// Lists of more records than this are read after the first draw.
export const SHORT_LIST = 2500;

// Records per chunk, and the time after which reading gives the page a turn.
const CHUNK = 1000;
const SLICE_MS = 8;

const pending = new Set();
let books = null;
let waiters = [];

// `value` (the books about to be drawn) holds the lists named `members` empty: they are to be read.
export function expectLists(value, members) {
  books = value;
  pending.clear();
  members.forEach(m => pending.add(m));
}

export function listsPending() {
  return pending.size > 0 && db === books;
}

export function listPending(member) {
  return listsPending() && pending.has(member);
}

// Settles once every pending list is read (at once when none is), or the books in memory were
// replaced as a whole (restored, or taken over from another window).
export function whenListsRead() {
  return listsPending() ? new Promise(resolve => waiters.push(resolve)) : Promise.resolve();
}

function settle() {
  if (listsPending()) return;
  const ready = waiters;
  waiters = [];
  ready.forEach(resolve => resolve());
}

const turn = () => new Promise(resolve => setTimeout(resolve, 0));

// Reads the pending lists one after another; `onList(member)` runs after each is put in place. Stops
// when the books in memory are replaced as a whole. A chunk that cannot be read is tried again after a
// pause, so a list is never put in place with records missing.
export async function readLaterLists(onList = () => {}) {
  const mine = books;
  for (const member of Array.from(pending)) {
    const list = [];
    let after;
    let until = performance.now() + SLICE_MS;
    for (;;) {
      if (db !== mine) return settle();
      let chunk;
      try {
        chunk = await readListChunk(member, after, CHUNK);
      } catch (e) {
        await new Promise(resolve => setTimeout(resolve, 500));
        continue;
      }
      for (const rec of chunk.values) list.push(rec);
      if (chunk.values.length < CHUNK) break;
      after = chunk.last;
      if (performance.now() > until) {
        await turn();
        until = performance.now() + SLICE_MS;
      }
    }
    if (db !== mine) return settle();
    db[member] = list;
    pending.delete(member);
    onList(member);
    await turn();
  }
  settle();
}
