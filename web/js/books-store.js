// The books in IndexedDB, one stored value per record. Database `movra_contractor`:
//   records  key [member, n]: one record of the list db[member]; n (a number) keeps the list's order
//   meta     key member name: settings and every member that is not a list (or an empty list)
//   history  auto-incremented key: the history of corrections, oldest first
// Values are the records exactly as in memory. Every write is one transaction, all or none.

const NAME = 'movra_contractor';

// The channel on which windows of this origin (and the backup worker) hear of stored changes of the books.
export const BOOKS_CHANNEL = 'movra_contractor_books';

const STORES = ['records', 'meta', 'history'];

// The open database, or null before openBooks or where IndexedDB cannot be opened.
let conn = null;

// Each in-memory record object → its [member, n] key, filled at load and on every committed write.
const keys = new WeakMap();

const done = request => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});

// Settles true once the transaction commits, false when it aborts or fails.
const committed = tx => new Promise(resolve => {
  tx.oncomplete = () => resolve(true);
  tx.onabort = () => resolve(false);
  tx.onerror = () => resolve(false);
});

// Opens (creating on first use) the database; resolves false when the browser refuses IndexedDB.
export async function openBooks() {
  try {
    const request = indexedDB.open(NAME, 1);
    request.onupgradeneeded = () => {
      const idb = request.result;
      for (const name of STORES) {
        if (!idb.objectStoreNames.contains(name)) idb.createObjectStore(name, name === 'history' ? { autoIncrement: true } : undefined);
      }
    };
    request.onblocked = () => {};
    conn = await done(request);
    // A newer version elsewhere asks to upgrade: this page lets go rather than block it.
    conn.onversionchange = () => { conn.close(); conn = null; };
    return true;
  } catch (e) {
    conn = null;
    return false;
  }
}

export function booksOpen() {
  return conn !== null;
}

// The stored books as { members, found }: `members` holds the meta members, each list assembled in key
// order and `history` when it has entries; `found` is false when nothing at all is stored.
export async function readBooks() {
  const tx = conn.transaction(STORES, 'readonly');
  const records = tx.objectStore('records');
  const [recordKeys, values, metaKeys, metaValues, history] = await Promise.all([
    done(records.getAllKeys()), done(records.getAll()),
    done(tx.objectStore('meta').getAllKeys()), done(tx.objectStore('meta').getAll()),
    done(tx.objectStore('history').getAll())
  ]);
  const members = {};
  // Own members even for a name such as __proto__.
  metaKeys.forEach((k, i) => { Object.defineProperty(members, k, { value: metaValues[i], enumerable: true, writable: true, configurable: true }); });
  recordKeys.forEach((k, i) => {
    const rec = values[i];
    (members[k[0]] ??= []).push(rec);
    if (rec !== null && typeof rec === 'object') keys.set(rec, k);
  });
  if (history.length) members.history = history;
  return { members, found: recordKeys.length + metaKeys.length + history.length > 0 };
}

// The books as readBooks gives them, but each list of more than `small` records (and the history, when
// it holds more than `small` entries) left empty: { members, found, later }, `later` naming those left.
// One read-only transaction; a key cursor that skips from one list to the next counts the records of
// each without reading them.
export async function readSmallBooks(small) {
  const tx = conn.transaction(STORES, 'readonly');
  const records = tx.objectStore('records');
  const lists = await new Promise((resolve, reject) => {
    const found = [];
    const request = records.openKeyCursor();
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) return resolve(found);
      found.push(cursor.key[0]);
      cursor.continue([cursor.key[0], Infinity]);
    };
    request.onerror = () => reject(request.error);
  });
  const range = member => IDBKeyRange.bound([member, -Infinity], [member, Infinity]);
  const [metaKeys, metaValues, historyCount, counts] = await Promise.all([
    done(tx.objectStore('meta').getAllKeys()), done(tx.objectStore('meta').getAll()), done(tx.objectStore('history').count()),
    Promise.all(lists.map(member => done(records.count(range(member)))))
  ]);
  const members = {};
  const own = (k, v) => { Object.defineProperty(members, k, { value: v, enumerable: true, writable: true, configurable: true }); };
  metaKeys.forEach((k, i) => own(k, metaValues[i]));
  const later = lists.filter((member, i) => counts[i] > small);
  const now = lists.filter((member, i) => counts[i] <= small);
  const [read, history] = await Promise.all([
    Promise.all(now.map(member => Promise.all([done(records.getAllKeys(range(member))), done(records.getAll(range(member)))]))),
    historyCount && historyCount <= small ? done(tx.objectStore('history').getAll()) : []
  ]);
  for (const member of lists) {
    const i = now.indexOf(member);
    if (i < 0) {
      own(member, []);
      continue;
    }
    const [recordKeys, values] = read[i];
    values.forEach((rec, j) => { if (rec !== null && typeof rec === 'object') keys.set(rec, recordKeys[j]); });
    own(member, values);
  }
  if (history.length) members.history = history;
  else if (historyCount) later.push('history');
  return { members, found: lists.length + metaKeys.length + historyCount > 0, later };
}

// Up to `count` records of the list `member` (or entries of the history) after the key `after` (from
// the first when undefined), in key order, in one short read-only transaction: { values, last }, `last`
// the key of the last one read. Records are remembered as readBooks remembers them, for the saves after.
export async function readListChunk(member, after, count) {
  const history = member === 'history';
  const tx = conn.transaction(history ? 'history' : 'records', 'readonly');
  const store = tx.objectStore(history ? 'history' : 'records');
  const range = history
    ? (after === undefined ? undefined : IDBKeyRange.lowerBound(after, true))
    : IDBKeyRange.bound(after === undefined ? [member, -Infinity] : after, [member, Infinity], after !== undefined);
  const [recordKeys, values] = await Promise.all([done(store.getAllKeys(range, count)), done(store.getAll(range, count))]);
  if (!history) values.forEach((rec, i) => { if (rec !== null && typeof rec === 'object') keys.set(rec, recordKeys[i]); });
  return { values, last: recordKeys[recordKeys.length - 1] };
}

// Up to `count` values of the store `name` whose keys come after `after` (from the first when
// undefined), each with its key, in key order, read in one short read-only transaction of their own:
// { keys, values }. A reader in chunks keeps each transaction short, so a save never waits long for it.
export async function readChunk(name, after, count) {
  const tx = conn.transaction(name, 'readonly');
  const range = after === undefined ? undefined : IDBKeyRange.lowerBound(after, true);
  const store = tx.objectStore(name);
  const [keys, values] = await Promise.all([done(store.getAllKeys(range, count)), done(store.getAll(range, count))]);
  return { keys, values };
}

// True when the books hold anything.
export async function booksStored() {
  const tx = conn.transaction(['records', 'meta'], 'readonly');
  const [records, meta] = await Promise.all([done(tx.objectStore('records').count()), done(tx.objectStore('meta').count())]);
  return records + meta > 0;
}

// Lays every member of `books` out as stored values of the open transaction; `fresh` collects the keys.
function putAll(tx, books, fresh) {
  const records = tx.objectStore('records');
  for (const [member, value] of Object.entries(books)) {
    // An empty list is kept as one in meta, so that a member with no records yet is not lost.
    if (Array.isArray(value) && !value.length) tx.objectStore('meta').put([], member);
    else if (member === 'history' && Array.isArray(value)) value.forEach(entry => tx.objectStore('history').add(entry));
    else if (Array.isArray(value)) value.forEach((rec, n) => putRecord(records, member, n, rec, fresh));
    else tx.objectStore('meta').put(value, member);
  }
}

function putRecord(records, member, n, rec, fresh) {
  records.put(rec, [member, n]);
  if (rec !== null && typeof rec === 'object') fresh.set(rec, [member, n]);
}

// Runs `fill(tx, fresh)` in one read-write transaction over all stores; resolves true once it commits,
// and only then are the new keys remembered. Any error (a value that cannot be stored, quota, abort)
// resolves false and leaves what is stored as it was.
async function write(fill) {
  if (!conn) return false;
  let tx;
  const fresh = new Map();
  try {
    tx = conn.transaction(STORES, 'readwrite');
  } catch (e) {
    return false;
  }
  const result = committed(tx);
  try {
    fill(tx, fresh);
  } catch (e) {
    try { tx.abort(); } catch (err) { /* already finished */ }
  }
  if (!(await result)) return false;
  for (const [rec, key] of fresh) keys.set(rec, key);
  return true;
}

// Replaces everything stored with `books`.
export function writeAllBooks(books) {
  return write((tx, fresh) => {
    for (const name of STORES) tx.objectStore(name).clear();
    putAll(tx, books, fresh);
  });
}

// Stores `changes` ({ member, before, after }, already made in `books`) in one transaction.
export function writeBookChanges(books, changes) {
  return write((tx, fresh) => {
    const records = tx.objectStore('records');
    // Records placed in list order, so that each one finds its earlier neighbour already keyed.
    const placed = [];
    for (const c of changes) {
      const list = books[c.member];
      if (c.member === 'history' && Array.isArray(list)) {
        if (c.after) tx.objectStore('history').add(c.after);
      } else if (!Array.isArray(list)) {
        if (Object.hasOwn(books, c.member)) tx.objectStore('meta').put(list, c.member);
        else tx.objectStore('meta').delete(c.member);
      } else {
        const old = c.before && keys.get(c.before);
        const at = c.after ? list.indexOf(c.after) : -1;
        if (at >= 0) placed.push({ member: c.member, list, at, rec: c.after, old });
        else if (old) records.delete(old);
      }
    }
    if (!placed.length) return;
    placed.sort((a, b) => a.at - b.at);
    // The last stored n of each list first: another window may have appended records this one has
    // not loaded yet, and an appended record goes after them.
    const members = [...new Set(placed.map(p => p.member))];
    const last = new Map();
    let waiting = members.length;
    for (const member of members) {
      const request = records.openKeyCursor(IDBKeyRange.bound([member, -Infinity], [member, Infinity]), 'prev');
      request.onsuccess = () => {
        last.set(member, request.result ? request.result.key[1] : -Infinity);
        if (--waiting) return;
        try {
          putPlaced(records, placed, last, fresh);
        } catch (e) {
          tx.abort();
        }
      };
    }
  });
}

// Stores the added and edited records at their places. A new key is added, never put, so that a
// record stored meanwhile by another window is never overwritten: the transaction fails instead.
function putPlaced(records, placed, last, fresh) {
  const renumbered = new Set();
  for (const p of placed) {
    if (renumbered.has(p.member)) continue;
    const n = place(p, fresh, last.get(p.member));
    if (n === null) {
      renumber(records, p.member, p.list, fresh);
      renumbered.add(p.member);
      continue;
    }
    if (p.old && p.old[0] === p.member && p.old[1] === n) putRecord(records, p.member, n, p.rec, fresh);
    else {
      if (p.old) records.delete(p.old);
      records.add(p.rec, [p.member, n]);
      if (p.rec !== null && typeof p.rec === 'object') fresh.set(p.rec, [p.member, n]);
    }
  }
}

// The n for the record at p.at: its old one when it still lies between its neighbours' keys, else one
// between them (after `lastStored` when it is the last); null when no number fits between them any more.
function place({ member, list, at, old }, fresh, lastStored) {
  const keyOf = r => (r !== null && typeof r === 'object' ? fresh.get(r) ?? keys.get(r) : undefined);
  const near = step => {
    for (let i = at + step; i >= 0 && i < list.length; i += step) {
      const k = keyOf(list[i]);
      if (k && k[0] === member) return k[1];
    }
    return step < 0 ? -Infinity : Infinity;
  };
  const prev = near(-1);
  const next = near(1);
  if (old && old[0] === member && old[1] > prev && old[1] < next) return old[1];
  if (prev === -Infinity) return next === Infinity ? 0 : Math.ceil(next) - 1;
  if (next === Infinity) return Math.floor(Math.max(prev, lastStored)) + 1;
  const mid = prev + (next - prev) / 2;
  return mid > prev && mid < next ? mid : null;
}

// Stores the whole list db[member] again as 0, 1, 2, ...
function renumber(records, member, list, fresh) {
  records.delete(IDBKeyRange.bound([member, -Infinity], [member, Infinity]));
  list.forEach((rec, n) => putRecord(records, member, n, rec, fresh));
}
