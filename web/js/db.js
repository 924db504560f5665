// The business database: loading, saving, the history of corrections, and the checks a restored
// database must pass.

import { DBKEY, LIMITKEY, MEASURE_FROM, NEARLY_FULL, SAVE_FAILED } from './config.js';
import { SAMPLE } from './demo.js';
import { scheduleAutoBackup } from './local-store.js';
import { storePref } from './prefs.js';
import { db } from './state.js';
import { clone, isObject, num, own, toNum } from './util.js';

// The stored database laid member by member over a copy of the demo set; unreadable storage gives the demo set.
export function load() {
  try {
    const stored = JSON.parse(localStorage.getItem(DBKEY) ?? '{}');
    return Object.assign(clone(SAMPLE), stored);
  } catch (e) {
    return clone(SAMPLE);
  }
}

// Writes the whole database as compact JSON. When the browser refuses (storage full), db keeps the
// change in memory, the stored copy stays as it was, the user is told unless `quiet`, and the result
// is false: a caller keeps its form open then. A stored database is handed to the automatic backup,
// and, unless `quiet`, one over NEARLY_FULL of the limit is told once.
export function saveDB(quiet) {
  let text;
  try {
    text = JSON.stringify(db);
    localStorage.setItem(DBKEY, text);
  } catch (e) {
    if (!quiet) alert(SAVE_FAILED);
    return false;
  }
  if (!quiet) warnWhenNearlyFull(text.length);
  scheduleAutoBackup();
  return true;
}

// A change of the books, already made in memory: the record `before` of db[member] (null when added)
// became `after` (null when removed). Members that are no list (`settings`) change as a whole; a history
// entry is a change of the member `history` from null.
// Stores the changes all or none and resolves true; when storage refuses, what is stored stays as it
// was, the user is told unless `quiet`, and it resolves false: the caller puts memory back and keeps its
// form open.
export async function saveChanges(changes, quiet) {
  return saveDB(quiet);
}

// The number of characters that local storage holds for this origin (keys and values), measured once
// by filling a scratch entry and kept under LIMITKEY; null when it cannot be measured.
export function storageLimit() {
  const kept = Number(localStorage.getItem(LIMITKEY));
  if (kept > 0) return kept;
  const scratch = 'movra_contractor_probe';
  const used = storageUsed() + scratch.length + LIMITKEY.length + 8;
  const fits = n => {
    try {
      localStorage.setItem(scratch, 'x'.repeat(n));
      return true;
    } catch (e) {
      return false;
    }
  };
  let room = 0;
  // Chromium's usual limit first, then a binary search for any other.
  const usual = 5242880 - used;
  if (usual > 0 && fits(usual) && !fits(usual + 1)) room = usual;
  else for (let step = 1 << 24; step >= 1; step >>= 1) if (fits(room + step)) room += step;
  localStorage.removeItem(scratch);
  if (room <= 0) return null;
  const limit = used + room;
  storePref(LIMITKEY, String(limit));
  return limit;
}

// Characters held in local storage now, keys and values.
function storageUsed() {
  let n = 0;
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    n += key.length + (localStorage.getItem(key) || '').length;
  }
  return n;
}

// The first save of a page's life that leaves the database over NEARLY_FULL of the limit tells the user.
let warnedFull = false;

export function warnWhenNearlyFull(length) {
  if (warnedFull) return;
  // Measured only once a database is large enough to come near any browser's limit.
  const limit = Number(localStorage.getItem(LIMITKEY)) || (length > MEASURE_FROM ? storageLimit() : 0);
  if (!(limit > 0) || length + DBKEY.length <= NEARLY_FULL * limit) return;
  warnedFull = true;
  alert(`Browser storage is ${Math.round(100 * (length + DBKEY.length) / limit)}% full. Download a backup; ` +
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
const RECORD_LISTS = ['projects', 'materials', 'clients', 'estimates', 'purchases', 'workers', 'suppliers',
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

// True when every number in `value` is finite; JSON writes any other as null, so the stored copy
// would differ from the file. Walks without recursion, as a file may nest deeply.
function finiteNumbers(value) {
  const work = [value];
  while (work.length) {
    const v = work.pop();
    if (typeof v === 'number' && !Number.isFinite(v)) return false;
    if (v !== null && typeof v === 'object') for (const member of Object.values(v)) work.push(member);
  }
  return true;
}

// True when `value` can serve as the business database: an object whose nine lists hold records (objects)
// with readable fields, whose settings are one object with readable fields, whose history, when present,
// is a list of entries (objects), whose attendance marks, when present, are a list of records, and whose
// numbers are all finite. Pages and editors read records only through those conversions, so every page
// draws from such a value in either language; restoreBackup draws the navigation and the current page
// before it stores.
export function restorable(value) {
  if (!isObject(value) || !isObject(value.settings)) return false;
  if (!RECORD_LISTS.every(key => Array.isArray(value[key]) && value[key].every(isObject))) return false;
  if (own(value, 'history') && !(Array.isArray(value.history) && value.history.every(isObject))) return false;
  if (own(value, 'attendance') && !(Array.isArray(value.attendance) && value.attendance.every(isObject))) return false;
  const records = RECORD_LISTS.concat(own(value, 'attendance') ? ['attendance'] : []).flatMap(key => value[key])
    .concat([value.settings]);
  return records.every(r => Object.values(r).every(readable)) && finiteNumbers(value);
}
