// The automatic backup made off the page's main thread: this module worker reads the books from
// IndexedDB (the layout books-store.js gives), makes the backup's compact JSON text and hands it to the
// Launcher's store, so that the page never stops for it, however large the books.
//
// Message in: { order, lists, address, headers }: the page's member names in their order in memory,
// those of them that are lists (a list with no stored record is written as []), and where and with which
// headers the text is put. Message out: { ok, found }: ok when the
// store took the text; found false when IndexedDB holds no books (they live in local storage), and the
// page then makes the text itself.

import { openBooks, readBooks } from './books-store.js';

let opened = null;

self.onmessage = async ({ data }) => {
  try {
    if (!opened) opened = openBooks();
    if (!(await opened)) {
      opened = null;
      self.postMessage({ ok: false, found: false });
      return;
    }
    const books = await readBooks();
    if (!books.found) {
      self.postMessage({ ok: false, found: false });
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
