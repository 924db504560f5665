'use strict';
// Storage under pressure: a database of real records and pictures that nearly fills the browser's
// storage, then a further picture. The user is told, the form stays open with what was typed, nothing
// stored is lost, and smaller changes still save. The books are in local storage here, as in a browser
// that refuses IndexedDB: that is where a limit of a few megabytes is reached.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storage, fillStorage, storedText, committed } = require('./harness');
const { submit } = require('./readers');
const { noisePng } = require('./hostile_helpers');

const app = setup();

const SAVE_FAILED = 'Not saved: browser storage is full';
const dataUrl = png => 'data:image/png;base64,' + png.toString('base64');

async function go(page, id) {
  await page.locator(`#nav [data-page="${id}"]`).click();
}

async function choosePicture(page, input, preview, png) {
  await page.locator(input).setInputFiles({ name: 'site.png', mimeType: 'image/png', buffer: png });
  await page.waitForFunction(([sel, len]) => document.querySelector(sel).src.length === len, [preview, dataUrl(png).length]);
}

const inputs = (page, sel) => page.locator(sel).evaluate(f =>
  Array.from(f.querySelectorAll('input:not([type=file]), select'), i => [i.id, i.value]));

// A browser that refuses IndexedDB.
const withoutIndexedDB = page => page.addInitScript(() => {
  IDBFactory.prototype.open = () => { throw new DOMException('refused', 'InvalidStateError'); };
});

test('a database close to the storage limit, then a picture: told, form open, nothing stored lost', async t => {
  const page = await app.open(t, {
    signedIn: true, store: false, internals: ['db'], storage: { [KEYS.lang]: 'en' }, beforeLoad: withoutIndexedDB
  });
  assert.equal(await page.evaluate(() => document.documentElement.dataset.books), 'local');
  const demo = await page.evaluate(() => window.__app.db);

  // The most the database entry can hold beside the other entries; the database is built to leave
  // 20,000 characters of it free, far less than a 200 KB picture needs. Pictures go to every material
  // but the first and to further projects.
  const room = await fillStorage(page, KEYS.db);
  const target = room - 20000;
  const db = structuredClone(demo);
  for (let i = 0; JSON.stringify(db).length + 290000 < target; i++) {
    const picture = dataUrl(noisePng(260, 260, i + 1));
    if (i + 1 < db.materials.length) db.materials[i + 1].image = picture;
    else db.projects.push({ ...demo.projects[0], id: `PRJ-P${i}`, nameBn: `ছবির প্রকল্প ${i}`, nameEn: `Picture project ${i}`, image: picture });
  }
  db.projects[0].note += ' '.repeat(target - JSON.stringify(db).length);
  const text = JSON.stringify(db);
  assert.equal(text.length, target);
  await page.evaluate(([key, value]) => localStorage.setItem(key, value), [KEYS.db, text]);
  await page.reload();
  const pictures = db.projects.length + db.materials.length;
  assert.ok(db.projects.length > 10, `${db.projects.length} projects with pictures`);

  const stored = async () => await storedText(page);
  const memory = () => page.evaluate(() => JSON.stringify(window.__app.db));
  const big = noisePng(260, 260, 99);
  assert.ok(big.length > 200000);

  await t.test('a new project with a 200 KB picture', async () => {
    await go(page, 'projects');
    await page.locator('#addProject').click();
    await page.locator('#prbn').fill('নতুন সাইট');
    await page.locator('#pren').fill('New site');
    await page.locator('#prclient').fill('রহমান');
    await page.locator('#prcontract').fill('4500000');
    await choosePicture(page, '#primg', '#prprev', big);
    const typed = await inputs(page, '#projectForm');
    await submit(page, '#projectForm');
    assert.deepEqual(page.dialogs.map(d => d.message), [SAVE_FAILED], 'the user is told');
    assert.deepEqual(await inputs(page, '#projectForm'), typed, 'the form stays open with what was typed');
    assert.equal(await page.locator('#prprev').getAttribute('src'), dataUrl(big), 'and the chosen picture');
    assert.equal(await stored(), text, 'the stored copy is as it was');
    assert.equal(await memory(), text, 'no half-added project in memory');
    assert.equal(await page.locator('#main .project-card').count(), db.projects.length);
    await page.locator('#projectForm .close2').click();
    assert.equal(await page.locator('#main .project-card').count(), db.projects.length);
  });

  await t.test('a 200 KB picture for a stored material, then a small one', async () => {
    await go(page, 'materials');
    await page.locator('#main .editmaterial').first().click();
    await page.locator('#mnote').fill('নতুন ছবি');
    await choosePicture(page, '#mimg', '#mprev', big);
    const told = page.dialogs.length;
    await submit(page, '#materialForm');
    assert.deepEqual(page.dialogs.slice(told).map(d => d.message), [SAVE_FAILED]);
    assert.equal(await page.locator('#mnote').inputValue(), 'নতুন ছবি');
    assert.equal(await stored(), text);
    assert.equal(await memory(), text);

    // A small picture fits: the same editor saves it and closes.
    const small = noisePng(24, 24, 5);
    await choosePicture(page, '#mimg', '#mprev', small);
    const count = page.dialogs.length;
    await submit(page, '#materialForm');
    const [warning, ...more] = page.dialogs.slice(count).map(d => d.message);
    assert.match(warning, /^Browser storage is (9\d|100)% full\. Download a backup; large pictures may no longer fit\.$/,
      'the first save over 80 % of the limit says so');
    assert.deepEqual(more, []);
    await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');
    assert.equal(await page.locator('#materialTable tbody tr').first().locator('img').getAttribute('src'), dataUrl(small));
    const now = JSON.parse(await stored());
    assert.equal(now.materials[0].image, dataUrl(small));
    assert.equal(now.materials[0].note, 'নতুন ছবি');
  });

  await t.test('a quick-add record still saves, without a second warning', async () => {
    const count = page.dialogs.length;
    await go(page, 'expenses');
    await page.locator('[data-addsimple="expenses"]').click();
    for (const [k, v] of [['project', 'নতুন সাইট'], ['category', 'পরিবহন'], ['note', 'ট্রাক'], ['amount', '1200']]) await page.locator('#f_' + k).fill(v);
    await page.locator('#simpleForm button[type="submit"]').click();
    await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');
    assert.equal(JSON.parse(await stored()).expenses.length, db.expenses.length + 1);
    assert.equal(page.dialogs.length, count, 'warned once a session');
  });

  await t.test('after a reload every stored picture and record is there', async () => {
    const last = await stored();
    await page.reload();
    assert.equal(await stored(), last);
    const back = JSON.parse(last);
    assert.equal(back.projects.length + back.materials.length, pictures);
    assert.deepEqual(back.projects.map(p => p.image), db.projects.map(p => p.image));
    assert.deepEqual(back.materials.slice(1).map(m => m.image), db.materials.slice(1).map(m => m.image));
    await go(page, 'projects');
    assert.equal(await page.locator('#main .project-card').count(), db.projects.length);
    assert.deepEqual(page.errors, []);
  });
});
