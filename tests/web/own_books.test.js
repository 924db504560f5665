'use strict';
// Starting one's own books: the demo notice and its button, the backup kept first (the Launcher's named
// backup, or a download without it), every list and the history emptied with the settings kept, stored
// at once so a reload never shows the demo set again; "Empty the books" on the backup page for other
// books; and the empty state of every page with its next step.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { setup, KEYS, storedDB, committed } = require('./harness');
const { told, submit } = require('./readers');

const app = setup();

const LISTS = ['projects', 'materials', 'clients', 'estimates', 'purchases', 'workers', 'suppliers', 'payments', 'expenses'];
const PAGES = ['dashboard', 'projects', 'clients', 'estimates', 'bills', 'materials', 'purchase', 'workers', 'attendance',
  'suppliers', 'payments', 'dues', 'cheques', 'expenses', 'reports'];

const go = (page, id) => page.locator(`#nav [data-page="${id}"]`).click();

// The data folder's automatic backups (or, with `folder` 'Named', its named backups): name → parsed content.
function backups(folder = '') {
  const dir = path.join(app.launcher().folder, 'Backups', folder);
  if (!fs.existsSync(dir)) return {};
  return Object.fromEntries(fs.readdirSync(dir).filter(f => f.endsWith('.json'))
    .map(f => [f, JSON.parse(fs.readFileSync(path.join(dir, f), 'utf8'))]));
}

// Waits, twenty seconds at most, until the data folder holds a backup of the kind.
async function backupWritten(page, folder = '') {
  for (let i = 0; i < 800 && !Object.keys(backups(folder)).length; i++) await page.waitForTimeout(25);
  return backups(folder);
}

// Every page's empty state: [page, list it names, the next step's button].
async function emptyStates(page) {
  const out = [];
  for (const id of PAGES) {
    await go(page, id);
    const state = page.locator('#main .emptystate');
    out.push([id, await state.getAttribute('data-empty'), await state.locator('.emptynext').getAttribute('data-member')]);
  }
  return out;
}

test('the demo set: start my own books keeps a backup, empties every list and the history, keeps the settings, survives a reload', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'bn' } });
  const button = page.locator('#main .demonotice #startOwnBooks');
  assert.equal(await button.textContent(), 'নিজের হিসাব শুরু করুন');
  await page.locator('.top-actions [data-lang="en"]').click();
  assert.equal(await button.textContent(), 'Start my own books');
  await button.click();
  await told(page, 2);
  assert.deepEqual(page.dialogs.map(d => d.type), ['confirm', 'alert']);
  assert.match(page.dialogs[0].message, /^Clear the demo books and start your own\? A backup/);
  const [name] = Object.keys(await backupWritten(page, 'Named'));
  assert.match(name, /^emptied-\d{4}-\d{2}-\d{2}-\d{6}\.json$/);
  assert.equal(page.dialogs[1].message, `The books are empty. The previous books are kept in the data folder's named backup "${name}" (on the backup page; kept until you delete it).`);

  const kept = Object.values(backups('Named'));
  assert.equal(kept.length, 1);
  assert.deepEqual(LISTS.map(m => kept[0][m].length), [3, 10, 3, 3, 3, 3, 3, 3, 3], 'the backup holds the demo books');

  const stored = await storedDB(page);
  for (const m of LISTS) assert.deepEqual(stored[m], [], m);
  assert.deepEqual(stored.settings, kept[0].settings, 'the settings stay');
  assert.equal(await page.locator('#startOwnBooks').count(), 0);

  await page.reload();
  assert.equal(await page.locator('#startOwnBooks').count(), 0, 'a reload never shows the demo set again');
  for (const m of LISTS) assert.deepEqual((await storedDB(page))[m], [], m);
  assert.deepEqual(await emptyStates(page), [
    ['dashboard', 'projects', 'projects'], ['projects', 'projects', 'projects'], ['clients', 'clients', 'projects'],
    ['estimates', 'estimates', 'projects'], ['bills', 'bills', 'projects'], ['materials', 'materials', 'projects'], ['purchase', 'purchases', 'projects'],
    ['workers', 'workers', 'projects'], ['attendance', 'workers', 'projects'], ['suppliers', 'suppliers', 'projects'],
    ['payments', 'payments', 'projects'], ['dues', 'dues', 'projects'], ['cheques', 'cheques', 'projects'],
    ['expenses', 'expenses', 'projects'],
    ['reports', 'projects', 'projects']
  ]);
  await go(page, 'payments');
  assert.equal(await page.locator('#main .emptystate p').textContent(), 'Start with a project: add it first, then its client, workers and materials.');

  await t.test('the next step opens its form; the steps follow what is added', async () => {
    await page.locator('#main .emptynext').click();
    assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'projects');
    await page.locator('#prbn').fill('নদী ভবন');
    await page.locator('#pren').fill('River House');
    await page.locator('#prclient').fill('Karim');
    await submit(page, '#projectForm');
    await go(page, 'payments');
    assert.equal(await page.locator('#main .emptystate p').textContent(), "Next, add the project's client.");
    await page.locator('#main .emptynext').click();
    assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'clients');
    assert.equal(await page.locator('#f_project').inputValue(), 'নদী ভবন', "the client's form names the new project");
  });

  await t.test('the named backup keeps the books before emptying; the automatic backup follows later saves', async () => {
    await page.waitForTimeout(3500);
    await committed(page);
    const daily = Object.values(await backupWritten(page));
    assert.deepEqual(daily.map(b => b.projects.length), [1], 'the new project, not the demo books');
    assert.deepEqual(Object.values(backups('Named')).map(b => b.projects.length), [3]);
  });
});

test('without the Launcher the backup is downloaded before the demo set is cleared', async t => {
  const page = await app.open(t, { signedIn: true, store: false, storage: { [KEYS.lang]: 'en' } });
  const download = page.waitForEvent('download');
  await page.locator('#startOwnBooks').click();
  const file = await download;
  assert.match(file.suggestedFilename(), /^Movra-Contractor-Backup-\d{4}-\d{2}-\d{2}\.json$/);
  const kept = JSON.parse(fs.readFileSync(await file.path(), 'utf8'));
  assert.equal(kept.projects.length, 3);
  await told(page, 2);
  assert.equal(page.dialogs[1].message, 'The books are empty. The previous books are kept in the downloaded backup file.');
  for (const m of LISTS) assert.deepEqual((await storedDB(page))[m], [], m);
});

// Books of one's own: four records (a project, a worker, a mark and a bill) and a history entry.
function ownBooks() {
  return {
    projects: [{ id: 'P1', nameBn: 'নদী ভবন', nameEn: 'River House', client: 'K', contract: 1000, received: 0, progress: 5, image: 'assets/project-house.svg' }],
    materials: [], clients: [], estimates: [], purchases: [], suppliers: [], payments: [], expenses: [],
    workers: [{ id: 'W1', name: 'Karim', project: 'নদী ভবন', daily: 500, present: 1, paid: 0, due: 500 }],
    attendance: [{ id: 'ATT-2026-07-01-W1', date: '2026-07-01', worker: 'W1', mark: 'P', posted: [] }],
    bills: [{ id: 'B1', project: 'নদী ভবন' }],
    history: [{ time: '2026-07-01T00:00:00Z', action: 'delete', collection: 'clients', id: 'C9', before: { id: 'C9' } }],
    settings: { company: 'Padma Builders', phone: '017', address: 'Sylhet', license: 'L-1' },
    notes: 'kept'
  };
}

test('other books: no demo notice; the backup page empties them after naming how many records go', async t => {
  for (const [lang, ask] of [['bn', /^হিসাব খালি করবেন\? সব তালিকা থেকে ৪টি রেকর্ড মুছে যাবে/],
    ['en', /^Empty the books\? 4 records will be deleted from every list/]]) {
    await t.test(lang, async t => {
      const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: lang, [KEYS.db]: ownBooks() } });
      assert.equal(await page.locator('#startOwnBooks').count(), 0);
      await go(page, 'backup');
      assert.equal(await page.locator('#startOwnBooks').count(), 0);
      const button = page.locator('#emptyBooks');
      assert.equal(await button.textContent(), lang === 'bn' ? 'হিসাব খালি করুন' : 'Empty the books');
      await page.evaluate(() => { window.confirm = message => { window.asked = message; return false; }; });
      await button.click();
      assert.match(await page.evaluate(() => window.asked), ask);
      const before = await storedDB(page);
      assert.equal(before.projects.length, 1, 'declined: nothing changes');
      await page.evaluate(() => { window.confirm = () => true; });
      await button.click();
      await told(page, 1);
      const stored = await storedDB(page);
      for (const m of [...LISTS, 'attendance', 'bills']) assert.deepEqual(stored[m], [], m);
      assert.deepEqual(stored.history || [], []);
      assert.deepEqual(stored.settings, ownBooks().settings);
      assert.equal(stored.notes, 'kept', 'members that are no list stay');
      await page.reload();
      assert.deepEqual((await storedDB(page)).projects, []);
      assert.equal(await page.locator('#main .emptystate').count(), 1);
    });
  }
});
