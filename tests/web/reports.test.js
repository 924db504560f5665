'use strict';
// The report page: received, the three costs, estimated profit, a line per project matched by its
// Bengali or English name as posting matches names, the stock value at buy rate and each client's stored
// due.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS } = require('./harness');
const { tk, statCards, alertRows, goTo, submit } = require('./readers');

const app = setup();

const P1 = 'প্রকল্প এক';
const P2 = 'প্রকল্প দুই';

// Lays out the report's visible texts for one language.
const labels = {
  bn: { cards: ['মোট প্রাপ্ত', 'মোট ক্রয়', 'শ্রমিক ব্যয়', 'অন্যান্য খরচ', 'আনুমানিক লাভ'], received: 'প্রাপ্ত টাকা', purchase: 'ক্রয়', expenses: 'খরচ' },
  en: { cards: ['Total Received', 'Purchase Cost', 'Labor Cost', 'Other Expense', 'Estimated Profit'], received: 'Received', purchase: 'Purchases', expenses: 'Expenses' }
};
const cardsOf = (lang, values) => labels[lang].cards.map((l, i) => [l, values[i], '']);
const lineOf = (lang, received, bought, spent) =>
  `${labels[lang].received}: ${received} • ${labels[lang].purchase}: ${bought} • ${labels[lang].expenses}: ${spent}`;

const cases = [
  {
    name: 'demo set, Bengali',
    lang: 'bn',
    db: null,
    cards: cardsOf('bn', [tk('1,18,50,000'), tk('7,82,000'), tk('73,500'), tk('22,000'), tk('1,09,72,500')]),
    projects: [
      ['তালুকদার আবাসিক ভবন', lineOf('bn', tk('28,00,000'), tk('2,60,000'), tk('12,000')), '42%'],
      ['সিটি মার্কেট কমপ্লেক্স', lineOf('bn', tk('51,00,000'), tk('4,30,000'), tk('6,500')), '68%'],
      ['শফিক ডুপ্লেক্স হাউস', lineOf('bn', tk('39,50,000'), tk('92,000'), tk('3,500')), '91%']
    ],
    stock: tk('27,47,800'),
    clients: [
      ['মো. হারুন তালুকদার', `তালুকদার আবাসিক ভবন • ${tk('37,00,000')}`],
      ['সিটি ডেভেলপারস', `সিটি মার্কেট কমপ্লেক্স • ${tk('47,00,000')}`],
      ['শফিকুল আলম', `শফিক ডুপ্লেক্স হাউস • ${tk('2,50,000')}`]
    ]
  },
  {
    name: 'demo set, English: the lines match in either language',
    lang: 'en',
    db: null,
    cards: cardsOf('en', [tk('1,18,50,000'), tk('7,82,000'), tk('73,500'), tk('22,000'), tk('1,09,72,500')]),
    projects: [
      ['Talukder Residential Building', lineOf('en', tk('28,00,000'), tk('2,60,000'), tk('12,000')), '42%'],
      ['City Market Complex', lineOf('en', tk('51,00,000'), tk('4,30,000'), tk('6,500')), '68%'],
      ['Shafiq Duplex House', lineOf('en', tk('39,50,000'), tk('92,000'), tk('3,500')), '91%']
    ],
    stock: tk('27,47,800'),
    clients: 3
  },
  {
    name: 'empty database',
    lang: 'en',
    db: { projects: [], materials: [], clients: [], purchases: [], workers: [], expenses: [] },
    cards: cardsOf('en', [tk('0'), tk('0'), tk('0'), tk('0'), tk('0')]),
    projects: [],
    stock: tk('0'),
    clients: []
  },
  {
    // Purchases 1000 + 500 (English name) + 250 (trailing blank) + '300' = 2050, the first three for Site
    // One, as posting matches names; labour 24 × 1200 whatever
    // was paid, '500' × 2, 'x' × 3 = 29800; expenses of every date 100 + 40 + 60 = 200; received 1000 + '200'.
    // Profit 1200 − 2050 − 29800 − 200 = −30850. Stock 10 × 25 + '4' × 2.5, a missing qty adds nothing.
    name: 'names matched as posting matches them, texts, yesterday, negative profit and due',
    lang: 'en',
    db: {
      projects: [
        { id: 'A', nameBn: P1, nameEn: 'Site One', received: 1000, progress: 42 },
        { id: 'B', nameBn: P2, nameEn: 'Site Two', received: '200', progress: 120 },
        { id: 'C', nameBn: 'প্রকল্প তিন', nameEn: 'Site Three', received: 0 }
      ],
      purchases: [
        { id: 'U1', project: P1, total: 1000 },
        { id: 'U2', project: 'Site One', total: 500 },
        { id: 'U3', project: `${P1} `, total: 250 },
        { id: 'U4', project: P2, total: '300' }
      ],
      workers: [
        { id: 'W1', daily: 1200, present: 24, paid: 999999, due: -5 },
        { id: 'W2', daily: '500', present: 2 },
        { id: 'W3', daily: 'x', present: 3 }
      ],
      expenses: [
        { id: 'E1', date: '2000-01-01', project: P1, amount: 100 },
        { id: 'E2', date: '2026-07-10', project: P2, amount: 40 },
        { id: 'E3', date: '2026-07-10', amount: 60 }
      ],
      materials: [{ id: 'M1', qty: 10, buy: 25 }, { id: 'M2', qty: '4', buy: 2.5 }, { id: 'M3', buy: 100 }],
      clients: [
        { id: 'C1', name: 'Overpaid Client', project: P1, contract: 100, paid: 600, due: -500 },
        { id: 'C2', name: 'Quiet Client', project: 'Anywhere' }
      ]
    },
    cards: cardsOf('en', [tk('1,200'), tk('2,050'), tk('29,800'), tk('200'), tk('-30,850')]),
    projects: [
      ['Site One', lineOf('en', tk('1,000'), tk('1,750'), tk('100')), '42%'],
      ['Site Two', lineOf('en', tk('200'), tk('300'), tk('40')), '120%'],
      ['Site Three', lineOf('en', tk('0'), tk('0'), tk('0')), '%']
    ],
    stock: tk('260'),
    clients: [
      ['Overpaid Client', `${P1} • ${tk('-500')}`],
      ['Quiet Client', `Anywhere • ${tk('0')}`]
    ]
  }
];

// The project lines of the left panel: [name, small line, pill].
const projectLines = page => page.locator('#main .grid2 > .panel').nth(0).locator('.alert').evaluateAll(els =>
  els.map(a => [a.querySelector('b').textContent, a.querySelector('small').textContent, a.querySelector('.pill').textContent]));

test('report figures and lines follow the database', async t => {
  for (const c of cases) {
    await t.test(c.name, async t => {
      const seed = { [KEYS.lang]: c.lang };
      if (c.db) seed[KEYS.db] = c.db;
      const page = await app.open(t, { signedIn: true, storage: seed });
      await goTo(page, 'reports');

      assert.equal(await page.locator('#main .pagehead h2').textContent(), c.lang === 'bn' ? 'রিপোর্ট' : 'Reports');
      assert.equal(await page.locator('#main .pagehead p').textContent(),
        c.lang === 'bn' ? 'প্রজেক্ট, খরচ ও লাভের সারাংশ' : 'Project, cost and profit summary');
      assert.deepEqual(await statCards(page), c.cards);

      const [left, right] = [0, 1].map(i => page.locator('#main .grid2 > .panel').nth(i));
      assert.equal(await left.locator('h3').textContent(), c.lang === 'bn' ? 'প্রজেক্ট লাভ/ব্যয় চিত্র' : 'Project financial view');
      assert.deepEqual(await projectLines(page), c.projects);

      assert.deepEqual(await right.locator('h3').allTextContents(),
        c.lang === 'bn' ? ['ম্যাটেরিয়াল স্টক', 'ক্লায়েন্ট বকেয়া'] : ['Material Stock', 'Client Due']);
      assert.equal(await right.locator('.notice').textContent(),
        (c.lang === 'bn' ? 'বর্তমান ক্রয়মূল্যে স্টক মূল্য: ' : 'Inventory value at purchase rate: ') + c.stock);
      assert.equal(await right.locator('.notice b').textContent(), c.stock);
      const clients = await alertRows(page, 1);
      if (typeof c.clients === 'number') assert.equal(clients.length, c.clients);
      else assert.deepEqual(clients, c.clients);
    });
  }
});

test('report: a language switch redraws it; a saved change shows at the next draw', async t => {
  const page = await app.open(t, { signedIn: true });
  await goTo(page, 'reports');
  await page.locator('.top-actions [data-lang="en"]').click();
  assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'reports');
  assert.deepEqual((await projectLines(page)).map(l => l[0]), ['Talukder Residential Building', 'City Market Complex', 'Shafiq Duplex House']);

  // A material added in its editor counts in the stock value once the report is drawn again.
  await goTo(page, 'materials');
  await page.locator('#addMaterial').click();
  await page.locator('#mbn').fill('নতুন');
  await page.locator('#men').fill('New');
  await page.locator('#mqty').fill('3');
  await page.locator('#mbuy').fill('1000');
  await submit(page, '#materialForm');
  await goTo(page, 'reports');
  assert.equal(await page.locator('#main .notice b').textContent(), tk('27,50,800'));
});
