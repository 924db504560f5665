// The business database: loading, saving, the history of corrections, and the checks a restored
// database must pass.

import { BOOKS_CHANNEL, booksStored, openBooks, readBooks, readSmallBooks, writeAllBooks, writeBookChanges } from './books-store.js';
import { DBKEY, LOCAL_LIMIT, MOVE_FAILED, NEARLY_FULL, SAVE_FAILED } from './config.js';
import { SAMPLE } from './demo.js';
import { expectLists, listsPending, SHORT_LIST, whenListsRead } from './later-lists.js';
import { scheduleAutoBackup } from './local-store.js';
import { db } from './state.js';
import { clone, isObject, num, own, toNum } from './util.js';

// The stored database laid member by member over a copy of the demo set; unreadable storage gives the
// demo set. Local storage: the books before they move to IndexedDB, and where IndexedDB cannot be opened.
export function load() {
  try {
    const stored = JSON.parse(localStorage.getItem(DBKEY) ?? '{}');
    return Object.assign(clone(SAMPLE), stored);
  } catch (e) {
    return clone(SAMPLE);
  }
}

// Where the books live: 'idb' (IndexedDB), or 'local' (local storage) where IndexedDB cannot be opened
// or the move into it failed. `stored` is false while IndexedDB holds nothing (the demo set is shown):
// the first save then writes the whole database.
let where = 'local';
let stored = false;

export function booksPlace() {
  return where;
}

// Loads the books at start. IndexedDB wins when it holds any; otherwise books in local storage that
// parse as an object move in, in one transaction, and the key is removed only after it commits. A move
// that fails keeps the key, tells the user, and this page works on local storage. Text that does not
// parse stays where it is and the demo set is shown, as before.
// From IndexedDB only the short lists are read here; the longer ones are left empty and named to
// later-lists.js, which reads them after the first draw.
export async function loadBooks() {
  if (!(await openBooks())) return load();
  let books;
  try {
    books = await readSmallBooks(SHORT_LIST);
  } catch (e) {
    return load();
  }
  where = 'idb';
  if (books.found) {
    stored = true;
    const value = Object.assign(clone(SAMPLE), Object.fromEntries(RECORD_LISTS.map(m => [m, []])), books.members);
    expectLists(value, books.later);
    return value;
  }
  const text = localStorage.getItem(DBKEY);
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (e) {
    parsed = null;
  }
  if (!isObject(parsed)) return load();
  const value = Object.assign(clone(SAMPLE), parsed);
  if (await writeAllBooks(value)) {
    stored = true;
    localStorage.removeItem(DBKEY);
  } else {
    where = 'local';
    alert(MOVE_FAILED);
  }
  return value;
}

// True when this browser holds books (not the demo set).
export async function holdsBooks() {
  if (where === 'local') return localStorage.getItem(DBKEY) !== null;
  try {
    return await booksStored();
  } catch (e) {
    return true;
  }
}

// Other windows of this origin hear of every stored change and load the books again.
const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(BOOKS_CHANNEL) : null;

export function onBooksChanged(handler) {
  if (channel) channel.onmessage = handler;
}

// The books as stored now, for a window following another; null when they cannot be read.
export async function reloadBooks() {
  if (where === 'local') return load();
  try {
    const books = await readBooks();
    if (!books.found) return null;
    return Object.assign(clone(SAMPLE), Object.fromEntries(RECORD_LISTS.map(m => [m, []])), books.members);
  } catch (e) {
    return null;
  }
}

function afterStore(quiet) {
  stored = true;
  if (channel) channel.postMessage('books');
  if (!quiet) warnWhenNearlyFull();
  scheduleAutoBackup();
  return true;
}

// Writes the whole database, replacing the stored books in one transaction (local storage: as compact
// JSON). When the browser refuses (storage full), db keeps the change in memory, the stored copy stays
// as it was, the user is told unless `quiet`, and the result is false: a caller keeps its form open
// then. Stored books are handed to the automatic backup, and, unless `quiet`, storage over NEARLY_FULL
// is told once.
export async function saveDB(quiet) {
  // A whole write waits for the lists still being read, so that none is stored empty.
  if (listsPending()) await whenListsRead();
  let ok;
  if (where === 'idb') ok = await writeAllBooks(db);
  else {
    try {
      localStorage.setItem(DBKEY, JSON.stringify(db));
      ok = true;
    } catch (e) {
      ok = false;
    }
  }
  if (ok) return afterStore(quiet);
  if (!quiet) alert(SAVE_FAILED);
  return false;
}

// A change of the books, already made in memory: the record `before` of db[member] (null when added)
// became `after` (null when removed). Members that are no list (`settings`) change as a whole; a history
// entry is a change of the member `history` from null.
// Stores the changes all or none, in one transaction, and resolves true; when storage refuses, what is
// stored stays as it was, the user is told unless `quiet`, and it resolves false: the caller puts memory
// back and keeps its form open.
export async function saveChanges(changes, quiet) {
  if (where !== 'idb' || !stored) return saveDB(quiet);
  if (await writeBookChanges(db, changes)) return afterStore(quiet);
  if (!quiet) alert(SAVE_FAILED);
  return false;
}

// The space the books take and the space the browser offers this origin, in bytes, and where the
// books live; null figures when the browser does not say. On local storage the books' text counts two
// bytes a character against Chromium's limit of LOCAL_LIMIT characters.
export async function storageFigures() {
  if (where === 'local') {
    const chars = (localStorage.getItem(DBKEY) || JSON.stringify(db)).length + DBKEY.length;
    return { where, used: chars * 2, available: LOCAL_LIMIT * 2 };
  }
  try {
    const { usage, quota } = await navigator.storage.estimate();
    return { where, used: usage ?? null, available: quota ?? null };
  } catch (e) {
    return { where, used: null, available: null };
  }
}

// The first save of a page's life that leaves storage over NEARLY_FULL of what is available tells the user.
let warnedFull = false;

export async function warnWhenNearlyFull() {
  if (warnedFull) return;
  const { used, available } = await storageFigures();
  if (warnedFull || !(available > 0) || !(used > NEARLY_FULL * available)) return;
  warnedFull = true;
  alert(`Browser storage is ${Math.round(100 * used / available)}% full. Download a backup; ` +
    'large pictures may no longer fit.');
}

// The history of corrections: a member beyond the ten, a list of entries, oldest first. Each entry holds
// the moment (ISO time), the action ("edit" or "delete"), the collection, the record's id, the record
// before and, for an edit, the record after. A database without it has an empty history.
export function historyEntries() {
  return Array.isArray(db.history) ? db.history : [];
}

export function historyEntry(action, collection, before, after) {
  const entry = { time: new Date().toISOString(), action, collection, id: before.id, before: clone(before) };
  if (after) entry.after = clone(after);
  return entry;
}

// Appends the history `entries` and saves them with `changes`. When storage refuses, `undo` puts the
// records back, the history is put back as it was and the result is false.
export async function saveWithHistory(changes, entries, undo) {
  const had = own(db, 'history');
  const history = db.history;
  if (entries.length) db.history = historyEntries().concat(entries);
  const logged = entries.map(entry => ({ member: 'history', before: null, after: entry }));
  if (await saveChanges(changes.concat(logged))) return true;
  undo();
  if (had) db.history = history; else delete db.history;
  return false;
}

export function activeProjects() {
  return db.projects.filter(p => toNum(p.progress) < 100);
}

export function lowMaterials() {
  return db.materials.filter(m => toNum(m.qty) <= num(m.min));
}

// Puts `rec` in place of the first record of db[member] with its id, or appends it, then saves. When
// storage refuses, the list is put back as it was and the result is false: the editor stays open.
export async function storeRecord(member, rec) {
  const before = db[member];
  const list = before.slice();
  const at = list.findIndex(r => r.id === rec.id);
  if (at < 0) list.push(rec); else list[at] = rec;
  db[member] = list;
  if (await saveChanges([{ member, before: at < 0 ? null : before[at], after: rec }])) return true;
  db[member] = before;
  return false;
}

// Removes every record of db[member] with the id, writes one history entry per removed record, then
// saves; a refused save puts the records and the history back.
export function dropRecords(member, id) {
  const before = db[member];
  const gone = before.filter(r => r.id === id);
  db[member] = before.filter(r => r.id !== id);
  return saveWithHistory(gone.map(r => ({ member, before: r, after: null })),
    gone.map(r => historyEntry('delete', member, r)), () => { db[member] = before; });
}

// The nine members that hold lists of records; the tenth, `settings`, is one object.
export const RECORD_LISTS = ['projects', 'materials', 'clients', 'estimates', 'purchases', 'workers', 'suppliers',
  'payments', 'expenses'];

// A field that the editors can show too: it converts to a text and to a number without an error.
function readable(v) {
  if (v === null || typeof v !== 'object') return true;
  try {
    String(v);
    Number(v);
    return true;
  } catch (e) {
    return false;
  }
}

// Objects and lists nested deeper than this are refused: the browser's structured clone, which
// IndexedDB stores through, cuts off deeper nesting (from about 2,500 levels) without an error.
const MAX_DEPTH = 1000;

// True when every number in `value` is finite (JSON writes any other as null) and nothing nests deeper
// than MAX_DEPTH, so the stored copy is the file. Walks without recursion, as a file may nest deeply.
function finiteNumbers(value) {
  const work = [[value, 0]];
  while (work.length) {
    const [v, depth] = work.pop();
    if (typeof v === 'number' && !Number.isFinite(v)) return false;
    if (v !== null && typeof v === 'object') {
      if (depth >= MAX_DEPTH) return false;
      for (const member of Object.values(v)) work.push([member, depth + 1]);
    }
  }
  return true;
}

// Lists of records added beyond the ten members: attendance marks, running bills, cheques, movements of
// stock, subcontractors, their work orders and measured bills. Books written before one existed have none.
export const ADDED_LISTS = ['attendance', 'bills', 'cheques', 'movements', 'subcontractors', 'workOrders', 'subBills'];

// A movement of stock as the site stock figures read it: a known kind, the material's id and the places
// as texts (a project's id, "" for the store), a number of `qty` (and of a count's `used`).
const MOVEMENT_KINDS = ['use', 'transfer', 'return', 'count'];

function movementShape(v) {
  return MOVEMENT_KINDS.includes(v.kind) && typeof v.material === 'string' && typeof v.from === 'string' &&
    (v.to === undefined || typeof v.to === 'string') && typeof v.qty === 'number' &&
    (v.used === undefined || typeof v.used === 'number');
}

// A project's plan of materials, when present: a list of { material (an id), qty (a number) }.
function planShape(p) {
  return !own(p, 'materialPlan') || (Array.isArray(p.materialPlan) &&
    p.materialPlan.every(l => isObject(l) && typeof l.material === 'string' && typeof l.qty === 'number'));
}

// Added lists whose records hold a list of lines: each record's `lines`, when present, is a list of
// objects, as the forms, prints and figures read them.
const LINED_LISTS = ['workOrders', 'subBills'];

function linesReadable(r) {
  return !own(r, 'lines') || (Array.isArray(r.lines) && r.lines.every(l => isObject(l) && Object.values(l).every(readable)));
}

// True when `value` can serve as the business database: an object whose nine lists hold records (objects)
// with readable fields, whose settings are one object with readable fields, whose history, when present,
// is a list of entries (objects), whose added lists (ADDED_LISTS), when present, are lists of records,
// whose movements and projects' plans have the shape their figures read,
// and whose numbers are all finite. Pages and editors read records only through those conversions, so every page
// draws from such a value in either language; restoreBackup draws the navigation and the current page
// before it stores.
export function restorable(value) {
  if (!isObject(value) || !isObject(value.settings)) return false;
  if (!RECORD_LISTS.every(key => Array.isArray(value[key]) && value[key].every(isObject))) return false;
  if (own(value, 'history') && !(Array.isArray(value.history) && value.history.every(isObject))) return false;
  const added = ADDED_LISTS.filter(key => own(value, key));
  if (!added.every(key => Array.isArray(value[key]) && value[key].every(isObject))) return false;
  if (own(value, 'movements') && !value.movements.every(movementShape)) return false;
  if (!value.projects.every(planShape)) return false;
  if (!LINED_LISTS.filter(key => own(value, key)).every(key => value[key].every(linesReadable))) return false;
  const records = RECORD_LISTS.concat(added).flatMap(key => value[key])
    .concat([value.settings]);
  return records.every(r => Object.values(r).every(readable)) && finiteNumbers(value);
}
