// The Launcher's local store: pictures, automatic backups and named backups in the user's data folder.

import { AUTO_BACKUP_DELAY, INLINE_PICTURE, LOCAL, PICTURE_TYPES } from './config.js';
import { noteBackup } from './prefs.js';
import { db, local, setLocal } from './state.js';
import { own, today } from './util.js';

// Asks the Launcher whether its store works; any failure means the page runs without it.
export async function askLocal() {
  try {
    const res = await fetch(LOCAL + 'status', { cache: 'no-store' });
    const status = res.ok ? await res.json() : null;
    setLocal(status !== null && typeof status === 'object' && status.store === true ? status : { store: false });
  } catch (e) {
    setLocal({ store: false });
  }
  return local;
}

const writeHeaders = type => ({ 'X-Movra-Local': '1', 'Content-Type': type });

function localWrite(path, body, type) {
  return fetch(LOCAL + path, { method: 'PUT', headers: writeHeaders(type), body });
}

// Error texts for the store's refusals of a picture.
function pictureRefusal(status) {
  if (status === 507) return 'Picture not saved: the disk is full';
  if (status === 413) return 'Picture not saved: it is larger than 25 MB';
  return 'Picture not saved: the data folder did not accept it';
}

export const TYPE_REFUSED = 'Picture not saved: choose a JPEG, PNG, WebP, GIF or BMP picture';

// Writes the picture's bytes to the store under their SHA-256 name and resolves with the path that
// shows it; rejects with an Error whose message tells the user why not.
export async function storePicture(bytes, type) {
  const ext = own(PICTURE_TYPES, type) ? PICTURE_TYPES[type] : null;
  if (!ext) throw new Error(TYPE_REFUSED);
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  const name = Array.from(digest, b => b.toString(16).padStart(2, '0')).join('') + '.' + ext;
  let res;
  try {
    res = await localWrite('pictures/' + name, bytes, type);
  } catch (e) {
    throw new Error('Picture not saved: the application is not answering');
  }
  if (!res.ok) throw new Error(pictureRefusal(res.status));
  return LOCAL + 'pictures/' + name;
}

// The bytes and type of an inline picture (a base64 data URL), or null for any other text.
function inlineBytes(image) {
  const m = typeof image === 'string' && image.length > 5 && image.startsWith('data:') ? INLINE_PICTURE.exec(image) : null;
  if (!m) return null;
  try {
    const raw = atob(m[2]);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return { bytes, type: m[1] };
  } catch (e) {
    return null;
  }
}

// The records that carry a picture: projects and materials.
export function pictured(value) {
  return ['projects', 'materials'].flatMap(key => (Array.isArray(value[key]) ? value[key] : []))
    .filter(r => r !== null && typeof r === 'object');
}

// Moves the inline pictures of `value` into the store: each record's picture becomes the stored path
// only after its file was written; a picture the store refuses stays inline. Resolves with the number
// moved.
export async function moveInlinePictures(value) {
  const paths = new Map();
  for (const r of pictured(value)) {
    const inline = inlineBytes(r.image);
    if (!inline || paths.has(r.image) || !own(PICTURE_TYPES, inline.type)) continue;
    try {
      paths.set(r.image, await storePicture(inline.bytes, inline.type));
    } catch (e) { /* stays inline */ }
  }
  let moved = 0;
  for (const r of pictured(value)) {
    if (paths.has(r.image)) {
      r.image = paths.get(r.image);
      moved++;
    }
  }
  return moved;
}

// At start, a stored database with inline pictures moves them into the store once. The database may
// change meanwhile (this or another window), so the paths are laid over the current one. Resolves with
// the number of records changed; the caller saves them.
export async function migrateInlinePictures() {
  const found = pictured(db).filter(r => inlineBytes(r.image));
  if (!found.length) return 0;
  const copy = { projects: found.map(r => ({ image: r.image })) };
  await moveInlinePictures(copy);
  const paths = new Map(found.map((r, i) => [r.image, copy.projects[i].image]));
  let moved = 0;
  for (const r of pictured(db)) {
    const path = paths.get(r.image);
    if (path && path !== r.image) {
      r.image = path;
      moved++;
    }
  }
  return moved;
}

// Hands the stored database (as compact JSON, the format of the backup files) to the Launcher a few
// seconds after the last save of a burst. The text is made off the main thread: by a module worker that
// reads the books from IndexedDB (backup-worker.js), or, for books in local storage or where the worker
// fails, on the main thread a slice of records at a time. One backup runs at a time; a save meanwhile
// makes one more after it.
let autoBackupTimer = 0;
let backingUp = null;
let again = false;

export function scheduleAutoBackup() {
  if (!local.store) return;
  clearTimeout(autoBackupTimer);
  autoBackupTimer = setTimeout(autoBackup, AUTO_BACKUP_DELAY);
}

// A named backup's file name: letters, digits, '.', '_' and '-', at most 128, first a letter or digit,
// ending in ".json" (the Launcher refuses any other).
export const NAMED_BACKUP = /^[A-Za-z0-9][A-Za-z0-9._-]{0,122}\.json$/;

// The name of the backup kept before the books are emptied: emptied-YYYY-MM-DD-HHMMSS.json, local time.
export function emptiedBackupName(when = new Date()) {
  const two = n => String(n).padStart(2, '0');
  return `emptied-${today(when)}-${two(when.getHours())}${two(when.getMinutes())}${two(when.getSeconds())}.json`;
}

// Writes the books now as the named backup `name`, which the Launcher keeps until the user deletes it;
// the automatic backups go on as before. Resolves true once the store has written it.
export async function keepNamedBackup(name) {
  if (!local.store || !NAMED_BACKUP.test(name)) return false;
  try {
    return (await localWrite('named-backups/' + name, await slicedText(db), 'application/json')).ok;
  } catch (e) {
    return false;
  }
}

// The Launcher's named backups, newest first: [{ name, size, modified }]; empty when unavailable.
export async function namedBackups() {
  if (!local.store) return [];
  try {
    const res = await fetch(LOCAL + 'named-backups/', { cache: 'no-store' });
    const list = res.ok ? await res.json() : [];
    return Array.isArray(list) ? list.filter(b => b && typeof b.name === 'string' && NAMED_BACKUP.test(b.name)) : [];
  } catch (e) {
    return [];
  }
}

// Deletes the named backup `name`; resolves true once it is gone.
export async function deleteNamedBackup(name) {
  if (!local.store || !NAMED_BACKUP.test(name)) return false;
  try {
    const res = await fetch(LOCAL + 'named-backups/' + encodeURIComponent(name), { method: 'DELETE', headers: { 'X-Movra-Local': '1' } });
    return res.ok;
  } catch (e) {
    return false;
  }
}

async function autoBackup() {
  if (!local.store) return;
  if (backingUp) {
    again = true;
    return;
  }
  backingUp = (async () => {
    try {
      const ok = (await workerBackup()) ?? (await localWrite('backups/auto', await slicedText(db), 'application/json')).ok;
      if (ok) noteBackup('auto');
    } catch (e) { /* the next save tries again */ }
  })();
  await backingUp;
  backingUp = null;
  if (again) {
    again = false;
    autoBackup();
  }
}

let worker = null;

// Resolves true or false (the store took the text or not), or null when the worker cannot make it: no
// worker, books not in IndexedDB, or the worker failed.
function workerBackup() {
  try {
    worker ??= new Worker(new URL('./backup-worker.js', import.meta.url), { type: 'module' });
  } catch (e) {
    return Promise.resolve(null);
  }
  return new Promise(resolve => {
    worker.onmessage = ({ data }) => resolve(data.found ? data.ok : null);
    worker.onerror = () => {
      worker.terminate();
      worker = null;
      resolve(null);
    };
    const order = Object.keys(db);
    worker.postMessage({
      order, lists: order.filter(name => Array.isArray(db[name])),
      address: LOCAL + 'backups/auto', headers: writeHeaders('application/json')
    });
  });
}

// Records per slice of the text made on the main thread, and the time after which a slice yields.
const SLICE_RECORDS = 200;
const SLICE_MS = 20;

// JSON.stringify(books), made in slices of at most about SLICE_MS with the page free in between. The
// members are taken at the start: a save replaces the lists and records it changes, so the text is of
// the books as they were then.
export async function slicedText(books) {
  const members = Object.entries(books);
  const parts = [];
  let until = performance.now() + SLICE_MS;
  const pause = async () => {
    if (performance.now() < until) return;
    await new Promise(resolve => setTimeout(resolve, 0));
    until = performance.now() + SLICE_MS;
  };
  for (const [name, value] of members) {
    let text;
    if (Array.isArray(value)) {
      const pieces = [];
      for (let i = 0; i < value.length; i += SLICE_RECORDS) {
        pieces.push(JSON.stringify(value.slice(i, i + SLICE_RECORDS)).slice(1, -1));
        await pause();
      }
      text = '[' + pieces.join(',') + ']';
    } else text = JSON.stringify(value);
    if (text !== undefined) parts.push(JSON.stringify(name) + ':' + text);
    await pause();
  }
  return '{' + parts.join(',') + '}';
}

// The Launcher's automatic backups, newest date first: [{ name, size, modified }]; empty when unavailable.
export async function autoBackups() {
  if (!local.store) return [];
  try {
    const res = await fetch(LOCAL + 'backups/', { cache: 'no-store' });
    const list = res.ok ? await res.json() : [];
    if (!Array.isArray(list)) return [];
    return list.filter(b => b && typeof b.name === 'string' && /^auto-\d{4}-\d{2}-\d{2}\.json$/.test(b.name))
      .sort((a, b) => (a.name < b.name ? 1 : a.name > b.name ? -1 : 0));
  } catch (e) {
    return [];
  }
}

// The date of an automatic backup, from its name auto-YYYY-MM-DD.json.
export function backupDate(name) {
  return name.slice(5, 15);
}
