'use strict';
// The backup file, restoring from it, and the business settings page.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { setup, ROOT, KEYS, storage, storedDB, refuseWrites, allowWrites, sleep, storedText, committed } = require('./harness');
const { submit, saveSettings } = require('./readers');

const app = setup();

const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
const SVG = 'data:image/svg+xml;base64,' + Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><text>ছবি</text></svg>').toString('base64');

// A whole database, members in the page's order; `tag` tells two of them apart on every page.
function fixture(tag, { low = 0 } = {}) {
  return {
    projects: [{ id: 'PRJ-1', nameBn: `প্রকল্প ${tag}`, nameEn: `Project ${tag}`, client: 'হারুন', phone: '017', location: 'সিলেট', contract: 6500000, received: 2800000, start: '2026-01-01', end: '', progress: 42, status: 'চলমান', image: PNG, note: '৬ তলা' }],
    materials: Array.from({ length: 3 }, (_, i) => ({ id: `M${i}`, category: 'structure', nameBn: `সিমেন্ট ${i}`, nameEn: `Cement ${i}`, unit: 'ব্যাগ', qty: i < low ? 5 : 50, min: 10, buy: 520, rate: 550, supplier: 'S', image: i ? 'assets/cement.svg' : SVG, note: '' })),
    clients: [{ id: 'C1', name: `ক্লায়েন্ট ${tag}`, phone: '017', address: 'সিলেট', project: `প্রকল্প ${tag}`, contract: 100, paid: 40, due: 60 }],
    estimates: [{ id: 'EST-1', date: '2026-01-01', project: `প্রকল্প ${tag}`, item: 'RCC কাজ', unit: 'বর্গফুট', qty: 4200, rate: 420, total: 1764000 }],
    purchases: [{ id: 'PUR-1', date: '2026-01-01', project: `প্রকল্প ${tag}`, supplier: 'S', material: 'সিমেন্ট', qty: 500, unit: 'ব্যাগ', rate: 520, total: 260000, paid: 220000 }],
    workers: [{ id: 'W1', name: `মনির ${tag}`, phone: '017', role: 'রাজমিস্ত্রি', project: `প্রকল্প ${tag}`, daily: 1200, present: 24, paid: 24000, due: 4800 }],
    suppliers: [{ id: 'S1', name: `ডিলার ${tag}`, phone: '017', category: 'সিমেন্ট', due: 40000 }],
    payments: [{ id: 'PAY-1', date: '2026-01-01', project: `প্রকল্প ${tag}`, type: 'গ্রহণ', party: 'হারুন', amount: 500000, method: 'ব্যাংক', note: 'কিস্তি' }],
    expenses: [{ id: 'E1', date: '2026-01-01', project: `প্রকল্প ${tag}`, category: 'পরিবহন', note: 'ট্রাক', amount: 12000 }],
    settings: { company: `Company ${tag}`, phone: '01711', address: 'Sylhet', license: 'L-1' }
  };
}

// The file format as a published site keeps it: pictures inline (local_store.test.js covers the store).
async function open(t, db, options = {}) {
  return app.open(t, {
    signedIn: true, store: false, ...options,
    storage: { [KEYS.lang]: 'en', ...(db ? { [KEYS.db]: db } : {}), ...options.storage }
  });
}

async function go(page, id) {
  await page.locator(`#nav [data-page="${id}"]`).click();
}

async function download(page) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#backupBtn').click()]);
  assert.equal(await file.failure(), null);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}

// Chooses `content` (text or bytes) in the restore field and waits for the alert that ends the restore.
async function restore(page, content, name = 'backup.json') {
  const count = page.dialogs.length;
  const buffer = Buffer.isBuffer(content) ? content : Buffer.from(content, 'utf8');
  await page.locator('#restoreFile').setInputFiles({ name, mimeType: 'application/json', buffer });
  for (let i = 0; i < 200 && page.dialogs.length === count; i++) await sleep(25);
  assert.equal(page.dialogs.length, count + 1, 'one alert');
  return page.dialogs.at(-1).message;
}

// What a person sees of a database on the ledger pages, the settings page and the navigation.
async function shown(page) {
  const back = await page.locator('#nav .navbtn.active').getAttribute('data-page');
  const seen = {};
  for (const id of ['clients', 'workers', 'estimates']) {
    await go(page, id);
    seen[id] = await page.locator('#main tbody tr:first-child td:nth-child(2), #main tbody tr:first-child td:first-child')
      .allTextContents();
  }
  await go(page, 'settings');
  seen.company = await page.locator('#setCompany').inputValue();
  seen.badge = await page.locator('#nav [data-page="materials"] .badge').allTextContents();
  await go(page, back);
  return seen;
}

test('the backup file: named with the local date, the whole database as two-space JSON, raw Bengali, pictures, extra members', async t => {
  const db = { ...fixture('আগে'), extraNotes: { kept: ['এক', 2] } };
  const page = await open(t, db, { clock: '2026-07-02T02:00:00+06:00', timezone: 'Asia/Dhaka' });
  await go(page, 'backup');
  const file = await download(page);
  assert.equal(file.name, 'Movra-Contractor-Backup-2026-07-02.json', '02:00 in Dhaka is 2 July there');
  const text = file.bytes.toString('utf8');
  assert.equal(text, JSON.stringify(db, null, 2), 'two-space indent, line feeds, no final line break, member order kept');
  assert.ok(text.includes('"nameBn": "প্রকল্প আগে"'), 'Bengali as UTF-8, not escaped');
  assert.ok(text.includes(PNG) && text.includes(SVG), 'pictures inline');
  assert.deepEqual(page.dialogs, [], 'no message');
  assert.equal(await storedText(page), JSON.stringify(db), 'storage unchanged');
  assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'backup');
});

test('round trip: restoring the downloaded file gives back the same database, byte for byte', async t => {
  const db = { ...fixture('আগে'), extraNotes: { kept: ['এক', 2] }, '১': 'numbered' };
  const page = await open(t, db, { internals: ['db'] });
  await go(page, 'backup');
  const first = await download(page);
  const seenBefore = await shown(page);

  // Change everything the file holds, then restore it.
  await go(page, 'clients');
  await page.locator('[data-addsimple="clients"]').click();
  for (const k of ['name', 'phone', 'address', 'project']) await page.locator(`#f_${k}`).fill('x');
  for (const k of ['contract', 'paid', 'due']) await page.locator(`#f_${k}`).fill('1');
  await submit(page, '#simpleForm');
  await page.evaluate(() => { window.__app.db.projects[0].image = 'assets/project-villa.svg'; delete window.__app.db.extraNotes; });
  await go(page, 'settings');
  await page.locator('#setCompany').fill('Other');
  await saveSettings(page);
  await go(page, 'backup');

  assert.equal(await restore(page, first.bytes, first.name), 'Backup restored');
  assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'backup', 'still the backup page');
  const expected = JSON.parse(first.bytes.toString('utf8'));
  assert.equal(await storedText(page), JSON.stringify(expected), 'stored at once, compact');
  assert.deepEqual(await page.evaluate(() => window.__app.db), expected);
  assert.deepEqual(await shown(page), seenBefore);

  const second = await download(page);
  assert.ok(second.bytes.equals(first.bytes), 'the next download is the same file');

  // The same file again: the field is cleared after each choice, so choosing it again restores again.
  assert.equal(await restore(page, first.bytes, first.name), 'Backup restored');

  await page.reload();
  await go(page, 'backup');
  assert.ok((await download(page)).bytes.equals(first.bytes), 'after a reload too');
  assert.deepEqual(await shown(page), seenBefore);
});

test('the download of the demo set, never stored, restores as it is', async t => {
  const page = await open(t, null);
  await go(page, 'backup');
  const file = await download(page);
  assert.equal(await restore(page, file.bytes), 'Backup restored');
  assert.equal(await storedText(page), JSON.stringify(JSON.parse(file.bytes.toString('utf8'))));
  assert.ok((await download(page)).bytes.equals(file.bytes));
});

test('accepted files', async t => {
  const cases = [
    {
      name: 'low materials show the badge at once',
      file: JSON.stringify(fixture('পরে', { low: 2 })),
      check: async page => assert.deepEqual(await page.locator('#nav [data-page="materials"] .badge').allTextContents(), ['2'])
    },
    {
      name: 'a UTF-8 byte order mark before the JSON',
      file: Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(JSON.stringify(fixture('পরে'), null, 2))]),
      check: async page => assert.equal((await storedDB(page)).clients[0].name, 'ক্লায়েন্ট পরে')
    },
    {
      name: 'empty lists, records lacking fields, settings lacking fields: those fields show empty',
      file: JSON.stringify({ ...Object.fromEntries(Object.keys(fixture('')).map(k => [k, []])), clients: [{ id: 'C9' }], payments: [{}], settings: {} }),
      check: async page => {
        await go(page, 'settings');
        assert.deepEqual(await Promise.all(['#setCompany', '#setPhone', '#setAddress', '#setLicense'].map(s => page.locator(s).inputValue())), ['', '', '', '']);
        await go(page, 'clients');
        assert.deepEqual(await page.locator('#main tbody td:not(.actions)').allTextContents(), ['', '', '', '৳ ০', '৳ ০', '৳ ০']);
        await go(page, 'payments');
        assert.equal(await page.locator('#main tbody .status.low').count(), 1);
      }
    }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const page = await open(t, fixture('আগে'));
      await go(page, 'backup');
      assert.equal(await restore(page, c.file), 'Backup restored');
      assert.equal(await storedText(page),
        JSON.stringify(JSON.parse(Buffer.from(c.file).toString('utf8').replace(/^\uFEFF/, ''))));
      await c.check(page);
    });
  }
});

test('bad files: "Invalid backup file", and the previous data stays in memory, in storage, on the pages and after a reload', async t => {
  const before = fixture('আগে', { low: 1 });
  const good = fixture('পরে', { low: 3 });
  const without = key => JSON.stringify(Object.fromEntries(Object.entries(good).filter(([k]) => k !== key)));
  const bent = change => JSON.stringify({ ...good, ...change });
  const corpus = [
    ['not JSON', '{"projects": ['],
    ['an empty file', ''],
    ['a PNG picture', Buffer.from(PNG.split(',')[1], 'base64')],
    ['an SVG picture', fs.readFileSync(path.join(ROOT, 'web', 'assets', 'icon.svg'))],
    ['null', 'null'],
    ['a number', '42'],
    ['a text', '"backup"'],
    ['true', 'true'],
    ['a list', JSON.stringify([good])],
    ['an empty object', '{}'],
    ['lacking projects', without('projects')],
    ['lacking settings', without('settings')],
    ['lacking expenses', without('expenses')],
    ['projects an object', bent({ projects: {} })],
    ['materials a text', bent({ materials: 'many' })],
    ['payments null', bent({ payments: null })],
    ['settings a list', bent({ settings: [] })],
    ['settings a text', bent({ settings: 'Company' })],
    ['settings null', bent({ settings: null })],
    ['a client that is null', bent({ clients: [...good.clients, null] })],
    ['a payment that is a list', bent({ payments: [['PAY-9', 100]] })],
    ['an expense that is a number', bent({ expenses: [5] })],
    ['a history that is a text', bent({ history: 'edited' })],
    ['a history entry that is null', bent({ history: [null] })],
    ['a material quantity that cannot be read as a number', bent({ materials: [{ id: 'M', qty: { toString: 1 }, min: 1 }] })],
    ['a client name that cannot be shown as text', bent({ clients: [{ id: 'C', name: { toString: 1, valueOf: 1 } }] })],
    ['an estimate rate that cannot be read', bent({ estimates: [{ id: 'E', rate: { valueOf: 1, toString: 1 } }] })],
    ['a company that cannot be shown as text', bent({ settings: { company: { toString: 1 } } })]
  ];
  const page = await open(t, before, { internals: ['db'] });
  const storedBefore = JSON.stringify(before);
  const seenBefore = await shown(page);
  assert.deepEqual(seenBefore.badge, ['1']);
  await go(page, 'backup');
  for (const [name, file] of corpus) {
    await t.test(name, async () => {
      assert.equal(await restore(page, file), 'Invalid backup file');
      assert.equal(await storedText(page), storedBefore, 'storage as it was');
      assert.deepEqual(await page.evaluate(() => window.__app.db), before, 'memory as it was');
      assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'backup');
      assert.equal(await page.locator('#restoreFile').inputValue(), '', 'the field is ready for another choice');
    });
  }
  assert.equal(page.dialogs.length, corpus.length, 'one alert per file, nothing else');
  assert.deepEqual(await shown(page), seenBefore);
  await page.reload();
  assert.deepEqual(await shown(page), seenBefore);
  assert.equal(await storedText(page), storedBefore);

  // A file chooser closed without a choice does nothing.
  await go(page, 'backup');
  await page.locator('#restoreFile').setInputFiles([]);
  await sleep(200);
  assert.equal(page.dialogs.length, corpus.length);
});

test('storage refusing the restored database: "Invalid backup file", nothing lost', async t => {
  const before = fixture('আগে', { low: 1 });
  const bigger = { ...fixture('পরে', { low: 3 }), extraNotes: 'x'.repeat(5000) };
  const page = await open(t, before, { internals: ['db'] });
  const storedBefore = await storedText(page);
  const seenBefore = await shown(page);
  await go(page, 'backup');
  await refuseWrites(page);

  assert.equal(await restore(page, JSON.stringify(bigger)), 'Invalid backup file');
  assert.deepEqual(page.dialogs.map(d => d.message), ['Invalid backup file'], 'the only message');
  assert.equal(await storedText(page), storedBefore);
  assert.deepEqual(await page.evaluate(() => window.__app.db), before);
  assert.deepEqual(await shown(page), seenBefore, 'navigation and pages drawn from the previous database');

  await allowWrites(page);
  await page.reload();
  assert.deepEqual(await shown(page), seenBefore);
});

test('backup and settings pages: markup in both languages', async t => {
  const page = await open(t, null, { storage: { [KEYS.lang]: 'bn' } });
  const texts = {
    bn: ['ব্যাকআপ', 'লোকাল ব্যবসার ডেটার নিরাপত্তা কপি', 'ব্যাকআপ ডাউনলোড', 'ব্যাকআপ রিস্টোর',
      'ব্যাকআপে প্রজেক্ট, ছবি, ম্যাটেরিয়াল, শ্রমিক ও হিসাব থাকবে।',
      'সেটিংস', 'কন্ট্রাকটার প্রতিষ্ঠানের তথ্য', ['কোম্পানির নাম', 'মোবাইল', 'ঠিকানা', 'লাইসেন্স/নিবন্ধন', 'জামানত (%)', 'উৎসে আয়কর (%)', 'উৎসে ভ্যাট (%)', 'সাব-কন্ট্রাক্টের জামানত (%)', 'পরিকল্পনার সহনসীমা (%)'],
      'সেইভ', 'Windows App ডাউনলোড', 'প্রজেক্ট/হিসাবের ডেটা localStorage-এ থাকে; api.php শুধু লগইন/ডিভাইস কন্ট্রোলের জন্য।'],
    en: ['Backup', 'Backup local business data', 'Download Backup', 'Restore Backup',
      'Backup includes projects, images, materials, workers and accounts.',
      'Settings', 'Contractor business information', ['Company Name', 'Phone', 'Address', 'License / Registration', 'Retention (%)', 'AIT at source (%)', 'VAT at source (%)', 'Subcontract retention (%)', 'Plan tolerance (%)'],
      'Save', 'Download Windows App', 'Project/accounting data stays in localStorage; api.php is only for login/device control.']
  };
  for (const lang of ['bn', 'en']) {
    await page.locator(`.top-actions [data-lang="${lang}"]`).click();
    const [title, sub, down, rest, note, sTitle, sSub, labels, save, link, sNote] = texts[lang];
    await go(page, 'backup');
    assert.deepEqual(await page.locator('#main .pagehead h2, #main .pagehead p').allTextContents(), [title, sub]);
    assert.equal(await page.locator('#main .pagehead .toolbar').innerHTML(), '', 'no buttons in the head');
    assert.equal(await page.locator('#main .panel > .toolbar > #backupBtn.primary').textContent(), down);
    const label = page.locator('#main .panel > .toolbar > label.ghost.filelabel');
    assert.equal((await label.textContent()).trim(), rest);
    assert.deepEqual(await label.locator('input').evaluate(e => [e.id, e.type, e.accept]), ['restoreFile', 'file', 'application/json']);
    assert.equal(await page.locator('#main .panel > .notice').first().textContent(), note);

    await go(page, 'settings');
    assert.deepEqual(await page.locator('#main .pagehead h2, #main .pagehead p').allTextContents(), [sTitle, sSub]);
    assert.deepEqual(await page.locator('#main .formgrid > .field > label').allTextContents(), labels);
    assert.deepEqual(await page.locator('#main .formgrid > .field > input').evaluateAll(els => els.map(e => [e.id, e.type, e.value])), [
      ['setCompany', 'text', 'Movra Building Contractor'], ['setPhone', 'text', '01XXXXXXXXX'],
      ['setAddress', 'text', 'Bangladesh'], ['setLicense', 'text', 'Contractor License No.'],
      ['setRetentionRate', 'number', '0'], ['setAitRate', 'number', '0'], ['setVatRate', 'number', '0'], ['subRetentionRate', 'number', '0'],
      ['setPlanTolerance', 'number', '5']
    ]);
    assert.equal(await page.locator('#main form').count(), 0, 'the fields are not inside a form');
    assert.equal(await page.locator('#saveSettings.primary').textContent(), save);
    const a = page.locator('#main .toolbar a.ghost');
    assert.deepEqual([await a.textContent(), await a.getAttribute('href'), await a.evaluate(e => getComputedStyle(e).textDecorationLine)],
      [link, 'downloads/MOVRA-CONTRACTOR-MANAGEMENT-Setup.exe', 'none']);
    assert.equal(await page.locator('#main .panel .notice').textContent(), sNote);
  }
});

test('settings save: the four fields as typed and the three rates, "Saved", the page not redrawn; storage full says so and not "Saved"', async t => {
  const db = { ...fixture('আগে'), settings: { company: 'Old', phone: '1', address: '2', license: '3', logo: 'x.png' } };
  const page = await open(t, db, { internals: ['db'] });
  await go(page, 'settings');
  const typed = { '#setCompany': ' <b>Rahman</b> & "Sons" ', '#setPhone': '', '#setAddress': 'সিলেট', '#setLicense': "L'9" };
  for (const [sel, v] of Object.entries(typed)) await page.locator(sel).fill(v);
  const field = page.locator('#setCompany');
  await field.evaluate(e => { e.dataset.mark = 'same element'; });
  await saveSettings(page);
  await committed(page);
  assert.deepEqual(page.dialogs, [{ type: 'alert', message: 'Saved' }]);
  const expected = { company: ' <b>Rahman</b> & "Sons" ', phone: '', address: 'সিলেট', license: "L'9", retentionRate: 0, aitRate: 0, vatRate: 0, subRetentionRate: 0, planTolerance: 5 };
  const stored = (await storedDB(page)).settings;
  assert.deepEqual(Object.keys(stored), ['company', 'phone', 'address', 'license', 'retentionRate', 'aitRate', 'vatRate', 'subRetentionRate', 'planTolerance'], 'the extra member is gone');
  assert.deepEqual(stored, expected);
  assert.equal(await field.getAttribute('data-mark'), 'same element', 'not redrawn');

  await go(page, 'settings');
  assert.equal(await page.locator('#setCompany').inputValue(), expected.company, 'markup shows as typed');
  assert.equal(await page.locator('#main b').count(), 0);

  // All empty: four empty texts.
  for (const sel of Object.keys(typed)) await page.locator(sel).fill('');
  await saveSettings(page);
  assert.deepEqual((await storedDB(page)).settings, { company: '', phone: '', address: '', license: '', retentionRate: 0, aitRate: 0, vatRate: 0, subRetentionRate: 0, planTolerance: 5 });

  // Storage full: the user is told, "Saved" is not shown, the stored copy stays.
  await refuseWrites(page);
  await page.locator('#setCompany').fill('A much longer company name that no longer fits');
  await saveSettings(page);
  await committed(page);
  assert.deepEqual(page.dialogs.map(d => d.message), ['Saved', 'Saved', 'Not saved: browser storage is full']);
  assert.equal((await storedDB(page)).settings.company, '');
});
