'use strict';
// Two app windows of the same browser profile: each follows the database, language and theme that the
// other stores, so records entered in turn in both are all kept, and what is being typed stays.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, BASE, KEYS, storedDB, sleep } = require('./harness');
const { submit } = require('./readers');

const app = setup();

// A second window in the same context as `page` (same profile, same local storage).
async function secondWindow(t, page) {
  const other = await page.context().newPage();
  other.dialogs = [];
  other.errors = [];
  other.on('dialog', d => { other.dialogs.push({ type: d.type(), message: d.message() }); d.accept().catch(() => {}); });
  other.on('pageerror', e => other.errors.push(e.message));
  t.after(() => assert.deepEqual(other.errors, [], 'no uncaught errors in the second window'));
  await other.goto(BASE);
  return other;
}

async function go(page, id) {
  await page.locator(`#nav [data-page="${id}"]`).click();
}

async function addClient(page, name) {
  await page.locator('[data-addsimple="clients"]').click();
  for (const [k, v] of [['name', name], ['phone', '017'], ['address', 'সিলেট'], ['project', 'প্রকল্প'],
    ['contract', '100'], ['paid', '40'], ['due', '60']]) await page.locator('#f_' + k).fill(v);
  await submit(page, '#simpleForm');
  await page.locator('#simpleForm').waitFor({ state: 'detached' });
}

const clientNames = page => page.locator('#main tbody tr td:first-child').allTextContents();


// Waits, ten seconds at most, until the stored books pass `test`; resolves with them.
async function storedWhen(page, test) {
  for (let i = 0; i < 400; i++) {
    const db = await storedDB(page);
    if (db && test(db)) return db;
    await sleep(25);
  }
  throw new Error('the books were not stored as expected');
}

test('two windows adding records in turn lose none, and each shows them all', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: { clients: [] } } });
  const other = await secondWindow(t, page);
  await go(page, 'clients');
  await go(other, 'clients');

  const added = [];
  for (let i = 1; i <= 10; i++) {
    for (const [win, tag] of [[page, 'A'], [other, 'B']]) {
      const name = `${tag}${i} ক্লায়েন্ট`;
      await addClient(win, name);
      added.push(name);
    }
  }
  const stored = (await storedDB(page)).clients.map(c => c.name);
  assert.deepEqual(stored, added, 'every record stored, in the order entered');
  assert.deepEqual(await clientNames(page), added, 'the first window shows them all');
  assert.deepEqual(await clientNames(other), added, 'the second window shows them all');
  assert.deepEqual([...page.dialogs, ...other.dialogs], []);
});

test('a ledger correction open while the other window saves applies to the fresh database', async t => {
  const clients = [{ id: 'c1', name: 'Karim', phone: '017', address: 'ঢাকা', project: 'P', contract: 100, paid: 40, due: 60, date: '2026-12-01' }];
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: { clients } } });
  const other = await secondWindow(t, page);
  await go(page, 'clients');
  await go(other, 'clients');

  await page.locator('#main .editentry').first().click();
  await page.locator('#f_paid').fill('90');
  await addClient(other, 'Other window');
  await storedWhen(page, db => db.clients.length === 2);
  await sleep(100);
  await submit(page, '#simpleForm');
  await page.locator('#simpleForm').waitFor({ state: 'detached' });

  const stored = (await storedDB(page)).clients;
  assert.deepEqual(stored.map(c => [c.id, c.name, Number(c.paid)]).slice(0, 1), [['c1', 'Karim', 90]], 'the correction replaced the record in place');
  assert.deepEqual(stored.map(c => c.name), ['Karim', 'Other window'], 'the other window\'s record kept');
});

test('an open editor keeps what was typed while the other window saves, and its Save keeps both changes', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en' } });
  const other = await secondWindow(t, page);
  await go(page, 'materials');
  await go(other, 'projects');

  // The first window edits a material; the second adds a project meanwhile.
  await page.locator('#main .editmaterial').first().click();
  await page.locator('#mnote').fill('half typed note');
  await page.locator('#mqty').fill('7');
  await other.locator('#addProject').click();
  await other.locator('#prbn').fill('নতুন সাইট');
  await other.locator('#pren').fill('New Site');
  await other.locator('#prclient').fill('Rahim');
  await submit(other, '#projectForm');
  await storedWhen(page, db => db.projects.length === 4);
  await sleep(100);

  assert.equal(await page.locator('#mnote').inputValue(), 'half typed note', 'the editor keeps its text');
  assert.equal(await page.locator('#mqty').inputValue(), '7');
  await submit(page, '#materialForm');
  const db = await storedDB(page);
  assert.deepEqual(db.projects.map(p => p.nameEn).at(-1), 'New Site', 'the other window\'s project kept');
  assert.deepEqual([db.materials[0].note, db.materials[0].qty], ['half typed note', 7], 'this window\'s edit saved');
  await go(other, 'materials');
  assert.equal(await other.locator('#materialTable tbody tr:first-child small').textContent(), 'half typed note');
});

test('a search typed in one window stays, with its focus, and narrows the fresh list', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en' } });
  const other = await secondWindow(t, page);
  await go(page, 'projects');
  await go(other, 'projects');
  await page.locator('#projectSearch').fill('site');
  await page.locator('#projectSearch').evaluate(e => e.setSelectionRange(2, 2));
  assert.equal(await page.locator('#main .project-card').count(), 0);

  await other.locator('#addProject').click();
  await other.locator('#prbn').fill('সাইট');
  await other.locator('#pren').fill('River Site');
  await other.locator('#prclient').fill('Karim');
  await submit(other, '#projectForm');

  await page.locator('#main .project-card h4', { hasText: 'River Site' }).waitFor();
  assert.equal(await page.locator('#main .project-card').count(), 1, 'the fresh list, narrowed');
  assert.deepEqual(await page.locator('#projectSearch').evaluate(e => [e.value, document.activeElement === e, e.selectionStart]),
    ['site', true, 2]);
});

test('language and theme follow the other window', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'bn' } });
  const other = await secondWindow(t, page);
  await other.locator('.top-actions [data-lang="en"]').click();
  await page.locator('#navTitle', { hasText: 'Main Menu' }).waitFor();
  assert.equal(await page.locator('#nav [data-page="projects"]').textContent(), '▧Projects');
  await other.locator('#themeBtn').click();
  await page.waitForFunction(() => document.body.classList.contains('light'));
  await page.locator('#themeBtn').click();
  await other.waitForFunction(() => !document.body.classList.contains('light'));
  await page.locator('.top-actions [data-lang="bn"]').click();
  await other.locator('#navTitle', { hasText: 'মেইন মেনু' }).waitFor();
});
