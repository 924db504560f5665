'use strict';
// Everyday bookkeeping on the ledger pages: corrections with a history, dates, search and period with
// totals, CSV export and the printed report.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { setup, KEYS, storedDB, refuseWrites, allowWrites, sleep, committed } = require('./harness');
const { recordWindows, submit, told } = require('./readers');

const app = setup();

// 02:00 in Dhaka on 2 July is 20:00 UTC on 1 July.
const NOW = '2026-07-02T02:00:00+06:00';
const NOW_ISO = new Date(NOW).toISOString();
const TODAY = '2026-07-02';

const MONEY = new Intl.NumberFormat('bn-BD');
const tk = n => '৳ ' + MONEY.format(n);

const PROJECT = 'পদ্মা ভবন';

// One project and a few records per ledger, with figures easy to follow on the report and dashboard.
function ledgerDB() {
  return {
    projects: [{ id: 'PRJ-1', nameBn: PROJECT, nameEn: 'Padma Building', client: 'Rahim', phone: '017', location: 'Sylhet', contract: 1000000, received: 400000, start: '2026-01-01', end: '', progress: 50, status: 'চলমান', image: 'assets/project-house.svg', note: '' }],
    materials: [{ id: 'M1', category: 'structure', nameBn: 'সিমেন্ট', nameEn: 'Cement', unit: 'ব্যাগ', qty: 100, min: 10, buy: 500, rate: 550, supplier: 'Dealer', image: 'assets/cement.svg', note: '' }],
    clients: [{ id: 'CLI-1', date: '2026-07-01', name: 'Rahim', phone: '017', address: 'Sylhet', project: PROJECT, contract: 1000000, paid: 400000, due: 600000 }],
    estimates: [{ id: 'EST-1', date: '2026-06-10', project: PROJECT, item: 'RCC', unit: 'sft', qty: 10, rate: 100, total: 1000 }],
    purchases: [
      { id: 'PUR-1', date: '2026-06-15', project: PROJECT, supplier: 'Dealer', material: 'Cement', qty: 100, unit: 'bag', rate: 500, total: 50000, paid: 20000 },
      { id: 'PUR-2', date: '2026-07-01', project: PROJECT, supplier: 'Rod House', material: 'Rod', qty: 1, unit: 'ton', rate: 30000, total: 30000, paid: 30000 }
    ],
    workers: [{ id: 'WOR-1', date: '2026-07-01', name: 'Karim', phone: '018', role: 'Mason', project: PROJECT, daily: 1000, present: 10, paid: 5000, due: 5000 }],
    suppliers: [{ id: 'SUP-1', date: '2026-07-01', name: 'Dealer', phone: '019', category: 'Cement', due: 30000 }],
    payments: [{ id: 'PAY-1', date: TODAY, project: PROJECT, type: 'গ্রহণ', party: 'Rahim', amount: 100000, method: 'Bank', note: '2nd' }],
    expenses: [
      { id: 'EXP-1', date: TODAY, project: PROJECT, category: 'Transport', note: 'Truck', amount: 2000 },
      { id: 'EXP-2', date: '2026-07-01', project: PROJECT, category: 'Food', note: 'Lunch', amount: 500 }
    ],
    settings: { company: 'Padma Builders', phone: '01711', address: 'Sylhet', license: 'L-1' }
  };
}

async function open(t, options = {}) {
  return app.open(t, {
    signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', ...options,
    storage: { [KEYS.lang]: options.lang || 'en', [KEYS.db]: options.db || ledgerDB(), ...options.storage }
  });
}

async function go(page, id) {
  await page.locator(`#nav [data-page="${id}"]`).click();
}

// The cells of each row shown, but the buttons.
function shownRows(page) {
  return page.locator('#main tbody tr:not(.hidden)').evaluateAll(trs => trs.map(tr =>
    Array.from(tr.cells).filter(td => !td.classList.contains('actions')).map(td => td.textContent)));
}

function totals(page) {
  return page.locator('#main tfoot tr.totals td').evaluateAll(tds => tds.map(td => td.innerText));
}

// The figures a person reads on the report and the dashboard.
async function figures(page) {
  await go(page, 'reports');
  const cards = await page.locator('#main .stat .value').allTextContents();
  const line = await page.locator('#main .grid2 .panel').first().locator('.alert small').allTextContents();
  const dues = await page.locator('#main .grid2 .panel').nth(1).locator('.alert').allTextContents();
  await go(page, 'dashboard');
  const today = await page.locator('#main .stat .value').nth(4).textContent();
  const recent = await page.locator('#main .alerts').nth(1).locator('.alert').allTextContents();
  return { cards, line, dues, today, recent };
}

// The figures of ledgerDB(), with `change` laid over: received 400000, purchases 80000, labour 10000,
// other expenses 2500; 2000 of them spent today.
function expected(change = {}) {
  const f = { received: 400000, purchases: 80000, labour: 10000, other: 2500, today: 2000, dues: [['Rahim', 600000]], recent: [['Rahim', 'গ্রহণ', 100000]], ...change };
  return {
    cards: [f.received, f.purchases, f.labour, f.other, f.received - f.purchases - f.labour - f.other].map(tk),
    line: [`Received: ${tk(400000)} • Purchases: ${tk(f.purchases)} • Expenses: ${tk(f.other)}`],
    dues: f.dues.map(([name, due]) => `${name}${PROJECT} • ${tk(due)}`),
    today: tk(f.today),
    recent: f.recent.map(([party, type, amount]) => `${party}${type} • ${tk(amount)} • ${PROJECT}`)
  };
}

test('edit and delete on every ledger: in place, kept in the history, and the figures follow', async t => {
  // Each case edits the first record of its ledger through the form, then deletes it.
  const cases = [
    {
      page: 'clients', list: 'clients', typed: { due: '550000' }, changed: ['Due'],
      edited: { due: 550000 }, afterEdit: { dues: [['Rahim', 550000]] }, afterDelete: { dues: [] },
      // The project and the receipt name the client; they stay.
      ask: 'Delete Rahim? 2 entries name it; they stay as they are.'
    },
    {
      page: 'estimates', list: 'estimates', typed: { qty: '20' }, changed: ['Quantity', 'Total'],
      edited: { qty: 20, total: 2000 }, afterEdit: {}, afterDelete: {}
    },
    {
      // Saved before entries posted, the purchase stays old through the correction: it posts nothing.
      page: 'purchase', list: 'purchases', typed: { rate: '600', date: '2026-06-20' }, changed: ['Date', 'Rate', 'Total'],
      edited: { date: '2026-06-20', rate: 600, total: 60000 },
      afterEdit: { purchases: 90000 }, afterDelete: { purchases: 30000 }
    },
    {
      page: 'workers', list: 'workers', typed: { present: '12' }, changed: ['Present Days'],
      edited: { present: 12 }, afterEdit: { labour: 12000 }, afterDelete: { labour: 0 }
    },
    {
      // A rename carries to the entries that name the supplier (mends.test.js); here only its phone.
      page: 'suppliers', list: 'suppliers', typed: { phone: '0199' }, changed: ['Phone'],
      edited: { phone: '0199' }, afterEdit: {}, afterDelete: {},
      ask: 'Delete Dealer? 2 entries name it; they stay as they are.'
    },
    {
      page: 'payments', list: 'payments', typed: { amount: '-150000', type: 'প্রদান' }, changed: ['Type', 'Amount'],
      edited: { type: 'প্রদান', amount: -150000 }, afterEdit: { recent: [['Rahim', 'প্রদান', -150000]] }, afterDelete: { recent: [] }
    },
    {
      page: 'expenses', list: 'expenses', typed: { amount: '3000', date: '2026-07-01' }, changed: ['Date', 'Amount'],
      edited: { date: '2026-07-01', amount: 3000 }, afterEdit: { other: 3500, today: 0 }, afterDelete: { other: 500, today: 0 }
    }
  ];
  for (const c of cases) {
    await t.test(c.page, async t => {
      const page = await open(t);
      assert.deepEqual(await figures(page), expected(), 'the figures before');
      const original = ledgerDB()[c.list];
      const first = original[0];
      await go(page, c.page);
      const row = page.locator('#main tbody tr').first();
      assert.equal(await row.locator('.editentry').getAttribute('data-id'), first.id);
      assert.equal(await row.locator('.delentry').getAttribute('data-id'), first.id);

      await row.locator('.editentry').click();
      assert.equal(await page.locator('#modalRoot .modalhead h3').textContent(), 'Edit');
      assert.equal(await page.locator('#f_date').inputValue(), first.date, 'the form shows the record');
      for (const [key, value] of Object.entries(c.typed)) {
        const field = page.locator(`#f_${key}`);
        if (key === 'type') await field.selectOption(value); else await field.fill(value);
      }
      await submit(page, '#simpleForm');
      await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');

      const after = { ...first, ...c.edited };
      let db = await storedDB(page);
      assert.deepEqual(db[c.list], [after, ...original.slice(1)], 'same id, same position, fields in their order');
      assert.deepEqual(Object.keys(db[c.list][0]), Object.keys(after));
      assert.deepEqual(db.history, [{ time: NOW_ISO, action: 'edit', collection: c.list, id: first.id, before: first, after }]);
      assert.deepEqual(Object.keys(db).slice(-1), ['history'], 'a member after the ten');
      assert.deepEqual(await figures(page), expected(c.afterEdit), 'the figures after the edit');

      await go(page, c.page);
      await page.locator('#main tbody tr').first().locator('.delentry').click();
      assert.deepEqual(page.dialogs.at(-1), { type: 'confirm', message: c.ask || 'Delete entry?' });
      db = await storedDB(page);
      assert.deepEqual(db[c.list], original.slice(1));
      assert.deepEqual(db.history.map(h => [h.action, h.id, h.before, h.after]),
        [['edit', first.id, first, after], ['delete', first.id, after, undefined]]);
      assert.deepEqual(await figures(page), expected({ ...c.afterEdit, ...c.afterDelete }), 'the figures after the delete');

      await go(page, c.page);
      await page.locator('#showHistory').click();
      const entries = page.locator('#historyList .historyentry');
      assert.equal(await entries.count(), 2);
      const title = await page.locator('#nav .navbtn.active span:nth-child(2)').textContent();
      assert.deepEqual(await entries.locator('.historyhead').allTextContents(), [
        `Deleted ${title} • ${first.id} • 2026-07-02 02:00 AM`, `Edited ${title} • ${first.id} • 2026-07-02 02:00 AM`
      ], 'newest first, local time');
      assert.deepEqual(await entries.nth(1).locator('.diffrow.changed span:first-child').allTextContents(), c.changed);
      assert.equal(await entries.nth(0).locator('.diffrow.changed').count(), 0);
    });
  }
});

test('declining the delete keeps the entry; an unchanged edit stores nothing', async t => {
  const page = await open(t, { dialogs: 'dismiss' });
  await go(page, 'expenses');
  await page.locator('#main tbody tr').first().locator('.delentry').click();
  assert.deepEqual(page.dialogs, [{ type: 'confirm', message: 'Delete entry?' }]);
  await page.locator('#main tbody tr').first().locator('.editentry').click();
  await submit(page, '#simpleForm');
  await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');
  assert.deepEqual(await storedDB(page), ledgerDB(), 'nothing changed, no history');
  assert.equal((await shownRows(page)).length, 2);
});

test('storage full: an edit keeps its form open, a delete keeps its row; nothing stored or remembered changes', async t => {
  const page = await open(t, { internals: ['db'] });
  await go(page, 'expenses');
  await refuseWrites(page);
  await page.locator('#main tbody tr').first().locator('.editentry').click();
  await page.locator('#f_amount').fill('9999');
  await submit(page, '#simpleForm');
  assert.equal(page.dialogs.at(-1).message, 'Not saved: browser storage is full');
  assert.equal(await page.locator('#f_amount').inputValue(), '9999', 'the form stays open as typed');
  await page.locator('#modalRoot .close').click();
  await page.locator('#main tbody tr').first().locator('.delentry').click();
  await told(page, 3);
  assert.deepEqual(page.dialogs.map(d => d.message), ['Not saved: browser storage is full', 'Delete entry?', 'Not saved: browser storage is full']);
  const memory = await page.evaluate(() => window.__app.db);
  assert.deepEqual(memory.expenses, ledgerDB().expenses);
  assert.equal('history' in memory, false);
  assert.deepEqual(await storedDB(page), ledgerDB());
  assert.equal((await shownRows(page)).length, 2);
});

test('a record without a date (restored or from the demo set) can be edited and stays without one', async t => {
  const db = ledgerDB();
  delete db.suppliers[0].date;
  const page = await open(t, { db });
  await go(page, 'suppliers');
  await page.locator('.editentry').click();
  assert.equal(await page.locator('#f_date').inputValue(), '');
  assert.equal(await page.locator('#f_date').evaluate(e => e.required), false);
  await page.locator('#f_due').fill('0');
  await submit(page, '#simpleForm');
  assert.deepEqual((await storedDB(page)).suppliers, [{ ...db.suppliers[0], due: 0 }]);
});

test('project and material deletes are kept too; the history view in Bengali marks the changed fields', async t => {
  const page = await open(t, { lang: 'bn' });
  await go(page, 'projects');
  await page.locator('.delproject').click();
  await go(page, 'materials');
  await page.locator('.delmaterial').click();
  await go(page, 'purchase');
  await page.locator('#main tbody tr').nth(1).locator('.editentry').click();
  await page.locator('#f_paid').fill('25000');
  await submit(page, '#simpleForm');
  assert.deepEqual(page.dialogs.map(d => d.message), [
    'পদ্মা ভবন মুছবেন? ৮টি এন্ট্রিতে এর নাম আছে; সেগুলো যেমন আছে তেমনই থাকবে।',
    'সিমেন্ট মুছবেন? ১টি এন্ট্রিতে এর নাম আছে; সেগুলো যেমন আছে তেমনই থাকবে।'
  ], 'each names the entries that name it');

  const db = await storedDB(page);
  assert.deepEqual(db.history.map(h => [h.action, h.collection, h.id]),
    [['delete', 'projects', 'PRJ-1'], ['delete', 'materials', 'M1'], ['edit', 'purchases', 'PUR-2']]);
  assert.deepEqual(db.history[0].before, ledgerDB().projects[0]);

  await go(page, 'materials');
  await page.locator('#showHistory').click();
  assert.equal(await page.locator('#modalRoot .modalhead h3').textContent(), 'সংশোধনের ইতিহাস');
  const heads = await page.locator('#historyList .historyhead').allTextContents();
  assert.deepEqual(heads.map(h => h.split(' • ').slice(0, 2)),
    [['সংশোধন ক্রয়', 'PUR-2'], ['মুছে ফেলা ম্যাটেরিয়াল ও ছবি', 'M1'], ['মুছে ফেলা প্রজেক্ট', 'PRJ-1']]);
  assert.match(heads[0], /২:০০/, 'the time in Bengali digits');
  const edit = page.locator('#historyList .historyentry').first();
  assert.deepEqual(await edit.locator('.diffhead span').allTextContents(), ['তথ্য', 'আগে', 'পরে']);
  assert.deepEqual(await edit.locator('.diffrow.changed span').allTextContents(), ['পরিশোধ', '30000', '25000']);
  const project = page.locator('#historyList .historyentry').nth(2);
  assert.deepEqual(await project.locator('.diffrow span:first-child').allTextContents(),
    ['তথ্য', 'ID', 'বাংলা নাম', 'English Name', 'ক্লায়েন্ট', 'মোবাইল', 'লোকেশন', 'চুক্তিমূল্য', 'প্রাপ্ত টাকা', 'শুরু', 'শেষ',
      'অগ্রগতি', 'অবস্থা', 'বিবরণ'], 'every field but the picture');
});

test('history text is never markup, and an empty history says so', async t => {
  const db = ledgerDB();
  db.history = [{ time: 'not a time', action: 'delete', collection: '<b>x</b>', id: '<img src=x onerror="window.hit=1">', before: { note: '<img src=x onerror="window.hit=2">' } }];
  const page = await open(t, { db });
  await go(page, 'expenses');
  await page.locator('#showHistory').click();
  assert.equal(await page.locator('#historyList img, #historyList b b').count(), 0);
  assert.equal(await page.locator('#historyList .historyhead').textContent(),
    'Deleted <b>x</b> • <img src=x onerror="window.hit=1"> • not a time');
  assert.equal(await page.evaluate(() => window.hit), undefined);

  const fresh = await open(t);
  await go(fresh, 'clients');
  await fresh.locator('#showHistory').click();
  assert.equal(await fresh.locator('#historyList').textContent(), 'Nothing has been corrected or deleted yet');
});

// Chooses `db` as a backup file on the backup page and returns the alert it gives.
async function restore(page, db) {
  await go(page, 'backup');
  const count = page.dialogs.length;
  await page.locator('#restoreFile').setInputFiles({ name: 'b.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(db, null, 2)) });
  for (let i = 0; i < 200 && page.dialogs.length === count; i++) await sleep(25);
  return page.dialogs.at(-1).message;
}

test('restore: a backup with a history keeps it, one without it has none; the backup carries it', async t => {
  const withHistory = ledgerDB();
  withHistory.history = [{ time: '2026-06-01T10:00:00.000Z', action: 'delete', collection: 'payments', id: 'PAY-0', before: { id: 'PAY-0', date: '2026-05-31', amount: 7 } }];
  const page = await open(t, { db: {}, internals: ['db'] });

  assert.equal(await restore(page, withHistory), 'Backup restored');
  assert.deepEqual((await storedDB(page)).history, withHistory.history);
  await go(page, 'payments');
  await page.locator('#showHistory').click();
  assert.equal(await page.locator('#historyList .historyhead').textContent(), 'Deleted Payments / Installments • PAY-0 • 2026-06-01 04:00 PM');
  await page.locator('#modalRoot .close').click();
  await page.locator('#main tbody tr').first().locator('.delentry').click();
  assert.deepEqual((await storedDB(page)).history.map(h => h.id), ['PAY-0', 'PAY-1'], 'new entries follow the restored ones');

  await go(page, 'backup');
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#backupBtn').click()]);
  const saved = JSON.parse(fs.readFileSync(await file.path(), 'utf8'));
  assert.deepEqual(Object.keys(saved), [...Object.keys(ledgerDB()), 'history']);
  assert.equal(saved.history.length, 2);
  const { history, ...ten } = saved;
  assert.deepEqual(Object.keys(ten), Object.keys(ledgerDB()), 'the ten members as before');

  const without = ledgerDB();
  assert.equal(await restore(page, without), 'Backup restored');
  assert.equal(await page.evaluate(() => 'history' in window.__app.db), false);
  await go(page, 'expenses');
  await page.locator('#showHistory').click();
  assert.equal(await page.locator('#historyList .notice').count(), 1);
  await page.locator('#modalRoot .close').click();
  await page.locator('#main tbody tr').first().locator('.delentry').click();
  assert.deepEqual((await storedDB(page)).history.map(h => h.id), ['EXP-1']);
});

test('dates at 02:00 in Dhaka: the form, the tables, the dashboard, the backup and new projects use the local day', async t => {
  const page = await open(t, { db: { expenses: [], workers: [] } });
  await go(page, 'expenses');
  await page.locator('[data-addsimple="expenses"]').click();
  assert.equal(await page.locator('#f_date').inputValue(), TODAY, 'UTC is still at 1 July');
  for (const [k, v] of Object.entries({ project: 'P', category: 'Food', note: 'Tea', amount: '300' })) await page.locator(`#f_${k}`).fill(v);
  await submit(page, '#simpleForm');

  await page.locator('[data-addsimple="expenses"]').click();
  await page.locator('#f_date').fill('2026-06-30');
  for (const [k, v] of Object.entries({ project: 'P', category: 'Food', note: 'Old bill', amount: '700' })) await page.locator(`#f_${k}`).fill(v);
  await submit(page, '#simpleForm');
  assert.deepEqual((await storedDB(page)).expenses.map(e => e.date), [TODAY, '2026-06-30'], 'the record stores what the field holds');
  assert.deepEqual((await shownRows(page)).map(r => r[0]), [TODAY, '2026-06-30']);

  await go(page, 'workers');
  await page.locator('[data-addsimple="workers"]').click();
  for (const [k, v] of Object.entries({ name: 'K', phone: '1', role: 'R', project: 'P', daily: '1', present: '1', paid: '1', due: '1' })) await page.locator(`#f_${k}`).fill(v);
  await submit(page, '#simpleForm');
  assert.equal((await shownRows(page))[0][0], TODAY, 'the workers table shows the date');

  await go(page, 'dashboard');
  assert.deepEqual(await page.locator('#main .stat').nth(4).locator('.value, .sub').allTextContents(), [tk(300), TODAY],
    'an expense entered at 02:00 is today\'s');

  await go(page, 'backup');
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#backupBtn').click()]);
  assert.equal(file.suggestedFilename(), `Movra-Contractor-Backup-${TODAY}.json`);

  await go(page, 'projects');
  await page.locator('#addProject').click();
  assert.equal(await page.locator('#prstart').inputValue(), TODAY);
});

// Purchases spread over months: June, this July, a year ago, and one without a date.
function spreadDB() {
  const p = (id, date, supplier, material, total, paid) => ({ id, date, project: 'P', supplier, material, qty: 1, unit: 'bag', rate: total, total, paid });
  const purchases = [
    p('A', '2026-06-03', 'Padma Dealer', 'Cement', 1000, 200),
    p('B', '2026-06-30', 'Rod House', 'ROD 16mm', 2000, 2000),
    p('C', '2026-07-01', 'পদ্মা ডিলার', 'সিমেন্ট', 4000, 1000),
    p('D', '2025-07-15', 'Padma Dealer', 'Sand', 8000, 0),
    p('E', undefined, 'Padma Dealer', 'Brick', 16000, 0)
  ];
  delete purchases[4].date;
  return { purchases };
}

test('search and period narrow the rows in place, together, and the totals follow the rows shown', async t => {
  const page = await open(t, { db: spreadDB() });
  await go(page, 'purchase');
  const ids = async () => (await shownRows(page)).map(r => r[3]);
  const total = async () => (await totals(page)).slice(6, 9);
  assert.deepEqual(await total(), [tk(31000), tk(3200), tk(27800)], 'all rows: total, paid, due');
  assert.equal((await totals(page))[0], 'Total');
  await page.evaluate(() => { window.firstRow = document.querySelector('#main tbody tr'); });

  const search = page.locator('#ledgerSearch');
  await search.click();
  await page.keyboard.type('padma');
  assert.deepEqual(await ids(), ['Cement', 'Sand', 'Brick'], 'case-insensitive, any shown text');
  assert.deepEqual(await total(), [tk(25000), tk(200), tk(24800)]);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'ledgerSearch', 'the field keeps the focus');
  assert.equal(await search.inputValue(), 'padma');
  assert.equal(await page.evaluate(() => document.querySelector('#main tbody tr') === window.firstRow), true, 'rows are not drawn again');

  await search.fill('ROD 16');
  assert.deepEqual(await ids(), ['ROD 16mm']);
  await search.fill('ডিলার');
  assert.deepEqual(await ids(), ['সিমেন্ট']);
  await search.fill('৪,০০০');
  assert.deepEqual(await ids(), ['সিমেন্ট'], 'money as shown');
  await search.fill('edit');
  assert.deepEqual(await ids(), [], 'the buttons are not searched');
  assert.deepEqual(await total(), [tk(0), tk(0), tk(0)]);
  await search.fill('');

  const period = async (value, extra) => {
    await page.locator('#ledgerPeriod').selectOption(value);
    if (extra) await extra();
    return ids();
  };
  assert.deepEqual(await period('this'), ['সিমেন্ট']);
  assert.deepEqual(await period('last'), ['Cement', 'ROD 16mm']);
  assert.equal(await page.locator('#ledgerMonth').isVisible(), false);
  assert.deepEqual(await period('month'), ['সিমেন্ট'], 'a chosen month starts at this month');
  assert.equal(await page.locator('#ledgerMonth').inputValue(), '2026-07');
  assert.deepEqual(await period('month', () => page.locator('#ledgerMonth').fill('2025-07')), ['Sand']);
  assert.equal(await page.locator('#ledgerRange').isVisible(), false);
  assert.deepEqual(await period('range'), ['Cement', 'ROD 16mm', 'সিমেন্ট', 'Sand'], 'an open range: every dated row');
  assert.equal(await page.locator('#ledgerMonth').isVisible(), false);
  await page.locator('#ledgerFrom').fill('2026-06-30');
  assert.deepEqual(await ids(), ['ROD 16mm', 'সিমেন্ট'], 'both ends count');
  await page.locator('#ledgerTo').fill('2026-06-30');
  assert.deepEqual(await ids(), ['ROD 16mm']);
  await page.locator('#ledgerFrom').fill('');
  await page.locator('#ledgerTo').fill('2026-06-30');
  assert.deepEqual(await ids(), ['Cement', 'ROD 16mm', 'Sand']);
  await search.fill('padma');
  assert.deepEqual(await ids(), ['Cement', 'Sand'], 'search and period together');
  assert.deepEqual(await total(), [tk(9000), tk(200), tk(8800)]);
  assert.deepEqual(await period('all'), ['Cement', 'Sand', 'Brick']);
});

test('payments total the money received and paid out apart', async t => {
  const db = {
    payments: [
      { id: '1', date: TODAY, project: 'P', type: 'গ্রহণ', party: 'A', amount: 500, method: 'm', note: '' },
      { id: '2', date: TODAY, project: 'P', type: 'প্রদান', party: 'B', amount: 200, method: 'm', note: '' },
      { id: '3', date: TODAY, project: 'P', type: 'received', party: 'C', amount: 50, method: 'm', note: '' }
    ]
  };
  const page = await open(t, { db, lang: 'bn' });
  await go(page, 'payments');
  assert.deepEqual(await totals(page), ['মোট', '', '', '', `গ্রহণ: ${tk(500)}\nপ্রদান: ${tk(250)}`, '', '', '']);
  await page.locator('#ledgerSearch').fill('B');
  assert.equal((await totals(page))[4], `গ্রহণ: ${tk(0)}\nপ্রদান: ${tk(200)}`);
});

// A small RFC 4180 reader: quoted fields with doubled quotes, commas and line breaks inside; CRLF rows.
function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"' && text[i + 1] === '"') { field += '"'; i++; } else if (ch === '"') quoted = false; else field += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === ',') { row.push(field); field = ''; } else if (ch === '\r' && text[i + 1] === '\n') {
      row.push(field); rows.push(row); row = []; field = ''; i++;
    } else field += ch;
  }
  assert.equal(field + row.length, '0', 'the text ends with a line end');
  return rows;
}

async function exportCsv(page) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#exportCsv').click()]);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}

test('CSV export: BOM, CRLF, quoting, Bengali, formulas made inert, plain numbers, only the rows shown', async t => {
  const db = {
    expenses: [
      { id: '1', date: '2026-07-01', project: 'পদ্মা ভবন', category: 'পরিবহন', note: 'ট্রাক ভাড়া, "জরুরি"', amount: 12000 },
      { id: '2', date: '2026-07-01', project: '=HYPERLINK("http://x","y")', category: '+1', note: '-2+3', amount: -500 },
      { id: '3', date: '2026-07-01', project: '@SUM(A1)', category: '\tTab', note: 'line\r\nbreak', amount: 1234.5 },
      { id: '4', date: '2026-06-01', project: 'June', category: 'c', note: 'n', amount: '42' }
    ]
  };
  const page = await open(t, { db, lang: 'bn' });
  await go(page, 'expenses');
  const file = await exportCsv(page);
  assert.equal(file.name, `Movra-expenses-${TODAY}.csv`);
  assert.deepEqual([...file.bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 byte-order mark');
  const text = file.bytes.toString('utf8').slice(1);
  assert.equal(text.split('\r\n')[0], 'তারিখ,প্রজেক্ট,ক্যাটাগরি,বিবরণ,টাকা', 'the header in the current language');
  assert.equal(text.split('\r\n')[1], '2026-07-01,পদ্মা ভবন,পরিবহন,"ট্রাক ভাড়া, ""জরুরি""",12000');
  assert.equal(text.replace(/\r\n/g, '').includes('\n'), false, 'no bare line feed outside quotes but the one typed');
  assert.deepEqual(parseCsv(text), [
    ['তারিখ', 'প্রজেক্ট', 'ক্যাটাগরি', 'বিবরণ', 'টাকা'],
    ['2026-07-01', 'পদ্মা ভবন', 'পরিবহন', 'ট্রাক ভাড়া, "জরুরি"', '12000'],
    ['2026-07-01', '\'=HYPERLINK("http://x","y")', "'+1", "'-2+3", '-500'],
    ['2026-07-01', "'@SUM(A1)", "'\tTab", 'line\r\nbreak', '1234.5'],
    ['2026-06-01', 'June', 'c', 'n', '42']
  ]);

  await page.locator('.top-actions [data-lang="en"]').click();
  await page.locator('#ledgerPeriod').selectOption('this');
  await page.locator('#ledgerSearch').fill('পদ্মা');
  const narrowed = parseCsv((await exportCsv(page)).bytes.toString('utf8').slice(1));
  assert.deepEqual(narrowed, [['Date', 'Project', 'Category', 'Note', 'Amount'], ['2026-07-01', 'পদ্মা ভবন', 'পরিবহন', 'ট্রাক ভাড়া, "জরুরি"', '12000']]);
});

test('CSV export on every table page', async t => {
  const db = ledgerDB();
  db.projects.push({ ...db.projects[0], id: 'PRJ-2', nameBn: 'যমুনা', nameEn: 'Jamuna', received: 1200000 });
  const page = await open(t, { db });
  const cases = [
    ['clients', ['Name', 'Phone', 'Project', 'Contract Value', 'Paid', 'Due'], ['Rahim', '017', PROJECT, '1000000', '400000', '600000']],
    ['estimates', ['ID', 'Project', 'Work / Item', 'Quantity', 'Unit', 'Rate', 'Total'], ['EST-1', PROJECT, 'RCC', '10', 'sft', '100', '1000']],
    ['purchase', ['Date', 'Project', 'Supplier', 'Work / Item', 'Quantity', 'Unit', 'Rate', 'Total', 'Paid', 'Due'],
      ['2026-06-15', PROJECT, 'Dealer', 'Cement', '100', 'bag', '500', '50000', '20000', '30000']],
    ['workers', ['Date', 'Name', 'Phone', 'Role', 'Project', 'Daily Wage', 'Present Days', 'Wages Earned', 'Paid', 'Due'],
      ['2026-07-01', 'Karim', '018', 'Mason', PROJECT, '1000', '10', '10000', '5000', '5000']],
    ['suppliers', ['Name', 'Phone', 'Category', 'Due'], ['Dealer', '019', 'Cement', '30000']],
    ['payments', ['Date', 'Project', 'Type', 'Party', 'Amount', 'Method', 'Note'], [TODAY, PROJECT, 'গ্রহণ', 'Rahim', '100000', 'Bank', '2nd']],
    ['expenses', ['Date', 'Project', 'Category', 'Note', 'Amount'], [TODAY, PROJECT, 'Transport', 'Truck', '2000']],
    ['projects', ['ID', 'বাংলা নাম', 'English Name', 'Client', 'Phone', 'Location', 'Contract Value', 'Received', 'Due', 'Start', 'End', 'Progress', 'Status', 'Note'],
      ['PRJ-1', PROJECT, 'Padma Building', 'Rahim', '017', 'Sylhet', '1000000', '400000', '600000', '2026-01-01', '', '50', 'চলমান', '']],
    ['materials', ['ID', 'Name', 'Category', 'Supplier', 'Quantity', 'Unit', 'Minimum Stock', 'Buy Rate', 'Rate', 'Note'],
      ['M1', 'Cement', 'Structure', 'Dealer', '100', 'ব্যাগ', '10', '500', '550', '']]
  ];
  for (const [id, header, first] of cases) {
    await t.test(id, async () => {
      await go(page, id);
      const file = await exportCsv(page);
      assert.equal(file.name, `Movra-${id}-${TODAY}.csv`);
      const rows = parseCsv(file.bytes.toString('utf8').replace(/^\uFEFF/, ''));
      assert.deepEqual(rows[0], header);
      assert.deepEqual(rows[1], first);
    });
  }
  await go(page, 'projects');
  await page.locator('#projectSearch').fill('jamuna');
  const rows = parseCsv((await exportCsv(page)).bytes.toString('utf8').slice(1));
  assert.deepEqual(rows.slice(1).map(r => [r[0], r[8]]), [['PRJ-2', '-200000']], 'the cards shown; a negative due stays a number');
});

for (const lang of ['en', 'bn']) {
  test(`the printed report: figures, project lines and client dues in the current language, every text escaped (${lang})`, async t => {
    const db = ledgerDB();
    db.settings.company = 'Padma <Builders> & "Sons"';
    db.projects[0].nameEn = '<img src=x onerror="opener.hit=1">';
    db.clients[0].name = '<script>opener.hit=2</script>';
    const page = await open(t, { db, lang });
    await go(page, 'reports');
    assert.equal(await page.locator('#printReport').textContent(), lang === 'en' ? '🖨 Print' : '🖨 প্রিন্ট');
    await page.locator('#categoryChart[data-drawn]').waitFor();
    await recordWindows(page);
    const mainBefore = await page.locator('#main').innerHTML();
    const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('#printReport').click()]);
    await popup.waitForLoadState();
    assert.equal(await page.locator('#main').innerHTML(), mainBefore);
    const opened = await page.evaluate(() => window.opened);
    assert.deepEqual(opened[0].args, ['', '_blank', 'width=900,height=700']);
    assert.equal(opened[0].printed.length, 1, 'print is called by the finished document');

    const doc = await popup.evaluate(() => ({
      title: document.title,
      charset: document.characterSet,
      sheets: document.styleSheets.length,
      links: document.querySelectorAll('link').length,
      head: Array.from(document.querySelectorAll('.head > div'), d => d.innerHTML),
      headings: Array.from(document.querySelectorAll('h3'), h => h.textContent),
      tables: Array.from(document.querySelectorAll('table'), t => Array.from(t.rows, r => Array.from(r.cells, c => c.textContent))),
      images: document.images.length,
      scripts: document.scripts.length
    }));
    const words = lang === 'en'
      ? { title: 'Reports', sub: 'Project, cost and profit summary', fig: ['Total Received', 'Purchase Cost', 'Labor Cost', 'Other Expense', 'Estimated Profit', 'Inventory value'], lines: 'Project financial view', dues: 'Client Due', heads: ['Project', 'Received', 'Purchases', 'Expenses', 'Progress'], dueHeads: ['Client', 'Project', 'Due'] }
      : { title: 'রিপোর্ট', sub: 'প্রজেক্ট, খরচ ও লাভের সারাংশ', fig: ['মোট প্রাপ্ত', 'মোট ক্রয়', 'শ্রমিক ব্যয়', 'অন্যান্য খরচ', 'আনুমানিক লাভ', 'স্টক মূল্য'], lines: 'প্রজেক্ট লাভ/ব্যয় চিত্র', dues: 'ক্লায়েন্ট বকেয়া', heads: ['প্রজেক্ট', 'প্রাপ্ত টাকা', 'ক্রয়', 'খরচ', 'অগ্রগতি'], dueHeads: ['ক্লায়েন্ট', 'প্রজেক্ট', 'বকেয়া'] };
    assert.equal(doc.title, words.title);
    assert.equal(doc.charset, 'UTF-8');
    assert.equal(doc.sheets, 1, 'styles of its own');
    assert.equal(doc.links, 0);
    assert.deepEqual(doc.head, ['<h2>Padma &lt;Builders&gt; &amp; "Sons"</h2><p>Sylhet<br>01711</p>',
      `<b>${words.title}</b><br>${words.sub}<br>${TODAY}`]);
    assert.deepEqual(doc.headings, [words.lines, words.dues]);
    assert.deepEqual(doc.tables, [
      words.fig.map((label, i) => [label, tk([400000, 80000, 10000, 2500, 307500, 50000][i])]),
      [words.heads, [lang === 'en' ? '<img src=x onerror="opener.hit=1">' : PROJECT, tk(400000), tk(80000), tk(2500), '50%']],
      [words.dueHeads, ['<script>opener.hit=2</script>', PROJECT, tk(600000)]]
    ]);
    assert.equal(doc.images, 3, 'the three charts');
    assert.equal(doc.scripts, 1, 'only the print call');
    assert.equal(await page.evaluate(() => window.hit), undefined);
  });
}

test('the report print with a blocked pop-up does nothing', async t => {
  const page = await open(t);
  await go(page, 'reports');
  await recordWindows(page, { blocked: true });
  const before = await page.locator('#main').innerHTML();
  await page.locator('#printReport').click();
  assert.equal((await page.evaluate(() => window.opened)).length, 1);
  assert.equal(await page.locator('#main').innerHTML(), before);
  assert.deepEqual(page.dialogs, []);
});
