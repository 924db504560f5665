'use strict';
// Running bills: a project billed three times and finally, receipts settling the bills, corrections and
// refused deletions, the dues page and its reminder, the report, dashboard, print, settings and backups.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storedDB, committed, sleep } = require('./harness');
const { submit, saveSettings, recordWindows } = require('./readers');

const app = setup();

const NOW = '2026-07-20T10:00:00+06:00';
const MONEY = new Intl.NumberFormat('bn-BD');
const tk = n => '৳ ' + MONEY.format(n);
const QTY = new Intl.NumberFormat('en-IN', { maximumFractionDigits: 3 });
const P = 'পদ্মা টাওয়ার';
const Q = 'যমুনা ভিলা';

const ESTIMATES = [
  { id: 'E1', date: '2026-04-01', project: P, item: 'RCC কাজ', unit: 'cft', qty: 1000, rate: 1200, total: 1200000 },
  { id: 'E2', date: '2026-04-01', project: 'Padma Tower', item: 'Brick work', unit: 'sft', qty: 5000, rate: 145, total: 725000 },
  { id: 'E3', date: '2026-04-01', project: P, item: 'Plaster', unit: 'sft', qty: 8000, rate: 38.5, total: 308000 },
  { id: 'E9', date: '2026-04-01', project: Q, item: 'Tiles', unit: 'sft', qty: 900, rate: 190, total: 171000 }
];

// A contract of ৳ 30,00,000 with nothing billed or paid; the rates at source set in the settings.
function books(extra = {}) {
  return {
    projects: [
      { id: 'PRJ-1', nameBn: P, nameEn: 'Padma Tower', client: 'Rahim', phone: '017', location: 'Sylhet', contract: 3000000, received: 0, start: '2026-04-01', end: '', progress: 60, status: 'চলমান', image: 'assets/project-house.svg', note: '' },
      { id: 'PRJ-2', nameBn: Q, nameEn: 'Jamuna Villa', client: 'Karim', phone: '018', location: 'Dhaka', contract: 500000, received: 0, start: '2026-04-01', end: '', progress: 10, status: 'চলমান', image: 'assets/project-villa.svg', note: '' }
    ],
    materials: [],
    clients: [
      { id: 'CLI-1', name: 'Rahim', phone: '01711000001', address: 'Sylhet', project: P, contract: 3000000, paid: 0, due: 3000000 },
      { id: 'CLI-2', name: 'Karim', phone: '', address: 'Dhaka', project: Q, contract: 500000, paid: 0, due: 500000 }
    ],
    estimates: ESTIMATES,
    purchases: [], workers: [], suppliers: [], payments: [], expenses: [],
    settings: { company: 'Padma <Builders>', phone: '01711', address: 'Sylhet', license: 'L-1', retentionRate: 5, aitRate: 7, vatRate: 7.5 },
    ...extra
  };
}

// The walk: three running bills and a final one. Quantities per estimate line (E1 goes past its
// estimate in the third bill), a line of its own in the third, an advance of ৳ 1,00,000 recovered in
// each running bill; 5 % retention, 7 % AIT and 7.5 % VAT, each rounded to whole taka.
const RATE = { E1: 1200, E2: 145, E3: 38.5 };
const ITEM = { E1: ['RCC কাজ', 'cft'], E2: ['Brick work', 'sft'], E3: ['Plaster', 'sft'] };
const WALK = [
  {
    no: 1, date: '2026-05-05', qty: { E1: 250.5, E2: 1200 }, prev: { E1: 0, E2: 0, E3: 0 }, advance: 100000, final: false,
    gross: 474600, retention: 23730, ait: 33222, vat: 35595, net: 282053,
    words: ['দুই লক্ষ বিরাশি হাজার তিপ্পান্ন টাকা মাত্র', 'Two Lakh Eighty-Two Thousand Fifty-Three Taka only']
  },
  {
    no: 2, date: '2026-06-05', qty: { E1: 400, E2: 1800, E3: 2333 }, prev: { E1: 250.5, E2: 1200, E3: 0 }, advance: 100000, final: false,
    gross: 830820.5, retention: 41541, ait: 58157, vat: 62312, net: 568810.5,
    words: ['পাঁচ লক্ষ আটষট্টি হাজার আটশত দশ টাকা পঞ্চাশ পয়সা মাত্র', 'Five Lakh Sixty-Eight Thousand Eight Hundred Ten Taka and Fifty Paisa only']
  },
  {
    no: 3, date: '2026-07-05', qty: { E1: 400, E2: 1500, E3: 4000 }, prev: { E1: 650.5, E2: 3000, E3: 2333 }, advance: 100000, final: false,
    own: { item: 'Parapet', unit: 'rft', qty: 60, rate: 950 }, over: ['E1'],
    gross: 908500, retention: 45425, ait: 63595, vat: 68138, net: 631342,
    words: ['ছয় লক্ষ একত্রিশ হাজার তিনশত বিয়াল্লিশ টাকা মাত্র', 'Six Lakh Thirty-One Thousand Three Hundred Forty-Two Taka only']
  },
  {
    no: 4, date: '2026-07-18', qty: { E2: 500, E3: 1667 }, prev: { E1: 1050.5, E2: 4500, E3: 6333 }, advance: 0, final: true, over: ['E1'],
    gross: 136679.5, retention: 6834, ait: 9568, vat: 10251, net: 110026.5,
    words: ['এক লক্ষ দশ হাজার ছাব্বিশ টাকা পঞ্চাশ পয়সা মাত্র', 'One Lakh Ten Thousand Twenty-Six Taka and Fifty Paisa only']
  }
];

// The record the form stores for a bill of the walk (its id aside).
function walkRecord(w, id) {
  const lines = Object.entries(w.qty).map(([e, qty]) => ({ estimate: e, item: ITEM[e][0], unit: ITEM[e][1], rate: RATE[e], qty }));
  if (w.own) lines.push({ estimate: '', ...w.own });
  return {
    id, no: w.no, date: w.date, project: P, client: 'Rahim', lines, gross: w.gross, retentionRate: 5, retention: w.retention,
    advance: w.advance, aitRate: 7, ait: w.ait, vatRate: 7.5, vat: w.vat, net: w.net, received: 0, final: w.final, note: ''
  };
}

const WALKED = WALK.map((w, i) => walkRecord(w, 'BIL-' + (i + 1)));

async function open(t, options = {}) {
  return app.open(t, {
    signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', store: false, ...options,
    storage: { [KEYS.lang]: options.lang || 'en', [KEYS.db]: options.books || books(), ...options.storage }
  });
}

const go = (page, id) => page.locator(`#nav [data-page="${id}"]`).click();

// The cells of the table rows under `sel`, the action buttons left out.
const cells = (page, sel) => page.locator(`${sel} tbody tr`).evaluateAll(trs => trs.map(tr =>
  Array.from(tr.cells).filter(td => !td.classList.contains('actions')).map(td => td.textContent)));

// The reminder text of the client row `n` of the dues page.
async function reminder(page, n = 0) {
  await go(page, 'dues');
  await page.locator('#owedUs tbody tr').nth(n).locator('.reminder').click();
  const text = await page.locator('#reminderText').inputValue();
  await page.locator('#modalRoot .close').click();
  return text;
}

test('three running bills and a final bill: previous quantities, deductions, rounding, net in words; the dues follow', async t => {
  const page = await open(t);
  const order = await page.locator('#nav .navbtn').evaluateAll(bs => bs.map(b => b.dataset.page));
  assert.equal(order[order.indexOf('estimates') + 1], 'bills', 'right after the estimates');

  // Before: the whole unbilled contract is asked for.
  await go(page, 'dues');
  assert.deepEqual((await cells(page, '#owedUs'))[0].slice(0, 2), ['Rahim', tk(3000000)]);
  assert.match(await reminder(page), /৳ 30,00,000 is due to Padma <Builders>\./);

  await go(page, 'bills');
  assert.equal(await page.locator('#main .notice').textContent(), 'No bills yet');
  for (const w of WALK) {
    await t.test(`bill ${w.no}`, async () => {
      await page.locator('#newBill').click();
      // The second project's lines first: the form follows the project chosen.
      await page.locator('#billProject').selectOption(Q);
      assert.deepEqual(await page.locator('.billLine').evaluateAll(rs => rs.map(r => r.dataset.estimate)), ['E9']);
      assert.equal(await page.locator('#billClient').inputValue(), 'Karim');
      await page.locator('#billProject').selectOption(P);
      assert.equal(await page.locator('#billClient').inputValue(), 'Rahim', 'the project\'s client');
      assert.equal(await page.locator('#billTitle').textContent(), 'Bill No. ' + w.no);
      const rows = await page.locator('.billLine').evaluateAll(rs => rs.map(r => [r.dataset.estimate, r.cells[4].textContent]));
      assert.deepEqual(rows, ['E1', 'E2', 'E3'].map(e => [e, QTY.format(w.prev[e])]), 'previous quantities from earlier bills');
      assert.deepEqual([await page.locator('#billRetention').inputValue(), await page.locator('#billAit').inputValue(),
        await page.locator('#billVat').inputValue()], ['5', '7', '7.5'], 'rates from the settings');
      await page.locator('#billDate').fill(w.date);
      for (const [e, qty] of Object.entries(w.qty)) await page.locator(`.billLine[data-estimate="${e}"] .billQty`).fill(String(qty));
      if (w.own) {
        await page.locator('#addBillLine').click();
        const own = page.locator('#billOwnLines tr').last();
        await own.locator('.ownItem').fill(w.own.item);
        await own.locator('.ownUnit').fill(w.own.unit);
        await own.locator('.ownRate').fill(String(w.own.rate));
        await own.locator('.billQty').fill(String(w.own.qty));
      }
      await page.locator('#billAdvance').fill(String(w.advance));
      if (w.final) await page.locator('#billFinal').check();
      assert.deepEqual(await page.locator('.billLine.over').evaluateAll(rs => rs.map(r => r.dataset.estimate)), w.over || [], 'past the estimate is marked');
      assert.equal(await page.locator('#billNet').textContent(), tk(w.net), 'figures follow the typing');
      assert.equal(await page.locator('#billWords').textContent(), 'In words: ' + w.words[1]);
      await submit(page, '#billForm');
      const stored = (await storedDB(page)).bills.at(-1);
      assert.match(stored.id, /^BIL-/);
      assert.deepEqual(stored, { ...walkRecord(w, stored.id) });
    });
  }

  // The bills page: newest first, figures, status, totals.
  assert.deepEqual(await cells(page, '#main table.billtable'), WALK.slice().reverse().map(w => [
    P, 'Rahim', String(w.no) + (w.final ? ' Final bill' : ''), w.date, tk(w.gross),
    tk(w.retention + w.advance + w.ait + w.vat), tk(w.net), tk(0), 'Open'
  ]));
  const sum = key => WALK.reduce((s, w) => s + w[key], 0);
  assert.deepEqual(await page.locator('#main tfoot td').allTextContents(),
    ['Total', '', '', '', tk(sum('gross')), tk(sum('gross') - sum('net')), tk(sum('net')), tk(0), '', '']);
  await page.locator('#billSearch').fill('2026-07');
  assert.equal(await page.locator('#main tbody tr:not(.hidden)').count(), 2);
  assert.equal(await page.locator('#main tfoot td').nth(6).textContent(), tk(631342 + 110026.5), 'totals follow the rows shown');

  // After: the bills' outstanding, the retention held and the unbilled rest of the contract.
  await go(page, 'dues');
  assert.deepEqual((await cells(page, '#owedUs'))[0].slice(0, 4),
    ['Rahim', tk(sum('net')), tk(sum('retention')), tk(3000000 - sum('gross'))]);
  assert.equal(await reminder(page),
    `Dear Rahim, a gentle reminder that ৳ ${new Intl.NumberFormat('en-IN').format(sum('net'))} is due to Padma <Builders> on running bills ` +
    'No. 1 of 2026-05-05, No. 2 of 2026-06-05, No. 3 of 2026-07-05, No. 4 of 2026-07-18. We would be grateful if you could pay at your convenience. Thank you. Padma <Builders>, 01711');
  assert.deepEqual((await cells(page, '#owedUs'))[1].slice(0, 4), ['Karim', tk(500000), '', ''], 'a client without bills as before');
});

// Adds a receipt through the quick-add form; `bill` is the choice to make, or undefined to keep the default.
async function addReceipt(page, amount, bill) {
  await page.clock.fastForward(1000);
  await go(page, 'payments');
  await page.locator('[data-addsimple="payments"]').click();
  await page.locator('#f_project').fill(P);
  await page.locator('#f_party').fill('Rahim');
  await page.locator('#f_amount').fill(String(amount));
  await page.locator('#f_method').fill('Bank');
  await page.locator('#f_note').fill('bill');
  if (bill !== undefined) await page.locator('#f_bill').selectOption(bill);
  const chosen = await page.locator('#f_bill').inputValue();
  await submit(page, '#simpleForm');
  return chosen;
}

const billOf = async (page, id) => (await storedDB(page)).bills.find(b => b.id === id);

test('receipts settle the bills past the retention; corrections and deletions take it back; a settled bill is not deleted', async t => {
  const page = await open(t, { books: books({ bills: WALKED }) });
  await go(page, 'payments');
  await page.locator('[data-addsimple="payments"]').click();
  await page.locator('#f_party').fill('Rahim');
  assert.equal(await page.locator('#f_bill').inputValue(), '', 'no project typed: no bill chosen');
  await page.locator('#f_project').fill(P);
  assert.deepEqual(await page.locator('#f_bill option').evaluateAll(os => os.map(o => o.value)), ['', 'BIL-1', 'BIL-2', 'BIL-3', 'BIL-4']);
  assert.equal(await page.locator('#f_bill').inputValue(), 'BIL-1', 'the oldest open bill');
  await page.locator('#f_type').selectOption('প্রদান');
  assert.equal(await page.locator('#f_bill').isVisible(), false, 'a payment made settles no bill');
  await page.locator('#modalRoot .close').click();

  // The net of bill 1: only its retention is left.
  assert.equal(await addReceipt(page, 282053), 'BIL-1');
  let stored = await storedDB(page);
  const r1 = stored.payments.at(-1);
  assert.equal(r1.bill, 'BIL-1');
  assert.deepEqual(r1.posted.at(-1), { member: 'bills', id: 'BIL-1', field: 'received', amount: 282053 });
  assert.equal((await billOf(page, 'BIL-1')).received, 282053);
  assert.equal(stored.clients[0].due, 3000000 - 282053, 'posting as before');

  // The next receipt goes to bill 2, the oldest open one now, and reaches into its retention.
  assert.equal(await addReceipt(page, 600000), 'BIL-2');
  // The retention of bill 1, chosen by hand: settled.
  assert.equal(await addReceipt(page, 23730, 'BIL-1'), 'BIL-1');
  stored = await storedDB(page);
  const r3 = stored.payments[2];
  assert.deepEqual(stored.bills.map(b => b.received), [305783, 600000, 0, 0]);
  await go(page, 'bills');
  assert.deepEqual((await cells(page, '#main table.billtable')).map(r => r.slice(7)),
    [[tk(0), 'Open'], [tk(0), 'Open'], [tk(600000), 'Retention held'], [tk(305783), 'Settled']]);

  // A settled bill is no longer offered to a new receipt.
  await go(page, 'payments');
  await page.locator('[data-addsimple="payments"]').click();
  await page.locator('#f_party').fill('Rahim');
  await page.locator('#f_project').fill(P);
  assert.deepEqual(await page.locator('#f_bill option').evaluateAll(os => os.map(o => o.value)), ['', 'BIL-2', 'BIL-3', 'BIL-4']);
  assert.equal(await page.locator('#f_bill').inputValue(), 'BIL-3');
  await page.locator('#modalRoot .close').click();

  // Correcting receipt 2 to ৳ 6,20,000 settles bill 2 past its retention; its bill stays chosen.
  await page.locator('#main tr[data-at="1"] .editentry').click();
  assert.equal(await page.locator('#f_bill').inputValue(), 'BIL-2');
  await page.locator('#f_amount').fill('620000');
  await submit(page, '#simpleForm');
  assert.deepEqual((await storedDB(page)).bills.map(b => b.received), [305783, 620000, 0, 0]);

  // Bill 1 is refused deletion, naming the receipts that settled it; nothing changes.
  await go(page, 'bills');
  const dialogs = page.dialogs.length;
  await page.locator('.delBill[data-id="BIL-1"]').click();
  await committed(page);
  assert.equal(page.dialogs.length, dialogs + 1, 'one message, no question');
  assert.equal(page.dialogs.at(-1).message,
    `Bill No. 1 cannot be deleted: receipts ${r1.id} (2026-07-20, ৳ 2,82,053), ${r3.id} (2026-07-20, ৳ 23,730) settled it. Correct or delete those receipts first.`);
  assert.equal((await storedDB(page)).bills.length, 4);

  // Deleting receipt 3 takes its amount back from bill 1: only the retention is outstanding again.
  await go(page, 'payments');
  await page.locator('#main tr[data-at="2"] .delentry').click();
  await committed(page);
  assert.deepEqual((await storedDB(page)).bills.map(b => b.received), [282053, 620000, 0, 0]);
  assert.equal((await storedDB(page)).payments.some(p => p.id === r3.id), false);

  // A bill no receipt settled is deleted, and kept in the history.
  await go(page, 'bills');
  await page.locator('.delBill[data-id="BIL-4"]').click();
  await committed(page);
  stored = await storedDB(page);
  assert.deepEqual(stored.bills.map(b => b.id), ['BIL-1', 'BIL-2', 'BIL-3']);
  assert.deepEqual(stored.history.at(-1).before, WALKED[3]);
  assert.equal(await page.locator('#main tbody tr').count(), 3);
});

test('the dues page, reminder, report and dashboard after receipts', async t => {
  const bills = WALKED.map(b => ({ ...b }));
  bills[0].received = 282053; // only its retention outstanding
  bills[1].received = 620000; // settled past its retention
  for (const lang of ['en', 'bn']) {
    await t.test(lang, async t => {
      const page = await open(t, { lang, books: books({ bills }) });
      await go(page, 'dues');
      const outstanding = 631342 + 110026.5;
      const held = 23730 + 45425 + 6834;
      assert.deepEqual((await cells(page, '#owedUs'))[0].slice(0, 4), ['Rahim', tk(outstanding), tk(held), tk(3000000 - 2350600)]);
      assert.equal(await page.locator('#main .stat .value').first().textContent(), tk(outstanding + 500000));
      assert.equal(await reminder(page), lang === 'en'
        ? 'Dear Rahim, a gentle reminder that ৳ 7,41,368.5 is due to Padma <Builders> on running bills No. 3 of 2026-07-05, No. 4 of 2026-07-18. We would be grateful if you could pay at your convenience. Thank you. Padma <Builders>, 01711'
        : 'প্রিয় Rahim, Padma <Builders>-এর চলতি বিল নং ৩ (2026-07-05), নং ৪ (2026-07-18) বাবদ আপনার বকেয়া ৳ ৭,৪১,৩৬৮.৫। সুবিধামতো সময়ে পরিশোধ করার বিনীত অনুরোধ রইল। ধন্যবাদ। Padma <Builders>, 01711');

      // The report: billed and tax at source of the bills dated in the period, per project too.
      await go(page, 'reports');
      const stats = () => page.locator('#main .cards .stat').evaluateAll(es => es.map(e => [e.querySelector('.label').textContent, e.querySelector('.value').textContent]));
      const billedLabel = lang === 'en' ? 'Billed' : 'বিল করা হয়েছে';
      const taxLabel = lang === 'en' ? 'Tax deducted at source' : 'উৎসে কর্তিত কর';
      assert.deepEqual((await stats()).slice(-2), [[billedLabel, tk(2350600)], [taxLabel, tk(33222 + 35595 + 58157 + 62312 + 63595 + 68138 + 9568 + 10251)]]);
      await page.locator('#reportPeriod').selectOption('this');
      assert.deepEqual((await stats()).slice(-2), [[billedLabel, tk(908500 + 136679.5)], [taxLabel, tk(63595 + 68138 + 9568 + 10251)]]);
      assert.match(await page.locator('#main .alerts').first().locator('.alert').first().textContent(),
        new RegExp(`${billedLabel}: ${tk(1045179.5)} • ${taxLabel}: ${tk(151552)}`));

      await go(page, 'dashboard');
      const dash = await stats();
      assert.deepEqual(dash.at(-1), [lang === 'en' ? 'Open bills' : 'অপরিশোধিত বিল', tk(outstanding)]);
    });
  }
});

test('the bill print: business head, lines to date, deductions with rates, net in figures and words, in the current language', async t => {
  for (const [lang, title, words, heads, deduction] of [
    ['bn', 'চলতি বিল নং ২', 'কথায়: ' + WALK[1].words[0], 'কাজ/আইটেম', 'জামানত (৫%)'],
    ['en', 'Running Bill No. 2', 'In words: ' + WALK[1].words[1], 'Work / Item', 'Retention (5%)']
  ]) {
    await t.test(lang, async t => {
      const page = await open(t, { lang, books: books({ bills: WALKED }) });
      await go(page, 'bills');
      await recordWindows(page);
      const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('.billPrint[data-id="BIL-2"]').click()]);
      await popup.waitForLoadState();
      const html = (await page.evaluate(() => window.opened))[0].printed[0];
      assert.match(html, /<h2>Padma &lt;Builders&gt;<\/h2>/);
      assert.ok(html.includes(`<div class="title">${title}</div>`), 'number and kind');
      assert.ok(html.includes(`<div class="words">${words}</div>`));
      assert.ok(html.includes(`<th>${heads}</th>`));
      assert.ok(html.includes(deduction));
      assert.ok(html.includes('Sylhet'), 'the project\'s location');
      const rows = await popup.locator('table:not(.figures) tr').evaluateAll(trs => trs.slice(1).map(tr => Array.from(tr.cells, c => c.textContent)));
      const d = lang === 'en' ? n => new Intl.NumberFormat('en-IN', { maximumFractionDigits: 3 }).format(n) : n => new Intl.NumberFormat('bn-BD', { maximumFractionDigits: 3 }).format(n);
      const m = n => '৳ ' + (lang === 'en' ? new Intl.NumberFormat('en-IN') : MONEY).format(n);
      assert.deepEqual(rows[0], ['RCC কাজ', 'cft', m(1200), d(1000), d(250.5), d(400), d(650.5), m(480000)]);
      assert.deepEqual(rows[2], ['Plaster', 'sft', m(38.5), d(8000), d(0), d(2333), d(2333), m(89820.5)]);
      assert.equal(rows.length, 3);
      assert.equal(await popup.locator('tr.net td').last().textContent(), m(568810.5));
      await popup.close();
      // The final bill says so; work billed before and not in it shows with this bill's quantity 0.
      const [last] = await Promise.all([page.waitForEvent('popup'), page.locator('.billPrint[data-id="BIL-4"]').click()]);
      await last.waitForLoadState();
      assert.equal(await last.locator('.title').textContent(), lang === 'en' ? 'Final Bill (Bill No. 4)' : 'চূড়ান্ত বিল (বিল নং ৪)');
      const lines = await last.locator('table:not(.figures) tr').evaluateAll(trs => trs.slice(1).map(tr => Array.from(tr.cells, c => c.textContent)));
      assert.deepEqual(lines.map(l => [l[0], l[5], l[6]]), [['Brick work', d(500), d(5000)], ['Plaster', d(1667), d(8000)], ['RCC কাজ', d(0), d(1050.5)]]);
      await last.close();
    });
  }
});

test('a bill corrected keeps its number, what receipts settled and its history; bad input is told and nothing stored', async t => {
  const bills = WALKED.map(b => ({ ...b }));
  bills[2].received = 1000;
  const page = await open(t, { books: books({ bills }) });
  await go(page, 'bills');
  await page.locator('.editBill[data-id="BIL-3"]').click();
  assert.equal(await page.locator('#billProject').isDisabled(), true);
  assert.equal(await page.locator('.billLine[data-estimate="E3"] .billQty').inputValue(), '4000');
  assert.equal(await page.locator('.billLine[data-estimate="E3"]').evaluate(r => r.cells[4].textContent), QTY.format(2333), 'earlier bills only');
  await page.locator('.billLine[data-estimate="E3"] .billQty').fill('3900');
  await submit(page, '#billForm');
  const stored = await storedDB(page);
  const after = stored.bills[2];
  assert.deepEqual([after.id, after.no, after.received, after.gross, after.lines[2].qty], ['BIL-3', 3, 1000, 908500 - 3850, 3900]);
  assert.deepEqual(stored.history.at(-1), { ...stored.history.at(-1), action: 'edit', collection: 'bills', id: 'BIL-3', before: bills[2], after });
  // The next bill's previous quantity follows the correction.
  await page.locator('.editBill[data-id="BIL-4"]').click();
  assert.equal(await page.locator('.billLine[data-estimate="E3"]').evaluate(r => r.cells[4].textContent), QTY.format(2333 + 3900));
  await page.locator('#modalRoot .close').click();

  // Faults are told in the form and nothing is stored.
  const before = JSON.stringify((await storedDB(page)).bills);
  await page.locator('#newBill').click();
  const fault = async () => {
    await page.locator('#billForm [type=submit]').click();
    return page.locator('#billError').textContent();
  };
  assert.equal(await fault(), 'Give at least one line a quantity.');
  await page.locator('.billLine[data-estimate="E1"] .billQty').fill('-2');
  assert.equal(await fault(), 'Quantities, rates and the advance must be numbers of 0 or more.');
  await page.locator('.billLine[data-estimate="E1"] .billQty').fill('1');
  await page.locator('#billVat').fill('101');
  assert.equal(await fault(), 'Rates must be from 0 to 100.');
  await page.locator('#billVat').fill('0');
  await page.locator('#billAdvance').fill('5000');
  assert.equal(await fault(), 'The deductions exceed the gross: the net would be below 0.');
  await page.locator('#billAdvance').fill('0');
  await page.locator('#addBillLine').click();
  await page.locator('#billOwnLines .billQty').fill('3');
  assert.equal(await fault(), 'Name the work of each line of your own.');
  assert.match(await page.locator('#billFinalNote').textContent(), /already has its final bill \(Bill No\. 4\)/);
  assert.equal(JSON.stringify((await storedDB(page)).bills), before);
});

test('settings: the rates at source are saved as numbers, 0 until set; a rate past 100 is refused', async t => {
  const page = await open(t, { books: books({ settings: { company: 'C', phone: '', address: '', license: '' } }) });
  await go(page, 'settings');
  assert.deepEqual([await page.locator('#setRetentionRate').inputValue(), await page.locator('#setAitRate').inputValue(), await page.locator('#setVatRate').inputValue()], ['0', '0', '0']);
  await go(page, 'bills');
  await page.locator('#newBill').click();
  assert.equal(await page.locator('#billRetention').inputValue(), '0');
  await page.locator('#modalRoot .close').click();
  await go(page, 'settings');
  await page.locator('#setRetentionRate').fill('10');
  await page.locator('#setAitRate').fill('2.5');
  await page.locator('#setVatRate').fill('150');
  await saveSettings(page);
  assert.equal(page.dialogs.at(-1).message, 'Rates must be from 0 to 100');
  assert.deepEqual((await storedDB(page)).settings, { company: 'C', phone: '', address: '', license: '' }, 'nothing stored');
  await page.locator('#setVatRate').fill('');
  await saveSettings(page);
  await committed(page);
  assert.deepEqual((await storedDB(page)).settings, { company: 'C', phone: '', address: '', license: '', retentionRate: 10, aitRate: 2.5, vatRate: 0, subRetentionRate: 0, planTolerance: 5 });
});

// Restores `content` through the backup page and resolves with the alert it ends with.
async function restore(page, content) {
  const count = page.dialogs.length;
  await page.locator('#restoreFile').setInputFiles({ name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(content, 'utf8') });
  for (let i = 0; i < 200 && page.dialogs.length === count; i++) await sleep(25);
  return page.dialogs.at(-1).message;
}

test('backups carry the bills; older backups restore without them; a malformed bills list is refused', async t => {
  const page = await open(t, { books: books({ bills: WALKED }) });
  await go(page, 'backup');
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#backupBtn').click()]);
  const saved = JSON.parse(require('node:fs').readFileSync(await file.path(), 'utf8'));
  assert.deepEqual(saved.bills, WALKED);

  const older = books();
  older.settings = { company: 'Old', phone: '', address: '', license: '' };
  assert.equal(await restore(page, JSON.stringify(older)), 'Backup restored');
  await committed(page);
  assert.equal((await storedDB(page)).bills, undefined);
  await go(page, 'bills');
  assert.equal(await page.locator('#main .notice').textContent(), 'No bills yet');
  await go(page, 'dues');
  assert.deepEqual((await cells(page, '#owedUs'))[0].slice(0, 2), ['Rahim', tk(3000000)]);

  await go(page, 'backup');
  assert.equal(await restore(page, JSON.stringify(saved)), 'Backup restored');
  await page.reload();
  assert.deepEqual((await storedDB(page)).bills, WALKED);
  await go(page, 'bills');
  assert.equal(await page.locator('#main tbody tr').count(), 4);

  await go(page, 'backup');
  for (const [name, bills] of [['an object', {}], ['a text', 'bills'], ['null', null], ['a bill that is null', [null]],
    ['a bill that is a list', [[1, 2]]], ['a bill whose net is no number', [{ id: 'B', net: { valueOf: 1, toString: 1 } }]]]) {
    await t.test(name, async () => {
      assert.equal(await restore(page, JSON.stringify({ ...saved, bills })), 'Invalid backup file');
      assert.deepEqual((await storedDB(page)).bills, WALKED, 'the books as they were');
    });
  }
});
