'use strict';
// The page with the Launcher's local store: pictures kept as files in the data folder, backups that carry
// them inline, inline pictures moved into the store, automatic backups and the offer to recover from
// them, and what the backup page shows. The last tests run the page as a published site (no store).

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { setup, clearBackups, KEYS, storedDB, sleep } = require('./harness');
const { submit } = require('./readers');
const { photo, sha256 } = require('./photos');

const app = setup();

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');
const dataUrl = (bytes, type) => `data:${type};base64,${bytes.toString('base64')}`;
const storedPath = (bytes, ext) => `/local/pictures/${sha256(bytes)}.${ext}`;
const TYPE_REFUSED = 'Picture not saved: choose a JPEG, PNG, WebP, GIF or BMP picture';

const folder = () => app.launcher().folder;
const pictureFile = p => path.join(folder(), 'Pictures', path.basename(p));
const backupFiles = () => {
  const dir = path.join(folder(), 'Backups');
  return fs.existsSync(dir) ? fs.readdirSync(dir).filter(f => !f.startsWith('.')).sort() : [];
};
const localDate = () => {
  const d = new Date();
  const two = n => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
};

async function open(t, options = {}) {
  return app.open(t, { signedIn: true, ...options, storage: { [KEYS.lang]: 'en', ...options.storage } });
}

async function go(page, id) {
  await page.locator(`#nav [data-page="${id}"]`).click();
}

// Resolves once the page knows whether the store answers (the backup page then shows the folder).
async function storeKnown(page) {
  await go(page, 'backup');
  await page.locator('#dataFolder').waitFor();
}

async function choose(page, input, bytes, name = 'photo.jpg', mimeType = 'image/jpeg') {
  await page.locator(input).setInputFiles({ name, mimeType, buffer: bytes });
}

async function addProject(page, name, bytes) {
  await page.locator('#addProject').click();
  await page.locator('#prbn').fill(`প্রকল্প ${name}`);
  await page.locator('#pren').fill(`Project ${name}`);
  await page.locator('#prclient').fill('Karim');
  await choose(page, '#primg', bytes);
  const want = storedPath(bytes, 'jpg');
  await page.waitForFunction(p => document.querySelector('#prprev').getAttribute('src') === p, want, { timeout: 30000 });
  await submit(page, '#projectForm');
  await page.locator('#projectForm').waitFor({ state: 'detached' });
  return want;
}

async function download(page) {
  const [file] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), page.locator('#backupBtn').click()]);
  assert.equal(await file.failure(), null);
  return { name: file.suggestedFilename(), text: fs.readFileSync(await file.path(), 'utf8') };
}

async function waitForDialog(page, count) {
  for (let i = 0; i < 600 && page.dialogs.length <= count; i++) await sleep(50);
  return page.dialogs.slice(count).map(d => d.message);
}

async function restoreFile(page, text) {
  const count = page.dialogs.length;
  await page.locator('#restoreFile').setInputFiles({ name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(text) });
  return waitForDialog(page, count);
}

// Every picture of the main area has been decoded: [src, natural width] each.
const shownPictures = page => page.locator('#main img').evaluateAll(async imgs => {
  await Promise.all(imgs.map(i => i.decode().catch(() => {})));
  return imgs.map(i => [i.getAttribute('src'), i.naturalWidth]);
});

test('large photos chosen in the editors are stored as files and shown; the database keeps only their paths', async t => {
  const page = await open(t, { storage: { [KEYS.db]: { projects: [] } } });
  await storeKnown(page);
  await go(page, 'projects');
  const count = 20;
  const paths = [];
  for (let i = 0; i < count; i++) paths.push(await addProject(page, i, photo(i)));

  for (let i = 0; i < count; i++) {
    assert.ok(fs.readFileSync(pictureFile(paths[i])).equals(photo(i)), `photo ${i}: the original bytes, in the data folder`);
  }
  const db = await storedDB(page);
  assert.deepEqual(db.projects.map(p => p.image), paths);
  assert.ok(JSON.stringify(db).length < 30000, 'the stored database stays small');

  await page.reload();
  await go(page, 'projects');
  assert.deepEqual(await shownPictures(page), paths.map(p => [p, 2000]), 'every photo shown after a reload');
  assert.deepEqual(page.dialogs, []);

  // The material editor stores its picture the same way; the same photo twice is one file.
  await go(page, 'materials');
  await page.locator('#main .editmaterial').first().click();
  await choose(page, '#mimg', photo(3));
  await page.waitForFunction(p => document.querySelector('#mprev').getAttribute('src') === p, paths[3]);
  await submit(page, '#materialForm');
  assert.equal((await storedDB(page)).materials[0].image, paths[3]);
  assert.equal(fs.readdirSync(path.join(folder(), 'Pictures')).filter(f => !f.startsWith('.')).length >= count, true);
});

test('picture types the store refuses, and a Save before the picture is stored', async t => {
  const page = await open(t);
  await storeKnown(page);
  await go(page, 'projects');
  await page.locator('#main .editproject').first().click();
  const before = await page.locator('#prprev').getAttribute('src');

  // SVG can carry script: refused with a clear message, the working copy stays.
  await choose(page, '#primg', Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>'), 'logo.svg', 'image/svg+xml');
  assert.deepEqual(await waitForDialog(page, 0), [TYPE_REFUSED]);
  await choose(page, '#primg', Buffer.from('GIF89a'), 'note.txt', 'text/plain');
  assert.deepEqual(await waitForDialog(page, 1), [TYPE_REFUSED]);
  assert.equal(await page.locator('#prprev').getAttribute('src'), before);

  // The store's answer held back: Save keeps the picture the editor had, the late answer is dropped.
  let release;
  const held = new Promise(r => { release = r; });
  await page.route('**/local/pictures/*', async route => { await held; await route.continue(); });
  const bytes = photo(100, 'small');
  await choose(page, '#primg', bytes);
  await sleep(300);
  await submit(page, '#projectForm');
  assert.equal(await page.locator('#modalRoot .modal').count(), 0);
  release();
  for (let i = 0; i < 100 && !fs.existsSync(pictureFile(storedPath(bytes, 'jpg'))); i++) await sleep(50);
  await sleep(200);
  assert.equal((await storedDB(page)).projects[0].image, before);
  assert.equal(await page.locator('#main .project-card img').first().getAttribute('src'), before);
  assert.equal(page.dialogs.length, 2);
});

test('a backup download carries the stored photos inline and restores in a page without the store', async t => {
  const photos = [0, 1, 2].map(i => photo(200 + i, 'small'));
  const page = await open(t, { storage: { [KEYS.db]: { projects: [] } } });
  await storeKnown(page);
  await go(page, 'projects');
  for (let i = 0; i < photos.length; i++) await addProject(page, i, photos[i]);
  const stored = await storedDB(page);
  await go(page, 'backup');
  const file = await download(page);
  const inline = JSON.parse(file.text);
  assert.deepEqual(inline.projects.map(p => p.image), photos.map(b => dataUrl(b, 'image/jpeg')), 'pictures inline, bytes as stored');
  for (const p of inline.projects) p.image = stored.projects.find(q => q.id === p.id).image;
  assert.deepEqual(inline, stored, 'otherwise the database as stored');
  assert.equal(file.text, JSON.stringify(JSON.parse(file.text), null, 2), 'the usual two-space format');
  assert.match(await page.locator('#lastDownload').textContent(), new RegExp(`^Last downloaded backup: ${localDate()} \\d\\d:\\d\\d$`));

  await t.test('restored in a published site: the pictures stay inline and show', async t => {
    const site = await open(t, { store: false });
    await go(site, 'backup');
    assert.deepEqual(await restoreFile(site, file.text), ['Backup restored']);
    assert.deepEqual((await storedDB(site)).projects.map(p => p.image), photos.map(b => dataUrl(b, 'image/jpeg')));
    await go(site, 'projects');
    assert.deepEqual((await shownPictures(site)).map(([, w]) => w), [800, 800, 800]);
  });

  await t.test('restored with the store: the pictures move back into it', async t => {
    const other = await open(t);
    await storeKnown(other);
    assert.deepEqual(await restoreFile(other, file.text), ['Backup restored']);
    assert.deepEqual((await storedDB(other)).projects.map(p => p.image), stored.projects.map(p => p.image));
  });
});

test('inline pictures of a stored database move into the store at start, each only once it is written', async t => {
  const jpeg = photo(300, 'small');
  const svg = dataUrl(Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>'), 'image/svg+xml');
  const refused = photo(301, 'small');
  const db = {
    projects: [
      { id: 'P1', nameBn: 'এক', nameEn: 'One', client: 'K', image: dataUrl(jpeg, 'image/jpeg'), progress: 10 },
      { id: 'P2', nameBn: 'দুই', nameEn: 'Two', client: 'K', image: dataUrl(refused, 'image/jpeg'), progress: 10 }
    ],
    materials: [
      { id: 'M1', category: 'structure', nameBn: 'ক', nameEn: 'A', qty: 50, min: 1, image: dataUrl(PNG, 'image/png') },
      { id: 'M2', category: 'structure', nameBn: 'খ', nameEn: 'B', qty: 50, min: 1, image: svg },
      { id: 'M3', category: 'structure', nameBn: 'গ', nameEn: 'C', qty: 50, min: 1, image: dataUrl(jpeg, 'image/jpeg') }
    ]
  };
  // The store fails the second photo's write as with a full disk.
  const page = await app.open(t, {
    signedIn: true,
    storage: { [KEYS.db]: db },
    beforeLoad: p => p.route(`**/local/pictures/${sha256(refused)}.jpg`, route => route.fulfill({ status: 507, body: '' }))
  });
  let after = await storedDB(page);
  for (let i = 0; i < 400 && !(after && after.materials[0].image.startsWith('/local/')); i++) {
    await sleep(50);
    after = await storedDB(page);
  }
  assert.deepEqual(after.projects.map(p => p.image), [storedPath(jpeg, 'jpg'), dataUrl(refused, 'image/jpeg')], 'a refused write keeps its picture inline');
  assert.deepEqual(after.materials.map(m => m.image), [storedPath(PNG, 'png'), svg, storedPath(jpeg, 'jpg')], 'SVG stays inline');
  assert.ok(fs.readFileSync(pictureFile(storedPath(jpeg, 'jpg'))).equals(jpeg));
  assert.ok(fs.readFileSync(pictureFile(storedPath(PNG, 'png'))).equals(PNG));
  assert.equal(fs.existsSync(pictureFile(storedPath(refused, 'jpg'))), false);
  await go(page, 'projects');
  assert.deepEqual((await shownPictures(page)).map(([, w]) => w), [800, 800]);
});

test('automatic backups: one file a day a few seconds after a burst of saves, listed and restorable', async t => {
  // Without the service worker, so that every request of the page is seen here.
  const page = await open(t, { context: { serviceWorkers: 'block' }, storage: { [KEYS.db]: { clients: [] } } });
  await storeKnown(page);
  const puts = [];
  page.on('request', r => { if (r.method() === 'PUT' && r.url().endsWith('/local/backups/auto')) puts.push(r.postData()); });
  await go(page, 'clients');
  for (const name of ['Rahim', 'Karim', 'Salam']) {
    await page.locator('[data-addsimple="clients"]').click();
    for (const [k, v] of [['name', name], ['phone', '1'], ['address', '2'], ['project', '3'], ['contract', '1'], ['paid', '1'], ['due', '0']]) {
      await page.locator('#f_' + k).fill(v);
    }
    await submit(page, '#simpleForm');
  }
  const name = `auto-${localDate()}.json`;
  const ofBurst = () => puts.filter(body => body.includes('"Rahim"'));
  for (let i = 0; i < 200 && !ofBurst().length; i++) await sleep(50);
  await sleep(4000);
  // The page also backs up a few seconds after its start; the burst itself gives one backup, after its
  // last save.
  assert.equal(ofBurst().length, 1, 'one backup for the burst');
  assert.ok(ofBurst()[0].includes('"Salam"'));
  assert.deepEqual(backupFiles(), [name]);
  const text = fs.readFileSync(path.join(folder(), 'Backups', name), 'utf8');
  assert.deepEqual(JSON.parse(text), await storedDB(page), 'the database as stored');

  // An older day's file beside it (as a week of use leaves them), and one that is not a backup.
  const older = { ...JSON.parse(text), clients: [{ id: 'C-OLD', name: 'Old Client', phone: '', project: '', contract: 0, paid: 0, due: 0 }] };
  fs.writeFileSync(path.join(folder(), 'Backups', 'auto-2026-01-05.json'), JSON.stringify(older));
  fs.writeFileSync(path.join(folder(), 'Backups', 'auto-2026-01-04.json'), '{"projects": ');
  fs.utimesSync(path.join(folder(), 'Backups', 'auto-2026-01-05.json'), new Date('2026-01-05T18:00:00'), new Date('2026-01-05T18:00:00'));

  await go(page, 'backup');
  await page.locator('#autoBackups tbody tr').nth(2).waitFor();
  assert.equal(await page.locator('#dataFolder').textContent(), folder());
  const rows = await page.locator('#autoBackups tbody tr').evaluateAll(trs => trs.map(tr => Array.from(tr.cells, c => c.textContent)));
  assert.deepEqual(rows.map(r => r[0]), [localDate(), '2026-01-05', '2026-01-04'], 'newest first, by date');
  assert.match(rows[0][1], /^\d+ KB$/);
  assert.match(await page.locator('#lastAuto').textContent(), new RegExp(`^Last automatic backup: ${localDate()} \\d\\d:\\d\\d$`));

  const again = await open(t, { keepBackups: true, dialogs: 'dismiss', storage: { [KEYS.db]: JSON.parse(text) } });
  await storeKnown(again);
  await again.locator('#autoBackups .autorestore[data-name="auto-2026-01-05.json"]').click();
  await waitForDialog(again, 0);
  assert.deepEqual(again.dialogs.map(d => d.message), ['Restore the automatic backup of 2026-01-05? The data now shown will be replaced.']);
  assert.deepEqual(await storedDB(again), JSON.parse(text), 'declined: nothing changes');

  const yes = await open(t, { keepBackups: true, storage: { [KEYS.db]: JSON.parse(text) } });
  await storeKnown(yes);
  await yes.locator('#autoBackups .autorestore[data-name="auto-2026-01-05.json"]').click();
  assert.deepEqual(await waitForDialog(yes, 1), ['Backup restored']);
  assert.deepEqual((await storedDB(yes)).clients.map(c => c.name), ['Old Client']);

  // A damaged file is checked like a chosen one.
  await yes.locator('#autoBackups .autorestore[data-name="auto-2026-01-04.json"]').click();
  assert.deepEqual(await waitForDialog(yes, 3), ['Invalid backup file']);
  assert.deepEqual((await storedDB(yes)).clients.map(c => c.name), ['Old Client']);
});

test('an empty profile is offered the newest automatic backup, naming its date, and never restores silently', async t => {
  const newest = { clients: [{ id: 'C-N', name: 'Newest Client', phone: '', project: '', contract: 0, paid: 0, due: 0 }] };
  const put = (name, db) => fs.writeFileSync(path.join(folder(), 'Backups', name), JSON.stringify({ ...full(), ...db }));
  const full = () => ({ projects: [], materials: [], clients: [], estimates: [], purchases: [], workers: [], suppliers: [], payments: [], expenses: [], settings: {} });
  const seed = async () => {
    fs.mkdirSync(path.join(folder(), 'Backups'), { recursive: true });
    put('auto-2026-03-01.json', { clients: [{ id: 'C-O', name: 'Older Client' }] });
    put('auto-2026-03-02.json', newest);
  };

  await t.test('declined: the demo data, nothing stored', async t => {
    clearBackups(app.launcher());
    await seed();
    const page = await app.open(t, { keepBackups: true, dialogs: 'dismiss', signedIn: true, storage: { [KEYS.lang]: 'en' } });
    await waitForDialog(page, 0);
    assert.deepEqual(page.dialogs, [{ type: 'confirm', message: 'Restore the automatic backup of 2026-03-02? This browser holds no business data yet.' }]);
    await sleep(300);
    assert.equal(await storedDB(page), null);
    await go(page, 'clients');
    assert.equal(await page.locator('#main tbody tr').count(), 3, 'the demo clients');
  });

  await t.test('accepted: the newest backup restored', async t => {
    await seed();
    const page = await app.open(t, { keepBackups: true, signedIn: true, storage: { [KEYS.lang]: 'en' } });
    assert.deepEqual(await waitForDialog(page, 1), ['Backup restored']);
    assert.deepEqual((await storedDB(page)).clients.map(c => c.name), ['Newest Client']);
    await go(page, 'clients');
    assert.deepEqual(await page.locator('#main tbody tr td:first-child').allTextContents(), ['Newest Client']);
  });

  await t.test('a profile with a database is not asked', async t => {
    await seed();
    const page = await app.open(t, { keepBackups: true, signedIn: true, storage: { [KEYS.db]: { clients: [] } } });
    await storeKnown(page);
    await sleep(300);
    assert.deepEqual(page.dialogs, []);
  });
});

test('published site (no store): a photo whose data URL would pass 1 MB is kept as a JPEG of at most 1600 px', async t => {
  const page = await open(t, { store: false });
  await go(page, 'materials');
  await page.locator('#main .editmaterial').first().click();
  await choose(page, '#mimg', photo(400));
  await page.waitForFunction(() => document.querySelector('#mprev').getAttribute('src').startsWith('data:image/jpeg'), null, { timeout: 30000 });
  const shrunk = await page.locator('#mprev').evaluate(async img => { await img.decode(); return [img.getAttribute('src').length, img.naturalWidth, img.naturalHeight]; });
  assert.ok(shrunk[0] <= 1000000, `data URL of ${shrunk[0]} characters`);
  assert.deepEqual(shrunk.slice(1), [1600, 1200]);
  await submit(page, '#materialForm');
  assert.equal((await storedDB(page)).materials[0].image.length, shrunk[0]);
  assert.deepEqual(page.dialogs, [], 'saved without a message');

  // A picture under the limit is kept exactly as read.
  const small = photo(401, 'small');
  assert.ok(dataUrl(small, 'image/jpeg').length < 1000000);
  await page.locator('#main .editmaterial').nth(1).click();
  await choose(page, '#mimg', small);
  await page.waitForFunction(u => document.querySelector('#mprev').getAttribute('src') === u, dataUrl(small, 'image/jpeg'));
  await submit(page, '#materialForm');
  assert.equal((await storedDB(page)).materials[1].image, dataUrl(small, 'image/jpeg'));

  await go(page, 'backup');
  assert.equal(await page.locator('#autoBackups .notice').textContent(),
    'Automatic backups are made by the desktop app only; download a backup here regularly.');
  assert.deepEqual(backupFiles(), [], 'no automatic backup without the store');
});

test('the backup page shows how full the browser storage is', async t => {
  // The browser's estimate, as a profile with 3 MB used of 12 MB would give it.
  const beforeLoad = p => p.addInitScript(() => {
    StorageManager.prototype.estimate = async () => ({ usage: 3 * 1048576, quota: 12 * 1048576 });
  });
  const page = await open(t, { store: false, beforeLoad });
  await go(page, 'backup');
  await page.waitForFunction(() => !document.querySelector('#storageUse').textContent.includes('…'));
  assert.equal(await page.locator('#storageUse').textContent(), 'Database: 3.0 MB / 12.0 MB (25%)');
  assert.equal(await page.locator('#storageInfo .progress i').evaluate(i => i.style.width), '25%');
  assert.equal(await page.locator('#lastAuto').textContent(), 'Last automatic backup: Not yet');
  await page.locator('.top-actions [data-lang="bn"]').click();
  assert.match(await page.locator('#storageUse').textContent(), /^ডেটাবেস: /);
  assert.equal(await page.locator('#lastDownload').textContent(), 'শেষ ডাউনলোড করা ব্যাকআপ: এখনো হয়নি');
});
