'use strict';
// Start with long lists: the short lists are read and the dashboard drawn first; the long ones (any
// member, known to the pages or not) are read after it. Until they are read no page shows part of
// them, a handler waits for them, and a whole write keeps them.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storedDB } = require('./harness');
const { generate } = require('../../bench/pages/data');

const app = setup();

// While sessionStorage holds `hold`, every chunk of a long list fails to be read (the reader tries
// again), so the test sees the page as it is before the lists are read.
function holdReading() {
  window.__hold = sessionStorage.getItem('hold') === '1';
  const open = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
    if (window.__hold && stores === 'records' && mode === 'readonly') throw new DOMException('held', 'InvalidStateError');
    return open.call(this, stores, mode, ...rest);
  };
}

test('long lists are read after the first draw; pages and handlers wait for them and nothing is lost', async t => {
  const db = generate(100, 5);
  db.payments = Array.from({ length: 3000 }, (_, i) => ({ ...db.payments[i % 100], id: 'PAY-L' + i, amount: 1000 + i }));
  // A list no page knows of, as another part of the application may add.
  db.movements = Array.from({ length: 2600 }, (_, i) => ({ id: 'MOV-' + i, date: '2026-01-01', qty: i }));
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: db } });
  await page.addInitScript(holdReading);
  await page.evaluate(() => sessionStorage.setItem('hold', '1'));
  await page.reload();

  // The dashboard: what the projects give is shown, the figures from the entries are marked as being read.
  const figure = label => page.locator('#main .cards .stat').filter({ has: page.locator('.label', { hasText: label }) }).locator('.value');
  const received = figure('Total Received');
  assert.equal(await received.textContent(), '…');
  assert.match(await figure('Total Contract').textContent(), /৳/, 'the contract total is shown');
  // A handler run now waits for the lists: the project editor opens once they are read.
  await page.locator('#main .editproject').first().click();
  // A whole write now waits for them too.
  await page.evaluate(() => { window.__saved = null; import('/js/db.js').then(m => m.saveDB(true)).then(ok => { window.__saved = ok; }); });
  await page.waitForTimeout(700);
  assert.equal(await page.locator('#modalRoot .modal').count(), 0);
  assert.equal(await page.evaluate(() => window.__saved), null);
  // A page of a long list shows that it is being read: no rows, no total.
  await page.locator('#nav [data-page="payments"]').click();
  assert.equal(await page.locator('#main [aria-busy="true"]').count(), 1);
  assert.equal(await page.locator('#main tbody tr').count(), 0);
  assert.equal(await page.locator('#main tfoot').count(), 0);

  await page.evaluate(() => { window.__hold = false; sessionStorage.removeItem('hold'); });
  // The page on view is drawn as soon as the lists are read, every row in stored order.
  await page.waitForFunction(() => document.querySelector('#main tbody tr') && !document.querySelector('#main [aria-busy="true"]'));
  const ids = await page.locator('#main tbody tr td:first-child').evaluateAll(tds => tds.length);
  assert.equal(ids, 3000);
  await page.waitForFunction(() => window.__saved === true);
  await page.locator('#projectForm').waitFor();
  await page.locator('#modalRoot .close').click();

  const stored = await storedDB(page);
  assert.deepEqual(stored.payments.map(p => p.id), db.payments.map(p => p.id), 'the whole write kept every payment in order');
  assert.deepEqual(stored.movements, db.movements, 'and the list no page knows');
  assert.equal(await page.evaluate(() => import('/js/state.js').then(m => m.db.movements.length)), 2600);

  // Back on the dashboard, the figures from the entries are shown.
  await page.locator('#nav [data-page="dashboard"]').click();
  assert.notEqual(await received.textContent(), '…');
  assert.equal(await page.locator('#main [aria-busy="true"]').count(), 0);
});
