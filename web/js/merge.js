// Books that merge: the change log of the books, its clock, the merge of another device's changes and
// the file that carries them. Pure functions over the values given (no page, no storage), so the merge
// runs the same in the page, in the sync worker and in tests.
//
// The clock is a hybrid logical clock. A stamp is "wall.counter.device": the wall time in milliseconds
// and a counter, both in base 36 of fixed width (so stamps compare as texts), then the device id as the
// tie-break. A new stamp is after every stamp this device holds, its own or received, so a change made
// after seeing another is always later, even when the two devices' clocks disagree.
//
// An operation (op) is one change of one record or member:
//   { s: stamp, m: member, i: record id (null for a member that is no list), k: kind, w: seen, ... }
//   k 'a' added (r: the record), 'd' deleted, 'p' an entry's new version as a whole (r: the record with
//   what it posted), 'e' fields typed (f: { field: value }, x: fields removed, o: { field: the sum posted
//   to the field when it was typed }), 'h' a history entry (r).
//   w: for each other device, the newest stamp of its changes this device held when the op was made:
//   what the op had seen, so that two changes that did not see each other are found to conflict.
// What posting adds to a record never travels as a change of that record: the entry carries it in
// `posted`, and the device that receives the entry takes back what its own version posted and adds what
// the incoming version posted.

import { postedBy } from './posting.js';

// The format of the changes file this code writes and reads.
export const SYNC_FORMAT = 1;
export const SYNC_KIND = 'movra-contractor-changes';

// Members that are the device's or the merge's own, never merged.
export const NOT_MERGED = ['bookId', 'syncHave', 'history'];

const WIDE = 9;
const COUNTER = 4;

// A stamp as { wall, counter, device }.
export function parseStamp(s) {
  const [wall, counter, ...device] = String(s).split('.');
  return { wall: parseInt(wall, 36) || 0, counter: parseInt(counter, 36) || 0, device: device.join('.') };
}

function makeStamp(wall, counter, device) {
  return wall.toString(36).padStart(WIDE, '0') + '.' + counter.toString(36).padStart(COUNTER, '0') + '.' + device;
}

// The newest stamp of a vector { device: stamp }; '' when empty.
export function newestStamp(have) {
  let top = '';
  for (const s of Object.values(have || {})) if (typeof s === 'string' && s > top) top = s;
  return top;
}

// The next stamp of `device` after `last` at the wall time `now` (ms).
export function nextStamp(last, now, device) {
  const prev = last ? parseStamp(last) : { wall: 0, counter: 0 };
  if (now > prev.wall) return makeStamp(now, 0, device);
  return makeStamp(prev.wall, prev.counter + 1, device);
}

export const originOf = s => parseStamp(s).device;

const isRecord = r => r !== null && typeof r === 'object' && !Array.isArray(r);
const hasId = r => isRecord(r) && (typeof r.id === 'string' ? r.id !== '' : typeof r.id === 'number');
const isEntry = r => isRecord(r) && Array.isArray(r.posted);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Sums kept to six decimals, as posting does.
const plus = (a, b) => Math.round(((Number(a) || 0) + b) * 1e6) / 1e6;

// The sums each record field has received from the entries' `posted` lists of `books`: key
// "member\u0000id\u0000field" → sum.
export function postedSums(books) {
  const sums = new Map();
  for (const [member, list] of Object.entries(books)) {
    if (!Array.isArray(list) || member === 'history') continue;
    for (const e of list) {
      if (!isEntry(e)) continue;
      for (const p of postedBy(e)) {
        const key = fieldKey(p.member, p.id, p.field);
        sums.set(key, plus(sums.get(key), p.amount));
      }
    }
  }
  return sums;
}

const recKey = (m, i) => m + '\u0000' + (i === null ? '' : typeof i + ':' + i);
const fieldKey = (m, i, f) => recKey(m, i) + '\u0000' + f;

// The ops for `changes` ({ member, before, after, posted }) already made in `books`, stamped after
// `have`'s newest stamp by `device` at `now`. Changes that posting made (`posted` true), records without
// an id and the members NOT_MERGED (but history entries) make no op. Returns { ops, have }: `have` is
// the vector with this device's newest stamp.
export function opsOf(books, changes, device, have, now) {
  const ops = [];
  let last = newestStamp(have);
  const seen = {};
  for (const [d, s] of Object.entries(have || {})) if (d !== device) seen[d] = s;
  let sums = null;
  const stamp = () => (last = nextStamp(last, now, device));
  const push = op => ops.push(Object.assign({ s: stamp() }, op, { w: seen }));
  for (const c of changes) {
    if (!c || c.posted) continue;
    const { member, before, after } = c;
    if (member === 'history') {
      if (isRecord(after)) push({ m: 'history', i: null, k: 'h', r: after });
      continue;
    }
    if (NOT_MERGED.includes(member)) continue;
    if (!Array.isArray(books[member])) {
      // A member that is no list: its fields, or the whole value under ''.
      const value = Object.hasOwn(books, member) ? books[member] : null;
      const field = isRecord(before) && isRecord(value) ? diff(before, value) : { f: { '': value }, x: [] };
      if (Object.keys(field.f).length || field.x.length) push({ m: member, i: null, k: 'e', ...field });
      continue;
    }
    const rec = after || before;
    if (!hasId(rec)) continue;
    if (!before) push({ m: member, i: rec.id, k: 'a', r: after });
    else if (!after) push({ m: member, i: rec.id, k: 'd' });
    else if (isEntry(before) || isEntry(after)) push({ m: member, i: rec.id, k: 'p', r: after });
    else {
      const field = diff(before, after);
      if (!Object.keys(field.f).length && !field.x.length) continue;
      const o = {};
      for (const [f, v] of Object.entries(field.f)) {
        if (typeof v !== 'number') continue;
        sums ??= postedSums(books);
        const sum = sums.get(fieldKey(member, rec.id, f));
        if (sum) o[f] = sum;
      }
      push(Object.assign({ m: member, i: rec.id, k: 'e', f: field.f, x: field.x }, Object.keys(o).length ? { o } : {}));
    }
  }
  const out = Object.assign({}, have);
  if (ops.length) out[device] = last;
  return { ops, have: out };
}

// The fields of `after` that differ from `before`, and those it no longer has.
function diff(before, after) {
  const f = {};
  for (const [k, v] of Object.entries(after)) if (!Object.hasOwn(before, k) || !same(before[k], v)) f[k] = v;
  const x = Object.keys(before).filter(k => !Object.hasOwn(after, k));
  return { f, x };
}

// True when the op `a` had seen the op `b` when it was made.
function sees(a, b) {
  const ao = originOf(a.s);
  const bo = originOf(b.s);
  if (ao === bo) return b.s <= a.s;
  return typeof a.w?.[bo] === 'string' && a.w[bo] >= b.s;
}

const concurrent = (a, b) => !sees(a, b) && !sees(b, a);

// What the log `log` (ops, any order) says of each record: the newest op that set each field, the
// record as a whole or removed it, and the stamps held.
export function indexLog(log) {
  const idx = { writers: new Map(), deleted: new Map(), last: new Map(), known: new Set() };
  const sorted = log.slice().sort((a, b) => (a.s < b.s ? -1 : a.s > b.s ? 1 : 0));
  for (const op of sorted) noteOp(idx, op);
  return idx;
}

// Notes `op` as held, and as the writer of what it sets when it is newer than the one noted.
function noteOp(idx, op) {
  idx.known.add(op.s);
  if (op.k === 'h') return;
  const rk = recKey(op.m, op.i);
  const later = key => {
    const had = idx.writers.get(key);
    if (!had || had.s < op.s) idx.writers.set(key, op);
  };
  if (op.k === 'd') {
    if (!idx.deleted.has(rk) || idx.deleted.get(rk).s < op.s) idx.deleted.set(rk, op);
    return;
  }
  if (op.k === 'a' || op.k === 'p') {
    later(rk + '\u0000*');
    if (op.k === 'a' && idx.deleted.has(rk) && sees(op, idx.deleted.get(rk))) idx.deleted.delete(rk);
  } else {
    for (const f of Object.keys(op.f || {}).concat(op.x || [])) later(rk + '\u0000' + f);
  }
  const last = idx.last.get(rk);
  if (!last || last.s < op.s) idx.last.set(rk, op);
}

function newer(a, b) {
  if (!a) return b;
  if (!b) return a;
  return a.s > b.s ? a : b;
}

// Merges the ops of another device into the books. `books` is not changed; `log` is every op this device
// holds, `have` its vector, `ops` the incoming ops. Each incoming op this device does not hold yet is
// applied in stamp order:
//   - added: the record is added once (a record deleted meanwhile stays deleted, unless the addition had
//     seen the deletion: a deleted record brought back);
//   - deleted: the record goes, with what it posted; a correction the deletion had not seen is a conflict;
//   - a whole entry version or typed fields: the newer stamp stands (per field for typed fields, per
//     record for entries); when neither had seen the other, the version that does not stand is kept in the
//     history and listed as a conflict. A change of a deleted record does not stand and is a conflict;
//   - an entry version that stands takes back what the replaced version posted and adds what it posts;
//   - a typed number stands as typed less what was posted to it when typed, plus what is posted to it here.
// Returns { records: [{ member, id, after }] (after null: deleted), meta: { member: value }, history,
// ops: the incoming ops not held before, have, conflicts, counts: { added, changed, deleted, conflicts } }.
export function mergeOps(books, log, have, ops, now = new Date().toISOString()) {
  const idx = indexLog(log);
  const lists = new Map();
  const touched = new Map();
  const meta = {};
  const history = [];
  const conflicts = [];
  const counts = { added: 0, changed: 0, deleted: 0, conflicts: 0 };
  const fresh = [];
  const outHave = Object.assign({}, have);
  let sums = null;

  const listOf = member => {
    if (!lists.has(member)) {
      const list = Array.isArray(books[member]) ? books[member] : [];
      const byId = new Map();
      for (const r of list) if (hasId(r) && !byId.has(recKey(member, r.id))) byId.set(recKey(member, r.id), r);
      lists.set(member, byId);
    }
    return lists.get(member);
  };
  const get = (member, id) => listOf(member).get(recKey(member, id));
  const set = (member, id, rec) => {
    const byId = listOf(member);
    const key = recKey(member, id);
    if (rec) byId.set(key, rec); else byId.delete(key);
    touched.set(key, { member, id });
  };
  const sumsNow = () => (sums ??= postedSums(books));
  const post = (entry, sign) => {
    for (const p of postedBy(entry)) {
      const key = fieldKey(p.member, p.id, p.field);
      sumsNow().set(key, plus(sumsNow().get(key), sign * p.amount));
      if (p.member === 'history' || NOT_MERGED.includes(p.member)) continue;
      const rec = get(p.member, p.id);
      if (!rec) continue;
      set(p.member, p.id, Object.assign({}, rec, { [p.field]: plus(rec[p.field], sign * p.amount) }));
    }
  };
  const metaOf = member => (Object.hasOwn(meta, member) ? meta[member] : books[member]);
  const conflict = (op, field, standing, other, otherDevice) => {
    counts.conflicts++;
    conflicts.push({ member: op.m, id: op.i, field, standing, other, device: otherDevice, stamp: op.s, time: now });
    const whole = field === '*';
    const part = v => (op.i === null ? { [field]: v } : { id: op.i, [field]: v });
    const entry = { time: now, action: 'conflict', collection: op.m, id: op.i, before: whole ? other : part(other) };
    if (!whole) entry.after = part(standing);
    else if (isRecord(standing)) entry.after = standing;
    history.push(entry);
  };
  // A typed number as it stands here.
  const typed = (op, f, v) => (typeof v === 'number' && op.i !== null
    ? plus(v - (op.o?.[f] || 0), sumsNow().get(fieldKey(op.m, op.i, f)) || 0) : v);

  const incoming = ops.filter(op => isRecord(op) && typeof op.s === 'string' && typeof op.m === 'string')
    .sort((a, b) => (a.s < b.s ? -1 : a.s > b.s ? 1 : 0));
  for (const op of incoming) {
    if (idx.known.has(op.s)) continue;
    const origin = originOf(op.s);
    if (typeof outHave[origin] === 'string' && op.s <= outHave[origin]) continue;
    fresh.push(op);
    apply(op, origin);
    noteOp(idx, op);
  }
  for (const op of fresh) {
    const origin = originOf(op.s);
    if (!(typeof outHave[origin] === 'string' && outHave[origin] >= op.s)) outHave[origin] = op.s;
  }

  function apply(op, origin) {
    if (op.k === 'h') {
      if (isRecord(op.r)) history.push(op.r);
      return;
    }
    if (NOT_MERGED.includes(op.m)) return;
    const rk = recKey(op.m, op.i);
    const gone = idx.deleted.get(rk);
    if (op.i === null) return applyMeta(op, origin);
    const cur = get(op.m, op.i);
    if (op.k === 'd') {
      const last = idx.last.get(rk);
      if (last && sees(last, op) && last.k === 'a') return;
      if (!cur) return;
      if (last && !sees(op, last)) conflict(op, '*', null, cur, origin);
      post(cur, -1);
      set(op.m, op.i, null);
      counts.deleted++;
      return;
    }
    if (gone && !sees(op, gone)) {
      if (op.k !== 'a') conflict(op, '*', null, op.k === 'e' ? Object.assign({}, cur || {}, op.f) : op.r, origin);
      return;
    }
    if (op.k === 'a' || (op.k === 'p' && !cur)) {
      if (!isRecord(op.r)) return;
      if (cur) return applyWhole(op, origin, cur);
      set(op.m, op.i, op.r);
      post(op.r, 1);
      counts.added++;
      return;
    }
    if (!cur) return;
    if (op.k === 'p') return applyWhole(op, origin, cur);
    if (op.k === 'e') {
      let next = cur;
      let changed = false;
      for (const f of Object.keys(op.f || {}).concat(op.x || [])) {
        const removed = !Object.hasOwn(op.f || {}, f);
        const local = newer(idx.writers.get(rk + '\u0000' + f), idx.writers.get(rk + '\u0000*'));
        const value = removed ? undefined : typed(op, f, op.f[f]);
        if (local && local.s > op.s) {
          if (concurrent(local, op)) conflict(op, f, next[f], value, origin);
          continue;
        }
        if (local && concurrent(local, op)) conflict(op, f, value, next[f], originOf(local.s));
        if (next === cur) next = Object.assign({}, cur);
        if (removed) delete next[f]; else next[f] = value;
        changed = true;
      }
      if (changed) {
        set(op.m, op.i, next);
        counts.changed++;
      }
    }
  }

  function applyWhole(op, origin, cur) {
    if (!isRecord(op.r)) return;
    const rk = recKey(op.m, op.i);
    const local = idx.writers.get(rk + '\u0000*') || idx.last.get(rk);
    if (local && local.s > op.s) {
      if (concurrent(local, op)) conflict(op, '*', cur, op.r, origin);
      return;
    }
    if (local && concurrent(local, op)) conflict(op, '*', op.r, cur, originOf(local.s));
    post(cur, -1);
    set(op.m, op.i, op.r);
    post(op.r, 1);
    counts.changed++;
  }

  function applyMeta(op, origin) {
    if (op.k !== 'e') return;
    const rk = recKey(op.m, null);
    let value = metaOf(op.m);
    let changed = false;
    for (const f of Object.keys(op.f || {}).concat(op.x || [])) {
      const removed = !Object.hasOwn(op.f || {}, f);
      const local = idx.writers.get(rk + '\u0000' + f);
      const before = f === '' ? value : isRecord(value) ? value[f] : undefined;
      const incoming = removed ? undefined : op.f[f];
      if (local && local.s > op.s) {
        if (concurrent(local, op)) conflict(op, f, before, incoming, origin);
        continue;
      }
      if (local && concurrent(local, op)) conflict(op, f, incoming, before, originOf(local.s));
      if (f === '') value = incoming;
      else {
        value = Object.assign({}, isRecord(value) ? value : {});
        if (removed) delete value[f]; else value[f] = incoming;
      }
      changed = true;
    }
    if (changed) {
      meta[op.m] = value;
      counts.changed++;
    }
  }

  const records = [];
  for (const { member, id } of touched.values()) records.push({ member, id, after: get(member, id) || null });
  return { records, meta, history, ops: fresh, have: outHave, conflicts, counts };
}

// The ops of `log` that a device holding the vector `peerHave` may lack, in stamp order.
export function opsToSend(log, peerHave) {
  return log.filter(op => {
    const h = peerHave && peerHave[originOf(op.s)];
    return !(typeof h === 'string' && op.s <= h);
  }).sort((a, b) => (a.s < b.s ? -1 : a.s > b.s ? 1 : 0));
}

// SHA-256 of a text, in hexadecimal.
export async function sha256(text) {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)));
  return Array.from(bytes, b => b.toString(16).padStart(2, '0')).join('');
}

// The file of changes: compact JSON of { kind, format, bookId, device, made, have, seen, changes, check },
// where check is the SHA-256 of the same JSON without it. What each op had seen is written once in `seen`
// and each op's `w` is its place there (the ops of one device between two exchanges share one).
export async function changesFile({ bookId, device, made, have, changes }) {
  const seen = [];
  const places = new Map();
  const ops = changes.map(op => {
    const key = JSON.stringify(op.w || {});
    if (!places.has(key)) {
      places.set(key, seen.length);
      seen.push(op.w || {});
    }
    return Object.assign({}, op, { w: places.get(key) });
  });
  const content = { kind: SYNC_KIND, format: SYNC_FORMAT, bookId, device, made, have, seen, changes: ops };
  content.check = await sha256(JSON.stringify(content));
  return JSON.stringify(content);
}

// Why a changes file is refused: one of the reasons below, else null. The file must be exactly the text
// this code writes (so any changed byte is found), of this format, whole and unaltered, of these books
// and of another device.
export const REFUSALS = ['notChanges', 'newerFormat', 'altered', 'otherBooks', 'ownFile'];

export async function readChangesFile(text, bookId, device) {
  let value;
  try {
    value = JSON.parse(text);
  } catch (e) {
    return { refused: 'notChanges' };
  }
  if (!isRecord(value) || value.kind !== SYNC_KIND) return { refused: 'notChanges' };
  if (typeof value.format !== 'number' || value.format > SYNC_FORMAT) return { refused: 'newerFormat' };
  const { check, ...content } = value;
  if (typeof check !== 'string' || String(text).replace(/\s+$/, '') !== JSON.stringify(value) ||
    check !== await sha256(JSON.stringify(content))) return { refused: 'altered' };
  if (!Array.isArray(value.changes) || !Array.isArray(value.seen) || !isRecord(value.have || {}) ||
    typeof value.device !== 'string') return { refused: 'notChanges' };
  if (value.bookId !== bookId) return { refused: 'otherBooks' };
  if (value.device === device) return { refused: 'ownFile' };
  value.changes = value.changes.map(op => (isRecord(op) ? Object.assign({}, op, { w: isRecord(value.seen[op.w]) ? value.seen[op.w] : {} }) : op));
  return { file: value };
}
