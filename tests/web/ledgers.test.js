'use strict';
// The seven ledger pages and the quick-add form.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storedDB, refuseWrites, allowWrites, committed } = require('./harness');
const { submit } = require('./readers');

const app = setup();

// 02:00 in Dhaka is still the previous day in UTC: records carry the local date, ids this instant.
const NOW = '2026-07-02T02:00:00+06:00';
const MS = Date.parse(NOW);
const DAY = '2026-07-02';

const LEDGERS = [
  { page: 'clients', list: 'clients' }, { page: 'estimates', list: 'estimates' },
  { page: 'purchase', list: 'purchases' }, { page: 'workers', list: 'workers' },
  { page: 'suppliers', list: 'suppliers' }, { page: 'payments', list: 'payments' },
  { page: 'expenses', list: 'expenses' }
];

async function open(t, options = {}) {
  return app.open(t, {
    signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', ...options,
    storage: { [KEYS.lang]: options.lang || 'en', ...options.storage }
  });
}

async function go(page, id) {
  await page.locator(`#nav [data-page="${id}"]`).click();
}

// The cells of each row but the edit and delete buttons.
function rows(page) {
  return page.locator('#main tbody tr').evaluateAll(trs => trs.map(tr =>
    Array.from(tr.cells).filter(td => !td.classList.contains('actions')).map(td => td.textContent)));
}

function headers(page) {
  return page.locator('#main thead th').allTextContents();
}

test('each ledger page: head, add button and columns; an empty list shows the header row alone', async t => {
  const empty = Object.fromEntries(LEDGERS.map(l => [l.list, []]));
  const cases = {
    clients: ['Clients', 'Clients and project dues',
      ['Name', 'Phone', 'Project', 'Contract Value', 'Paid', 'Due', 'Action']],
    estimates: ['Estimate / Quotation', 'Quantity, rate and estimate',
      ['ID', 'Project', 'Work / Item', 'Quantity', 'Unit', 'Rate', 'Total', 'Action']],
    purchase: ['Purchases', 'Project material purchases',
      ['Date', 'Project', 'Supplier', 'Work / Item', 'Quantity', 'Rate', 'Total', 'Paid', 'Due', 'Action']],
    workers: ['Workers / Wages', 'Workers, attendance, daily wages and dues',
      ['Date', 'Name', 'Phone', 'Role', 'Project', 'Daily Wage', 'Present Days', 'Wages Earned', 'Paid', 'Due', 'Action']],
    suppliers: ['Suppliers', 'Suppliers and payable', ['Name', 'Phone', 'Category', 'Due', 'Action']],
    payments: ['Payments / Installments', 'Client receipts and supplier/worker payments',
      ['Date', 'Project', 'Type', 'Party', 'Amount', 'Method', 'Note', 'Action']],
    expenses: ['Expenses', 'Daily project expenses', ['Date', 'Project', 'Category', 'Note', 'Amount', 'Action']]
  };
  const page = await open(t, { storage: { [KEYS.db]: empty } });
  for (const { page: id, list } of LEDGERS) {
    await t.test(id, async () => {
      await go(page, id);
      const [title, sub, cols] = cases[id];
      assert.equal(await page.locator('#main .pagehead h2').textContent(), title);
      assert.equal(await page.locator('#main .pagehead p').textContent(), sub);
      const add = page.locator('#main .pagehead .toolbar button.primary');
      assert.equal(await add.textContent(), '＋ Add New');
      assert.equal(await add.getAttribute('data-addsimple'), list);
      assert.equal(await page.locator('#printEstimate').count(), id === 'estimates' ? 1 : 0);
      assert.deepEqual(await headers(page), cols);
      assert.deepEqual(await rows(page), []);
      const wrap = id === 'estimates' ? '#main .panel > .tablewrap > table' : '#main .panel.tablewrap > table';
      assert.equal(await page.locator(wrap).count(), 1);
    });
  }
  await go(page, 'estimates');
  assert.equal(await page.locator('#main .panel > .notice').textContent(), 'Total: ৳ ০');
  assert.equal(await page.locator('#printEstimate').textContent(), '🖨 Print');
  assert.equal(await page.locator('#main .notice b').textContent(), '৳ ০');
});

test('ledger cells: stored order, money, the purchase due, the payment mark, missing fields, markup as text', async t => {
  const db = {
    purchases: [
      { id: 'P1', date: '2026-01-01', project: 'A', supplier: 'S', material: 'Cement', qty: 1000, unit: 'bag', rate: 92, total: 92000, paid: 92000 },
      { id: 'P2', date: '2026-01-02', project: 'B', supplier: 'S', material: 'Rod', qty: 2, unit: 'ton', rate: 500, total: 1000, paid: 1500 },
      { id: 'P3', project: 'C', total: '2500', paid: 'abc' }
    ],
    payments: [
      { id: 'Y1', date: '2026-01-01', project: 'A', type: 'গ্রহণ', party: 'X', amount: 100, method: 'নগদ' },
      { id: 'Y2', date: '2026-01-01', project: 'A', type: 'received', party: 'X', amount: 100, method: 'cash', note: 'n' },
      { id: 'Y3', date: '2026-01-01', project: 'A', type: ' গ্রহণ', party: 'X', amount: 100, method: 'cash', note: 'n' },
      { id: 'Y4', date: '2026-01-01', project: 'A', type: 'প্রদান', party: 'X', amount: 100, method: 'cash', note: 'n' }
    ],
    estimates: [
      { id: 'E1', project: '<img src=x onerror="window.hit=1">', item: 'a & b', unit: '"ft"', qty: 2.5, rate: 10, total: 25 },
      { id: 'E2', project: 'P', item: 'i', unit: 'u', qty: 1e21, rate: 1, total: 'abc' },
      { id: 'E3', project: 'P', item: 'i', unit: 'u', qty: 1, rate: 1, total: '1500' }
    ]
  };
  const page = await open(t, { storage: { [KEYS.db]: db } });

  await go(page, 'purchase');
  assert.deepEqual(await rows(page), [
    ['2026-01-01', 'A', 'S', 'Cement', '1000 bag', '৳ ৯২', '৳ ৯২,০০০', '৳ ৯২,০০০', '৳ ০'],
    ['2026-01-02', 'B', 'S', 'Rod', '2 ton', '৳ ৫০০', '৳ ১,০০০', '৳ ১,৫০০', '৳ -৫০০'],
    ['', 'C', '', '', ' ', '৳ ০', '৳ ২,৫০০', '৳ ০', '৳ ২,৫০০']
  ]);

  await go(page, 'payments');
  assert.deepEqual(await page.locator('#main tbody .status').evaluateAll(els => els.map(e => e.className)),
    ['status ok', 'status low', 'status low', 'status low'], 'only the exact word "গ্রহণ" is a receipt');
  assert.deepEqual((await rows(page))[0], ['2026-01-01', 'A', 'গ্রহণ', 'X', '৳ ১০০', 'নগদ', '']);
  await page.locator('.top-actions [data-lang="bn"]').click();
  assert.equal(await page.locator('#main tbody .status.ok').count(), 1, 'the mark is the same in Bengali');

  await go(page, 'estimates');
  assert.deepEqual((await rows(page))[0], ['E1', '<img src=x onerror="window.hit=1">', 'a & b', '2.5', '"ft"', '৳ ১০', '৳ ২৫']);
  assert.equal(await page.locator('#main img').count(), 0, 'record text is never markup');
  assert.equal((await rows(page))[1][3], '1000000000000000000000', 'plain decimal form');
  assert.equal(await page.locator('#main .notice').textContent(), 'মোট: ৳ ১,৫২৫', 'a total holding no number adds nothing');
});

test('quick-add: every ledger from its definition to the stored record and the shown row', async t => {
  const cases = [
    {
      list: 'clients', page: 'clients', prefix: 'CLI',
      values: { name: '<b>Rahim</b> & Sons', phone: '01700000000', address: 'Sylhet', project: 'নতুন ভবন', contract: '500000', paid: '-2000', due: '502000' },
      record: { name: '<b>Rahim</b> & Sons', phone: '01700000000', address: 'Sylhet', project: 'নতুন ভবন', contract: 500000, paid: -2000, due: 502000 },
      row: ['<b>Rahim</b> & Sons', '01700000000', 'নতুন ভবন', '৳ ৫,০০,০০০', '৳ -২,০০০', '৳ ৫,০২,০০০']
    },
    {
      list: 'estimates', page: 'estimates', prefix: 'EST',
      values: { project: 'নতুন ভবন', item: 'RCC', unit: 'sft', qty: '4200', rate: '420' },
      record: { project: 'নতুন ভবন', item: 'RCC', unit: 'sft', qty: 4200, rate: 420, total: 1764000 },
      row: ['EST-' + MS, 'নতুন ভবন', 'RCC', '4200', 'sft', '৳ ৪২০', '৳ ১৭,৬৪,০০০']
    },
    {
      list: 'purchases', page: 'purchase', prefix: 'PUR',
      values: { project: 'P', supplier: 'Dealer', material: 'Sand', qty: '3', unit: 'truck', rate: '14500', paid: '50000' },
      // No supplier or material of the demo books has these names: it posts nothing.
      record: { project: 'P', supplier: 'Dealer', material: 'Sand', qty: 3, unit: 'truck', rate: 14500, paid: 50000, total: 43500, posted: [] },
      row: [DAY, 'P', 'Dealer', 'Sand', '3 truck', '৳ ১৪,৫০০', '৳ ৪৩,৫০০', '৳ ৫০,০০০', '৳ -৬,৫০০']
    },
    {
      list: 'workers', page: 'workers', prefix: 'WOR',
      values: { name: 'Karim', phone: '017', role: 'Mason', project: 'P', daily: '1200', present: '0', paid: '0', due: '-300' },
      record: { name: 'Karim', phone: '017', role: 'Mason', project: 'P', daily: 1200, present: 0, paid: 0, due: -300 },
      row: [DAY, 'Karim', '017', 'Mason', 'P', '৳ ১,২০০', '0', '৳ ০', '৳ ০', '৳ -৩০০']
    },
    {
      list: 'suppliers', page: 'suppliers', prefix: 'SUP',
      values: { name: '  Padma  ', phone: '018', category: 'ইট', due: '0' },
      record: { name: '  Padma  ', phone: '018', category: 'ইট', due: 0 },
      row: ['  Padma  ', '018', 'ইট', '৳ ০']
    },
    {
      list: 'payments', page: 'payments', prefix: 'PAY',
      values: { project: 'P', type: 'গ্রহণ', party: 'Client', amount: '250000', method: 'ব্যাংক', note: 'কিস্তি' },
      record: { project: 'P', type: 'গ্রহণ', party: 'Client', amount: 250000, method: 'ব্যাংক', note: 'কিস্তি', posted: [] },
      row: [DAY, 'P', 'গ্রহণ', 'Client', '৳ ২,৫০,০০০', 'ব্যাংক', 'কিস্তি']
    },
    {
      // The figures start at 0 and are posted from then on, never typed.
      list: 'subcontractors', page: 'subcontracts', prefix: 'SUB',
      values: { name: 'Jalal', phone: '019', trade: 'Brickwork', project: 'P', note: 'gang' },
      record: { name: 'Jalal', phone: '019', trade: 'Brickwork', project: 'P', note: 'gang', billed: 0, paid: 0, due: 0 },
      row: [DAY, 'Jalal', '019', 'Brickwork', 'P', 'gang', '৳ ০', '৳ ০', '৳ ০']
    },
    {
      list: 'expenses', page: 'expenses', prefix: 'EXP',
      values: { project: 'P', category: 'Transport', note: 'Truck', amount: '12000' },
      record: { project: 'P', category: 'Transport', note: 'Truck', amount: 12000 },
      row: [DAY, 'P', 'Transport', 'Truck', '৳ ১২,০০০']
    }
  ];
  const labels = {
    clients: ['Date', 'Name', 'Phone', 'Address', 'Project', 'Contract Value', 'Paid', 'Due'],
    estimates: ['Date', 'Project', 'Work / Item', 'Unit', 'Quantity', 'Rate'],
    purchases: ['Date', 'Project', 'Supplier', 'material', 'Quantity', 'Unit', 'Rate', 'Paid'],
    workers: ['Date', 'Name', 'Phone', 'Role', 'Project', 'Daily Wage', 'Present Days', 'Paid', 'Due'],
    suppliers: ['Date', 'Name', 'Phone', 'Category', 'Due'],
    payments: ['Date', 'Project', 'Type', 'Party', 'Amount', 'Method', 'Note', 'Bill', 'Measured bill'],
    subcontractors: ['Date', 'Name', 'Phone', 'Trade', 'Project', 'Note'],
    expenses: ['Date', 'Project', 'Category', 'Note', 'Amount']
  };
  const page = await open(t, { internals: ['db'] });
  for (const c of cases) {
    await t.test(c.list, async () => {
      await go(page, c.page);
      const before = await rows(page);
      await page.locator(`[data-addsimple="${c.list}"]`).click();
      assert.equal(await page.locator('#modalRoot .modalhead h3').textContent(), 'Add New');
      const inputs = page.locator('#simpleForm .formgrid .field input');
      assert.deepEqual(await page.locator('#simpleForm .field label').allTextContents(), labels[c.list]);
      assert.deepEqual(await inputs.evaluateAll(els => els.map(e => [e.id, e.type, e.required, e.value, e.getAttribute('step')])),
        [['f_date', 'date', true, DAY, null]].concat(
          Object.keys(c.values).filter(k => k !== 'type').map(k => [`f_${k}`, typeof c.record[k] === 'number' ? 'number' : 'text', true, '', null])));
      // The payment type is a choice of its two texts, a receipt at first.
      if ('type' in c.values) assert.equal(await page.locator('#f_type').inputValue(), 'গ্রহণ');
      for (const [k, v] of Object.entries(c.values)) {
        if (k === 'type') await page.locator('#f_type').selectOption(v); else await page.locator(`#f_${k}`).fill(v);
      }
      await submit(page, '#simpleForm');

      assert.equal(await page.locator('#modalRoot').innerHTML(), '', 'the form closes');
      const stored = (await storedDB(page))[c.list];
      const id = stored.at(-1).id;
      assert.match(id, new RegExp(`^${c.prefix}-${MS}-[0-9a-z]{6}$`), 'the time and a random part');
      const expected = { id, date: DAY, ...c.record };
      assert.deepEqual(Object.keys(stored.at(-1)), Object.keys(expected), 'fields in order, total last');
      assert.deepEqual(stored.at(-1), expected);
      assert.deepEqual(await page.evaluate(l => window.__app.db[l].at(-1), c.list), expected);
      assert.deepEqual(await rows(page), [...before, c.row.map(v => (v === 'EST-' + MS ? id : v))], 'appended last and shown');
    });
  }
  await go(page, 'payments');
  assert.equal(await page.locator('#main tbody tr:last-child .status').getAttribute('class'), 'status ok');
});

test('quick-add refuses fractions and empty fields; the estimate total notice grows with a new line', async t => {
  const page = await open(t, { internals: ['db'] });
  await go(page, 'estimates');
  assert.equal(await page.locator('#main .notice b').textContent(), '৳ ৩০,৫৮,০০০');
  await page.locator('[data-addsimple="estimates"]').click();
  const fill = async values => {
    for (const [k, v] of Object.entries(values)) await page.locator(`#f_${k}`).fill(v);
  };
  const save = () => page.locator('#simpleForm button[type="submit"]').click();
  const count = () => page.evaluate(() => window.__app.db.estimates.length);

  const refused = [
    ['a rate of 12.5', { project: 'P', item: 'I', unit: 'u', qty: '4200', rate: '12.5' }, 'rate'],
    ['an empty quantity', { project: 'P', item: 'I', unit: 'u', qty: '', rate: '420' }, 'qty'],
    ['an empty text', { project: '', item: 'I', unit: 'u', qty: '4200', rate: '420' }, 'project']
  ];
  for (const [name, values, bad] of refused) {
    await fill(values);
    await save();
    assert.equal(await page.locator('#simpleForm').count(), 1, `${name}: the form stays open`);
    assert.equal(await page.locator(`#f_${bad}`).evaluate(e => e.validity.valid), false, name);
    assert.equal(await count(), 3, `${name}: nothing added`);
  }
  assert.equal((await storedDB(page)), null, 'nothing stored');

  await fill({ project: 'P', item: 'I', unit: 'u', qty: '4200', rate: '420' });
  await save();
  assert.equal(await count(), 4);
  assert.equal(await page.locator('#main .notice b').textContent(), '৳ ৪৮,২২,০০০', '3058000 + 1764000');
});

test('the purchase form labels its material field "material" in Bengali too; × closes without storing', async t => {
  const page = await open(t, { lang: 'bn' });
  await go(page, 'purchase');
  await page.locator('[data-addsimple="purchases"]').click();
  assert.deepEqual(await page.locator('#simpleForm .field label').allTextContents(),
    ['তারিখ', 'প্রজেক্ট', 'সরবরাহকারী', 'material', 'পরিমাণ', 'ইউনিট', 'দর', 'পরিশোধ']);
  assert.equal(await page.locator('#modalRoot .modalhead h3').textContent(), 'নতুন যোগ করুন');
  assert.equal(await page.locator('#simpleForm button[type="submit"]').textContent(), 'সেইভ');
  await page.locator('#f_project').fill('P');
  await page.locator('#modalRoot .close').click();
  await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');
  assert.equal(await storedDB(page), null);
  assert.equal((await rows(page)).length, 3);
});

test('storage full: the form stays open with what was typed, and a later save adds the record once', async t => {
  const page = await open(t, { internals: ['db', 'saveDB'] });
  assert.equal(await page.evaluate(() => window.__app.saveDB()), true);
  const before = await storedDB(page);
  await go(page, 'expenses');
  await page.locator('[data-addsimple="expenses"]').click();
  await page.locator('#f_project').fill('P');
  await page.locator('#f_category').fill('Food');
  await page.locator('#f_note').fill('Lunch for the site crew of the market complex');
  await page.locator('#f_amount').fill('6500');
  await refuseWrites(page);

  await submit(page, '#simpleForm');
  assert.deepEqual(page.dialogs, [{ type: 'alert', message: 'Not saved: browser storage is full' }]);
  assert.equal(await page.locator('#f_note').inputValue(), 'Lunch for the site crew of the market complex');
  assert.equal(await page.evaluate(() => window.__app.db.expenses.length), 3, 'no half-added record in memory');
  assert.deepEqual(await storedDB(page), before);
  assert.equal((await rows(page)).length, 3);

  await allowWrites(page);
  await submit(page, '#simpleForm');
  await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');
  const ids = (await storedDB(page)).expenses.map(e => e.id);
  assert.deepEqual(ids.slice(0, 3), ['E01', 'E02', 'E03']);
  assert.match(ids[3], new RegExp(`^EXP-${MS}-[0-9a-z]{6}$`));
  assert.equal((await rows(page)).length, 4);
});
