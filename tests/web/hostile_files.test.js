'use strict';
// Broken and hostile backup files. Each generated variation of a valid backup is either restored whole
// or refused with "Invalid backup file"; a refused file leaves the previous database in memory, in
// storage and on every page; after each file every page, editor and quick-add form still draws.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { setup, KEYS, storage, fillStorage, sleep, storedText, SLOW_LIMIT } = require('./harness');
const { PAGE_IDS, restoreFile } = require('./hostile_helpers');
const { corpus } = require('./hostile_corpus');

const app = setup();

// Runs in the page, on a batch of files: restores each through the restore field with the page's
// alert recorded, then visits every page, the editor of every project and material and every
// quick-add form. Returns per file the outcome ('restored', 'refused' or what went wrong) and the
// problems met on the tour.
async function restoreAll({ files, pageIds, key, timeoutMs }) {
  const $ = s => document.querySelector(s);
  const $$ = s => Array.from(document.querySelectorAll(s));
  const go = id => $(`#nav [data-page="${id}"]`).click();
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const errors = [];
  const onError = e => errors.push(String(e.message));
  window.addEventListener('error', onError);
  let onAlert = null;
  const realAlert = window.alert;
  window.alert = m => (onAlert ? onAlert(m) : errors.push('alert outside a restore: ' + m));
  const text = v => { try { return JSON.stringify(v); } catch (e) { return 'not writable: ' + e.message; } };
  // Equality of two JSON values, by ===, walking without recursion.
  const same = (a, b) => {
    const work = [[a, b]];
    while (work.length) {
      const [x, y] = work.pop();
      if (x === y) continue;
      if (!x || !y || typeof x !== 'object' || typeof y !== 'object' || Array.isArray(x) !== Array.isArray(y)) return false;
      const kx = Object.keys(x);
      if (kx.length !== Object.keys(y).length) return false;
      for (const k of kx) {
        if (!Object.prototype.hasOwnProperty.call(y, k)) return false;
        work.push([x[k], y[k]]);
      }
    }
    return true;
  };
  // The stored books as one value (IndexedDB assembled), or null when none are stored.
  const storedValue = async () => {
    const idb = await new Promise((resolve, reject) => {
      const r = indexedDB.open('movra_contractor');
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    const tx = idb.transaction(['records', 'meta', 'history'], 'readonly');
    const all = req => new Promise(resolve => { req.onsuccess = () => resolve(req.result); });
    const [keys, values, metaKeys, metaValues, history] = await Promise.all([
      all(tx.objectStore('records').getAllKeys()), all(tx.objectStore('records').getAll()),
      all(tx.objectStore('meta').getAllKeys()), all(tx.objectStore('meta').getAll()), all(tx.objectStore('history').getAll())
    ]);
    idb.close();
    if (!keys.length && !metaKeys.length && !history.length) return null;
    const db = {};
    metaKeys.forEach((k, i) => { Object.defineProperty(db, k, { value: metaValues[i], enumerable: true, writable: true, configurable: true }); });
    keys.forEach((k, i) => { (db[k[0]] ??= []).push(values[i]); });
    if (history.length) db.history = history;
    return db;
  };
  const readText = file => new Promise(resolve => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.readAsText(file);
  });
  const tour = () => {
    const seen = [$('#nav').innerHTML];
    const problems = [];
    const from = errors.length;
    for (const id of pageIds) {
      go(id);
      const head = $('#main .pagehead h2');
      if (!head || head.textContent !== $(`#nav [data-page="${id}"] span:nth-child(2)`).textContent) problems.push(`${id} not drawn`);
      // A windowed table's handle counts the tables drawn; it names no content.
      seen.push($('#main').innerHTML.replace(/ data-window="\d+"/g, ''));
      const edits = $$('#main .editproject, #main .editmaterial');
      const editorsShown = id === 'projects' || id === 'materials';
      for (let i = 0; editorsShown && i < edits.length; i++) {
        $$('#main .editproject, #main .editmaterial')[i].click();
        if ($('#modalRoot form')) seen.push($('#modalRoot').innerHTML);
        else problems.push(`${id}: editor ${i} did not open`);
        $('#modalRoot').replaceChildren();
      }
      const add = $('#main [data-addsimple]');
      if (add) {
        add.click();
        if (!$('#simpleForm')) problems.push(`${id}: quick-add form did not open`);
        $('#modalRoot').replaceChildren();
      }
    }
    problems.push(...errors.slice(from));
    go('backup');
    return { fingerprint: seen.join('\u0001'), problems };
  };

  let last = tour();
  if (last.problems.length) files = [];
  const results = last.problems.length ? [{ name: 'before the first file', outcome: 'ok', problems: last.problems }] : [];
  for (const f of files) {
    go('backup');
    const storedBefore = await storedValue();
    const memBefore = text(window.__app.db);
    const bytes = Uint8Array.from(atob(f.b64), c => c.charCodeAt(0));
    const file = new File([bytes], 'backup.json', { type: 'application/json' });
    const chosen = new DataTransfer();
    chosen.items.add(file);
    const input = $('#restoreFile');
    input.files = chosen.files;
    const alerts = [];
    const ended = new Promise(resolve => { onAlert = m => { alerts.push(m); resolve(); }; });
    input.dispatchEvent(new Event('change', { bubbles: true }));
    await Promise.race([ended, sleep(timeoutMs)]);
    await sleep(0);
    onAlert = null;
    let value;
    let parses = true;
    try { value = JSON.parse(await readText(file)); } catch (e) { parses = false; }
    const stored = await storedValue();
    const mem = text(window.__app.db);
    const now = tour();
    let outcome;
    if (alerts.length !== 1) outcome = `alerts: ${JSON.stringify(alerts)}`;
    else if (alerts[0] === 'Backup restored') {
      if (!parses) outcome = 'restored a file that is no JSON';
      else if (!same(value, JSON.parse(mem)) || mem !== text(value)) outcome = 'restored, but memory differs from the file';
      else if (!same(value, stored)) outcome = 'restored, but the stored copy reads back differently';
      else outcome = 'restored';
    } else if (alerts[0] === 'Invalid backup file') {
      if (!same(stored, storedBefore)) outcome = 'refused, but storage changed';
      else if (mem !== memBefore) outcome = 'refused, but memory changed';
      else if (now.fingerprint !== last.fingerprint) outcome = 'refused, but the pages changed';
      else outcome = 'refused';
    } else outcome = `unexpected alert ${alerts[0]}`;
    results.push({ name: f.name, outcome, problems: now.problems });
    last = now;
  }
  window.removeEventListener('error', onError);
  window.alert = realAlert;
  return results;
}

function runBatch(page, files, timeoutMs = 60000) {
  return page.evaluate(restoreAll, {
    files: files.map(f => ({ name: f.name, b64: f.bytes.toString('base64') })),
    pageIds: PAGE_IDS, key: KEYS.db, timeoutMs
  });
}

async function demoBackup(page) {
  await page.locator('#nav [data-page="backup"]').click();
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#backupBtn').click()]);
  return fs.readFileSync(await file.path(), 'utf8');
}

test('a generated corpus of broken backups: each restored whole or refused, nothing lost, every page still draws', async t => {
  // Without the Launcher's store: its backup page shows the data folder as it changes (automatic backups
  // written meanwhile), which would read as a page changed by a refused file.
  const page = await app.open(t, { signedIn: true, store: false, internals: ['db'], storage: { [KEYS.lang]: 'bn' } });
  const base = await demoBackup(page);
  const files = corpus(base);
  const tally = {};
  const BATCH = 250;
  for (let from = 0; from < files.length; from += BATCH) {
    const batch = files.slice(from, from + BATCH);
    await t.test(`files ${from + 1} to ${from + batch.length} of ${files.length}`, async () => {
      const results = await runBatch(page, batch);
      const failures = results.filter(r => !['restored', 'refused'].includes(r.outcome) || r.problems.length);
      assert.deepEqual(failures, []);
      for (const r of results) tally[r.outcome] = (tally[r.outcome] || 0) + 1;
      // What is stored now is what a new start loads and draws.
      const stored = await storedText(page);
      await page.reload();
      assert.equal(await storedText(page), stored);
      assert.deepEqual(await runBatch(page, []), []);
    });
  }
  t.diagnostic(`${files.length} files: ${JSON.stringify(tally)}`);
  // Both outcomes occur, so the corpus tests both paths.
  assert.ok(tally.restored > 100 && tally.refused > 100, JSON.stringify(tally));
});

// The demo backup with fields of the first project, of the settings and extra members laid over it.
// raw(text) stands for a literal written into the file as it is.
const raw = text => `@raw:${text}@`;
function variant(base, { project = {}, settings = {}, members = {} }) {
  const v = JSON.parse(base);
  Object.assign(v.projects[0], project);
  Object.assign(v.settings, settings);
  return JSON.stringify({ ...v, ...members }, null, 2).replace(/"@raw:(.*?)@"/g, (m, text) => text);
}

// Problems met on a tour of every page, editor and quick-add form.
async function tourProblems(page) {
  const result = await page.evaluate(restoreAll, { files: [], pageIds: PAGE_IDS, key: KEYS.db, timeoutMs: 1000 });
  return result.flatMap(r => r.problems);
}

test('refused: fields only an editor shows that cannot be read, and numbers beyond what storage can write', async t => {
  const page = await app.open(t, { signedIn: true, internals: ['db'], storage: { [KEYS.lang]: 'en' } });
  const base = await demoBackup(page);
  const cases = [
    ['a project status that cannot be shown as text', { project: { status: { toString: 1 } } }],
    ['a project phone that cannot be shown or counted', { project: { phone: { toString: 1, valueOf: 1 } } }],
    ['a project end date holding such an object', { project: { end: [{ toString: 1 }] } }],
    ['a project note nested too deep to show', { project: { note: raw('['.repeat(200000) + ']'.repeat(200000)) } }],
    ['a settings licence that cannot be shown as text', { settings: { license: { toString: 1 } } }],
    ['a contract of 1e400', { project: { contract: raw('1e400') } }],
    ['a progress of -1e400', { project: { progress: raw('-1e400') } }],
    ['an extra member of 1e999', { members: { huge: raw('1e999') } }]
  ];
  const before = JSON.stringify(JSON.parse(base));
  for (const [name, change] of cases) {
    await t.test(name, async () => {
      await page.locator('#nav [data-page="backup"]').click();
      assert.equal(await restoreFile(page, variant(base, change)), 'Invalid backup file');
      assert.equal(await storedText(page), undefined, 'nothing stored');
      assert.equal(JSON.stringify(await page.evaluate(() => window.__app.db)), before, 'memory as it was');
      assert.deepEqual(await tourProblems(page), []);
    });
  }
  // The same fields in readable forms are restored, and the editor shows them.
  await page.locator('#nav [data-page="backup"]').click();
  const fine = variant(base, { project: { status: ['চলমান', 2], phone: { a: 1 }, end: null, contract: raw('1e300') }, settings: { license: 7 } });
  assert.equal(await restoreFile(page, fine), 'Backup restored');
  assert.equal(await storedText(page), JSON.stringify(JSON.parse(fine)));
  assert.deepEqual(await tourProblems(page), []);
  await page.locator('#nav [data-page="projects"]').click();
  await page.locator('#main .editproject').first().click();
  assert.deepEqual(await Promise.all(['#prstatus', '#prphone', '#prend'].map(s => page.locator(s).inputValue())),
    ['চলমান,2', '[object Object]', '']);
});

// A browser that refuses IndexedDB.
const withoutIndexedDB = page => page.addInitScript(() => {
  IDBFactory.prototype.open = () => { throw new DOMException('refused', 'InvalidStateError'); };
});

test('files of 20 MB restore whole into IndexedDB, are drawn and survive a reload', async t => {
  // A published site: with the Launcher's store the 20 MB picture would move into the data folder.
  const page = await app.open(t, { signedIn: true, store: false, storage: { [KEYS.lang]: 'bn' } });
  await page.locator('#nav [data-page="backup"]').click();
  const demo = JSON.parse(await demoBackup(page));
  const MB20 = 20 * 1024 * 1024;
  const client = demo.clients[0];
  const perClient = Buffer.byteLength(JSON.stringify(client, null, 2)) + 4;
  const many = Array.from({ length: Math.ceil(MB20 / perClient) }, (_, i) => ({ ...client, id: `C${i}` }));
  const cases = [
    ['20 MB of client records', JSON.stringify({ ...demo, clients: many }, null, 2), false],
    ['a 20 MB text in an extra member', JSON.stringify({ ...demo, notes: 'ন'.repeat(MB20 / 3) }, null, 2), true],
    ['a 20 MB picture in a project', JSON.stringify({ ...demo, projects: [{ ...demo.projects[0], image: 'data:image/png;base64,' + 'A'.repeat(MB20) }] }, null, 2), true]
  ];
  for (const [name, file, tour] of cases) {
    await t.test(name, async () => {
      assert.ok(Buffer.byteLength(file) >= MB20);
      assert.equal(await restoreFile(page, file), 'Backup restored');
      const stored = await storedText(page);
      assert.equal(stored, JSON.stringify(JSON.parse(file)));
      await page.reload();
      assert.equal(await storedText(page), stored);
      if (tour) assert.deepEqual(await tourProblems(page), []);
      await page.locator('#nav [data-page="backup"]').click();
    });
  }
});

test('with the books in local storage, files of 20 MB are refused and nothing is lost; a file just under the limit is restored', async t => {
  // A published site in a browser that refuses IndexedDB: the books live in local storage, which holds
  // about 5 MB; with the Launcher's store the 20 MB picture would move into the data folder.
  const page = await app.open(t, {
    signedIn: true, store: false, internals: ['db'], storage: { [KEYS.lang]: 'bn' }, beforeLoad: withoutIndexedDB
  });
  assert.equal(await page.evaluate(() => document.documentElement.dataset.books), 'local');
  await page.locator('#nav [data-page="backup"]').click();
  const base = await demoBackup(page);
  // The demo set, stored once, is what every refusal must leave.
  assert.equal(await restoreFile(page, base), 'Backup restored');
  const before = await storedText(page);
  const MB20 = 20 * 1024 * 1024;
  const demo = JSON.parse(base);
  const client = demo.clients[0];
  const perClient = Buffer.byteLength(JSON.stringify(client, null, 2)) + 4;
  const many = Array.from({ length: Math.ceil(MB20 / perClient) }, (_, i) => ({ ...client, id: `C${i}` }));
  const cases = [
    ['20 MB of client records', JSON.stringify({ ...demo, clients: many }, null, 2)],
    ['a 20 MB text in an extra member', JSON.stringify({ ...demo, notes: 'ন'.repeat(MB20 / 3) }, null, 2)],
    ['a 20 MB picture in a project', JSON.stringify({ ...demo, projects: [{ ...demo.projects[0], image: 'data:image/png;base64,' + 'A'.repeat(MB20) }] }, null, 2)]
  ];
  for (const [name, file] of cases) {
    await t.test(name, async () => {
      assert.ok(Buffer.byteLength(file) >= MB20);
      assert.equal(await restoreFile(page, file), 'Invalid backup file');
      assert.equal(await storedText(page), before);
      assert.equal(JSON.stringify(await page.evaluate(() => window.__app.db)), before);
      assert.deepEqual(await tourProblems(page), []);
    });
  }
  await t.test('just under the limit', async () => {
    const room = 5000000 - before.length;
    const file = JSON.stringify({ ...demo, notes: 'x'.repeat(room) }, null, 2);
    // Restored, then the once-a-session warning that storage is nearly full.
    const count = page.dialogs.length;
    await page.locator('#restoreFile').setInputFiles({ name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(file) }, { timeout: SLOW_LIMIT });
    for (const end = Date.now() + SLOW_LIMIT; Date.now() < end && page.dialogs.length < count + 2;) await sleep(25);
    const [restored, warning, ...more] = page.dialogs.slice(count).map(d => d.message);
    assert.equal(restored, 'Backup restored');
    assert.match(warning, /^Browser storage is 9\d% full\./);
    assert.deepEqual(more, []);
    const stored = await storedText(page);
    assert.equal(stored, JSON.stringify(JSON.parse(file)));
    await page.reload();
    assert.equal(await storedText(page), stored);
    assert.deepEqual(await tourProblems(page), []);
  });
});
