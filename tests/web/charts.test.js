'use strict';
// The charts of the dashboard and the report: the figures behind each one (read from its table, the
// chart's text alternative), the report's period choice, the month click, both languages, the theme's
// colours, the printed report's black-and-white pictures and the top bar at phone width.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS } = require('./harness');
const { tk, statCards, goTo, recordWindows } = require('./readers');

const app = setup();

// The page's clock: 15 July 2026, timers running (the charts' event handling needs animation frames).
const NOW = '2026-07-15T10:00:00';
const fixedClock = page => page.clock.setFixedTime(new Date(NOW));

const P1 = 'প্রকল্প এক';
const P2 = 'প্রকল্প দুই';
const RECEIPT = 'গ্রহণ';

// A chart's table: the header row, then each row's cells as texts.
const chartTable = (page, id) => page.locator(`#${id}Table`).evaluate(t =>
  Array.from(t.rows, r => Array.from(r.cells, c => c.textContent)));

const drawn = (page, id) => page.locator(`#${id}[data-drawn]`).waitFor();

const open = (t, db, lang = 'en', extra = {}) =>
  app.open(t, { signedIn: true, storage: { [KEYS.lang]: lang, [KEYS.db]: db, ...extra }, beforeLoad: fixedClock });

// Twelve months up to July 2026: receipts only among payments, the paid part of purchases, wages paid,
// expenses; records outside the window, undated or with a date in another form count nowhere.
const monthBook = {
  projects: [],
  payments: [
    { id: 'Y1', date: '2026-07-02', type: RECEIPT, amount: 1000, project: P1 },
    { id: 'Y2', date: '2026-07-20', type: RECEIPT, amount: '500', project: P1 },
    { id: 'Y3', date: '2026-06-30', type: RECEIPT, amount: 200, project: P2 },
    { id: 'Y4', date: '2026-07-05', type: 'প্রদান', amount: 9999, project: P1 },
    { id: 'Y5', date: '2025-07-31', type: RECEIPT, amount: 777 },
    { id: 'Y6', date: '2025-08-01', type: RECEIPT, amount: 300 },
    { id: 'Y7', type: RECEIPT, amount: 50 }
  ],
  purchases: [
    { id: 'U1', date: '2026-07-01', total: 5000, paid: 2000 },
    { id: 'U2', date: '2026-05-10', total: 900, paid: '750' }
  ],
  workers: [
    { id: 'W1', date: '2026-07-03', daily: 600, present: 2, paid: 1200 },
    { id: 'W2', date: '2026-06-11', paid: 300 }
  ],
  expenses: [
    { id: 'E1', date: '2026-07-15', amount: 100 },
    { id: 'E2', date: '2026-07-01', amount: 40 },
    { id: 'E3', date: '15/07/2026', amount: 999 }
  ]
};

// [received, purchases paid, wages paid, expenses] per month, August 2025 to July 2026.
const MONTH_FIGURES = [
  [300, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0],
  [0, 0, 0, 0], [0, 0, 0, 0], [0, 750, 0, 0], [200, 0, 300, 0], [1500, 2000, 1200, 140]
];
const MONTH_NAMES = {
  en: ['August 2025', 'September 2025', 'October 2025', 'November 2025', 'December 2025', 'January 2026',
    'February 2026', 'March 2026', 'April 2026', 'May 2026', 'June 2026', 'July 2026 (this month)'],
  bn: ['আগস্ট ২০২৫', 'সেপ্টেম্বর ২০২৫', 'অক্টোবর ২০২৫', 'নভেম্বর ২০২৫', 'ডিসেম্বর ২০২৫', 'জানুয়ারি ২০২৬',
    'ফেব্রুয়ারি ২০২৬', 'মার্চ ২০২৬', 'এপ্রিল ২০২৬', 'মে ২০২৬', 'জুন ২০২৬', 'জুলাই ২০২৬ (এই মাস)']
};
const MONTH_HEADS = {
  en: ['Month', 'Payments received', 'Purchases paid', 'Wages paid', 'Expenses', 'Total out'],
  bn: ['মাস', 'প্রাপ্ত পেমেন্ট', 'ক্রয়ে পরিশোধ', 'মজুরি পরিশোধ', 'খরচ', 'মোট গেছে']
};
const money = n => tk(n.toLocaleString('en-IN'));

test('dashboard: money in and out per month for twelve months, in both languages', async t => {
  for (const lang of ['en', 'bn']) {
    await t.test(lang, async t => {
      const page = await open(t, monthBook, lang);
      await drawn(page, 'monthChart');
      assert.deepEqual(await chartTable(page, 'monthChart'), [
        MONTH_HEADS[lang],
        ...MONTH_FIGURES.map((f, i) => [MONTH_NAMES[lang][i], ...f.map(money), money(f[1] + f[2] + f[3])])
      ]);
      const canvas = page.locator('#monthChart');
      assert.equal(await canvas.getAttribute('role'), 'img');
      assert.equal(await canvas.getAttribute('aria-label'), lang === 'en' ? 'Money in and out per month (12 months)' : 'মাসভিত্তিক টাকা আসা ও যাওয়া (১২ মাস)');
      const box = await canvas.boundingBox();
      assert.ok(box.width > 600 && box.height > 200, 'the chart is drawn across the panel');
      // The table is there for screen readers and copying, but neither takes room nor shows.
      const hidden = await page.locator('#monthChartTable').evaluate(t => {
        const box = t.parentElement.getBoundingClientRect();
        const r = t.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + 5, r.top + 5);
        return box.width <= 1 && box.height <= 1 && !t.contains(hit);
      });
      assert.equal(hidden, true, 'the table is out of view');
      assert.match(await page.locator('#monthChartTable').textContent(), lang === 'en' ? /July 2026/ : /জুলাই ২০২৬/);
      // The library is a module: the page's globals beyond a fresh window's are the configuration alone.
      const added = await page.evaluate(() => {
        const frame = document.body.appendChild(document.createElement('iframe'));
        const fresh = new Set(Object.getOwnPropertyNames(frame.contentWindow));
        frame.remove();
        return Object.getOwnPropertyNames(window).filter(n => !fresh.has(n));
      });
      assert.deepEqual(added, ['MOVRA_CONFIG']);
    });
  }
});

test('dashboard: payments made to a worker or supplier count in their month, posted or saved before posting', async t => {
  const paidWorker = (id, amount) => [{ member: 'workers', id, field: 'paid', amount }, { member: 'workers', id, field: 'due', amount: -amount }];
  const book = {
    projects: [], purchases: [], expenses: [],
    workers: [
      // Typed paid 5,000: the dated payments to him explain 3,000; the rest counts on his date.
      { id: 'W1', name: 'করিম', date: '2026-03-10', paid: 5000 },
      // Without a date (as the demo's workers): his payment counts in its own month only.
      { id: 'W2', name: 'রহিম', paid: 800 }
    ],
    suppliers: [{ id: 'S1', name: 'ডিলার', due: 0 }],
    payments: [
      { id: 'A', date: '2026-05-04', type: 'প্রদান', party: 'করিম', amount: 2000 },
      { id: 'B', date: '2026-07-01', type: 'প্রদান', party: 'করিম', amount: 1000, posted: paidWorker('W1', 1000) },
      { id: 'C', date: '2026-06-09', type: 'প্রদান', party: ' রহিম ', amount: 800 },
      { id: 'D', date: '2026-04-02', type: 'প্রদান', party: 'ডিলার', amount: 4000 },
      { id: 'E', date: '2026-07-08', type: 'প্রদান', party: 'কেউ না', amount: 9999 }
    ]
  };
  const page = await open(t, book);
  await drawn(page, 'monthChart');
  const rows = (await chartTable(page, 'monthChart')).slice(1).map(r => r.slice(2, 4));
  const expected = Array.from({ length: 12 }, () => [0, 0]);
  expected[7] = [0, 2000]; // March: the part of the typed paid no payment explains
  expected[8] = [4000, 0]; // April: the supplier's payment
  expected[9] = [0, 2000]; // May: the payment saved before posting
  expected[10] = [0, 800];
  expected[11] = [0, 1000];
  assert.deepEqual(rows, expected.map(r => r.map(money)));
});

test('dashboard: a click on a month, or its button in the table, opens the payments of that month', async t => {
  const page = await open(t, monthBook);
  await drawn(page, 'monthChart');
  // The last of twelve evenly spaced months sits at the right end of the chart area.
  const box = await page.locator('#monthChart').boundingBox();
  await page.mouse.click(box.x + box.width - 40, box.y + box.height * 0.6);
  await page.locator('#ledgerPeriod').waitFor();
  assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'payments');
  assert.equal(await page.locator('#ledgerPeriod').inputValue(), 'month');
  assert.equal(await page.locator('#ledgerMonth').inputValue(), '2026-07');
  assert.equal(await page.locator('#ledgerMonth').isVisible(), true);
  assert.deepEqual(await page.locator('#main tbody tr:not(.hidden)').evaluateAll(rs => rs.map(r => r.cells[0].textContent)),
    ['2026-07-02', '2026-07-20', '2026-07-05']);

  // The keyboard way: the table's month button, shown while it has the focus.
  await goTo(page, 'dashboard');
  const june = page.locator('.monthpick[data-month="2026-06"]');
  await june.focus();
  assert.equal(await june.isVisible(), true);
  await page.keyboard.press('Enter');
  await page.locator('#ledgerPeriod').waitFor();
  assert.equal(await page.locator('#ledgerMonth').inputValue(), '2026-06');
  assert.deepEqual(await page.locator('#main tbody tr:not(.hidden)').evaluateAll(rs => rs.map(r => r.cells[0].textContent)), ['2026-06-30']);
});

// Two projects and a name that matches neither (counted in the totals only), over June and July 2026.
const reportBook = {
  projects: [
    { id: 'A', nameBn: P1, nameEn: 'Site One', contract: 10000, received: 6000, progress: 40 },
    { id: 'B', nameBn: P2, nameEn: 'Site Two', contract: 5000, received: '1000', progress: 70 }
  ],
  purchases: [
    { id: 'U1', date: '2026-07-02', project: P1, total: 3000 },
    { id: 'U2', date: '2026-06-10', project: P1, total: 1000 },
    { id: 'U3', date: '2026-07-09', project: P2, total: 4000 },
    { id: 'U4', date: '2026-07-01', project: 'Site 1', total: 50 }
  ],
  workers: [
    { id: 'W1', date: '2026-07-03', project: P1, daily: 500, present: 4 },
    { id: 'W2', date: '2026-06-20', project: P2, daily: 400, present: 5 }
  ],
  expenses: [
    { id: 'E1', date: '2026-07-05', project: P1, category: 'Transport', amount: 300 },
    { id: 'E2', date: '2026-07-06', project: P2, category: 'Transport', amount: 200 },
    { id: 'E3', date: '2026-06-01', project: P2, category: 'Food', amount: 100 },
    { id: 'E4', date: '2026-07-07', project: P1, category: ' ', amount: 25 }
  ],
  payments: [
    { id: 'Y1', date: '2026-07-01', project: P1, type: RECEIPT, amount: 2500 },
    { id: 'Y2', date: '2026-06-15', project: P2, type: RECEIPT, amount: 700 },
    { id: 'Y3', date: '2026-07-02', project: P1, type: 'প্রদান', amount: 999 }
  ],
  materials: [],
  clients: []
};

// Per period: the cards [received, purchases, labour, other, profit]; per project [contract, received,
// materials, labour, other]; the categories [name, amount, share].
const periods = [
  {
    name: 'all dates: the projects\' received',
    choose: { period: 'all' },
    cards: [7000, 8050, 4000, 625, -5675],
    lines: { 'Site One': [10000, 6000, 4000, 2000, 325], 'Site Two': [5000, 1000, 4000, 2000, 300] },
    categories: [['Transport', 500, '80%'], ['Food', 100, '16%'], ['No category', 25, '4%']]
  },
  {
    name: 'this month: the receipts dated in it',
    choose: { period: 'this' },
    cards: [2500, 7050, 2000, 525, -7075],
    lines: { 'Site One': [10000, 2500, 3000, 2000, 325], 'Site Two': [5000, 0, 4000, 0, 200] },
    categories: [['Transport', 500, '95.2%'], ['No category', 25, '4.8%']]
  },
  {
    name: 'last month',
    choose: { period: 'last' },
    cards: [700, 1000, 2000, 100, -2400],
    lines: { 'Site One': [10000, 0, 1000, 0, 0], 'Site Two': [5000, 700, 0, 2000, 100] },
    categories: [['Food', 100, '100%']]
  },
  {
    name: 'a chosen month',
    choose: { period: 'month', month: '2026-06' },
    cards: [700, 1000, 2000, 100, -2400],
    lines: { 'Site One': [10000, 0, 1000, 0, 0], 'Site Two': [5000, 700, 0, 2000, 100] },
    categories: [['Food', 100, '100%']]
  },
  {
    name: 'a range, both ends counted',
    choose: { period: 'range', from: '2026-07-01', to: '2026-07-05' },
    cards: [2500, 3050, 2000, 300, -2850],
    lines: { 'Site One': [10000, 2500, 3000, 2000, 300], 'Site Two': [5000, 0, 0, 0, 0] },
    categories: [['Transport', 300, '100%']]
  }
];

// Chooses a period with the report's fields as a user does.
async function choosePeriod(page, c) {
  await page.locator('#reportPeriod').selectOption(c.period);
  if (c.month) await page.locator('#reportMonth').fill(c.month);
  if (c.from) await page.locator('#reportFrom').fill(c.from);
  if (c.to) await page.locator('#reportTo').fill(c.to);
}

test('report: every figure and chart follows the period chosen', async t => {
  const page = await open(t, reportBook);
  await goTo(page, 'reports');
  await page.locator('#reportPeriod').selectOption('month');
  assert.equal(await page.locator('#reportMonth').inputValue(), '2026-07', 'a month starts at the current one');
  assert.equal(await page.locator('#reportRange').isVisible(), false);
  await page.locator('#reportPeriod').selectOption('range');
  assert.equal(await page.locator('#reportMonth').isVisible(), false);
  assert.equal(await page.locator('#reportRange').isVisible(), true);
  for (const c of periods) {
    await t.test(c.name, async () => {
      await choosePeriod(page, c.choose);
      await drawn(page, 'categoryChart');
      assert.deepEqual((await statCards(page)).map(card => card[1]), c.cards.map(money));
      const expected = Object.entries(c.lines).map(([name, [contract, received, bought, labour, spent]]) =>
        ({ name, contract, received, bought, labour, spent, cost: bought + labour + spent, profit: received - bought - labour - spent }));
      assert.deepEqual(await chartTable(page, 'projectChart'), [
        ['Project', 'Contract Value', 'Received', 'Materials', 'Labour', 'Other', 'Total cost'],
        ...expected.map(l => [l.name, ...[l.contract, l.received, l.bought, l.labour, l.spent, l.cost].map(money)])
      ]);
      assert.deepEqual(await chartTable(page, 'profitChart'), [
        ['Project', 'Received', 'Total cost', 'Profit or loss'],
        ...expected.map(l => [l.name, money(l.received), money(l.cost), money(l.profit)])
      ]);
      assert.deepEqual(await chartTable(page, 'categoryChart'), [
        ['Category', 'Amount', 'Share'], ...c.categories.map(([name, n, share]) => [name, money(n), share])
      ]);
      // The project lines under the charts follow the period too.
      assert.deepEqual(await page.locator('#main .grid2 > .panel').nth(0).locator('small').allTextContents(),
        expected.map(l => `Received: ${money(l.received)} • Purchases: ${money(l.bought)} • Expenses: ${money(l.spent)}`));
    });
  }

  await t.test('the choice stays through a language switch', async () => {
    await choosePeriod(page, { period: 'month', month: '2026-07' });
    await page.locator('.top-actions [data-lang="bn"]').click();
    await drawn(page, 'categoryChart');
    assert.equal(await page.locator('#reportPeriod').inputValue(), 'month');
    assert.equal(await page.locator('#reportMonth').inputValue(), '2026-07');
    assert.deepEqual((await statCards(page)).map(card => card[1]), [2500, 7050, 2000, 525, -7075].map(money));
    assert.deepEqual(await chartTable(page, 'categoryChart'), [
      ['ক্যাটাগরি', 'টাকা', 'অংশ'], ['Transport', money(500), '৯৫.২%'], ['ক্যাটাগরি ছাড়া', money(25), '৪.৮%']
    ]);
  });
});

test('report: with more than twelve projects the charts show the twelve largest, largest first', async t => {
  const projects = Array.from({ length: 14 }, (_, i) =>
    ({ id: `P${i}`, nameBn: `প্রকল্প ${i}`, nameEn: `Site ${i}`, contract: (i % 7 + 1) * 1000, received: 0 }));
  projects[3].received = 20000;
  const page = await open(t, { projects, purchases: [], workers: [], expenses: [], payments: [], materials: [], clients: [] });
  await goTo(page, 'reports');
  assert.equal(await page.locator('#projectChartTitle').textContent(), 'Contract, received and cost per project (largest 12 of 14)');
  const names = (await chartTable(page, 'projectChart')).slice(1).map(r => r[0]);
  // Received 20,000 first; then contracts 7,000 (6, 13), 6,000 (5, 12), ... in stored order within a size.
  assert.deepEqual(names, ['Site 3', 'Site 6', 'Site 13', 'Site 5', 'Site 12', 'Site 4', 'Site 11', 'Site 10', 'Site 2', 'Site 9', 'Site 1', 'Site 8']);
});

// Whether the canvas shows the colour `rgb` ([r, g, b]) anywhere.
const showsColour = (page, id, rgb) => page.locator(`#${id}`).evaluate((canvas, [r, g, b]) => {
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  for (let i = 0; i < data.length; i += 4) if (data[i] === r && data[i + 1] === g && data[i + 2] === b && data[i + 3] === 255) return true;
  return false;
}, rgb);

// In the page: for each chart drawn, the contrast with its panel of each text colour it was given
// (every axis label, the legend) and of the axis text as drawn: the ink pixels of each axis, past the
// smoothed edges of the glyphs (the 75th percentile of their contrast).
async function chartContrast(ids) {
  const { Chart } = await import('/vendor/chart.js/chart.js');
  const rgb = text => {
    const probe = document.createElement('i');
    probe.style.color = text;
    document.body.append(probe);
    const v = getComputedStyle(probe).color.match(/[\d.]+/g).map(Number);
    probe.remove();
    return v;
  };
  const f = v => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
  const lum = ([r, g, b]) => 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
  const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
  const out = {};
  for (const id of ids) {
    const canvas = document.getElementById(id);
    const chart = Chart.getChart(canvas);
    const bg = rgb(getComputedStyle(canvas.closest('.panel')).backgroundColor);
    const given = [];
    for (const scale of Object.values(chart.scales)) {
      scale.ticks.forEach((tick, index) => {
        const c = scale.options.ticks.color;
        given.push(typeof c === 'function' ? c({ index, tick, chart, scale }) : c);
      });
    }
    if (chart.options.plugins.legend.display) given.push(chart.options.plugins.legend.labels.color);
    const drawn = Object.values(chart.scales).map(s => {
      // The labels only: the 10 px beside the chart area hold the axis line and tick marks.
      const edge = { bottom: [0, 10, 0, 0], left: [0, 0, -10, 0], top: [0, 0, 0, -10], right: [10, 0, 0, 0] }[s.position];
      const [l, tp, r, b] = [s.left + edge[0], s.top + edge[1], s.right + edge[2], s.bottom + edge[3]];
      const d = canvas.getContext('2d').getImageData(l, tp, r - l, b - tp).data;
      const ink = [];
      for (let i = 0; i < d.length; i += 4) {
        const a = d[i + 3] / 255;
        const v = ratio([0, 1, 2].map(j => d[i + j] * a + bg[j] * (1 - a)), bg);
        if (v > 1.5) ink.push(v);
      }
      ink.sort((x, y) => x - y);
      return ink[Math.floor(ink.length * 0.75)];
    });
    out[id] = { given: Math.min(...given.map(c => ratio(rgb(c), bg))), drawn: Math.min(...drawn) };
  }
  return out;
}

test('every chart\'s text reaches 4.5:1 on its panel in both themes, as given and as drawn', async t => {
  for (const theme of ['dark', 'light']) {
    await t.test(theme, async t => {
      const page = await open(t, reportBook, 'bn', { [KEYS.theme]: theme });
      await drawn(page, 'monthChart');
      const found = await page.evaluate(chartContrast, ['monthChart']);
      await goTo(page, 'reports');
      await drawn(page, 'categoryChart');
      Object.assign(found, await page.evaluate(chartContrast, ['projectChart', 'profitChart', 'categoryChart']));
      for (const [id, { given, drawn: shown }] of Object.entries(found)) {
        assert.ok(given >= 4.5, `${id}: a text colour of ${given.toFixed(2)}:1`);
        assert.ok(shown >= 4.5, `${id}: axis text drawn at ${shown.toFixed(2)}:1`);
      }
    });
  }
});

test('the charts take the theme\'s colours and are drawn again when the theme changes', async t => {
  const page = await open(t, monthBook, 'en', { [KEYS.theme]: 'dark' });
  await drawn(page, 'monthChart');
  const [darkIn, lightIn] = [[0x34, 0xd3, 0x99], [0x05, 0x96, 0x69]];
  assert.equal(await showsColour(page, 'monthChart', darkIn), true);
  assert.equal(await showsColour(page, 'monthChart', lightIn), false);
  await page.locator('#themeBtn').click();
  await page.waitForFunction(() => document.body.classList.contains('light'));
  await page.evaluate(() => new Promise(r => requestAnimationFrame(() => r())));
  assert.equal(await showsColour(page, 'monthChart', lightIn), true);
  assert.equal(await showsColour(page, 'monthChart', darkIn), false);
});

test('the printed report shows the charts of the chosen period in greys that a black-and-white printer keeps', async t => {
  const page = await open(t, { ...reportBook, settings: { company: 'Padma Builders', address: 'Sylhet', phone: '017' } });
  await goTo(page, 'reports');
  await choosePeriod(page, { period: 'month', month: '2026-06' });
  await drawn(page, 'categoryChart');
  await recordWindows(page);
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('#printReport').click()]);
  await popup.waitForLoadState();
  const printed = await page.evaluate(() => window.opened[0].printed.length);
  assert.equal(printed, 1);
  const doc = await popup.evaluate(async () => {
    const images = Array.from(document.images);
    await Promise.all(images.map(i => i.decode()));
    // Pixels whose red, green and blue differ by more than a few steps: colour a printer turns to grey.
    const coloured = images.map(img => {
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const x = c.getContext('2d');
      x.drawImage(img, 0, 0);
      const d = x.getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      let dark = 0;
      for (let i = 0; i < d.length; i += 4) {
        if (d[i + 3] > 0 && Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) > 8) n++;
        if (d[i + 3] > 200 && d[i] < 80) dark++;
      }
      return { n, dark };
    });
    return {
      head: document.querySelector('.head > div:last-child').textContent,
      captions: Array.from(document.querySelectorAll('figcaption'), f => f.textContent),
      alts: images.map(i => i.alt),
      widths: images.map(i => i.naturalWidth),
      coloured,
      figures: Array.from(document.querySelector('table').rows, r => r.cells[1].textContent)
    };
  });
  const titles = ['Contract, received and cost per project', 'Profit or loss per project', 'Expenses by category'];
  assert.match(doc.head, /June 2026/);
  assert.deepEqual(doc.captions, titles);
  assert.deepEqual(doc.alts, titles);
  for (const w of doc.widths) assert.ok(w >= 1800, 'drawn at twice the print width');
  for (const c of doc.coloured) {
    assert.equal(c.n, 0, 'no coloured pixel');
    assert.ok(c.dark > 500, 'bars and text drawn in black');
  }
  assert.deepEqual(doc.figures.slice(0, 5), [700, 1000, 2000, 100, -2400].map(money));
});

test('the top bar keeps every button in view at 380 px, in both languages', async t => {
  for (const lang of ['bn', 'en']) {
    await t.test(lang, async t => {
      const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: lang }, context: { viewport: { width: 380, height: 800 } } });
      await page.locator('#main .pagehead').waitFor();
      const bar = await page.locator('.topbar').evaluate(b => ({
        overflow: b.scrollWidth - b.clientWidth,
        buttons: Array.from(b.querySelectorAll('button'), x => {
          const r = x.getBoundingClientRect();
          return { text: x.textContent, left: r.left, right: r.right, shown: r.width > 0 };
        })
      }));
      assert.equal(bar.overflow, 0);
      const words = lang === 'bn' ? ['☰', '☼', 'বাংলা', 'English', 'লগআউট'] : ['☰', '☼', 'বাংলা', 'English', 'Logout'];
      assert.deepEqual(bar.buttons.map(b => b.text), words);
      for (const b of bar.buttons) assert.ok(b.shown && b.left >= 0 && b.right <= 380, `${b.text} is in view (${b.left}–${b.right})`);
    });
  }
});
