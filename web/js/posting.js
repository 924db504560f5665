// Posting: what a payment or purchase adds to the project, party and material it names, and taking
// that back. Pure functions over the books given; nothing here reads the page's state.

import { num } from './util.js';

// The payment type that marks a receipt; any other text is a payment made.
export const RECEIPT = 'গ্রহণ';
export const PAYOUT = 'প্রদান';

// Collections whose entries post.
export const POSTING = ['payments', 'purchases', 'attendance', 'movements', 'subBills'];

// The days of work an attendance mark counts: present a whole day, half day a half; absent none.
const MARK_DAYS = { P: 1, H: 0.5 };

// A name as compared: trimmed, inner blanks as one space, lower case.
export function nameKey(v) {
  return v == null ? '' : String(v).trim().replace(/\s+/g, ' ').toLowerCase();
}

export const hasId = r => r !== null && typeof r === 'object' && (typeof r.id === 'string' ? r.id !== '' : typeof r.id === 'number');

// The first record of `list` with the id `id`: the one every posting and taking back goes through.
function byId(list, id) {
  return Array.isArray(list) ? list.find(r => hasId(r) && r.id === id) : undefined;
}

// The first record of `list` by each of its names (Bengali and English), made once for each list (a save
// replaces the list it changes, never a record in place).
const nameIndexes = new WeakMap();

function firstByName(list, text) {
  const key = nameKey(text);
  if (!key) return undefined;
  let index = nameIndexes.get(list);
  if (!index) {
    index = new Map();
    for (const r of list) {
      if (!hasId(r)) continue;
      for (const k of [nameKey(r.nameBn), nameKey(r.nameEn)]) if (k && !index.has(k)) index.set(k, r);
    }
    nameIndexes.set(list, index);
  }
  return index.get(key);
}

// The project an entry names: its Bengali or English name equals the entry's `project`.
export function projectNamed(books, text) {
  return firstByName(books.projects, text);
}

// A finder over books[member] by `name`: for clients and workers sharing a name, the one whose project
// is the entry's project, else the first. Built once, it answers each look-up without a pass over the list.
// The index of a list is made once (a save replaces the lists it changes, never a record in place).
const partyIndexes = new WeakMap();

export function partyFinder(books, member) {
  const list = Array.isArray(books[member]) ? books[member] : [];
  let index = partyIndexes.get(list);
  if (!index) {
    // name → the records of that name, each with its project's name as compared, in list order.
    index = new Map();
    for (const r of list) {
      if (!hasId(r)) continue;
      const key = nameKey(r.name);
      if (!index.has(key)) index.set(key, []);
      index.get(key).push([r, nameKey(r.project)]);
    }
    partyIndexes.set(list, index);
  }
  // The names a project text stands for: itself and both names of the project it names.
  const projectKeys = new Map();
  const keysOf = projectText => {
    if (!projectKeys.has(projectText)) {
      const project = projectNamed(books, projectText);
      projectKeys.set(projectText, new Set([nameKey(projectText)].concat(project ? [nameKey(project.nameBn), nameKey(project.nameEn)] : [])));
    }
    return projectKeys.get(projectText);
  };
  return (text, projectText) => {
    const all = index.get(nameKey(text));
    if (!all || !nameKey(text)) return undefined;
    if (all.length < 2) return all[0][0];
    const keys = keysOf(projectText);
    return (all.find(([, project]) => keys.has(project)) || all[0])[0];
  };
}

function named(books, member, text, projectText) {
  return partyFinder(books, member)(text, projectText);
}

export function clientNamed(books, text, projectText) {
  return named(books, 'clients', text, projectText);
}

export function supplierNamed(books, text) {
  return named(books, 'suppliers', text);
}

export function workerNamed(books, text, projectText) {
  return named(books, 'workers', text, projectText);
}

export function subcontractorNamed(books, text, projectText) {
  return named(books, 'subcontractors', text, projectText);
}

// The subcontractor a measured bill is owed to: its work order's party (the subcontractor's id).
export function subBillParty(books, bill) {
  const order = bill ? byId(books.workOrders, bill.order) : undefined;
  return order ? byId(books.subcontractors, order.party) : undefined;
}

// The material whose Bengali or English name is `text`.
export function materialNamed(books, text) {
  return firstByName(books.materials, text);
}

// The records an entry of `type` names, each [member, record or undefined, the name it was looked up by]:
// what the form warns about and what posting reaches.
export function namedRecords(books, type, entry) {
  if (type === 'payments') {
    if (entry.type === RECEIPT) {
      return [['projects', projectNamed(books, entry.project), entry.project],
        ['clients', clientNamed(books, entry.party, entry.project), entry.party]];
    }
    // A payment that settles a measured bill is the bill's subcontractor's; else a supplier, a worker,
    // then a subcontractor of the name.
    const billed = entry.subBill ? subBillParty(books, byId(books.subBills, entry.subBill)) : undefined;
    if (billed) return [['subcontractors', billed, entry.party]];
    const party = supplierNamed(books, entry.party) || workerNamed(books, entry.party, entry.project);
    if (party) return [[books.suppliers.includes(party) ? 'suppliers' : 'workers', party, entry.party]];
    const sub = subcontractorNamed(books, entry.party, entry.project);
    return [[sub ? 'subcontractors' : 'parties', sub, entry.party]];
  }
  if (type === 'purchases') {
    return [['suppliers', supplierNamed(books, entry.supplier), entry.supplier],
      ['materials', materialNamed(books, entry.material), entry.material]];
  }
  return [];
}

// What an entry of `type` posts, as [{ member, id, field, amount }]: the one rule of the books.
// - a receipt: the project's `received` and the client's `paid` rise, the client's `due` falls; a
//   receipt for a bill (`bill`, the bill's id) also raises that bill's `received`;
// - a payment made: a supplier's `due` falls, or a worker's or subcontractor's `paid` rises and `due`
//   falls; a payment for a measured bill (`subBill`, the bill's id) also raises that bill's `paid`;
// - a purchase: the supplier's `due` rises by `total` − `paid`, the material's `qty` by `qty`;
// - an attendance mark: the worker's `present` rises by its days and `due` by as many daily wages;
// - a movement of stock: a use lowers the material's `qty` by `qty`, a count by what it records as used
//   (`used`, the stock shown less the count); a transfer or a return leaves `qty` as it is;
// - a measured bill: its subcontractor's `billed` and `due` rise by its gross;
// - anything else posts nothing. Amounts of 0 are left out.
export function postingsOf(books, type, entry) {
  const out = [];
  const add = (member, rec, field, amount) => {
    if (rec && amount !== 0 && Number.isFinite(amount)) out.push({ member, id: rec.id, field, amount });
  };
  const [first, second] = namedRecords(books, type, entry);
  if (type === 'payments') {
    const amount = num(entry.amount);
    if (entry.type === RECEIPT) {
      add('projects', first[1], 'received', amount);
      add('clients', second[1], 'paid', amount);
      add('clients', second[1], 'due', -amount);
      if (entry.bill) add('bills', byId(books.bills, entry.bill), 'received', amount);
    } else if (first[0] === 'suppliers') {
      add('suppliers', first[1], 'due', -amount);
    } else if (first[0] === 'workers') {
      add('workers', first[1], 'paid', amount);
      add('workers', first[1], 'due', -amount);
    } else if (first[0] === 'subcontractors') {
      add('subcontractors', first[1], 'paid', amount);
      add('subcontractors', first[1], 'due', -amount);
      if (entry.subBill) add('subBills', byId(books.subBills, entry.subBill), 'paid', amount);
    }
  } else if (type === 'purchases') {
    add('suppliers', first[1], 'due', num(entry.total) - num(entry.paid));
    add('materials', second[1], 'qty', num(entry.qty));
  } else if (type === 'attendance') {
    const worker = byId(books.workers, entry.worker);
    const days = Object.prototype.hasOwnProperty.call(MARK_DAYS, entry.mark) ? MARK_DAYS[entry.mark] : 0;
    add('workers', worker, 'present', days);
    add('workers', worker, 'due', worker ? days * num(worker.daily) : 0);
  } else if (type === 'movements') {
    const material = byId(books.materials, entry.material);
    if (entry.kind === 'use') add('materials', material, 'qty', -num(entry.qty));
    else if (entry.kind === 'count') add('materials', material, 'qty', -num(entry.used));
  } else if (type === 'subBills') {
    const party = subBillParty(books, entry);
    add('subcontractors', party, 'billed', num(entry.gross));
    add('subcontractors', party, 'due', num(entry.gross));
  }
  return out;
}

// What an entry posted: its `posted` list, each item checked; an entry without it posted nothing.
export function postedBy(entry) {
  if (!entry || !Array.isArray(entry.posted)) return [];
  return entry.posted.filter(p => p && typeof p === 'object' && typeof p.member === 'string' &&
    typeof p.field === 'string' && typeof p.amount === 'number' && Number.isFinite(p.amount));
}

// Sums without the binary residue of fractions (0.1 + 0.2): kept to six decimals.
function plus(a, b) {
  return Math.round((num(a) + b) * 1e6) / 1e6;
}

// A set of record changes made in memory over `books`: each touched list is replaced by a copy once and
// each touched record by a changed copy once, so `undo` puts the books back exactly and `changes` names
// every record as { member, before, after }.
export function changeSet(books) {
  const lists = new Map();
  const copies = new Map();
  const ensureList = member => {
    if (!lists.has(member)) {
      lists.set(member, books[member]);
      books[member] = books[member].slice();
    }
    return books[member];
  };
  return {
    // Adds `amount` to the field of the first record of books[member] with the id; a record no longer
    // there is passed over.
    add(member, id, field, amount) {
      if (!Array.isArray(books[member])) return;
      const rec = byId(books[member], id);
      if (!rec) return;
      let copy = rec;
      if (!copies.has(rec)) {
        const list = ensureList(member);
        copy = Object.assign({}, rec);
        list[list.indexOf(rec)] = copy;
        copies.set(copy, { member, before: rec });
      }
      copy[field] = plus(copy[field], amount);
    },
    // Puts `after` in place of `before` in books[member] (appends when `before` is null, removes when
    // `after` is null).
    put(member, before, after) {
      const list = ensureList(member);
      const at = before ? list.indexOf(before) : -1;
      if (at >= 0 && after) list[at] = after;
      else if (at >= 0) list.splice(at, 1);
      else if (after) list.push(after);
    },
    changes() {
      return Array.from(copies, ([after, { member, before }]) => ({ member, before, after }));
    },
    undo() {
      lists.forEach((list, member) => { books[member] = list; });
    }
  };
}

// An entry saved before entries posted: it carries no `posted` list, posted nothing, and its amounts are
// already in the figures typed into the records it names.
export function savedBeforePosting(entry) {
  return entry !== null && typeof entry === 'object' && !Array.isArray(entry.posted);
}

// Replaces the entry `before` of books[type] by `after` (either may be null: an addition, a deletion)
// and moves the postings with it: first what `before` posted is taken back, then `after` posts, and
// `after` keeps what it posted in `posted` (an empty list when it posts nothing). A correction of an
// entry saved before posting stays such an entry (posts nothing, keeps no `posted`) unless `post` is
// true: it then posts in full from now on. Returns the entry as stored, the changes for one save (the
// entry first) and `undo`, which puts the books back as they were.
export function postEntry(books, type, before, after, post = false) {
  const set = changeSet(books);
  for (const p of postedBy(before)) set.add(p.member, p.id, p.field, -p.amount);
  let entry = after;
  if (after) {
    // What the entry posted before is taken back above; it keeps only what it posts now.
    entry = Object.assign({}, after);
    delete entry.posted;
    if (POSTING.includes(type) && !(before && savedBeforePosting(before) && !post)) {
      const posts = postingsOf(books, type, entry);
      for (const p of posts) set.add(p.member, p.id, p.field, p.amount);
      entry.posted = posts;
    }
  }
  set.put(type, before, entry);
  return { entry, changes: [{ member: type, before, after: entry }].concat(set.changes()), undo: set.undo };
}

// Money received: the projects' `received` (typed, and raised by the receipts posted to them) and the
// receipts saved with posting that reached no project, so each such receipt counts once.
export function receivedTotal(books) {
  let sum = 0;
  for (const p of books.projects) sum += num(p.received);
  for (const e of books.payments) {
    if (e && e.type === RECEIPT && Array.isArray(e.posted) && !postedBy(e).some(x => x.member === 'projects')) sum += num(e.amount);
  }
  return sum;
}
