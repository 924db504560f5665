'use strict';
// A project's account built from one site's books by hand: contract, estimate, bills and receipts, cost
// by kind against its budget, built / cost used / billed with their warnings, the margin, the materials
// delivered and the month chart's table; the period, print and CSV; the cards' cost bar and the
// dashboard's list; and the report's labour for a period, which follows the attendance register.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { setup, KEYS } = require('./harness');
const { tk, goTo, recordWindows, statCards } = require('./readers');

const app = setup();

const P = 'নদী ভবন';
const Q = 'অন্য সাইট';
const RECEIPT = 'গ্রহণ';

// A mark as posting stores it: the worker's present days and due rise.
const mark = (id, date, project, worker, kind, daily) => {
  const days = kind === 'P' ? 1 : kind === 'H' ? 0.5 : 0;
  return {
    id, date, project, worker, name: worker, mark: kind,
    posted: days ? [{ member: 'workers', id: worker, field: 'present', amount: days }, { member: 'workers', id: worker, field: 'due', amount: days * daily }] : []
  };
};

// The site's books. Materials 50000 + 100000 + 180000 = 330000 (the English name, in any case, matches;
// the other site's purchase does not). Labour: W1's marks for the site 4 × 1000 + 500, its mark for the
// other site counts there; W1's typed days that no mark explains (8.5 − 5.5) × 1000 on its date; W2
// without marks 10 × 800: 15500. Other: 10000 + 5000 + 2500 + 1000 = 18500. Cost 364000 against a budget
// of 700000: 52 %. Billed 250000 + 50000 of a contract of 1000000: 30 %. Margin 1000000 − 364000 − 336000.
function books(project = {}) {
  return {
    projects: [
      {
        id: 'P1', nameBn: P, nameEn: 'River House', client: 'Karim', location: 'Sylhet', contract: 1000000, received: 300000,
        start: '2026-01-10', end: '', progress: 40, status: '', image: 'assets/project-house.svg', note: '',
        budgetMaterials: 400000, budgetLabour: 200000, budgetOther: 100000, ...project
      },
      { id: 'P2', nameBn: Q, nameEn: 'Other Site', client: 'X', location: 'Y', contract: 500000, received: 0, progress: 10, image: 'assets/project-market.svg' }
    ],
    materials: [
      { id: 'M1', nameBn: 'সিমেন্ট', nameEn: 'Cement', unit: 'bag', qty: 0, min: 0, buy: 500 },
      { id: 'M2', nameBn: 'রড', nameEn: 'Rod', unit: 'ton', qty: 0, min: 0, buy: 90000 }
    ],
    clients: [],
    estimates: [
      { id: 'EST1', date: '2026-01-01', project: P, item: 'RCC', qty: 1, rate: 600000, total: 600000 },
      { id: 'EST2', date: '2026-01-01', project: 'River House', item: 'Brick', qty: 1, rate: 300000, total: 300000 },
      { id: 'EST3', date: '2026-01-01', project: Q, item: 'Paint', qty: 1, rate: 5, total: 5 }
    ],
    purchases: [
      { id: 'U1', date: '2026-01-15', project: P, supplier: 'S', material: 'Cement', qty: 100, unit: 'bag', rate: 500, total: 50000, paid: 0 },
      { id: 'U2', date: '2026-02-10', project: 'river house ', supplier: 'S', material: 'সিমেন্ট', qty: 200, unit: 'bag', rate: 500, total: 100000, paid: 0 },
      { id: 'U3', date: '2026-02-12', project: 'River House', supplier: 'S', material: 'Rod', qty: 2, unit: 'ton', rate: 90000, total: 180000, paid: 0 },
      { id: 'U4', date: '2026-02-12', project: 'Other Site', supplier: 'S', material: 'Rod', qty: 9, unit: 'ton', rate: 1, total: 999999, paid: 0 }
    ],
    workers: [
      { id: 'W1', date: '2026-01-05', name: 'Karim', project: P, daily: 1000, present: 8.5, paid: 0, due: 8500 },
      { id: 'W2', date: '2026-03-01', name: 'Rahim', project: 'River House', daily: 800, present: 10, paid: 0, due: 8000 },
      { id: 'W3', date: '2026-02-01', name: 'Jamal', project: Q, daily: 500, present: 4, paid: 0, due: 2000 }
    ],
    attendance: [
      mark('A1', '2026-02-01', P, 'W1', 'P', 1000), mark('A2', '2026-02-02', P, 'W1', 'P', 1000),
      mark('A3', '2026-02-03', P, 'W1', 'P', 1000), mark('A4', '2026-02-04', P, 'W1', 'P', 1000),
      mark('A5', '2026-02-05', P, 'W1', 'H', 1000), mark('A6', '2026-02-06', Q, 'W1', 'P', 1000),
      mark('A7', '2026-02-07', P, 'W1', 'A', 1000)
    ],
    suppliers: [],
    payments: [
      { id: 'R1', date: '2026-02-25', project: P, type: RECEIPT, party: 'Karim', amount: 237500, method: '', note: '' },
      { id: 'R2', date: '2026-03-25', project: 'River House', type: RECEIPT, party: 'Karim', amount: 20000, method: '', note: '' },
      { id: 'R3', date: '2026-03-25', project: Q, type: RECEIPT, party: 'X', amount: 1, method: '', note: '' }
    ],
    expenses: [
      { id: 'E1', date: '2026-01-20', project: P, category: 'Transport', note: '', amount: 10000 },
      { id: 'E2', date: '2026-02-15', project: 'River House', category: 'Transport', note: '', amount: 5000 },
      { id: 'E3', date: '2026-03-03', project: P, category: 'Food', note: '', amount: 2500 },
      { id: 'E4', date: '2026-03-04', project: P, category: '', note: '', amount: 1000 },
      { id: 'E5', date: '2026-03-04', project: Q, category: 'Food', note: '', amount: 7777 }
    ],
    bills: [
      { id: 'B1', no: 1, date: '2026-02-20', project: P, client: 'Karim', lines: [], gross: 250000, retentionRate: 5, retention: 12500, advance: 0, aitRate: 0, ait: 0, vatRate: 0, vat: 0, net: 237500, received: 237500, final: false, note: '' },
      { id: 'B2', no: 2, date: '2026-03-20', project: 'River House', client: 'Karim', lines: [], gross: 50000, retentionRate: 5, retention: 2500, advance: 0, aitRate: 0, ait: 0, vatRate: 0, vat: 0, net: 47500, received: 20000, final: false, note: '' },
      { id: 'B3', no: 1, date: '2026-03-20', project: Q, client: 'X', lines: [], gross: 70000, retention: 0, net: 70000, received: 0 }
    ],
    settings: { company: 'Padma <Builders>', phone: '019', address: 'Sylhet', license: '' }
  };
}

const open = (t, db, lang = 'en') => app.open(t, { signedIn: true, clock: '2026-03-28T10:00:00', storage: { [KEYS.lang]: lang, [KEYS.db]: db } });

async function openAccount(page, id = 'P1') {
  await goTo(page, 'projects');
  await page.locator(`#main .project-card .projectAccount[data-id="${id}"]`).click();
  await page.locator('#projectAccount').waitFor();
}

// What the account shows: the stat cards, the cost table's rows, the three paces, the warnings, the
// margin, the delivered materials and the month chart's table.
const readAccount = page => page.locator('#projectAccount').evaluate(root => {
  const cells = sel => Array.from(root.querySelectorAll(sel)).map(tr => Array.from(tr.children).map(c => c.textContent.trim()));
  return {
    cards: Array.from(root.querySelectorAll('.cards .stat')).map(s => [s.querySelector('.label').textContent, s.querySelector('.value').textContent]),
    cost: cells('.accountcost tbody tr, .accountcost tfoot tr'),
    paces: Array.from(root.querySelectorAll('.pace')).map(p => [p.querySelector('span').textContent, p.querySelector('b').textContent, p.classList.contains('warn')]),
    warnings: Array.from(root.querySelectorAll('.accountwarn')).map(w => [w.dataset.warning, w.textContent]),
    onPace: root.querySelectorAll('.accountok').length,
    margin: root.querySelector('#accountMargin').textContent,
    delivered: cells('.accountdelivered tbody tr'),
    months: cells('#accountChartTable tbody tr')
  };
});

test('the account of one site: every figure, the period, and agreement with the report', async t => {
  const page = await open(t, books());
  await openAccount(page);
  assert.equal(await page.locator('#main .pagehead h2').textContent(), 'Project account: River House');
  assert.equal(await page.locator('#accountPeriod').inputValue(), 'all');
  const a = await readAccount(page);
  assert.deepEqual(a.cards, [
    ['Contract Value', tk('10,00,000')], ['Estimate total', tk('9,00,000')], ['Billed', tk('3,00,000')],
    ['Received', tk('3,00,000')], ['Open bills outstanding', tk('27,500')], ['Retention held', tk('15,000')]
  ]);
  assert.deepEqual(a.cost, [
    ['Materials', tk('3,30,000'), tk('4,00,000'), '82.5%'],
    ['Labour', tk('15,500'), tk('2,00,000'), '7.8%'],
    ['Other', tk('18,500'), tk('1,00,000'), '18.5%'],
    ['Transport', tk('15,000'), '', ''], ['Food', tk('2,500'), '', ''], ['No category', tk('1,000'), '', ''],
    ['Subcontract', tk('0'), 'No budget set', '—'],
    ['Total cost', tk('3,64,000'), tk('7,00,000'), '52%']
  ]);
  assert.deepEqual(a.paces, [['Built', '40%', false], ['Budget spent', '52%', true], ['Contract billed', '30%', false]]);
  assert.deepEqual(a.warnings, [['costAhead', '⚠ Cost is running ahead of the work52% of the budget is spent while 40% is built.']]);
  assert.equal(a.margin, tk('3,00,000'));
  assert.deepEqual(a.delivered, [['Cement', '300 bag', tk('1,50,000')], ['Rod', '2 ton', tk('1,80,000')]]);
  // Running totals: W1's unmarked days on its date, the typed received that no receipt explains in the
  // start month.
  assert.deepEqual(a.months, [
    ['January 2026', tk('50,000'), tk('3,000'), tk('10,000'), tk('0'), tk('63,000'), tk('0'), tk('42,500')],
    ['February 2026', tk('3,30,000'), tk('7,500'), tk('15,000'), tk('0'), tk('3,52,500'), tk('2,50,000'), tk('2,80,000')],
    ['March 2026', tk('3,30,000'), tk('15,500'), tk('18,500'), tk('0'), tk('3,64,000'), tk('3,00,000'), tk('3,00,000')]
  ]);
  await page.waitForFunction(() => document.querySelector('#accountChart')?.dataset.drawn === 'true');

  // February: the flows of the month; the percentages, warnings and margin stay those to date.
  await page.locator('#accountPeriod').selectOption('month');
  await page.locator('#accountMonth').fill('2026-02');
  await page.locator('#accountMonth').dispatchEvent('change');
  const feb = await readAccount(page);
  assert.deepEqual(feb.cards.map(c => c[1]), [tk('10,00,000'), tk('9,00,000'), tk('2,50,000'), tk('2,37,500'), tk('0'), tk('12,500')]);
  assert.deepEqual(feb.cost.map(r => r[1]), [tk('2,80,000'), tk('4,500'), tk('5,000'), tk('5,000'), tk('0'), tk('2,89,500')]);
  assert.deepEqual(feb.delivered, [['Cement', '200 bag', tk('1,00,000')], ['Rod', '2 ton', tk('1,80,000')]]);
  assert.deepEqual([feb.paces, feb.margin], [a.paces, a.margin]);

  // The report of the same period shows the same labour, purchases and expenses for the site.
  await goTo(page, 'reports');
  await page.locator('#reportPeriod').selectOption('month');
  await page.locator('#reportMonth').fill('2026-02');
  await page.locator('#reportMonth').dispatchEvent('change');
  const line = await page.locator('#projectChartTable tbody tr').first().evaluate(tr => Array.from(tr.children).map(c => c.textContent));
  assert.deepEqual(line, ['River House', tk('10,00,000'), tk('2,37,500'), tk('2,80,000'), tk('4,500'), tk('5,000'), tk('2,89,500')]);
});

test('warnings on and off and the margin', async t => {
  const cases = [
    // Cost used 52 − built 40 = 12 points ahead; billed 30 is exactly 10 behind: not more.
    { name: 'cost ahead of the work', project: {}, paces: ['40%', '52%', '30%'], warnings: ['costAhead'], margin: tk('3,00,000') },
    { name: 'billing behind the work', project: { progress: 60 }, paces: ['60%', '52%', '30%'], warnings: ['billingBehind'], margin: tk('3,00,000') },
    { name: 'both', project: { progress: 41, budgetOther: 0, budgetLabour: 100000 }, paces: ['41%', '72.8%', '30%'], warnings: ['costAhead', 'billingBehind'], margin: tk('5,00,000') },
    // Budget 800000: cost used 45.5, within 10 points of 40 either way; 436000 still held.
    { name: 'none', project: { budgetOther: 200000 }, paces: ['40%', '45.5%', '30%'], warnings: [], margin: tk('2,00,000') },
    // No budget and no contract: no percentage to compare, no warning; the margin is the contract less the cost.
    { name: 'no budget, no contract', project: { budgetMaterials: 0, budgetLabour: 0, budgetOther: '', contract: 0 }, paces: ['40%', 'No budget set', 'No contract value'], warnings: [], margin: tk('-3,64,000') },
    // A site over its budget and its contract: nothing left in the budget, a loss.
    { name: 'loss-making', project: { contract: 350000, budgetMaterials: 200000, budgetLabour: 50000, budgetOther: 50000 }, paces: ['40%', '121.3%', '85.7%'], warnings: ['costAhead'], margin: tk('-14,000') }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const page = await open(t, books(c.project));
      await openAccount(page);
      const a = await readAccount(page);
      assert.deepEqual(a.paces.map(p => p[1]), c.paces);
      assert.deepEqual(a.warnings.map(w => w[0]), c.warnings);
      assert.deepEqual(a.paces.map(p => p[2]), [false, c.warnings.includes('costAhead'), c.warnings.includes('billingBehind')]);
      assert.equal(a.onPace, c.warnings.length ? 0 : 1);
      assert.equal(a.margin, c.margin);

      // The card's cost bar and the dashboard's list follow the same standing.
      await goTo(page, 'projects');
      const card = page.locator('#main .project-card').first();
      assert.equal(await card.locator('.costbar.warn').count(), c.warnings.length ? 1 : 0);
      await goTo(page, 'dashboard');
      const listed = await page.locator('#main .warnedprojects .alert b').allTextContents();
      assert.deepEqual(listed, c.warnings.length ? ['River House'] : []);
      if (!c.warnings.length) assert.equal(await page.locator('#main .warnedprojects .notice').textContent(), 'No project has a warning');
    });
  }
});

test('the budget is edited with the project; the card shows cost used beside progress; Bengali words', async t => {
  const page = await open(t, books({ budgetMaterials: undefined, budgetLabour: undefined, budgetOther: undefined }), 'bn');
  await goTo(page, 'projects');
  const card = page.locator('#main .project-card').first();
  assert.deepEqual(await card.locator('.cardbar small').allTextContents(), ['কাজ হয়েছে ৪০%', 'বাজেট দেওয়া নেই']);
  await card.locator('.editproject').click();
  assert.deepEqual(await page.locator('#prbudgetMaterials, #prbudgetLabour, #prbudgetOther').evaluateAll(els => els.map(e => e.value)), ['0', '0', '0']);
  await page.locator('#prbudgetMaterials').fill('400000');
  await page.locator('#prbudgetLabour').fill('200000');
  await page.locator('#prbudgetOther').fill('100000');
  await page.locator('#projectForm button[type=submit]').click();
  await page.waitForFunction(() => !document.querySelector('#projectForm'));
  assert.deepEqual(await card.locator('.cardbar small').allTextContents(), ['কাজ হয়েছে ৪০%', 'বাজেটের খরচ ৫২%']);
  assert.equal(await card.locator('.costbar i').evaluate(i => i.style.width), '52%');
  await card.locator('.projectAccount').click();
  const a = await readAccount(page);
  assert.deepEqual(a.warnings.map(w => w[1]), ['⚠ খরচ কাজের চেয়ে এগিয়েবাজেটের ৫২% খরচ হয়েছে, কিন্তু কাজ হয়েছে ৪০%।']);
  assert.deepEqual(a.cost[0], ['ম্যাটেরিয়াল', tk('3,30,000'), tk('4,00,000'), '৮২.৫%']);
});

test('the account prints with the business head and exports as CSV', async t => {
  const page = await open(t, books());
  await openAccount(page);
  await recordWindows(page);
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('#projectAccountPrint').click()]);
  await popup.waitForLoadState();
  await page.waitForFunction(() => window.opened[0].printed.length === 1);
  const html = await page.evaluate(() => window.opened[0].printed[0]);
  assert.match(html, /<h2>Padma &lt;Builders&gt;<\/h2>/);
  assert.match(html, /<b>Project account<\/b><br>River House<br>2026-03-28/);
  assert.match(html, /Cost is running ahead of the work/);
  assert.match(html, /<img src="data:image\/png/);

  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#projectAccountCsv').click()]);
  assert.equal(download.suggestedFilename(), 'Movra-account-River_House-2026-03-28.csv');
  const csv = fs.readFileSync(await download.path(), 'utf8').split('\r\n');
  assert.equal(csv[0], '\uFEFFSection,Item,Amount,Budget,Used %,Quantity,Unit');
  for (const line of [
    'Project account,Contract Value,1000000,,,,', 'Cost to date,Materials,330000,400000,82.5,,',
    'Cost to date,Other: Transport,15000,,,,', 'Cost to date,Total cost,364000,700000,52,,',
    '"Percentages, warnings and margin are to date, whatever the period",Expected margin,300000,,,,',
    'Materials delivered to the site,Cement,150000,,,300,bag'
  ]) assert.ok(csv.includes(line), line);
});

test('the report: labour for a period is what the marks dated in it earned', async t => {
  const page = await open(t, books());
  await goTo(page, 'reports');
  const labour = async month => {
    await page.locator('#reportPeriod').selectOption('month');
    await page.locator('#reportMonth').fill(month);
    await page.locator('#reportMonth').dispatchEvent('change');
    return (await statCards(page))[2][1];
  };
  // January: only W1's days that no mark explains, on its date (not its whole 8.5 days).
  assert.equal(await labour('2026-01'), tk('3,000'));
  // February: the marks of the month for either site, though no worker is dated in it; W3 is.
  assert.equal(await labour('2026-02'), tk('7,500'));
  assert.equal(await labour('2026-03'), tk('8,000'));
  await page.locator('#reportPeriod').selectOption('all');
  assert.equal((await statCards(page))[2][1], tk('18,500'));
});
