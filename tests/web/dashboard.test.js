'use strict';
// The dashboard: the five headline figures, the first three projects, the low-stock list and the
// latest payments, all computed from the database at each draw.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storage, storedDB, storedText, committed } = require('./harness');
const { tk, statCards, alertRows, projectCards, badge, goTo, submit } = require('./readers');

const app = setup();

const NOW = '2026-07-10T06:00:00Z';
const TODAY = '2026-07-10';
const YESTERDAY = '2026-07-09';

const project = (id, fields) => ({ id, nameBn: `প্রকল্প ${id}`, nameEn: `Project ${id}`, client: 'C', location: 'L', image: 'assets/project-house.svg', ...fields });
const material = (n, qty, min, extra) => ({ id: `M${n}`, category: 'structure', nameBn: `মাল ${n}`, nameEn: `Stuff ${n}`, unit: 'bag', qty, min, buy: 1, rate: 1, image: `assets/m${n}.svg`, ...extra });

const cases = [
  {
    name: 'demo set, Bengali',
    lang: 'bn',
    db: null,
    cards: [
      ['চলমান প্রজেক্ট', '3', 'চলমান সাইট'],
      ['মোট চুক্তিমূল্য', tk('2,05,00,000'), '3 প্রজেক্ট'],
      ['মোট প্রাপ্ত', tk('1,18,50,000'), 'ক্লায়েন্ট পেমেন্ট'],
      ['ক্লায়েন্ট বকেয়া', tk('86,50,000'), 'আদায়যোগ্য'],
      ['আজকের খরচ', tk('22,000'), TODAY]
    ],
    projects: ['তালুকদার আবাসিক ভবন', 'সিটি মার্কেট কমপ্লেক্স', 'শফিক ডুপ্লেক্স হাউস'],
    low: null,
    notice: 'কম স্টক নেই',
    payments: [
      ['শফিকুল আলম', `গ্রহণ • ${tk('2,50,000')} • শফিক ডুপ্লেক্স হাউস`],
      ['Ferrovan ডিলার', `প্রদান • ${tk('3,50,000')} • সিটি মার্কেট কমপ্লেক্স`],
      ['মো. হারুন তালুকদার', `গ্রহণ • ${tk('5,00,000')} • তালুকদার আবাসিক ভবন`]
    ],
    badge: null
  },
  {
    name: 'demo set, English',
    lang: 'en',
    db: null,
    cards: [
      ['Active Projects', '3', 'running sites'],
      ['Total Contract', tk('2,05,00,000'), '3 projects'],
      ['Total Received', tk('1,18,50,000'), 'client payments'],
      ['Client Due', tk('86,50,000'), 'receivable'],
      ["Today's Expense", tk('22,000'), TODAY]
    ],
    projects: ['Talukder Residential Building', 'City Market Complex', 'Shafiq Duplex House'],
    low: null,
    notice: 'No low stock',
    payments: 3,
    badge: null
  },
  {
    name: 'empty database',
    lang: 'en',
    db: { projects: [], materials: [], expenses: [], payments: [] },
    cards: [
      ['Active Projects', '0', 'running sites'],
      ['Total Contract', tk('0'), '0 projects'],
      ['Total Received', tk('0'), 'client payments'],
      ['Client Due', tk('0'), 'receivable'],
      ["Today's Expense", tk('0'), TODAY]
    ],
    projects: [],
    low: null,
    notice: 'No low stock',
    payments: [],
    badge: null
  },
  {
    // Active: progress '' and -5 only. Contract: 1000 + '5000' + 'lots'(0) + 200 + missing(0).
    // Received 9000 + 500 exceeds it, so the due is negative. Today: 1500 + '250' + 'x'(0).
    name: 'numbers as texts, words, progress limits, received above contract, yesterday\'s expense',
    lang: 'bn',
    db: {
      projects: [
        project('A', { contract: 1000, received: 9000, progress: 100 }),
        project('B', { contract: '5000', received: 0, progress: 120 }),
        project('C', { contract: 'lots', received: 500, progress: '' }),
        project('D', { contract: 200, received: 0, progress: -5 }),
        project('E', { received: '' })
      ],
      expenses: [
        { id: 'E1', date: TODAY, project: 'X', amount: 1500 },
        { id: 'E2', date: YESTERDAY, project: 'X', amount: 700 },
        { id: 'E3', date: TODAY, project: 'X', amount: '250' },
        { id: 'E4', date: TODAY, project: 'X', amount: 'x' },
        { id: 'E5', date: `${TODAY} `, project: 'X', amount: 40 }
      ],
      payments: [],
      materials: []
    },
    cards: [
      ['চলমান প্রজেক্ট', '2', 'চলমান সাইট'],
      ['মোট চুক্তিমূল্য', tk('6,200'), '5 প্রজেক্ট'],
      ['মোট প্রাপ্ত', tk('9,500'), 'ক্লায়েন্ট পেমেন্ট'],
      ['ক্লায়েন্ট বকেয়া', tk('-3,300'), 'আদায়যোগ্য'],
      ['আজকের খরচ', tk('1,750'), TODAY]
    ],
    projects: ['প্রকল্প A', 'প্রকল্প B', 'প্রকল্প C'],
    low: null,
    notice: 'কম স্টক নেই',
    payments: [],
    badge: null
  },
  {
    name: 'six payments and seven low materials',
    lang: 'en',
    db: {
      projects: [],
      payments: [1, 2, 3, 4, 5, 6].map(n => ({ id: `P${n}`, date: TODAY, project: `Site ${n}`, type: n % 2 ? 'গ্রহণ' : 'প্রদান', party: `Party ${n}`, amount: n * 1000, method: 'নগদ', note: '' })),
      materials: [
        material(1, 5, 5),
        material(2, 50, 5),
        material(3, 0, undefined),
        material(4, 1, 10),
        material(5, '2', '3'),
        material(6, 11, 10),
        material(7, -1, 0),
        material(8, 4, 4.5),
        material(9, 0, 0)
      ]
    },
    cards: null,
    projects: [],
    low: [
      ['Stuff 1', '5 bag • Minimum Stock: 5', 'assets/m1.svg'],
      ['Stuff 3', '0 bag • Minimum Stock: ', 'assets/m3.svg'],
      ['Stuff 4', '1 bag • Minimum Stock: 10', 'assets/m4.svg'],
      ['Stuff 5', '2 bag • Minimum Stock: 3', 'assets/m5.svg'],
      ['Stuff 7', '-1 bag • Minimum Stock: 0', 'assets/m7.svg'],
      ['Stuff 8', '4 bag • Minimum Stock: 4.5', 'assets/m8.svg']
    ],
    notice: null,
    payments: [
      ['Party 6', `প্রদান • ${tk('6,000')} • Site 6`],
      ['Party 5', `গ্রহণ • ${tk('5,000')} • Site 5`],
      ['Party 4', `প্রদান • ${tk('4,000')} • Site 4`],
      ['Party 3', `গ্রহণ • ${tk('3,000')} • Site 3`]
    ],
    badge: '7'
  }
];

test('dashboard figures and lists follow the database', async t => {
  for (const c of cases) {
    await t.test(c.name, async t => {
      const seed = { [KEYS.lang]: c.lang };
      if (c.db) seed[KEYS.db] = c.db;
      const page = await app.open(t, { signedIn: true, clock: NOW, storage: seed });

      assert.equal(await page.locator('#main .pagehead h2').textContent(), c.lang === 'bn' ? 'ড্যাশবোর্ড' : 'Dashboard');
      assert.equal(await page.locator('#main .pagehead p').textContent(),
        c.lang === 'bn' ? 'কন্ট্রাকশন ব্যবসার আজকের সারসংক্ষেপ' : 'Construction business overview');
      if (c.cards) assert.deepEqual(await statCards(page), c.cards);

      const panels = page.locator('#main .grid2 > .panel');
      assert.equal(await panels.count(), 2);
      assert.equal(await panels.nth(0).locator('.project-grid').count(), 1, 'the grid is there even when empty');
      assert.deepEqual((await projectCards(page)).map(p => p.name), c.projects);

      const lowList = panels.nth(1).locator('.alerts').first();
      if (c.low) {
        assert.deepEqual(await alertRows(page, 0), c.low);
        assert.equal(await lowList.locator('.notice').count(), 0);
      } else {
        assert.equal(await lowList.locator('.alert').count(), 0);
        assert.equal(await lowList.locator('.notice').textContent(), c.notice);
      }
      const payments = await alertRows(page, 1);
      if (typeof c.payments === 'number') assert.equal(payments.length, c.payments);
      else assert.deepEqual(payments, c.payments);
      assert.equal(await badge(page), c.badge);
      // Drawing stores nothing: the demo set stays unstored, and seeded books are stored as they moved in.
      const stored = await storedDB(page);
      if (!c.db) assert.equal(stored, null);
      else for (const [member, value] of Object.entries(JSON.parse(JSON.stringify(c.db)))) assert.deepEqual(stored[member], value, member);
    });
  }
});

test('dashboard: a stored expense dated today stops counting the next day', async t => {
  const db = { expenses: [{ id: 'E1', date: TODAY, project: 'X', amount: 900 }] };
  const page = await app.open(t, { signedIn: true, clock: NOW, storage: { [KEYS.db]: db, [KEYS.lang]: 'en' } });
  assert.deepEqual((await statCards(page))[4], ["Today's Expense", tk('900'), TODAY]);
  await page.clock.setSystemTime('2026-07-11T00:00:01Z');
  await goTo(page, 'dashboard');
  assert.deepEqual((await statCards(page))[4], ["Today's Expense", tk('0'), '2026-07-11']);
});

test('dashboard project cards: edit stays on the dashboard, delete brings the fourth project up', async t => {
  const db = { projects: ['1', '2', '3', '4'].map(n => project(n, { contract: 100, received: 0, progress: 10 })) };
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.db]: db, [KEYS.lang]: 'en' } });
  assert.deepEqual((await projectCards(page)).map(p => p.name), ['Project 1', 'Project 2', 'Project 3']);

  await page.locator('#main .editproject[data-id="2"]').click();
  assert.equal(await page.locator('#prbn').inputValue(), 'প্রকল্প 2');
  await page.locator('#prcontract').fill('700');
  await submit(page, '#projectForm');
  await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');
  assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'dashboard');
  assert.deepEqual((await statCards(page))[1], ['Total Contract', tk('1,000'), '4 projects']);

  await page.locator('#main .delproject[data-id="1"]').click();
  assert.deepEqual(page.dialogs, [{ type: 'confirm', message: 'Delete project?' }]);
  assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'dashboard');
  assert.deepEqual((await projectCards(page)).map(p => p.name), ['Project 2', 'Project 3', 'Project 4']);
  assert.deepEqual((await statCards(page))[1], ['Total Contract', tk('900'), '3 projects']);
  assert.deepEqual((await storedDB(page)).projects.map(p => [p.id, p.contract]), [['2', 700], ['3', 100], ['4', 100]]);
});

test('dashboard texts from the database are shown as typed, never as markup', async t => {
  const evil = '<img src=x onerror="window.hacked=1">&amp;';
  const db = {
    projects: [project('X', { nameEn: evil, client: evil, image: '" onerror="window.hacked=1' })],
    materials: [material(1, 0, 1, { nameEn: evil, unit: '<b>u</b>' })],
    payments: [{ id: 'P', date: TODAY, project: evil, type: evil, party: evil, amount: 5 }]
  };
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.db]: db, [KEYS.lang]: 'en' } });
  const [card] = await projectCards(page);
  assert.equal(card.name, evil);
  assert.equal(card.image, '" onerror="window.hacked=1');
  assert.deepEqual(await alertRows(page, 0), [[evil, '0 <b>u</b> • Minimum Stock: 1', 'assets/m1.svg']]);
  assert.deepEqual(await alertRows(page, 1), [[evil, `${evil} • ${tk('5')} • ${evil}`]]);
  assert.equal(await page.evaluate(() => window.hacked), undefined);
});
