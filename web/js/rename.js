// Names that entries hold: which lists name a project, client, supplier, worker or material, by its
// name or by its id; what a rename of a record carries to them, and how many entries a deletion leaves
// naming a record that is gone. Pure functions over the books given, but `followRename`, which applies
// a rename in memory.

import { historyEntry } from './db.js';
import { tr } from './i18n.js';
import { RECEIPT, hasId, nameKey, postedBy } from './posting.js';
import { lang } from './state.js';
import { isObject } from './util.js';

// The name fields of each kind of record that entries name.
const NAME_FIELDS = {
  projects: ['nameBn', 'nameEn'], materials: ['nameBn', 'nameEn'], clients: ['name'], suppliers: ['name'], workers: ['name'],
  subcontractors: ['name']
};

// Members whose records are found by name within their project when several share the name.
const BY_PROJECT = ['clients', 'workers', 'subcontractors'];

// Every field of a list that names a record, one row each: the list (`member`), the `field`, the kind
// of record it names (`names`: a member, or a function of the entry giving the members tried in turn)
// and how: `by` 'text' (a name) or 'id'. A text field with `idField` copies the name of the record
// whose id that field holds. `project` gives the project text an entry names its party within (the
// entry's `project` when not given). A list added later that names records is one more row.
export const NAMING = [
  { member: 'clients', field: 'project', names: 'projects', by: 'text' },
  { member: 'workers', field: 'project', names: 'projects', by: 'text' },
  { member: 'projects', field: 'client', names: 'clients', by: 'text', project: r => r.nameBn },
  { member: 'materials', field: 'supplier', names: 'suppliers', by: 'text' },
  { member: 'estimates', field: 'project', names: 'projects', by: 'text' },
  { member: 'purchases', field: 'project', names: 'projects', by: 'text' },
  { member: 'purchases', field: 'supplier', names: 'suppliers', by: 'text' },
  { member: 'purchases', field: 'material', names: 'materials', by: 'text' },
  { member: 'payments', field: 'project', names: 'projects', by: 'text' },
  { member: 'payments', field: 'party', names: e => (e.type === RECEIPT ? ['clients'] : ['suppliers', 'workers', 'subcontractors']), by: 'text' },
  { member: 'expenses', field: 'project', names: 'projects', by: 'text' },
  { member: 'attendance', field: 'project', names: 'projects', by: 'text' },
  { member: 'attendance', field: 'worker', names: 'workers', by: 'id' },
  { member: 'attendance', field: 'name', names: 'workers', by: 'text', idField: 'worker' },
  { member: 'bills', field: 'project', names: 'projects', by: 'text' },
  { member: 'bills', field: 'client', names: 'clients', by: 'text' },
  { member: 'cheques', field: 'project', names: 'projects', by: 'text' },
  { member: 'cheques', field: 'party', names: c => (c.direction === 'out' ? ['suppliers', 'workers'] : ['clients']), by: 'text' },
  { member: 'movements', field: 'material', names: 'materials', by: 'id' },
  { member: 'movements', field: 'from', names: 'projects', by: 'id' },
  { member: 'movements', field: 'to', names: 'projects', by: 'id' },
  { member: 'subcontractors', field: 'project', names: 'projects', by: 'text' },
  { member: 'workOrders', field: 'project', names: 'projects', by: 'text' },
  { member: 'workOrders', field: 'party', names: 'subcontractors', by: 'id' }
];

const namedKinds = (row, entry) => (typeof row.names === 'function' ? row.names(entry) : [row.names]);

// Look-ups by name over the books, built once per member: a project or material by either name (the
// first in the list, as posting finds it); a party by name, with every record sharing it.
function finders(books) {
  const made = new Map();
  const index = member => {
    if (made.has(member)) return made.get(member);
    const map = new Map();
    for (const r of Array.isArray(books[member]) ? books[member] : []) {
      if (!hasId(r)) continue;
      for (const f of NAME_FIELDS[member]) {
        const key = nameKey(r[f]);
        if (!key) continue;
        if (!map.has(key)) map.set(key, []);
        const all = map.get(key);
        if (!all.includes(r)) all.push(r);
      }
    }
    made.set(member, map);
    return map;
  };
  const projectKeys = text => {
    const keys = new Set([nameKey(text)]);
    const project = (index('projects').get(nameKey(text)) || [])[0];
    if (project) for (const f of NAME_FIELDS.projects) keys.add(nameKey(project[f]));
    return keys;
  };
  // The record of `member` that `text` names, within the project `projectText` for a party whose name
  // several share; undefined when none is named.
  return (member, text, projectText) => {
    const all = index(member).get(nameKey(text));
    if (!all || !nameKey(text)) return undefined;
    if (!BY_PROJECT.includes(member) || all.length < 2) return all[0];
    const keys = projectKeys(projectText);
    return all.find(r => keys.has(nameKey(r.project)));
  };
}

// True when the field of `row` in `entry` names the record `rec` of books[member]: by id; for a text,
// by what the entry posted to a record of that kind when it posted any; else by the name as posting
// finds it, and where several parties share the name, only within the same project.
function names(find, row, entry, member, rec) {
  const kinds = namedKinds(row, entry);
  if (!kinds.includes(member)) return false;
  if (row.by === 'id') return entry[row.field] === rec.id;
  if (row.idField) return entry[row.idField] === rec.id;
  const posted = postedBy(entry).filter(p => kinds.includes(p.member));
  if (posted.length) return posted.some(p => p.member === member && p.id === rec.id);
  const projectText = row.project ? row.project(entry) : entry.project;
  for (const kind of kinds) {
    const found = find(kind, entry[row.field], projectText);
    if (found) return found === rec;
  }
  return false;
}

// The text the field holds once `before` became `after`: for a project or material, the new name in
// the same language as the name it held (Bengali when it held neither).
function renamed(member, before, after, text) {
  const fields = NAME_FIELDS[member];
  const same = fields.find(f => nameKey(before[f]) === nameKey(text) && nameKey(text) !== '');
  return after[same || fields[0]];
}

// The records that name `rec` of books[member] in each row of NAMING, as [row, place in its list].
function naming(books, member, rec) {
  const find = finders(books);
  const out = [];
  for (const row of NAMING) {
    const list = books[row.member];
    if (!Array.isArray(list)) continue;
    list.forEach((entry, at) => {
      if (isObject(entry) && names(find, row, entry, member, rec)) out.push([row, at]);
    });
  }
  return out;
}

// How many entries (records of other lists, each once) name `recs` (a record of books[member], or a
// list of them: every record a deletion removes).
export function namingCount(books, member, recs) {
  const found = new Set();
  for (const rec of [].concat(recs)) {
    if (isObject(rec)) for (const [row, at] of naming(books, member, rec)) found.add(row.member + '\n' + at);
  }
  return found.size;
}

// The changes a rename of `before` (a record of books[member]) to `after` carries to the entries that
// name it: [{ member, at, before, after }], each changed entry once, in NAMING order. Nothing when no
// name changed.
export function renamePlan(books, member, before, after) {
  const fields = NAME_FIELDS[member];
  if (!fields || !isObject(before) || !isObject(after) || fields.every(f => String(before[f] ?? '') === String(after[f] ?? ''))) return [];
  const changed = new Map();
  for (const [row, at] of naming(books, member, before)) {
    if (row.by === 'id') continue;
    const key = row.member + '\n' + at;
    const entry = changed.has(key) ? changed.get(key).after : books[row.member][at];
    const text = row.idField ? after.name : renamed(member, before, after, entry[row.field]);
    if (text === undefined || text === entry[row.field]) continue;
    if (!changed.has(key)) changed.set(key, { member: row.member, at, before: books[row.member][at], after: Object.assign({}, entry) });
    changed.get(key).after[row.field] = text;
  }
  return Array.from(changed.values());
}

// Applies `plan` to the books in memory (each list it touches replaced by a copy once): returns the
// changes for one save, the history entries (an edit each) and `undo`, which puts the lists back.
export function followRename(books, plan) {
  const lists = new Map();
  for (const c of plan) {
    if (!lists.has(c.member)) {
      lists.set(c.member, books[c.member]);
      books[c.member] = books[c.member].slice();
    }
    books[c.member][c.at] = c.after;
  }
  return {
    changes: plan.map(c => ({ member: c.member, before: c.before, after: c.after })),
    entries: plan.map(c => historyEntry('edit', c.member, c.before, c.after)),
    undo: () => lists.forEach((list, member) => { books[member] = list; })
  };
}

const count = n => new Intl.NumberFormat(lang === 'bn' ? 'bn-BD' : 'en-US').format(n);

// "14 entries will follow" ("১৪টি এন্ট্রিও বদলাবে"); empty for none.
export function followText(n) {
  return n ? tr(n === 1 ? 'renameFollowOne' : 'renameFollow').replace('{n}', count(n)) : '';
}

// The question before deleting `what`, which `n` entries name; `plain` when none does.
export function deleteQuestion(what, n, plain) {
  return n ? tr('deleteNamedBy').replace('{what}', what).replace('{n}', count(n)) : plain;
}

// The other project whose Bengali or English name is one of the names of `rec` (compared as posting
// compares names), or undefined.
export function projectNameTaken(books, rec) {
  const keys = new Set(NAME_FIELDS.projects.map(f => nameKey(rec[f])).filter(Boolean));
  return books.projects.find(p => isObject(p) && p !== rec && !(hasId(p) && p.id === rec.id) &&
    NAME_FIELDS.projects.some(f => keys.has(nameKey(p[f]))));
}

// The projects that share a name with another, for the cards' mark.
export function projectsSharingNames(books) {
  const byKey = new Map();
  for (const p of books.projects) {
    if (!isObject(p)) continue;
    for (const key of new Set(NAME_FIELDS.projects.map(f => nameKey(p[f])).filter(Boolean))) {
      if (!byKey.has(key)) byKey.set(key, []);
      byKey.get(key).push(p);
    }
  }
  return new Set(Array.from(byKey.values()).filter(list => list.length > 1).flat());
}
