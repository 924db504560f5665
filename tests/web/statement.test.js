'use strict';
// The statement of a party (clients, suppliers, workers) and the dues page.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { setup, KEYS } = require('./harness');
const { recordWindows } = require('./readers');

const app = setup();

const NOW = '2026-07-20T10:00:00+06:00';
const MONEY = new Intl.NumberFormat('bn-BD');
const tk = n => '৳ ' + MONEY.format(n);
const P = 'পদ্মা ভবন';

const posts = (member, id, pairs) => pairs.map(([field, amount]) => ({ member, id, field, amount }));

// A month of a small site, already posted: Rahim paid three instalments (one in June), the dealer sold
// on credit twice and was paid once, Karim was paid for a week. An old receipt (no posting record) counts
// for the last payment date but not in the statement.
function books() {
  return {
    projects: [{ id: 'PRJ-1', nameBn: P, nameEn: 'Padma', client: 'Rahim', phone: '017', location: 'Sylhet', contract: 1000000, received: 600000, start: '2026-01-01', end: '', progress: 50, status: 'চলমান', image: 'assets/project-house.svg', note: '' }],
    materials: [{ id: 'M1', category: 'structure', nameBn: 'সিমেন্ট', nameEn: 'Cement', unit: 'ব্যাগ', qty: 300, min: 10, buy: 500, rate: 550, supplier: 'Dealer', image: 'assets/cement.svg', note: '' }],
    clients: [
      { id: 'CLI-1', name: 'Rahim', phone: '+880 1711-000001', address: 'Sylhet', project: P, contract: 1000000, paid: 600000, due: 400000 },
      { id: 'CLI-2', name: 'Karim & <Sons>', phone: '', address: '', project: P, contract: 50000, paid: 0, due: 50000 },
      { id: 'CLI-3', name: 'Paid Up', phone: '019', address: '', project: P, contract: 1, paid: 1, due: 0 }
    ],
    estimates: [],
    purchases: [
      { id: 'PUR-1', date: '2026-07-03', project: P, supplier: 'Dealer', material: 'Cement', qty: 100, unit: 'bag', rate: 500, total: 50000, paid: 10000, posted: posts('suppliers', 'SUP-1', [['due', 40000]]).concat(posts('materials', 'M1', [['qty', 100]])) },
      { id: 'PUR-2', date: '2026-07-10', project: P, supplier: 'Dealer', material: 'Cement', qty: 100, unit: 'bag', rate: 500, total: 50000, paid: 20000, posted: posts('suppliers', 'SUP-1', [['due', 30000]]).concat(posts('materials', 'M1', [['qty', 100]])) }
    ],
    workers: [{ id: 'WOR-1', date: '2026-07-01', name: 'Karim', phone: '018', role: 'Mason', project: P, daily: 1000, present: 7, paid: 5000, due: 2000 }],
    suppliers: [{ id: 'SUP-1', name: 'Dealer', phone: '019', category: 'Cement', due: 50000 }],
    payments: [
      { id: 'PAY-0', date: '2026-07-15', project: P, type: 'গ্রহণ', party: 'Karim & <Sons>', amount: 1, method: 'Cash', note: 'old' },
      { id: 'PAY-1', date: '2026-06-25', project: P, type: 'গ্রহণ', party: 'Rahim', amount: 100000, method: 'Bank', note: '1st', posted: posts('projects', 'PRJ-1', [['received', 100000]]).concat(posts('clients', 'CLI-1', [['paid', 100000], ['due', -100000]])) },
      { id: 'PAY-2', date: '2026-07-05', project: P, type: 'গ্রহণ', party: 'Rahim', amount: 100000, method: 'Bank', note: '2nd', posted: posts('projects', 'PRJ-1', [['received', 100000]]).concat(posts('clients', 'CLI-1', [['paid', 100000], ['due', -100000]])) },
      { id: 'PAY-3', date: '2026-07-12', project: P, type: 'গ্রহণ', party: 'Rahim', amount: 200000, method: 'Cash', note: '3rd', posted: posts('projects', 'PRJ-1', [['received', 200000]]).concat(posts('clients', 'CLI-1', [['paid', 200000], ['due', -200000]])) },
      { id: 'PAY-4', date: '2026-07-14', project: P, type: 'প্রদান', party: 'Dealer', amount: 20000, method: 'Cash', note: '', posted: posts('suppliers', 'SUP-1', [['due', -20000]]) },
      { id: 'PAY-5', date: '2026-07-18', project: P, type: 'প্রদান', party: 'Karim', amount: 5000, method: 'Cash', note: 'week', posted: posts('workers', 'WOR-1', [['paid', 5000], ['due', -5000]]) }
    ],
    expenses: [],
    settings: { company: 'Padma <Builders>', phone: '01711', address: 'Sylhet', license: 'L-1' }
  };
}

async function open(t, options = {}) {
  return app.open(t, {
    signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', ...options,
    storage: { [KEYS.lang]: options.lang || 'en', [KEYS.db]: books(), ...options.storage }
  });
}

async function go(page, id) {
  await page.locator(`#nav [data-page="${id}"]`).click();
}

function statementRows(page) {
  return page.locator('#statement tr').evaluateAll(trs => trs.filter(tr => tr.closest('tbody, tfoot') || tr.classList.contains('opening'))
    .map(tr => [tr.className, ...Array.from(tr.cells, td => td.textContent)]));
}

test('a statement per party: opening, movements with a running balance, closing equal to the row\'s due', async t => {
  const cases = [
    ['clients', 0, 800000, [
      ['2026-06-25', 'Received • Bank • 1st • ' + P, 100000, 0, 700000],
      ['2026-07-05', 'Received • Bank • 2nd • ' + P, 100000, 0, 600000],
      ['2026-07-12', 'Received • Cash • 3rd • ' + P, 200000, 0, 400000]], 400000],
    ['suppliers', 0, 0, [
      ['2026-07-03', 'Purchases • Cement 100 bag • ' + P, 40000, 0, 40000],
      ['2026-07-10', 'Purchases • Cement 100 bag • ' + P, 30000, 0, 70000],
      ['2026-07-14', 'Paid out • Cash • ' + P, 0, 20000, 50000]], 50000],
    ['workers', 0, 7000, [['2026-07-18', 'Paid out • Cash • week • ' + P, 0, 5000, 2000]], 2000]
  ];
  for (const [member, at, opening, moves, due] of cases) {
    await t.test(member, async t => {
      const page = await open(t);
      await go(page, member);
      const row = page.locator(`#main tbody tr[data-at="${at}"]`);
      const rowDue = (await row.locator('td').allTextContents()).at(-2);
      await row.locator('.statement').click();
      assert.equal(await page.locator('#statement .statementparty b').textContent(), books()[member][at].name);
      const rows = await statementRows(page);
      const amount = n => (n ? tk(n) : '');
      assert.deepEqual(rows, [['opening', '', 'Opening balance', '', '', tk(opening)]]
        .concat(moves.map(([d, what, got, gave, bal]) => ['movement', d, what, amount(got), amount(gave), tk(bal)]))
        .concat([['closing', '2026-07-20', 'Closing balance (due now)', '', '', tk(due)]]));
      assert.equal(rows.at(-1).at(-1), rowDue, 'the closing balance is the due of the party\'s row');
    });
  }
});

test('the period: opening at its start, the movements inside it, later ones summed, the closing unchanged', async t => {
  const page = await open(t);
  await go(page, 'clients');
  await page.locator('#main tbody tr[data-at="0"] .statement').click();
  await page.locator('#statementPeriod').selectOption('range');
  assert.equal(await page.locator('#statementRange').isVisible(), true);
  await page.locator('#statementFrom').fill('2026-07-01');
  await page.locator('#statementTo').fill('2026-07-10');
  assert.deepEqual(await statementRows(page), [
    ['opening', '2026-07-01', 'Opening balance', '', '', tk(700000)],
    ['movement', '2026-07-05', 'Received • Bank • 2nd • ' + P, tk(100000), '', tk(600000)],
    ['later', '2026-07-10', 'Movements after this period', '', '', tk(-200000)],
    ['closing', '2026-07-20', 'Closing balance (due now)', '', '', tk(400000)]
  ]);
  await page.locator('#statementPeriod').selectOption('last');
  assert.deepEqual((await statementRows(page)).map(r => r[0]), ['opening', 'movement', 'later', 'closing'], 'June');
  await page.locator('#statementPeriod').selectOption('month');
  await page.locator('#statementMonth').fill('2026-05');
  const may = await statementRows(page);
  assert.deepEqual(may.map(r => r[0]), ['opening', 'later', 'closing']);
  assert.equal(await page.locator('#statement .notice').textContent(), 'No movements in this period');
});

test('the statement prints with the business header and exports as CSV, in the current language', async t => {
  const page = await open(t, { lang: 'bn' });
  await go(page, 'suppliers');
  await page.locator('#main tbody tr[data-at="0"] .statement').click();
  await recordWindows(page);
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('#statementPrint').click()]);
  await popup.waitForLoadState();
  const opened = await page.evaluate(() => window.opened);
  assert.equal(opened[0].printed.length, 1, 'print is called by the finished document');
  const html = opened[0].printed[0];
  assert.match(html, /<h2>Padma &lt;Builders&gt;<\/h2>/);
  assert.match(html, /<b>হিসাব বিবরণী<\/b><br>Dealer<br>019<br>সব তারিখ/);
  assert.match(html, /প্রারম্ভিক জের/);
  assert.equal((html.match(/<tr>/g) || []).length, 1 + 1 + 3 + 1, 'head, opening, three movements, closing');

  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#statementCsv').click()]);
  assert.equal(download.suggestedFilename(), 'Movra-statement-Dealer-2026-07-20.csv');
  const csv = fs.readFileSync(await download.path(), 'utf8');
  assert.equal(csv, '\uFEFFতারিখ,বিবরণ,পেলাম,দিলাম,জের\r\n,প্রারম্ভিক জের,,,0\r\n' +
    `2026-07-03,ক্রয় • Cement 100 bag • ${P},40000,,40000\r\n2026-07-10,ক্রয় • Cement 100 bag • ${P},30000,,70000\r\n` +
    `2026-07-14,প্রদান • Cash • ${P},,20000,50000\r\n2026-07-20,সমাপনী জের (বর্তমান বকেয়া),,,50000\r\n`);
});

test('the dues page: who owes us, largest first, with the last payment; whom we owe; totals; statements', async t => {
  const page = await open(t);
  await go(page, 'dues');
  const order = await page.locator('#nav .navbtn').evaluateAll(bs => bs.map(b => b.dataset.page));
  assert.equal(order[order.indexOf('payments') + 1], 'dues', 'after payments');
  const cells = sel => page.locator(`${sel} tbody tr`).evaluateAll(trs => trs.map(tr =>
    Array.from(tr.cells).filter(td => !td.classList.contains('actions')).map(td => td.textContent)));
  assert.deepEqual(await cells('#owedUs'), [
    ['Rahim', tk(400000), '+880 1711-000001', P, '2026-07-12', '8'],
    ['Karim & <Sons>', tk(50000), '', P, '2026-07-15', '5']
  ]);
  assert.deepEqual(await cells('#weOwe'), [['Dealer', tk(50000), 'Supplier', '019'], ['Karim', tk(2000), 'Worker', '018']]);
  assert.deepEqual(await page.locator('#main .stat .value').allTextContents(), [tk(450000), tk(52000)]);
  assert.deepEqual(await page.locator('#main tfoot td').allTextContents(), ['Total', tk(450000), '', '', '', '', '', 'Total', tk(52000), '', '', '']);
  await page.locator('#weOwe tbody tr').nth(1).locator('.statement').click();
  assert.equal(await page.locator('#statement .statementparty b').textContent(), 'Karim');
  assert.equal((await statementRows(page)).at(-1).at(-1), tk(2000));
});

test('the reminder: a polite text in the language\'s digits, copied, with SMS and call links', async t => {
  for (const [lang, text] of [
    ['en', 'Dear Rahim, a gentle reminder that ৳ 4,00,000 is due to Padma <Builders>. We would be grateful if you could pay at your convenience. Thank you. Padma <Builders>, 01711'],
    ['bn', 'প্রিয় Rahim, Padma <Builders>-এর কাছে আপনার বকেয়া ৳ ৪,০০,০০০। সুবিধামতো সময়ে পরিশোধ করার বিনীত অনুরোধ রইল। ধন্যবাদ। Padma <Builders>, 01711']
  ]) {
    await t.test(lang, async t => {
      const page = await open(t, { lang, context: { permissions: ['clipboard-read', 'clipboard-write'] } });
      await go(page, 'dues');
      await page.locator('#owedUs tbody tr').first().locator('.reminder').click();
      assert.equal(await page.locator('#reminderText').inputValue(), text);
      await page.locator('#reminderCopied').filter({ hasText: /./ }).waitFor();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), text);
      assert.equal(await page.locator('#reminderSms').getAttribute('href'), 'sms:+8801711000001?body=' + encodeURIComponent(text));
      assert.equal(await page.locator('#reminderCall').getAttribute('href'), 'tel:+8801711000001');
      await page.locator('#modalRoot .close').click();
      await page.locator('#owedUs tbody tr').nth(1).locator('.reminder').click();
      assert.equal(await page.locator('#reminderSms').count(), 0, 'no phone, no links');
    });
  }
});

test('a statement of a party whose id another record shares first has no movements, and its closing is its due', async t => {
  const db = books();
  db.clients.push({ ...db.clients[0], due: 7 });
  const page = await open(t, { storage: { [KEYS.db]: db } });
  await go(page, 'clients');
  await page.locator('#main tbody tr[data-at="3"] .statement').click();
  assert.deepEqual((await statementRows(page)).map(r => [r[0], r.at(-1)]), [['opening', tk(7)], ['closing', tk(7)]]);
});
