// The exchange with another device done off the page's main thread: this module worker reads the books
// and the change log from IndexedDB (the layout books-store.js gives) in chunks, and writes a changes
// file or merges one (merge.js). It only reads: the page stores what a merge gives, in one transaction.
//
// Messages in:
//   { kind: 'export', bookId, device, made, have, peerHave } → { text, count }: the file of the ops a
//     device holding peerHave may lack;
//   { kind: 'import', text, bookId, device } → { refused } or { merged, file: { device, have, made } }.
// Any failure answers { failed: message }.

import { LOG, SYNC_STATE, openBooks, readChunk } from './books-store.js';
import { changesFile, mergeOps, opsToSend, readChangesFile } from './merge.js';

const CHUNK = 2000;

let opened = null;

async function readAll(name, take) {
  let after;
  for (;;) {
    const { keys, values } = await readChunk(name, after, CHUNK);
    keys.forEach((k, i) => take(k, values[i]));
    if (keys.length < CHUNK) return;
    after = keys[keys.length - 1];
  }
}

async function readLog() {
  const ops = [];
  await readAll(LOG, (k, v) => { if (k !== SYNC_STATE) ops.push(v); });
  return ops;
}

// The stored lists and meta members (the history left out: a merge only adds to it).
async function readBooks() {
  const books = {};
  await readAll('meta', (k, v) => {
    Object.defineProperty(books, k, { value: v, enumerable: true, writable: true, configurable: true });
  });
  await readAll('records', (k, v) => { (books[k[0]] ??= []).push(v); });
  return books;
}

self.onmessage = async ({ data }) => {
  try {
    if (!opened) opened = openBooks();
    if (!(await opened)) {
      opened = null;
      throw new Error('IndexedDB');
    }
    if (data.kind === 'export') {
      const ops = opsToSend(await readLog(), data.peerHave);
      const text = await changesFile({ bookId: data.bookId, device: data.device, made: data.made, have: data.have, changes: ops });
      self.postMessage({ text, count: ops.length });
      return;
    }
    const read = await readChangesFile(data.text, data.bookId, data.device);
    if (read.refused) {
      self.postMessage({ refused: read.refused });
      return;
    }
    const [books, log] = await Promise.all([readBooks(), readLog()]);
    const merged = mergeOps(books, log, books.syncHave || {}, read.file.changes, data.now);
    const { device, have, made } = read.file;
    self.postMessage({ merged, file: { device, have, made } });
  } catch (e) {
    opened = null;
    self.postMessage({ failed: String(e && e.message || e) });
  }
};
