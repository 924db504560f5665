'use strict';
// Books that merge: two devices of the same books exchange files of changes.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { setup, KEYS, storedDB, sleep } = require('./harness');

const app = setup();

// Many rounds of random changes on two devices, merged by the merge module itself in one page: after
// every round the files cross (in a random order, some twice), and then both books are equal and every
// posted figure is its typed base plus what the surviving entries posted.
test('generated: random changes on two devices for many rounds end in equal books with right figures', async t => {
  const page = await app.open(t, { signedIn: true });
  const report = await page.evaluate(async () => {
    const merge = await import('/js/merge.js');
    const posting = await import('/js/posting.js');
    const { mergedBooks } = await import('/js/sync.js');
    let seed = 20261218;
    const rand = n => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return (seed >>> 8) % n;
    };
    const pick = list => list[rand(list.length)];
    const base = {
      projects: [{ id: 'P1', nameBn: 'প১', nameEn: 'P1', received: 100 }, { id: 'P2', nameBn: 'প২', nameEn: 'P2', received: 0 }],
      clients: [{ id: 'C1', name: 'Karim', project: 'P1', paid: 100, due: 900 }, { id: 'C2', name: 'Rahim', project: 'P2', paid: 0, due: 500 }],
      suppliers: [{ id: 'S1', name: 'Dealer', due: 50 }],
      materials: [{ id: 'M1', nameBn: 'সিমেন্ট', nameEn: 'Cement', qty: 10 }, { id: 'M2', nameBn: 'রড', nameEn: 'Rod', qty: 0 }],
      workers: [{ id: 'W1', name: 'Monir', project: 'P1', daily: 1000, present: 0, paid: 0, due: 0 },
        { id: 'W2', name: 'Rubel', project: 'P2', daily: 700, present: 2, paid: 0, due: 1400 }],
      bills: [{ id: 'B1', no: 1, project: 'P1', net: 5000, received: 0 }],
      payments: [], purchases: [], attendance: [], estimates: [], expenses: [],
      settings: { company: 'Co', retentionRate: 5 }, bookId: 'BOOK-T'
    };
    // The typed base of each posted figure: the value less what entries posted to it.
    const FIGURES = [['projects', 'received'], ['clients', 'paid'], ['clients', 'due'], ['suppliers', 'due'], ['materials', 'qty'],
      ['workers', 'present'], ['workers', 'paid'], ['workers', 'due'], ['bills', 'received']];
    const typedBases = new Map();
    const postedTo = (d, m, id, f) => {
      let sum = 0;
      for (const type of ['payments', 'purchases', 'attendance']) {
        for (const e of d.books[type]) for (const p of e.posted || []) if (p.member === m && p.id === id && p.field === f) sum += p.amount;
      }
      return sum;
    };
    const device = name => ({ name, books: structuredClone(base), log: [], have: {}, clock: 0 });
    const A = device('DEV-A');
    const B = device('DEV-B');
    let now = 1766000000000;
    let ids = 0;
    const save = (d, changes) => {
      // Device B's wall clock runs 5 minutes behind: the clock must still order what it has seen.
      const { ops, have } = merge.opsOf(d.books, changes, d.name, d.have, now + (d.name === 'DEV-B' ? -300000 : 0));
      d.log.push(...ops);
      d.have = have;
      d.books.syncHave = have;
    };
    const find = (d, m, id) => d.books[m].find(r => r.id === id);
    const act = d => {
      now += rand(5000);
      const kind = rand(10);
      const entries = ['payments', 'purchases', 'attendance'].flatMap(m => d.books[m].map(r => [m, r]));
      if (kind < 4 || !entries.length) {
        const type = pick(['payments', 'payments', 'purchases', 'attendance']);
        const id = `E${++ids}`;
        let rec;
        if (type === 'payments') {
          rec = rand(2) ? { id, type: posting.RECEIPT, project: pick(['P1', 'P2']), party: pick(['Karim', 'Rahim']), amount: 100 * (1 + rand(9)) }
            : { id, type: posting.PAYOUT, party: pick(['Dealer', 'Monir', 'Rubel']), amount: 50 * (1 + rand(9)) };
          if (rec.type === posting.RECEIPT && rand(3) === 0) rec.bill = 'B1';
        } else if (type === 'purchases') rec = { id, supplier: 'Dealer', material: pick(['Cement', 'Rod']), qty: 1 + rand(20), total: 100 * rand(10), paid: 50 * rand(4) };
        else rec = { id, worker: pick(['W1', 'W2']), date: '2026-12-0' + (1 + rand(9)), mark: pick(['P', 'H', 'A']) };
        const done = posting.postEntry(d.books, type, null, rec);
        save(d, done.changes);
      } else if (kind < 6) {
        const [type, e] = pick(entries);
        const after = Object.assign({}, e, type === 'attendance' ? { mark: pick(['P', 'H', 'A']) } : type === 'purchases' ? { qty: 1 + rand(30) } : { amount: 10 * (1 + rand(90)) });
        const done = posting.postEntry(d.books, type, e, after);
        save(d, done.changes.concat([{ member: 'history', before: null, after: { action: 'edit', collection: type, id: e.id, before: e, after: done.entry } }]));
      } else if (kind < 7) {
        const [type, e] = pick(entries);
        const done = posting.postEntry(d.books, type, e, null);
        save(d, done.changes);
      } else if (kind < 9) {
        const [m, f] = pick(FIGURES.concat([['workers', 'daily'], ['clients', 'name']]));
        const before = pick(d.books[m]);
        if (!before) return;
        const after = Object.assign({}, before, { [f]: f === 'name' ? before.name : 10 * rand(100) });
        d.books[m] = d.books[m].map(r => (r === before ? after : r));
        save(d, [{ member: m, before, after }]);
        // The typed base of a posted figure: as typed, less what this device's entries had posted to it.
        if (FIGURES.some(([fm, ff]) => fm === m && ff === f) && before[f] !== after[f]) {
          const key = m + ' ' + before.id + ' ' + f;
          const s = d.log.at(-1).s;
          if (!typedBases.has(key) || typedBases.get(key).s < s) typedBases.set(key, { s, base: after[f] - postedTo(d, m, before.id, f) });
        }
      } else {
        const before = d.books.settings;
        d.books.settings = Object.assign({}, before, { company: 'Co ' + rand(100) });
        save(d, [{ member: 'settings', before, after: d.books.settings }]);
      }
    };
    // A file of what the other device may lack by the vector it last told, or (a lost vector) of everything.
    const told = new Map();
    const file = (d, to) => ({ have: d.have, changes: merge.opsToSend(d.log, to && rand(2) ? told.get(to) || {} : {}) });
    const take = (d, f) => {
      const merged = merge.mergeOps(d.books, d.log, d.have, f.changes, 'T');
      const { books } = mergedBooks(d.books, merged);
      d.books = books;
      d.log.push(...merged.ops);
      d.have = merged.have;
      return merged.counts;
    };
    const strip = books => {
      const out = {};
      for (const [m, v] of Object.entries(books)) {
        if (m === 'history' || m === 'syncHave') continue;
        out[m] = Array.isArray(v) ? v.slice().sort((a, b) => (String(a.id) < String(b.id) ? -1 : 1)) : v;
      }
      return JSON.stringify(out);
    };
    // Every posted figure is its typed base (the newest typing of it, else the starting value) plus what
    // the surviving entries posted to it.
    const figureFaults = d => {
      const faults = [];
      for (const [m, f] of FIGURES) {
        for (const r of d.books[m]) {
          const typed = typedBases.get(m + ' ' + r.id + ' ' + f);
          const start = base[m].find(x => x.id === r.id)[f];
          const want = Math.round(((typed ? typed.base : start) + postedTo(d, m, r.id, f)) * 1e6) / 1e6;
          if (r[f] !== want) faults.push(`${d.name} ${m} ${r.id} ${f}: ${r[f]}, not ${want}`);
        }
      }
      return faults;
    };
    const rounds = 60;
    const faults = [];
    let conflicts = 0;
    let repeats = 0;
    for (let round = 0; round < rounds; round++) {
      for (let i = rand(6); i >= 0; i--) act(A);
      for (let i = rand(6); i >= 0; i--) act(B);
      const fa = file(A, B);
      const fb = file(B, A);
      // Now and then a file crosses one way only; the next round brings the rest.
      if (rand(4) === 0) {
        conflicts += take(A, fb).conflicts;
        told.set(B, fb.have);
        continue;
      }
      if (rand(2)) { conflicts += take(A, fb).conflicts; conflicts += take(B, fa).conflicts; } else { conflicts += take(B, fa).conflicts; conflicts += take(A, fb).conflicts; }
      told.set(A, fa.have);
      told.set(B, fb.have);
      if (rand(3) === 0) {
        const again = take(A, fb);
        repeats++;
        if (again.added + again.changed + again.deleted + again.conflicts) faults.push(`round ${round}: the same file twice changed something`);
      }
      if (strip(A.books) !== strip(B.books)) {
        const a = JSON.parse(strip(A.books));
        const b = JSON.parse(strip(B.books));
        const diffs = [];
        for (const m of Object.keys(a)) if (JSON.stringify(a[m]) !== JSON.stringify(b[m])) diffs.push(m + ' A ' + JSON.stringify(a[m]).slice(0, 1500) + ' B ' + JSON.stringify(b[m]).slice(0, 1500));
        faults.push(`round ${round}: books differ ${diffs.join(' | ')}`);
        break;
      }
      faults.push(...figureFaults(A), ...figureFaults(B));
      if (faults.length) break;
    }
    // Order-free: a third device from the same start takes B's file then A's, a fourth A's then B's.
    const C = device('DEV-C');
    const D = device('DEV-D');
    take(C, file(B));
    take(C, file(A));
    take(D, file(A));
    take(D, file(B));
    if (strip(C.books) !== strip(A.books)) faults.push('B then A differs');
    if (strip(D.books) !== strip(A.books)) faults.push('A then B differs');
    const entries = A.books.payments.length + A.books.purchases.length + A.books.attendance.length;
    return { faults, conflicts, repeats, entries, ops: A.log.length };
  });
  assert.deepEqual(report.faults, []);
  assert.ok(report.conflicts > 0, 'conflicts arose and were listed');
  assert.ok(report.entries > 20 && report.repeats > 5, JSON.stringify(report));
});
