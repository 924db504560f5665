'use strict';
// Posting: a payment or purchase updates the project, party and material it names in the same save,
// and its correction or deletion takes back exactly what it posted. Entries saved before posting
// existed posted nothing and take nothing back; the first start changes no figure.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storedDB, refuseWrites } = require('./harness');
const { submit } = require('./readers');

const app = setup();

const NOW = '2026-07-20T10:00:00+06:00';
const MONEY = new Intl.NumberFormat('bn-BD');
const tk = n => '৳ ' + MONEY.format(n);

const PROJECT = 'পদ্মা ভবন';

// Two clients share the name Rahim (one per project); an old receipt and an old purchase carry no
// posting record.
function books() {
  return {
    projects: [
      { id: 'PRJ-1', nameBn: PROJECT, nameEn: 'Padma Building', client: 'Rahim', phone: '017', location: 'Sylhet', contract: 1000000, received: 400000, start: '2026-01-01', end: '', progress: 50, status: 'চলমান', image: 'assets/project-house.svg', note: '' },
      { id: 'PRJ-2', nameBn: 'মেঘনা ভবন', nameEn: 'Meghna Building', client: 'Rahim', phone: '017', location: 'Sylhet', contract: 500000, received: 0, start: '2026-01-01', end: '', progress: 10, status: 'চলমান', image: 'assets/project-house.svg', note: '' }
    ],
    materials: [{ id: 'M1', category: 'structure', nameBn: 'সিমেন্ট', nameEn: 'Cement', unit: 'ব্যাগ', qty: 100, min: 10, buy: 500, rate: 550, supplier: 'Dealer', image: 'assets/cement.svg', note: '' }],
    clients: [
      { id: 'CLI-1', name: 'Rahim', phone: '01711000001', address: 'Sylhet', project: 'মেঘনা ভবন', contract: 500000, paid: 0, due: 500000 },
      { id: 'CLI-2', name: 'Rahim', phone: '01711000001', address: 'Sylhet', project: PROJECT, contract: 1000000, paid: 400000, due: 600000 }
    ],
    estimates: [],
    purchases: [{ id: 'PUR-1', date: '2026-07-01', project: PROJECT, supplier: 'Dealer', material: 'Cement', qty: 100, unit: 'bag', rate: 500, total: 50000, paid: 20000 }],
    workers: [{ id: 'WOR-1', date: '2026-07-01', name: 'Karim', phone: '018', role: 'Mason', project: PROJECT, daily: 1000, present: 10, paid: 5000, due: 5000 }],
    suppliers: [{ id: 'SUP-1', name: 'Dealer', phone: '019', category: 'Cement', due: 30000 }],
    payments: [{ id: 'PAY-1', date: '2026-07-02', project: PROJECT, type: 'গ্রহণ', party: 'Rahim', amount: 100000, method: 'Bank', note: '2nd' }],
    expenses: [],
    settings: { company: 'Padma Builders', phone: '01711', address: 'Sylhet', license: 'L-1' }
  };
}

async function open(t, options = {}) {
  return app.open(t, {
    signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', internals: ['db'], ...options,
    storage: { [KEYS.lang]: 'en', ...(options.demo ? {} : { [KEYS.db]: options.db || books() }), ...options.storage }
  });
}

async function go(page, id) {
  await page.locator(`#nav [data-page="${id}"]`).click();
}

// Fills the quick-add form's fields; the payment type is a choice.
async function fill(page, values) {
  for (const [k, v] of Object.entries(values)) {
    const field = page.locator(`#f_${k}`);
    if (k === 'type') await field.selectOption(v); else await field.fill(v);
  }
}

const save = page => submit(page, '#simpleForm');

// The records that posting may change, as in memory.
function postable(page) {
  return page.evaluate(() => {
    const { projects, clients, suppliers, workers, materials } = window.__app.db;
    return { projects, clients, suppliers, workers, materials };
  });
}

// `books()`'s postable records with fields of records laid over: { 'clients/CLI-2': { paid: 1 } }.
function expectedRecords(over = {}) {
  const b = books();
  const out = { projects: b.projects, clients: b.clients, suppliers: b.suppliers, workers: b.workers, materials: b.materials };
  for (const [where, fields] of Object.entries(over)) {
    const [member, id] = where.split('/');
    out[member] = out[member].map(r => (r.id === id ? { ...r, ...fields } : r));
  }
  return out;
}

test('each posting, its correction and its deletion: one taka followed through the books', async t => {
  // Each case adds an entry, corrects it, then deletes it; after each step the records it names hold
  // exactly the original figures plus what the entry now posts, in memory and in storage.
  const cases = [
    {
      name: 'a receipt posts to the project (by its English name) and the client for that project',
      page: 'payments', list: 'payments',
      add: { project: 'Padma Building', type: 'গ্রহণ', party: ' rahim ', amount: '1', method: 'Cash', note: 'n' },
      added: { 'projects/PRJ-1': { received: 400001 }, 'clients/CLI-2': { paid: 400001, due: 599999 } },
      posted: [{ member: 'projects', id: 'PRJ-1', field: 'received', amount: 1 }, { member: 'clients', id: 'CLI-2', field: 'paid', amount: 1 }, { member: 'clients', id: 'CLI-2', field: 'due', amount: -1 }],
      edit: { project: 'মেঘনা ভবন', amount: '250000' },
      edited: { 'projects/PRJ-2': { received: 250000 }, 'clients/CLI-1': { paid: 250000, due: 250000 } }
    },
    {
      name: 'a payment made to a supplier lowers its due; corrected to a worker, it moves there',
      page: 'payments', list: 'payments',
      add: { project: PROJECT, type: 'প্রদান', party: 'Dealer', amount: '1', method: 'Cash', note: 'n' },
      added: { 'suppliers/SUP-1': { due: 29999 } },
      posted: [{ member: 'suppliers', id: 'SUP-1', field: 'due', amount: -1 }],
      edit: { party: 'Karim', amount: '2000' },
      edited: { 'workers/WOR-1': { paid: 7000, due: 3000 } }
    },
    {
      name: 'a purchase raises the supplier by the unpaid part and the stock by the quantity',
      page: 'purchase', list: 'purchases',
      add: { project: PROJECT, supplier: 'Dealer', material: 'সিমেন্ট', qty: '10', unit: 'bag', rate: '500', paid: '4999' },
      added: { 'suppliers/SUP-1': { due: 30001 }, 'materials/M1': { qty: 110 } },
      posted: [{ member: 'suppliers', id: 'SUP-1', field: 'due', amount: 1 }, { member: 'materials', id: 'M1', field: 'qty', amount: 10 }],
      edit: { qty: '2', paid: '0' },
      edited: { 'suppliers/SUP-1': { due: 31000 }, 'materials/M1': { qty: 102 } }
    },
    {
      name: 'a payment to a name that matches nothing stays a plain payment',
      page: 'payments', list: 'payments',
      add: { project: PROJECT, type: 'প্রদান', party: 'Rahim', amount: '1', method: 'Cash', note: 'n' },
      added: {}, posted: [],
      edit: { amount: '5' }, edited: {}
    },
    {
      name: 'an expense posts nothing',
      page: 'expenses', list: 'expenses',
      add: { project: PROJECT, category: 'Food', note: 'Tea', amount: '1' },
      added: {}, posted: undefined,
      edit: { amount: '5' }, edited: {}
    }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const page = await open(t);
      await go(page, c.page);
      await page.locator(`[data-addsimple="${c.list}"]`).click();
      await fill(page, c.add);
      await save(page);
      assert.equal(await page.locator('#simpleForm').count(), 0, 'saved');
      let memory = await page.evaluate(list => window.__app.db[list].at(-1), c.list);
      assert.deepEqual(memory.posted, c.posted, 'the entry keeps what it posted');
      assert.deepEqual(await postable(page), expectedRecords(c.added), 'after the addition');
      let stored = await storedDB(page);
      assert.deepEqual(await page.evaluate(() => window.__app.db), stored, 'one save holds the entry and its postings');

      await page.locator('#main tbody tr[data-at]').last().locator('.editentry').click();
      await fill(page, c.edit);
      await save(page);
      assert.equal(await page.locator('#simpleForm').count(), 0);
      assert.deepEqual(await postable(page), expectedRecords(c.edited), 'the correction took back the old posting and posted the new');
      stored = await storedDB(page);
      assert.deepEqual(await page.evaluate(() => window.__app.db), stored);
      const history = stored.history.at(-1);
      assert.deepEqual(history.before.posted, c.posted, 'the history shows what the old entry posted');
      memory = stored[c.list].at(-1);
      assert.deepEqual(history.after.posted, memory.posted, 'and what the corrected entry posts');

      await page.locator('#main tbody tr[data-at]').last().locator('.delentry').click();
      assert.deepEqual(await postable(page), expectedRecords(), 'the deletion took back everything');
      assert.deepEqual(await storedDB(page), { ...books(), history: (await storedDB(page)).history });
    });
  }
});

test('the form offers the names, the type is a choice, and a name matching nothing is told before saving', async t => {
  const page = await open(t);
  await go(page, 'purchase');
  await page.locator('[data-addsimple="purchases"]').click();
  const options = id => page.locator(`#${id} option`).evaluateAll(os => os.map(o => o.value));
  assert.equal(await page.locator('#f_supplier').getAttribute('list'), 'names_supplier');
  assert.deepEqual(await options('names_supplier'), ['Dealer']);
  assert.deepEqual(await options('names_material'), ['সিমেন্ট', 'Cement']);
  assert.deepEqual(await options('names_project'), [PROJECT, 'Padma Building', 'মেঘনা ভবন', 'Meghna Building']);
  const hints = () => page.locator('#postHint .notice').allTextContents();
  await fill(page, { supplier: 'Dealr', material: 'Cement' });
  assert.deepEqual(await hints(), ['No supplier named "Dealr": no supplier\'s due will change']);
  await fill(page, { supplier: 'Dealer', material: '<b>Sand</b>' });
  assert.deepEqual(await hints(), ['No material named "<b>Sand</b>": no stock will change'], 'shown as text');
  await fill(page, { project: PROJECT, qty: '1', unit: 'u', rate: '10', paid: '0' });
  await save(page);
  const added = await page.evaluate(() => window.__app.db.purchases.at(-1));
  assert.equal(added.material, '<b>Sand</b>', 'still saved');
  assert.deepEqual(added.posted, [{ member: 'suppliers', id: 'SUP-1', field: 'due', amount: 10 }]);

  await go(page, 'payments');
  await page.locator('[data-addsimple="payments"]').click();
  assert.deepEqual(await page.locator('#f_type option').evaluateAll(os => os.map(o => [o.value, o.textContent])),
    [['গ্রহণ', 'Received'], ['প্রদান', 'Paid out']]);
  await fill(page, { project: 'Nowhere', party: 'Nobody' });
  assert.deepEqual(await hints(), ['No project named "Nowhere": no project\'s received will change',
    'No client named "Nobody": no client\'s due will change']);
  await fill(page, { type: 'প্রদান' });
  assert.deepEqual(await hints(), ['No supplier or worker named "Nobody": it stays a plain payment']);
});

test('a refused save leaves memory and storage as they were and keeps the form open', async t => {
  const page = await open(t);
  // A stored posting entry to correct and delete while storage refuses.
  await go(page, 'payments');
  await page.locator('[data-addsimple="payments"]').click();
  await fill(page, { project: PROJECT, type: 'গ্রহণ', party: 'Rahim', amount: '1000', method: 'Cash', note: 'n' });
  await save(page);
  const before = await page.evaluate(() => window.__app.db);
  assert.deepEqual(await storedDB(page), before);
  await refuseWrites(page);

  await page.locator('[data-addsimple="payments"]').click();
  await fill(page, { project: PROJECT, type: 'গ্রহণ', party: 'Rahim', amount: '7', method: 'Cash', note: 'n' });
  await save(page);
  assert.equal(await page.locator('#f_amount').inputValue(), '7', 'an addition keeps its form open');
  assert.deepEqual(await page.evaluate(() => window.__app.db), before);
  await page.locator('#modalRoot .close').click();

  await page.locator('#main tbody tr[data-at]').last().locator('.editentry').click();
  await fill(page, { party: 'Dealer', type: 'প্রদান' });
  await save(page);
  assert.equal(await page.locator('#f_party').inputValue(), 'Dealer', 'a correction keeps its form open');
  assert.deepEqual(await page.evaluate(() => window.__app.db), before);
  await page.locator('#modalRoot .close').click();

  await page.locator('#main tbody tr[data-at]').last().locator('.delentry').click();
  const refused = () => page.dialogs.filter(d => d.message === 'Not saved: browser storage is full').length;
  for (let i = 0; i < 200 && refused() < 3; i++) await page.waitForTimeout(25);
  assert.deepEqual(await page.evaluate(() => window.__app.db), before, 'a deletion keeps the entry and its postings');
  assert.deepEqual(await storedDB(page), before);
  assert.equal(page.dialogs.filter(d => d.message === 'Not saved: browser storage is full').length, 3);
});

test('entries saved before posting existed take nothing back, and their corrections post nothing unless ticked', async t => {
  const page = await open(t);
  await go(page, 'payments');
  await page.locator('#main tbody tr[data-at="0"] .editentry').click();
  await save(page);
  assert.deepEqual(await storedDB(page), books(), 'an unchanged old entry stores nothing and posts nothing');

  await t.test('an old receipt corrected stays old: nothing posts, and its deletion takes nothing back', async () => {
    await page.locator('#main tbody tr[data-at="0"] .editentry').click();
    assert.equal(await page.locator('#f_post').isChecked(), false);
    assert.equal(await page.locator('.postold label').textContent(), ' Post this entry');
    assert.match(await page.locator('.postold small').textContent(), /saved before entries posted: its amount is already in the figures typed/);
    await fill(page, { amount: '120000' });
    await save(page);
    const stored = await storedDB(page);
    assert.equal(stored.payments[0].amount, 120000);
    assert.equal('posted' in stored.payments[0], false, 'the corrected entry keeps no posting record');
    assert.deepEqual(await postable(page), expectedRecords(), 'the typed figures already hold the receipt');
    await page.locator('#main tbody tr[data-at="0"] .delentry').click();
    assert.deepEqual(await postable(page), expectedRecords(), 'deleting it takes nothing back');
  });

  await t.test('an old purchase corrected unticked posts nothing; ticked, it posts in full from then on', async () => {
    await go(page, 'purchase');
    await page.locator('#main tbody tr[data-at="0"] .editentry').click();
    await fill(page, { paid: '30000' });
    await save(page);
    assert.deepEqual(await postable(page), expectedRecords(), 'supplier due and stock stay as typed');
    await page.locator('#main tbody tr[data-at="0"] .editentry').click();
    await page.locator('#f_post').check();
    await save(page);
    const posted = expectedRecords({ 'suppliers/SUP-1': { due: 50000 }, 'materials/M1': { qty: 200 } });
    assert.deepEqual(await postable(page), posted, 'the ticked entry posts total − paid and its quantity');
    assert.deepEqual((await storedDB(page)).purchases[0].posted.map(p => [p.member, p.amount]), [['suppliers', 20000], ['materials', 100]]);
    await page.locator('#main tbody tr[data-at="0"] .editentry').click();
    assert.equal(await page.locator('#f_post').count(), 0, 'no choice on an entry that posts');
    await fill(page, { qty: '50' });
    await save(page);
    assert.deepEqual(await postable(page), expectedRecords({ 'suppliers/SUP-1': { due: 25000 }, 'materials/M1': { qty: 150 } }),
      'a later correction moves its postings');
    await page.locator('[data-addsimple="purchases"]').click();
    assert.equal(await page.locator('#f_post').count(), 0, 'no choice on a new entry');
  });
});

// Every figure a page shows: its cards, its totals rows and its notices.
async function allFigures(page) {
  const pages = ['dashboard', 'projects', 'clients', 'estimates', 'materials', 'purchase', 'workers', 'suppliers',
    'payments', 'dues', 'expenses', 'reports'];
  const out = {};
  for (const id of pages) {
    await go(page, id);
    out[id] = await page.locator('#main :is(.stat .value, tfoot td, .notice:not(.demonotice), .alert small, .project-card p)').allTextContents();
  }
  return out;
}

for (const [name, db] of [['the demo books', undefined], ['stored books', books()]]) {
  test(`the first start of this version changes no figure: ${name}`, async t => {
    const page = await open(t, db ? { db } : { demo: true });
    const stored = await storedDB(page);
    const figures = await allFigures(page);
    assert.deepEqual(await storedDB(page), stored, 'nothing is written at start');
    if (!db) {
      // The demo's figures of the day before: received ৳ 1,18,50,000 on both pages, profit from it.
      assert.deepEqual(figures.dashboard.slice(0, 4), ['3', tk(20500000), tk(11850000), tk(8650000)]);
      assert.deepEqual(figures.reports.slice(0, 5), [tk(11850000), tk(782000), tk(73500), tk(22000), tk(10972500)]);
      assert.deepEqual(figures.workers.filter(Boolean), ['Total', tk(73500), tk(63000), tk(10500)],
        'wages earned, paid and due, not daily rates');
      assert.deepEqual(figures.dues.slice(0, 2), [tk(8650000), tk(193000)]);
    } else {
      assert.deepEqual(await page.evaluate(() => window.__app.db), books(), 'memory holds the books as stored');
      assert.deepEqual(figures.reports.slice(0, 5), [tk(400000), tk(50000), tk(10000), tk(0), tk(340000)]);
    }
    await page.reload();
    assert.deepEqual(await allFigures(page), figures, 'a second start shows the same');
  });
}

test('a receipt that reaches no project still counts as received, once', async t => {
  const page = await open(t);
  await go(page, 'payments');
  await page.locator('[data-addsimple="payments"]').click();
  await fill(page, { project: 'Nowhere', type: 'গ্রহণ', party: 'Rahim', amount: '1000', method: 'Cash', note: 'n' });
  await save(page);
  await page.locator('[data-addsimple="payments"]').click();
  await fill(page, { project: PROJECT, type: 'গ্রহণ', party: 'Rahim', amount: '500', method: 'Cash', note: 'n' });
  await save(page);
  await go(page, 'reports');
  const cards = await page.locator('#main .stat .value').allTextContents();
  assert.deepEqual(cards.slice(0, 5), [tk(401500), tk(50000), tk(10000), tk(0), tk(341500)]);
  await go(page, 'dashboard');
  assert.deepEqual((await page.locator('#main .stat .value').allTextContents()).slice(2, 4), [tk(401500), tk(1100000 - 500)],
    'the client due follows the projects');
});

test('the history view shows what an entry posted', async t => {
  const page = await open(t);
  await go(page, 'payments');
  await page.locator('[data-addsimple="payments"]').click();
  await fill(page, { project: PROJECT, type: 'প্রদান', party: 'Dealer', amount: '300', method: 'Cash', note: 'n' });
  await save(page);
  await page.locator('#main tbody tr[data-at]').last().locator('.delentry').click();
  await page.locator('#showHistory').click();
  const row = page.locator('#historyList .historyentry').first().locator('.diffrow').filter({ hasText: 'Posted to' });
  assert.deepEqual(await row.locator('span').allTextContents(), ['Posted to', 'Suppliers SUP-1 Due -300']);
});

test('an entry that posts nothing now but carries a posting record (from a restored file) is taken back once', async t => {
  const db = books();
  db.suppliers[0].due = 30100;
  db.expenses.push({ id: 'EXP-1', date: '2026-07-03', project: PROJECT, category: 'Food', note: 'Tea', amount: 50, posted: [{ member: 'suppliers', id: 'SUP-1', field: 'due', amount: 100 }] });
  const page = await open(t, { db });
  await go(page, 'expenses');
  await page.locator('#main tbody tr[data-at="0"] .editentry').click();
  await fill(page, { amount: '60' });
  await save(page);
  const stored = await storedDB(page);
  assert.equal('posted' in stored.expenses[0], false, 'the corrected expense posts nothing');
  assert.equal(stored.suppliers[0].due, 30000);
  await page.locator('#main tbody tr[data-at="0"] .delentry').click();
  assert.deepEqual(await postable(page), expectedRecords(), 'nothing taken back twice');
});
