// The automatic backup made off the page's main thread: this module worker reads the books from
// IndexedDB (the layout books-store.js gives), makes the backup's compact JSON text and hands it to the
// Launcher's store, so that the page never stops for it, however large the books.
//
// It reads in chunks, each in a short transaction of its own, so that a save made meanwhile waits for
// one chunk at most. A save that crosses the reading (any window tells it on the books' channel) makes
// the text a mix of before and after: that backup is not written, and the save has asked for another.
//
// Message in: { order, lists, address, headers }: the page's member names in their order in memory,
// those of them that are lists (a list with no stored record is written as []), and where and with which
// headers the text is put. Message out: { ok, found }: ok when the store took the text (false too when a
// save crossed the reading); found false when IndexedDB holds no books (they live in local storage), and
// the page then makes the text itself.

import { BOOKS_CHANNEL, openBooks, readChunk } from './books-store.js';

// Records per read-only transaction.
const CHUNK = 2000;

let opened = null;

// Counts the saves told on the books' channel.
let saves = 0;
const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(BOOKS_CHANNEL) : null;
if (channel) channel.onmessage = () => { saves++; };

// Every value of the store `name` with its key, chunk by chunk: calls `take(key, value)` in key order.
async function readAll(name, take) {
  let after;
  for (;;) {
    const { keys, values } = await readChunk(name, after, CHUNK);
    keys.forEach((k, i) => take(k, values[i]));
    if (keys.length < CHUNK) return;
    after = keys[keys.length - 1];
  }
}

// The stored books as { members, found }, as books-store.js's readBooks gives them, read in chunks.
async function readBooksInChunks() {
  const members = {};
  let found = false;
  // Own members even for a name such as __proto__.
  await readAll('meta', (k, v) => {
    found = true;
    Object.defineProperty(members, k, { value: v, enumerable: true, writable: true, configurable: true });
  });
  await readAll('records', (k, v) => {
    found = true;
    (members[k[0]] ??= []).push(v);
  });
  const history = [];
  await readAll('history', (k, v) => { history.push(v); });
  if (history.length) members.history = history;
  return { members, found: found || history.length > 0 };
}

self.onmessage = async ({ data }) => {
  try {
    if (!opened) opened = openBooks();
    if (!(await opened)) {
      opened = null;
      self.postMessage({ ok: false, found: false });
      return;
    }
    const start = saves;
    const books = await readBooksInChunks();
    if (!books.found) {
      self.postMessage({ ok: false, found: false });
      return;
    }
    if (saves !== start) {
      self.postMessage({ ok: false, found: true });
      return;
    }
    const value = {};
    for (const name of data.order) {
      if (Object.hasOwn(books.members, name)) value[name] = books.members[name];
      else if (data.lists.includes(name)) value[name] = [];
    }
    for (const name of Object.keys(books.members)) if (!Object.hasOwn(value, name)) value[name] = books.members[name];
    const res = await fetch(data.address, { method: 'PUT', headers: data.headers, body: JSON.stringify(value) });
    self.postMessage({ ok: res.ok, found: true });
  } catch (e) {
    opened = null;
    self.postMessage({ ok: false, found: true });
  }
};
