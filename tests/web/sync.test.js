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

// ---- Two profiles of the same books, through the backup page ----

const RECEIPT = 'গ্রহণ';
const PAYOUT = 'প্রদান';

// Books saved before entries posted: their figures are typed, so each figure's base is its value here.
const START = {
  projects: [{ id: 'P1', nameBn: 'প্রকল্প এক', nameEn: 'Project One', client: 'Karim', contract: 100000, received: 10000, progress: 10 }],
  clients: [{ id: 'C1', name: 'Karim', project: 'Project One', contract: 100000, paid: 10000, due: 90000, phone: '017' }],
  suppliers: [{ id: 'S1', name: 'Dealer', due: 5000 }],
  materials: [{ id: 'M1', nameBn: 'সিমেন্ট', nameEn: 'Cement', qty: 100, min: 10 }, { id: 'M2', nameBn: 'রড', nameEn: 'Rod', qty: 3, min: 1 }],
  workers: [{ id: 'W1', name: 'Monir', project: 'Project One', daily: 1200, present: 10, paid: 8000, due: 4000 },
    { id: 'W2', name: 'Rubel', project: 'Project One', daily: 800, present: 5, paid: 4000, due: 0 }],
  estimates: [],
  payments: [{ id: 'PAY-R', date: '2026-12-01', project: 'Project One', type: RECEIPT, party: 'Karim', amount: 500, method: 'নগদ', note: '', posted: [] }],
  purchases: [{ id: 'PUR-X', date: '2026-12-01', project: 'Project One', supplier: 'Dealer', material: 'Cement', qty: 5, unit: 'ব্যাগ', rate: 500, total: 2500, paid: 0, posted: [] }],
  expenses: [{ id: 'E1', date: '2026-12-01', project: 'Project One', category: 'পরিবহন', note: 'ট্রাক', amount: 1200 }],
  attendance: [], bills: [], cheques: [],
  settings: { company: 'Start Co', phone: '01711', address: 'Sylhet', license: 'L-1', retentionRate: 5 }
};

const FIGURES = [['projects', 'received'], ['clients', 'paid'], ['clients', 'due'], ['suppliers', 'due'], ['materials', 'qty'],
  ['workers', 'present'], ['workers', 'paid'], ['workers', 'due'], ['bills', 'received']];

// Makes changes in the page the way the forms do: through posting and the one save every form uses.
function act(page, steps) {
  return page.evaluate(async steps => {
    const state = await import('/js/state.js');
    const posting = await import('/js/posting.js');
    const dbm = await import('/js/db.js');
    for (const st of steps) {
      const db = state.db;
      const before = st.id === undefined ? null : db[st.type].find(r => r.id === st.id);
      let ok;
      if (st.do === 'add') {
        const d = posting.postEntry(db, st.type, null, st.rec);
        ok = await dbm.saveChanges(d.changes);
      } else if (st.do === 'correct') {
        const d = posting.postEntry(db, st.type, before, Object.assign({}, before, st.fields), st.post);
        ok = await dbm.saveWithHistory(d.changes, [dbm.historyEntry('edit', st.type, before, d.entry)], d.undo);
      } else if (st.do === 'delete') {
        const d = posting.postEntry(db, st.type, before, null);
        ok = await dbm.saveWithHistory(d.changes, [dbm.historyEntry('delete', st.type, before)], d.undo);
      } else if (st.do === 'type') {
        ok = await dbm.storeRecord(st.type, Object.assign({}, before || {}, st.fields));
      } else if (st.do === 'settings') {
        const was = db.settings;
        db.settings = Object.assign({}, was, st.fields);
        ok = await dbm.saveChanges([{ member: 'settings', before: was, after: db.settings }]);
      }
      if (!ok) throw new Error('not saved: ' + JSON.stringify(st));
    }
  }, steps);
}

async function toBackupPage(page) {
  await page.locator('#nav [data-page="backup"]').click();
  await page.locator('#syncPanel').waitFor();
}

async function exportFile(page) {
  await toBackupPage(page);
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#syncExport').click()]);
  assert.equal(await file.failure(), null);
  assert.match(file.suggestedFilename(), /^Movra-Changes-DEV-.*\.json$/);
  return fs.readFileSync(await file.path());
}

// Merges `bytes` on the page and gives #syncResult's data (counts, or the reason of a refusal) and text.
async function importFile(page, bytes) {
  await toBackupPage(page);
  await page.evaluate(() => { document.querySelector('#syncResult').dataset.waiting = '1'; });
  await page.locator('#syncImport').setInputFiles({ name: 'changes.json', mimeType: 'application/json', buffer: Buffer.from(bytes) });
  const result = page.locator('#syncResult:not([data-waiting]):not(.hidden)');
  await result.waitFor({ timeout: 60000 });
  return { ...(await result.evaluate(el => ({ ...el.dataset }))), text: await result.textContent() };
}

// The stored books as compared between devices: lists sorted by id; the history, the device's vector and
// the order of the lists left out.
async function comparable(page) {
  const books = await storedDB(page);
  const out = {};
  for (const [m, v] of Object.entries(books)) {
    if (m === 'history' || m === 'syncHave') continue;
    out[m] = Array.isArray(v) ? v.slice().sort((a, b) => (String(a.id) < String(b.id) ? -1 : 1)) : v;
  }
  return out;
}

// Each posted figure less what the stored entries posted to it: the typed bases the books hold.
function bases(books) {
  const out = {};
  for (const [m, f] of FIGURES) {
    for (const r of books[m] || []) {
      let sum = 0;
      for (const list of Object.values(books)) {
        if (!Array.isArray(list)) continue;
        for (const e of list) for (const p of (e && e.posted) || []) if (p.member === m && p.id === r.id && p.field === f) sum += p.amount;
      }
      out[`${m} ${r.id} ${f}`] = Math.round((Number(r[f]) - sum) * 1e6) / 1e6;
    }
  }
  return out;
}

test('two devices: additions, corrections, deletions and typed figures cross both ways and end equal', async t => {
  const A = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: START } });
  await toBackupPage(A);
  const [backupFile] = await Promise.all([A.waitForEvent('download'), A.locator('#backupBtn').click()]);
  const backup = fs.readFileSync(await backupFile.path());
  const bookId = JSON.parse(backup).bookId;
  assert.match(bookId, /^BOOK-/, 'the backup carries the book id');
  // B and C join the books by restoring the backup.
  const join = async () => {
    const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en' } });
    await toBackupPage(page);
    await page.locator('#restoreFile').setInputFiles({ name: 'backup.json', mimeType: 'application/json', buffer: backup });
    for (let i = 0; i < 200 && !page.dialogs.some(d => d.message === 'Backup restored'); i++) await sleep(25);
    assert.equal((await storedDB(page)).bookId, bookId);
    return page;
  };
  const B = await join();
  const C = await join();
  const devices = await Promise.all([A, B, C].map(p => p.evaluate(k => localStorage.getItem(k), KEYS.device)));
  assert.equal(new Set(devices).size, 3, 'three devices');

  await act(A, [
    { do: 'type', type: 'workers', id: 'W1', fields: { due: 5000 } },
    { do: 'settings', fields: { company: 'A Co' } },
    { do: 'add', type: 'payments', rec: { id: 'R-A1', date: '2026-12-02', project: 'Project One', type: RECEIPT, party: 'Karim', amount: 1000, method: 'নগদ', note: '' } },
    { do: 'add', type: 'payments', rec: { id: 'PO-A1', date: '2026-12-02', project: 'Project One', type: PAYOUT, party: 'Dealer', amount: 700, method: 'নগদ', note: '' } },
    { do: 'add', type: 'purchases', rec: { id: 'PU-A1', date: '2026-12-02', project: 'Project One', supplier: 'Dealer', material: 'Cement', qty: 20, unit: 'ব্যাগ', rate: 500, total: 10000, paid: 4000 } },
    { do: 'add', type: 'attendance', rec: { id: 'AT-A1', date: '2026-12-02', worker: 'W1', project: 'Project One', mark: 'P' } },
    { do: 'add', type: 'attendance', rec: { id: 'AT-A2', date: '2026-12-02', worker: 'W2', project: 'Project One', mark: 'H' } },
    { do: 'add', type: 'bills', rec: { id: 'BILL-1', no: 1, date: '2026-12-02', project: 'P1', client: 'Karim', lines: [], gross: 50000, net: 45000, received: 0, final: false, note: '' } },
    { do: 'add', type: 'cheques', rec: { id: 'CHQ-1', no: '123456', bank: 'Sonali', party: 'Karim', amount: 20000, date: '2026-12-02', status: 'inHand', steps: [] } },
    { do: 'correct', type: 'payments', id: 'PAY-R', fields: { amount: 700 }, post: true },
    { do: 'correct', type: 'purchases', id: 'PUR-X', fields: { qty: 8, total: 4000 }, post: true },
    { do: 'type', type: 'clients', id: 'C1', fields: { address: 'Zindabazar' } }
  ]);
  await act(B, [
    { do: 'type', type: 'workers', id: 'W1', fields: { due: 6000 } },
    { do: 'settings', fields: { company: 'B Co' } },
    { do: 'add', type: 'payments', rec: { id: 'R-B1', date: '2026-12-02', project: 'Project One', type: RECEIPT, party: 'Karim', amount: 2000, method: 'নগদ', note: '' } },
    { do: 'add', type: 'payments', rec: { id: 'PO-B1', date: '2026-12-02', project: 'Project One', type: PAYOUT, party: 'Monir', amount: 300, method: 'নগদ', note: '' } },
    { do: 'add', type: 'purchases', rec: { id: 'PU-B1', date: '2026-12-02', project: 'Project One', supplier: 'Dealer', material: 'Rod', qty: 2, unit: 'টন', rate: 90000, total: 180000, paid: 100000 } },
    { do: 'add', type: 'attendance', rec: { id: 'AT-B1', date: '2026-12-03', worker: 'W1', project: 'Project One', mark: 'P' } },
    { do: 'correct', type: 'payments', id: 'PAY-R', fields: { amount: 800 }, post: true },
    { do: 'delete', type: 'purchases', id: 'PUR-X' },
    { do: 'delete', type: 'expenses', id: 'E1' },
    { do: 'type', type: 'clients', id: 'C1', fields: { phone: '018' } }
  ]);

  const fileA = await exportFile(A);
  const fileB = await exportFile(B);
  assert.ok(fileA.length < 40000 && fileB.length < 40000, 'a small file');
  const onA = await importFile(A, fileB);
  const onB = await importFile(B, fileA);
  assert.deepEqual([onA.added, onA.deleted, onB.added, onB.deleted], ['4', '2', '7', '0']);
  assert.equal(onA.conflicts, '4');
  assert.equal(onB.conflicts, '4');
  // C takes the files in the other order.
  await importFile(C, fileA);
  await importFile(C, fileB);

  const [a, b, c] = await Promise.all([A, B, C].map(comparable));
  assert.deepEqual(b, a, 'B equals A record for record');
  assert.deepEqual(c, a, 'C (the files in the other order) equals A');
  // The rules: the later correction stands, a deletion stands over a correction, the later typed figure and
  // setting stand, typed fields of one record from both devices both stand.
  assert.equal(a.payments.find(p => p.id === 'PAY-R').amount, 800);
  assert.equal(a.purchases.find(p => p.id === 'PUR-X'), undefined);
  assert.equal(a.expenses.length, 0);
  assert.equal(a.settings.company, 'B Co');
  assert.deepEqual([a.clients[0].address, a.clients[0].phone], ['Zindabazar', '018']);
  // Every figure is its typed base plus what the surviving entries posted.
  const want = bases(START);
  want['workers W1 due'] = 6000;
  want['bills BILL-1 received'] = 0;
  assert.deepEqual(bases(a), want);
  assert.equal(a.projects[0].received, 10000 + 1000 + 2000 + 800);
  assert.equal(a.clients[0].due, 90000 - 3800);
  assert.equal(a.suppliers[0].due, 5000 - 700 + 6000 + 80000);
  assert.deepEqual(a.materials.map(m => m.qty), [120, 5]);
  assert.deepEqual(a.workers.map(w => [w.present, w.paid, w.due]), [[12, 8300, 6000 + 2400 - 300], [5.5, 4000, 400]]);

  // The same file again changes nothing.
  const again = await importFile(A, fileB);
  assert.deepEqual([again.added, again.changed, again.deleted, again.conflicts], ['0', '0', '0', '0']);
  assert.deepEqual(await comparable(A), a);

  // Conflicts are listed with both versions; keeping the other makes it stand, and it travels.
  const rows = await A.locator('#syncConflicts tr.conflict').evaluateAll(trs => trs.map(tr => [tr.dataset.member, tr.dataset.id, tr.dataset.field]));
  assert.deepEqual(rows.sort(), [['payments', 'PAY-R', '*'], ['purchases', 'PUR-X', '*'], ['settings', '', 'company'], ['workers', 'W1', 'due']]);
  const settingsRow = A.locator('#syncConflicts tr.conflict[data-member="settings"]');
  assert.match(await settingsRow.locator('.standing').textContent(), /B Co/);
  assert.match(await settingsRow.locator('.other').textContent(), /A Co/);
  await settingsRow.locator('.keepOther').click();
  await A.locator('#syncConflicts tr.conflict[data-member="settings"]').waitFor({ state: 'detached' });
  assert.equal((await storedDB(A)).settings.company, 'A Co');
  const history = (await storedDB(A)).history;
  assert.ok(history.some(h => h.action === 'conflict' && h.collection === 'payments' && h.before.amount === 700), 'the version that lost is in the history');

  // Round two: receipts for the bill on both; one way, then back.
  await act(A, [{ do: 'add', type: 'payments', rec: { id: 'R-A2', date: '2026-12-04', project: 'Project One', type: RECEIPT, party: 'Karim', amount: 1000, bill: 'BILL-1' } },
    { do: 'type', type: 'cheques', id: 'CHQ-1', fields: { status: 'deposited' } }]);
  await act(B, [{ do: 'add', type: 'payments', rec: { id: 'R-B2', date: '2026-12-04', project: 'Project One', type: RECEIPT, party: 'Karim', amount: 3000, bill: 'BILL-1' } },
    { do: 'delete', type: 'attendance', id: 'AT-A2' }]);
  const fileA2 = await exportFile(A);
  await importFile(B, fileA2);
  const fileB2 = await exportFile(B);
  await importFile(A, fileB2);
  const [a2, b2] = await Promise.all([A, B].map(comparable));
  assert.deepEqual(b2, a2);
  assert.equal(a2.settings.company, 'A Co', 'the kept version travelled');
  assert.equal(a2.bills[0].received, 4000);
  assert.equal(a2.cheques[0].status, 'deposited');
  assert.deepEqual(a2.workers.map(w => [w.present, w.due]), [[12, 8100], [5, 0]]);
  assert.deepEqual(bases(a2), want);

  // Refused with a clear message, and nothing changed.
  const text = fileA2.toString('utf8');
  const other = await B.evaluate(async () => {
    const merge = await import('/js/merge.js');
    return merge.changesFile({ bookId: 'BOOK-OTHER', device: 'DEV-ELSE', made: '', have: {}, changes: [] });
  });
  const newer = JSON.parse(text);
  newer.format = 2;
  const altered = text.replace('"amount":1000', '"amount":9000');
  assert.notEqual(altered, text);
  const cases = [
    ['altered', Buffer.from(altered)],
    ['altered', Buffer.from(text.replace('{"kind"', '{ "kind"'))],
    ['notChanges', Buffer.from(text.slice(0, text.length >> 1))],
    ['notChanges', backup],
    ['otherBooks', Buffer.from(other)],
    ['newerFormat', Buffer.from(JSON.stringify(newer))],
    ['ownFile', fileB2]
  ];
  const stored = await storedDB(B);
  for (const [reason, bytes] of cases) {
    const got = await importFile(B, bytes);
    assert.equal(got.refused, reason, reason);
    assert.equal(got.added, undefined);
  }
  assert.equal((await importFile(B, Buffer.from(other))).text, 'These changes belong to other books');
  assert.deepEqual(await storedDB(B), stored, 'nothing changed');
  await B.evaluate(() => import('/js/shell.js').then(m => m.setLang('bn')));
  await toBackupPage(B);
  assert.equal((await importFile(B, Buffer.from(other))).text, 'এই পরিবর্তনগুলো অন্য হিসাবের');
  // The last exchange: when and with which device.
  assert.match(await A.locator('#syncLast').textContent(), new RegExp(devices[1]));
});
