// The exchange with another device on the backup page: writing the changes file, merging one (in the
// sync worker), the result, the conflicts and keeping the other version of one.

import { readSyncState } from './books-store.js';
import { booksPlace, holdsBooks, keepBookId, saveChanges, saveDB, saveMerged } from './db.js';
import { tr } from './i18n.js';
import { postEntry } from './posting.js';
import { render, renderNav } from './shell.js';
import { db, setDb } from './state.js';
import { booksLoaded, deviceId, recordedCount } from './sync-log.js';
import { $, esc, isObject, localStamp, today } from './util.js';

// What the last import told, shown in #syncResult until the page is left: { counts } or { message }.
let shownResult = null;

let worker = null;

// One request to the sync worker; a worker that fails answers { failed }.
function ask(message) {
  try {
    worker ??= new Worker(new URL('./sync-worker.js', import.meta.url), { type: 'module' });
  } catch (e) {
    return Promise.resolve({ failed: 'worker' });
  }
  return new Promise(resolve => {
    worker.onmessage = ({ data }) => resolve(data);
    worker.onerror = () => {
      worker.terminate();
      worker = null;
      resolve({ failed: 'worker' });
    };
    worker.postMessage(message);
  });
}

// This device's exchange record for these books: { bookId, peers: { device: { have, time } }, last,
// lastExport, conflicts }; an empty one for other books or none stored.
async function syncState() {
  let state = null;
  try {
    if (booksPlace() === 'idb') state = await readSyncState();
  } catch (e) {
    state = null;
  }
  if (!isObject(state) || state.bookId !== db.bookId) state = { bookId: db.bookId, peers: {}, conflicts: [] };
  if (!isObject(state.peers)) state.peers = {};
  if (!Array.isArray(state.conflicts)) state.conflicts = [];
  return state;
}

// Notes at start whether the books have their id; one is made and stored with the first save, or before
// a backup or an exchange names them.
export function booksBegin() {
  booksLoaded(db);
}

// The section of the backup page.
export function syncSection() {
  return `<div class="panel stack" id="syncPanel"><h3>${esc(tr('syncTitle'))}</h3>` +
    `<p class="facts">${esc(tr('syncLine'))}</p>` +
    `<p class="facts">${esc(tr('syncThisDevice'))}: <b id="syncDevice">${esc(deviceId())}</b></p>` +
    `<p class="facts" id="syncLast">${esc(tr('syncLast'))}: ${esc(tr('never'))}</p>` +
    '<div class="toolbar">' +
    `<button type="button" id="syncExport" class="primary">${esc(tr('syncExport'))}</button>` +
    `<label class="ghost filelabel">${esc(tr('syncImport'))} <input id="syncImport" type="file" accept="application/json,.json"></label>` +
    '</div>' + resultHtml() + '<div id="syncConflicts"></div></div>';
}

function resultHtml() {
  if (!shownResult) return '<div id="syncResult" class="notice hidden" aria-live="polite"></div>';
  if (shownResult.message) return `<div id="syncResult" class="notice" aria-live="polite" data-refused="${esc(shownResult.refused || '')}">${esc(shownResult.message)}</div>`;
  const c = shownResult.counts;
  const text = c.added + c.changed + c.deleted + c.conflicts
    ? Object.entries(c).reduce((t, [k, v]) => t.replace('{' + k + '}', String(v)), tr('syncResult'))
    : tr('syncNothing');
  return `<div id="syncResult" class="notice" aria-live="polite" data-added="${c.added}" data-changed="${c.changed}" ` +
    `data-deleted="${c.deleted}" data-conflicts="${c.conflicts}">${esc(text)}</div>`;
}

// Fills the last exchange and the conflicts once the page is drawn.
export async function syncDrawn() {
  const state = await syncState();
  const last = $('#syncLast');
  if (!last) return;
  const parts = [];
  if (state.last) parts.push(`${tr('syncLast')}: ${localStamp(state.last.time)} (${tr('syncWith')} ${state.last.device})`);
  else parts.push(`${tr('syncLast')}: ${tr('never')}`);
  if (state.lastExport) parts.push(`${tr('syncLastExport')}: ${localStamp(state.lastExport)}`);
  last.textContent = parts.join(' · ');
  $('#syncConflicts').innerHTML = conflictsHtml(state.conflicts);
  $$keepOther();
}

function $$keepOther() {
  document.querySelectorAll('#syncConflicts .keepOther').forEach(b => {
    b.onclick = () => keepOther(Number(b.dataset.at));
  });
}

// A value of a conflict as shown: a record as the fields in which the two versions differ.
function shownValue(v, other) {
  if (v === null || v === undefined) return `<i>${esc(tr('syncDeleted'))}</i>`;
  if (!isObject(v)) return esc(typeof v === 'object' ? JSON.stringify(v) : v);
  const keys = Object.keys(v).filter(k => k !== 'posted' && (!isObject(other) || JSON.stringify(v[k]) !== JSON.stringify(other[k])));
  const shown = keys.length ? keys : Object.keys(v).filter(k => k !== 'posted').slice(0, 4);
  return shown.map(k => `<div><small>${esc(tr(k))}</small> ${esc(typeof v[k] === 'object' ? JSON.stringify(v[k]) : v[k])}</div>`).join('');
}

function conflictsHtml(conflicts) {
  if (!conflicts.length) return '';
  const rows = conflicts.map((c, at) => `<tr class="conflict" data-member="${esc(c.member)}" data-id="${esc(c.id ?? '')}" data-field="${esc(c.field)}">` +
    `<td>${esc(tr(c.member === 'purchases' ? 'purchase' : c.member))}<div><small>${esc(c.id ?? '')}</small></div>` +
    `${c.field !== '*' && c.field !== '' ? `<div><small>${esc(tr(c.field))}</small></div>` : ''}</td>` +
    `<td class="standing">${shownValue(c.standing, c.other)}</td><td class="other">${shownValue(c.other, c.standing)}` +
    `<div><small>${esc(c.device || '')} · ${esc(localStamp(c.time))}</small></div></td>` +
    `<td><button type="button" class="ghost keepOther" data-at="${at}">${esc(tr('keepOther'))}</button></td></tr>`);
  return `<h3>${esc(tr('syncConflicts'))}</h3><div class="tablewrap"><table><thead><tr><th></th>` +
    `<th>${esc(tr('syncStanding'))}</th><th>${esc(tr('syncOther'))}</th><th>${esc(tr('action'))}</th></tr></thead>` +
    `<tbody>${rows.join('')}</tbody></table></div>`;
}

// For each device, the newest of its changes that every device this one has heard from holds; a
// device not heard from by all is left out, so that all its changes go.
function heldByAll(peers) {
  const list = Object.values(peers).map(p => (isObject(p.have) ? p.have : {}));
  if (!list.length) return {};
  const out = {};
  for (const device of Object.keys(list[0])) {
    if (list.every(h => typeof h[device] === 'string')) out[device] = list.map(h => h[device]).sort()[0];
  }
  return out;
}

// Writes the file of the changes another device may lack and offers it as a download.
export async function exportChanges() {
  if (booksPlace() !== 'idb') {
    alert(tr('syncNeedsIdb'));
    return;
  }
  await keepBookId();
  const state = await syncState();
  const made = new Date().toISOString();
  const answer = await ask({
    kind: 'export', bookId: db.bookId, device: deviceId(), made,
    have: isObject(db.syncHave) ? db.syncHave : {}, peerHave: heldByAll(state.peers)
  });
  if (answer.failed) {
    alert(tr('syncFailed'));
    return;
  }
  const url = URL.createObjectURL(new Blob([answer.text], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = `Movra-Changes-${deviceId()}-${today()}.json`;
  link.click();
  URL.revokeObjectURL(url);
  state.lastExport = made;
  if (await holdsBooks()) await saveMerged([], { ops: [], state });
  shownResult = { message: tr('syncWritten').replace('{count}', String(answer.count)) };
  const result = $('#syncResult');
  if (result) result.outerHTML = resultHtml();
  syncDrawn();
}

// Merges the chosen changes file.
export function importChanges(e) {
  const input = e.target;
  const file = input.files && input.files[0];
  if (!file) return Promise.resolve();
  input.value = '';
  return file.text().then(mergeText, () => show({ message: tr('notChanges'), refused: 'notChanges' }));
}

function show(result) {
  shownResult = result;
  renderNav();
  render();
}

// Merges a changes file's text: checked and merged in the worker, then stored in one transaction with
// its ops and the exchange record. A save made meanwhile on this page has the merge made again; a file
// refused, or storage that refuses, leaves the books as they were.
export async function mergeText(text) {
  if (booksPlace() !== 'idb') return show({ message: tr('syncNeedsIdb') });
  if (!(await holdsBooks()) && !(await saveDB(true))) return show({ message: tr('syncFailed') });
  await keepBookId();
  for (let round = 0; round < 3; round++) {
    const count = recordedCount();
    const now = new Date().toISOString();
    const answer = await ask({ kind: 'import', text, bookId: db.bookId, device: deviceId(), now });
    if (answer.refused) return show({ message: tr(answer.refused), refused: answer.refused });
    if (answer.failed) return show({ message: tr('syncFailed') });
    if (count !== recordedCount()) continue;
    const state = await syncState();
    if (count !== recordedCount()) continue;
    const { merged, file } = answer;
    state.peers[file.device] = { have: file.have, time: now };
    state.last = { device: file.device, time: now, made: file.made };
    state.conflicts = state.conflicts.concat(merged.conflicts);
    const previous = db;
    const { books, changes } = mergedBooks(previous, merged);
    setDb(books);
    if (await saveMerged(changes, { ops: merged.ops, state })) return show({ counts: merged.counts });
    setDb(previous);
    return show({ message: tr('syncFailed') });
  }
  return show({ message: tr('syncFailed') });
}

// The books with a merge's result laid over a shallow copy of `books`, and the changes to store.
export function mergedBooks(books, merged) {
  const next = Object.assign({}, books);
  const changes = [];
  const byMember = new Map();
  for (const r of merged.records) {
    if (!byMember.has(r.member)) byMember.set(r.member, []);
    byMember.get(r.member).push(r);
  }
  const GONE = {};
  for (const [member, recs] of byMember) {
    const list = Array.isArray(books[member]) ? books[member].slice() : [];
    const at = new Map();
    list.forEach((r, n) => { if (isObject(r) && !at.has(typeof r.id + ':' + r.id)) at.set(typeof r.id + ':' + r.id, n); });
    let removed = false;
    for (const { id, after } of recs) {
      const key = typeof id + ':' + id;
      const n = at.get(key);
      const before = n === undefined ? null : list[n];
      if (!before && !after) continue;
      if (before && after) list[n] = after;
      else if (after) {
        at.set(key, list.length);
        list.push(after);
      } else {
        list[n] = GONE;
        at.delete(key);
        removed = true;
      }
      changes.push({ member, before, after });
    }
    next[member] = removed ? list.filter(r => r !== GONE) : list;
  }
  for (const [member, value] of Object.entries(merged.meta)) {
    changes.push({ member, before: books[member], after: value });
    next[member] = value;
  }
  if (merged.history.length) {
    next.history = (Array.isArray(books.history) ? books.history : []).concat(merged.history);
    for (const entry of merged.history) changes.push({ member: 'history', before: null, after: entry });
  }
  changes.push({ member: 'syncHave', before: books.syncHave, after: merged.have });
  next.syncHave = merged.have;
  return { books: next, changes };
}

// Makes the other version of the conflict at `at` stand: a new change of this device, which travels at
// the next exchange. The conflict then leaves the list.
export async function keepOther(at) {
  const state = await syncState();
  const c = state.conflicts[at];
  if (!c) return;
  const ok = await makeStand(c);
  if (!ok) return;
  state.conflicts.splice(at, 1);
  await saveMerged([], { ops: [], state });
  renderNav();
  render();
}

async function makeStand(c) {
  if (c.id === null) {
    const before = db[c.member];
    if (c.field === '') db[c.member] = c.other;
    else {
      db[c.member] = Object.assign({}, isObject(before) ? before : {}, { [c.field]: c.other });
      if (c.other === undefined) delete db[c.member][c.field];
    }
    if (await saveChanges([{ member: c.member, before, after: db[c.member] }])) return true;
    db[c.member] = before;
    return false;
  }
  if (!Array.isArray(db[c.member])) db[c.member] = [];
  const list = db[c.member];
  const cur = list.find(r => isObject(r) && r.id === c.id) || null;
  if (c.field === '*' && isObject(c.other) && (Array.isArray(c.other.posted) || (cur && Array.isArray(cur.posted)))) {
    const done = postEntry(db, c.member, cur, c.other, true);
    if (await saveChanges(done.changes)) return true;
    done.undo();
    return false;
  }
  let after;
  if (c.field === '*') after = c.other;
  else if (cur) {
    after = Object.assign({}, cur, { [c.field]: c.other });
    if (c.other === undefined) delete after[c.field];
  } else return true;
  const next = list.slice();
  const n = cur ? next.indexOf(cur) : -1;
  if (!after && n >= 0) next.splice(n, 1);
  else if (n >= 0) next[n] = after;
  else if (after) next.push(after);
  db[c.member] = next;
  if (await saveChanges([{ member: c.member, before: cur, after }])) return true;
  db[c.member] = list;
  return false;
}
