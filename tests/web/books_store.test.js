'use strict';
// The books in IndexedDB: the move in from local storage at start, each change written alone in one
// transaction, restore all or nothing, windows following each other, and local storage where
// IndexedDB cannot be opened.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, BASE, KEYS, storage, storedDB, committed, refuseWrites, allowWrites, sleep } = require('./harness');
const { saveSettings } = require('./readers');

const app = setup();

const MOVE_FAILED = 'The business data could not be moved into the browser database; it stays in local storage ' +
  'and this window keeps working there. Download a backup.';

const purchase = i => ({ id: `PUR-${i}`, date: '2026-06-01', project: 'পদ্মা', supplier: 'ডিলার', material: `রড ${i}`, qty: 1, unit: 'pcs', rate: i, paid: 0, total: i });

// Books as an earlier version stored them: odd and duplicate ids, a null in a list, an extra member,
// fields in an unusual order.
const OLD_BOOKS = {
  settings: { license: 'L-1', company: 'Rahman & Sons' },
  projects: [],
  purchases: [purchase(1), { ...purchase(1), note: 'same id again' }, { total: 5, id: 7 }],
  clients: [null, { id: 'C-1', name: 'Karim' }],
  extraNotes: { kept: ['a', 1] },
  history: [{ time: '2026-06-01T00:00:00.000Z', action: 'delete', collection: 'clients', id: 'C-0', before: { id: 'C-0' } }]
};

// Counts, in the page, the read-write transactions begun and the writes made through object stores.
async function countWrites(page) {
  await page.evaluate(() => {
    const counts = { transactions: 0, put: 0, add: 0, delete: 0, clear: 0 };
    window.__writes = counts;
    const tx = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
      if (mode === 'readwrite') counts.transactions++;
      return tx.call(this, stores, mode, ...rest);
    };
    for (const op of ['put', 'add', 'delete', 'clear']) {
      const f = IDBObjectStore.prototype[op];
      IDBObjectStore.prototype[op] = function (...args) {
        counts[op]++;
        (counts[this.name] ??= []).push(op);
        return f.apply(this, args);
      };
    }
  });
  return async () => {
    await committed(page);
    return page.evaluate(() => {
      const seen = { ...window.__writes };
      for (const k of Object.keys(window.__writes)) window.__writes[k] = Array.isArray(window.__writes[k]) ? [] : 0;
      for (const k of Object.keys(seen)) if (Array.isArray(seen[k]) && !seen[k].length) delete seen[k];
      return seen;
    });
  };
}

test('moving in: the books in local storage move to IndexedDB at start, and the key goes only then', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: OLD_BOOKS }, internals: ['db'] });
  const memory = await page.evaluate(() => window.__app.db);
  assert.deepEqual(memory.purchases, OLD_BOOKS.purchases, 'odd and duplicate ids kept, in order');
  assert.deepEqual(memory.settings, OLD_BOOKS.settings);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.books), 'idb');
  assert.equal((await storage(page))[KEYS.db], undefined, 'the key is removed');
  const stored = await storedDB(page);
  assert.deepEqual(stored, memory, 'everything moved, records exactly as they were');
  assert.deepEqual(Object.keys(stored.settings), ['license', 'company'], 'fields in their order');
  assert.deepEqual(page.dialogs, []);
  await page.locator('#nav [data-page="purchase"]').click();
  assert.equal(await page.locator('#main tbody tr').count(), 3);

  await page.reload();
  assert.deepEqual(await page.evaluate(() => window.__app.db), memory, 'loaded from IndexedDB');
});

test('moving in: when IndexedDB already holds books they win, and the key stays untouched', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.db]: OLD_BOOKS }, internals: ['db'] });
  const moved = await storedDB(page);
  const older = JSON.stringify({ ...OLD_BOOKS, settings: { company: 'An older copy' } });
  await page.evaluate(([key, text]) => localStorage.setItem(key, text), [KEYS.db, older]);
  await page.reload();
  assert.equal((await page.evaluate(() => window.__app.db)).settings.company, 'Rahman & Sons');
  assert.equal((await storage(page))[KEYS.db], older, 'the key is left as it was');
  assert.deepEqual(await storedDB(page), moved);
});

test('moving in: a move that fails keeps the key, tells the user and works on local storage; the next start moves', async t => {
  // Every read-write transaction aborts from before the page's scripts run.
  const beforeLoad = page => page.addInitScript(() => {
    const tx = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
      const made = tx.call(this, stores, mode, ...rest);
      if (mode === 'readwrite' && !sessionStorage.getItem('allowWrites')) queueMicrotask(() => made.abort());
      return made;
    };
  });
  const text = JSON.stringify(OLD_BOOKS);
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: text }, internals: ['db'], beforeLoad });
  assert.deepEqual(page.dialogs, [{ type: 'alert', message: MOVE_FAILED }]);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.books), 'local');
  assert.equal((await storage(page))[KEYS.db], text, 'the key as it was');
  assert.equal(await page.evaluate(() => window.__app.db.settings.company), 'Rahman & Sons', 'the books are shown');

  // Saves go on in local storage meanwhile.
  await page.locator('#nav [data-page="settings"]').click();
  await page.locator('#setCompany').fill('Rahman Brothers');
  await saveSettings(page);
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('movra_contractor_db_v1')).settings.company === 'Rahman Brothers');

  await page.evaluate(() => sessionStorage.setItem('allowWrites', '1'));
  await page.reload();
  assert.equal(await page.evaluate(() => document.documentElement.dataset.books), 'idb');
  assert.equal((await storage(page))[KEYS.db], undefined);
  assert.equal((await storedDB(page)).settings.company, 'Rahman Brothers', 'the later save moved in too');
  assert.equal(page.dialogs.length, 2);
});

test('each change is one transaction that writes only that record, whatever the size of the books', async t => {
  const purchases = Array.from({ length: 300 }, (_, i) => purchase(i));
  const page = await app.open(t, {
    signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: { purchases } }, internals: ['db', 'saveChanges']
  });
  const writes = await countWrites(page);
  await page.locator('#nav [data-page="purchase"]').click();

  await page.locator('[data-addsimple="purchases"]').click();
  for (const [k, v] of [['project', 'P'], ['supplier', 'S'], ['material', 'Sand'], ['qty', '2'], ['unit', 'bag'], ['rate', '3'], ['paid', '0']]) await page.locator('#f_' + k).fill(v);
  await page.locator('#simpleForm button[type="submit"]').click();
  assert.deepEqual(await writes(), { transactions: 1, put: 0, add: 1, delete: 0, clear: 0, records: ['add'] }, 'a quick-add');

  await page.locator('#main tbody tr').first().locator('.editentry').click();
  await page.locator('#f_rate').fill('7');
  await page.locator('#simpleForm button[type="submit"]').click();
  assert.deepEqual(await writes(), { transactions: 1, put: 1, add: 1, delete: 0, clear: 0, records: ['put'], history: ['add'] }, 'an edit');

  await page.locator('#main tbody tr').first().locator('.delentry').click();
  assert.deepEqual(await writes(), { transactions: 1, put: 0, add: 1, delete: 1, clear: 0, records: ['delete'], history: ['add'] }, 'a delete');

  const memory = await page.evaluate(() => window.__app.db);
  assert.equal(memory.purchases.length, 300);
  assert.deepEqual(await storedDB(page), memory, 'what is stored is what is shown');
});

test('records keep the list order through inserts anywhere, many at one place, and removals', async t => {
  const page = await app.open(t, { signedIn: true, internals: ['db', 'saveChanges', 'saveDB'] });
  assert.equal(await page.evaluate(() => window.__app.saveDB()), true);
  const ok = await page.evaluate(async () => {
    const { db, saveChanges } = window.__app;
    const results = [];
    const add = async (at, rec) => {
      db.expenses.splice(at, 0, rec);
      results.push(await saveChanges([{ member: 'expenses', before: null, after: rec }]));
    };
    await add(0, { id: 'first' });
    await add(db.expenses.length, { id: 'last' });
    // 70 inserts at the same place: more than halving the gap between two numbers allows.
    for (let i = 0; i < 70; i++) await add(2, { id: `mid-${i}` });
    // Two records added and one removed in one change set, a duplicate object among them.
    const gone = db.expenses.splice(5, 1)[0];
    const twin = { id: 'twin' };
    db.expenses.splice(3, 0, twin, { id: 'twin' });
    results.push(await saveChanges([
      { member: 'expenses', before: gone, after: null },
      { member: 'expenses', before: null, after: twin },
      { member: 'expenses', before: null, after: db.expenses[4] }
    ]));
    return results.every(Boolean);
  });
  assert.equal(ok, true);
  const memory = await page.evaluate(() => window.__app.db);
  assert.deepEqual((await storedDB(page)).expenses, memory.expenses);
  await page.reload();
  assert.deepEqual(await page.evaluate(() => window.__app.db.expenses), memory.expenses);
});

test('a refused write leaves what is stored and what is shown, keeps the form open, and the next save works', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en' }, internals: ['db', 'saveDB'] });
  assert.equal(await page.evaluate(() => window.__app.saveDB()), true);
  const before = await storedDB(page);
  await page.locator('#nav [data-page="expenses"]').click();
  const rows = await page.locator('#main tbody tr').count();
  await refuseWrites(page);
  await page.locator('[data-addsimple="expenses"]').click();
  for (const [k, v] of [['project', 'P'], ['category', 'Food'], ['note', 'Tea'], ['amount', '300']]) await page.locator('#f_' + k).fill(v);
  await page.locator('#simpleForm button[type="submit"]').click();
  await committed(page);
  assert.deepEqual(page.dialogs.map(d => d.message), ['Not saved: browser storage is full']);
  assert.equal(await page.locator('#f_note').inputValue(), 'Tea', 'the form stays open with what was typed');
  assert.deepEqual(await storedDB(page), before);
  assert.deepEqual(await page.evaluate(() => window.__app.db), before, 'memory put back');

  await allowWrites(page);
  await page.locator('#simpleForm button[type="submit"]').click();
  await page.locator('#simpleForm').waitFor({ state: 'detached' });
  assert.equal(await page.locator('#main tbody tr').count(), rows + 1);
  assert.equal((await storedDB(page)).expenses.length, before.expenses.length + 1, 'added once');
});

test('restore writes the file in one transaction, and a refused one leaves everything', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: OLD_BOOKS }, internals: ['db'] });
  const writes = await countWrites(page);
  await page.locator('#nav [data-page="backup"]').click();
  // A list holding null is no backup file: the clients of the file are records only.
  const lists = Object.fromEntries(['projects', 'materials', 'estimates', 'workers', 'suppliers', 'payments', 'expenses'].map(m => [m, []]));
  const file = { ...lists, ...OLD_BOOKS, clients: [{ id: 'C-9', name: 'Rahim' }], settings: { company: 'Restored' }, purchases: Array.from({ length: 50 }, (_, i) => purchase(i)) };
  const restore = async value => {
    await page.locator('#restoreFile').setInputFiles({ name: 'b.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(value)) });
    for (let i = 0; i < 100 && !page.dialogs.length; i++) await sleep(50);
    return page.dialogs.splice(0).map(d => d.message);
  };
  const before = await storedDB(page);
  await refuseWrites(page);
  assert.deepEqual(await restore(file), ['Invalid backup file']);
  assert.deepEqual(await storedDB(page), before, 'nothing of the file stored');
  assert.equal(await page.evaluate(() => window.__app.db.settings.company), 'Rahman & Sons');
  await writes();

  await allowWrites(page);
  assert.deepEqual(await restore(file), ['Backup restored']);
  const seen = await writes();
  assert.equal(seen.transactions, 1, 'one transaction');
  assert.deepEqual(await storedDB(page), file);
});

test('a second window follows stored changes through the channel and keeps what is typed', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en' }, internals: ['saveDB'] });
  assert.equal(await page.evaluate(() => window.__app.saveDB()), true);
  const other = await page.context().newPage();
  other.on('dialog', d => d.accept().catch(() => {}));
  await other.goto(BASE);
  await other.waitForFunction(() => document.documentElement.dataset.books);
  await other.locator('#nav [data-page="suppliers"]').click();
  await other.locator('#ledgerSearch').fill('Meghna');
  await page.locator('#nav [data-page="suppliers"]').click();
  await page.locator('[data-addsimple="suppliers"]').click();
  for (const [k, v] of [['name', 'Meghna Traders'], ['phone', '1'], ['category', 'Sand'], ['due', '5']]) await page.locator('#f_' + k).fill(v);
  await page.locator('#simpleForm button[type="submit"]').click();
  await other.waitForFunction(() => document.querySelector('#main tbody')?.textContent.includes('Meghna Traders'));
  assert.equal(await other.locator('#ledgerSearch').inputValue(), 'Meghna', 'the search stays');
  assert.equal(await other.locator('#main tbody tr:visible').count(), 1, 'and narrows the fresh list');
});

test('where IndexedDB cannot be opened the page works on local storage, and the backup page says so', async t => {
  const beforeLoad = page => page.addInitScript(() => {
    IDBFactory.prototype.open = () => { throw new DOMException('refused', 'InvalidStateError'); };
  });
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: OLD_BOOKS }, beforeLoad });
  assert.equal(await page.evaluate(() => document.documentElement.dataset.books), 'local');
  assert.deepEqual(page.dialogs, []);
  await page.locator('#nav [data-page="settings"]').click();
  await page.locator('#setCompany').fill('Local Co');
  await saveSettings(page);
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('movra_contractor_db_v1')).settings.company === 'Local Co');
  await page.locator('#nav [data-page="backup"]').click();
  await page.locator('#storagePlace:not(.hidden)').waitFor();
  assert.match(await page.locator('#storagePlace').textContent(), /did not open IndexedDB: the data is kept in local storage/);
  assert.match(await page.locator('#storageUse').textContent(), /^Database: \d+ KB \/ 10\.0 MB \(\d+%\)$/);
});

test('the backup page shows the space from the browser estimate, without blocking', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en' }, internals: ['saveDB'] });
  assert.equal(await page.evaluate(() => window.__app.saveDB()), true);
  await page.locator('#nav [data-page="backup"]').click();
  await page.waitForFunction(() => !document.querySelector('#storageUse').textContent.includes('…'));
  const estimate = await page.evaluate(() => navigator.storage.estimate());
  assert.ok(estimate.usage > 0);
  assert.match(await page.locator('#storageUse').textContent(), /^Database: \d+ KB \/ [\d.]+ MB \(0%\)$/);
  assert.equal(await page.locator('#storagePlace').isHidden(), true);
  assert.equal((await storage(page)).movra_contractor_storage_limit, undefined, 'no probe of local storage');
});

test('over 80 % of the space the browser offers: the first save says so once, and the backup page shows it', async t => {
  const beforeLoad = page => page.addInitScript(() => {
    StorageManager.prototype.estimate = async () => ({ usage: 850 * 1048576, quota: 1000 * 1048576 });
  });
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en' }, beforeLoad });
  await page.locator('#nav [data-page="settings"]').click();
  for (const name of ['First', 'Second']) {
    await page.locator('#setCompany').fill(name);
    await saveSettings(page);
    await committed(page);
    await sleep(100);
  }
  assert.deepEqual(page.dialogs.map(d => d.message).sort(), [
    'Browser storage is 85% full. Download a backup; large pictures may no longer fit.', 'Saved', 'Saved'
  ]);
  await page.locator('#nav [data-page="backup"]').click();
  await page.locator('#storageInfo .progress.full').waitFor();
  assert.equal(await page.locator('#storageUse').textContent(), 'Database: 850.0 MB / 1000.0 MB (85%)');
});
