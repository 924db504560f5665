'use strict';
// Subcontracts: a brickwork gang given a work order of two lines, paid two advances, measured twice
// (previous quantities, retention, advance recovered, a line past its order), paid past the retention;
// a refused deletion, corrections with history, the dues page, the statement, the project account and
// report before and after, the printed bill in both languages, and backups.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { setup, KEYS, storedDB, committed, sleep } = require('./harness');
const { submit, saveSettings, recordWindows } = require('./readers');

const app = setup();

const NOW = '2026-07-20T10:00:00+06:00';
const tk = n => '৳ ' + new Intl.NumberFormat('bn-BD').format(n);
const P = 'পদ্মা টাওয়ার';

function books() {
  return {
    projects: [{ id: 'PRJ-1', nameBn: P, nameEn: 'Padma Tower', client: 'Rahim', phone: '017', location: 'Sylhet', contract: 3000000, received: 0, start: '2026-04-01', end: '', progress: 20, status: 'চলমান', image: 'assets/project-house.svg', note: '' }],
    materials: [], clients: [], estimates: [], purchases: [],
    // A worker of another name and a supplier: payments to them post as before.
    workers: [{ id: 'WRK-1', date: '2026-04-01', name: 'Karim', phone: '', role: 'Helper', project: P, daily: 700, present: 0, paid: 0, due: 0 }],
    suppliers: [{ id: 'SUP-1', name: 'Rod House', phone: '', category: 'Rod', due: 5000 }],
    payments: [], expenses: [],
    settings: { company: 'Padma <Builders>', phone: '01711', address: 'Sylhet', license: 'L-1' }
  };
}

async function open(t) {
  return app.open(t, {
    signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', store: false,
    storage: { [KEYS.lang]: 'en', [KEYS.db]: books() }
  });
}

const go = (page, id) => page.locator(`#nav [data-page="${id}"]`).click();

const cells = (page, sel) => page.locator(`${sel} tbody tr`).evaluateAll(trs => trs.map(tr =>
  Array.from(tr.cells).filter(td => !td.classList.contains('actions')).map(td => td.textContent)));

// A payment made to `party` through the payments form; `bill` the measured bill to choose (undefined keeps
// the one offered). Resolves with the bill that was chosen and the options offered.
async function pay(page, date, party, amount, bill) {
  await go(page, 'payments');
  await page.locator('[data-addsimple="payments"]').click();
  await page.locator('#f_date').fill(date);
  await page.locator('#f_project').fill(P);
  await page.locator('#f_type').selectOption('প্রদান');
  await page.locator('#f_party').fill(party);
  await page.locator('#f_amount').fill(String(amount));
  await page.locator('#f_method').fill('Cash');
  await page.locator('#f_note').fill('gang');
  const offered = await page.locator('#f_subBill option').evaluateAll(os => os.map(o => o.value));
  if (bill !== undefined) await page.locator('#f_subBill').selectOption(bill);
  const chosen = await page.locator('#f_subBill').inputValue();
  await submit(page, '#simpleForm');
  return { chosen, offered };
}

// The measured bill form of the order: quantities per order line, advance recovered (undefined keeps the
// default), then the figures it shows before saving.
async function measure(page, orderId, date, qty, advance) {
  await go(page, 'subcontracts');
  await page.locator(`.newSubBill[data-id="${orderId}"]`).click();
  const form = {
    prev: await page.locator('.subBillLine').evaluateAll(rs => rs.map(r => [r.dataset.line, r.cells[3].textContent, r.cells[4].textContent])),
    advance: await page.locator('#subBillAdvance').inputValue()
  };
  await page.locator('#subBillDate').fill(date);
  for (const [line, q] of Object.entries(qty)) await page.locator(`.subBillLine[data-line="${line}"] .subBillQty`).fill(String(q));
  if (advance !== undefined) await page.locator('#subBillAdvance').fill(String(advance));
  form.over = await page.locator('.subBillLine.over').evaluateAll(rs => rs.map(r => r.dataset.line));
  form.net = await page.locator('#subBillNet').textContent();
  form.words = await page.locator('#subBillWords').textContent();
  await submit(page, '#subBillForm');
  return form;
}

const sub = async page => (await storedDB(page)).subcontractors[0];
const subDues = page => page.locator('#subDues tr.subDueRow').evaluateAll(rs => rs.map(r =>
  [r.dataset.party, Number(r.dataset.outstanding), Number(r.dataset.retention), Number(r.dataset.advance)]));

// The project account's cost rows: [kind, cost, budget] and the margin.
async function account(page) {
  await go(page, 'projects');
  await page.locator('.projectAccount[data-id="PRJ-1"]').click();
  await page.locator('#projectAccount').waitFor();
  const rows = await page.locator('.accountcost tbody tr').evaluateAll(rs => rs.map(r => Array.from(r.cells).slice(0, 3).map(c => c.textContent)));
  const total = await page.locator('.accountcost tfoot td').first().textContent();
  return { rows, total, margin: await page.locator('#accountMargin').textContent() };
}

async function restore(page, content) {
  const count = page.dialogs.length;
  await page.locator('#restoreFile').setInputFiles({ name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(content, 'utf8') });
  for (let i = 0; i < 200 && page.dialogs.length === count; i++) await sleep(25);
  return page.dialogs.at(-1).message;
}

test('a brickwork gang: work order, advances, measured bills, payments past the retention, dues, statement, account, print, backups', async t => {
  const page = await open(t);
  const order = await page.locator('#nav .navbtn').evaluateAll(bs => bs.map(b => b.dataset.page));
  assert.equal(order[order.indexOf('attendance') + 1], 'subcontracts', 'right after the attendance register');

  // The project account before: a subcontract kind of cost with no budget (unset is 0).
  const before = await account(page);
  assert.deepEqual(before.rows.at(-1), ['Subcontract', tk(0), 'No budget set']);
  assert.equal(before.margin, tk(3000000));

  // The retention rate set for subcontracts becomes the order's default.
  await go(page, 'settings');
  assert.equal(await page.locator('#subRetentionRate').inputValue(), '0', '0 until set');
  await page.locator('#subRetentionRate').fill('5');
  await saveSettings(page);
  assert.equal((await storedDB(page)).settings.subRetentionRate, 5);

  // The subcontractor, its figures starting at 0.
  await go(page, 'subcontracts');
  assert.equal(await page.locator('#main h2').textContent(), 'Subcontracts');
  await page.locator('[data-addsimple="subcontractors"]').click();
  await page.locator('#f_date').fill('2026-05-01');
  for (const [k, v] of [['name', 'Jalal Sardar'], ['phone', '01812'], ['trade', 'Brickwork'], ['project', P], ['note', 'mason gang']]) await page.locator('#f_' + k).fill(v);
  await submit(page, '#simpleForm');
  const jalal = await sub(page);
  assert.match(jalal.id, /^SUB-/);
  assert.deepEqual({ ...jalal, id: '' }, { id: '', date: '2026-05-01', name: 'Jalal Sardar', phone: '01812', trade: 'Brickwork', project: P, note: 'mason gang', billed: 0, paid: 0, due: 0 });

  // The work order of two lines.
  await page.locator('#newWorkOrder').click();
  assert.equal(await page.locator('#orderParty').inputValue(), jalal.id);
  assert.equal(await page.locator('#orderProject').inputValue(), P, "the subcontractor's project");
  assert.equal(await page.locator('#orderRetention').inputValue(), '5', 'from the setting');
  await page.locator('#orderDate').fill('2026-05-01');
  const line = page.locator('#orderLines tr');
  for (const [i, [item, unit, rate, qty]] of [['10" brick wall', 'cft', 45, 2000], ['5" brick wall', 'sft', 28, 3000]].entries()) {
    if (i) await page.locator('#addOrderLine').click();
    await line.nth(i).locator('.lineItem').fill(item);
    await line.nth(i).locator('.lineUnit').fill(unit);
    await line.nth(i).locator('.lineRate').fill(String(rate));
    await line.nth(i).locator('.lineQty').fill(String(qty));
  }
  assert.equal(await page.locator('#orderTotal').textContent(), tk(174000));
  await submit(page, '#orderForm');
  const wo = (await storedDB(page)).workOrders[0];
  assert.match(wo.id, /^WO-/);
  assert.deepEqual({ ...wo, id: '' }, {
    id: '', no: 1, date: '2026-05-01', party: jalal.id, project: P, retentionRate: 5, note: '',
    lines: [{ item: '10" brick wall', unit: 'cft', rate: 45, qty: 2000 }, { item: '5" brick wall', unit: 'sft', rate: 28, qty: 3000 }]
  });

  // Two advances: payments made with no bill to settle. A worker's and a supplier's payments post as before.
  assert.deepEqual(await pay(page, '2026-05-03', 'Jalal Sardar', 10000), { chosen: '', offered: [''] });
  await pay(page, '2026-05-10', 'Jalal Sardar', 15000);
  await pay(page, '2026-05-10', 'Karim', 700);
  await pay(page, '2026-05-10', 'Rod House', 1000);
  let stored = await storedDB(page);
  assert.deepEqual([stored.subcontractors[0].paid, stored.subcontractors[0].due], [25000, -25000]);
  assert.deepEqual([stored.workers[0].paid, stored.workers[0].due, stored.suppliers[0].due], [700, -700, 4000]);
  assert.equal(stored.payments.some(p => 'subBill' in p), false, 'an advance stores no bill');
  await go(page, 'dues');
  assert.deepEqual(await subDues(page), [[jalal.id, 0, 0, 25000]], 'advances not yet recovered are owed to us');

  // Bill 1: part of each line; retention 5 %; of the ৳ 25,000 advances offered, ৳ 20,000 recovered.
  const b1 = await measure(page, wo.id, '2026-05-15', { 0: 1200, 1: 1000 }, 20000);
  assert.deepEqual(b1.prev, [['0', '2,000', '0'], ['1', '3,000', '0']]);
  assert.equal(b1.advance, '25000');
  assert.deepEqual(b1.over, []);
  assert.equal(b1.net, tk(57900));
  assert.equal(b1.words, 'In words: Fifty-Seven Thousand Nine Hundred Taka only');
  // Bill 2: previous quantities from bill 1; line 0 goes past its order; the rest of the advance.
  const b2 = await measure(page, wo.id, '2026-06-01', { 0: 900, 1: 1500.5 });
  assert.deepEqual(b2.prev, [['0', '2,000', '1,200'], ['1', '3,000', '1,000']]);
  assert.equal(b2.advance, '5000');
  assert.deepEqual(b2.over, ['0'], 'past the ordered quantity is marked');
  assert.equal(b2.net, tk(73388));
  stored = await storedDB(page);
  const [s1, s2] = stored.subBills;
  assert.deepEqual([s1, s2].map(b => ({ ...b, id: '', posted: undefined })), [
    { id: '', order: wo.id, no: 1, date: '2026-05-15', lines: [{ line: 0, qty: 1200 }, { line: 1, qty: 1000 }], gross: 82000, retentionRate: 5, retention: 4100, advance: 20000, net: 57900, paid: 0, note: '', posted: undefined },
    { id: '', order: wo.id, no: 2, date: '2026-06-01', lines: [{ line: 0, qty: 900 }, { line: 1, qty: 1500.5 }], gross: 82514, retentionRate: 5, retention: 4126, advance: 5000, net: 73388, paid: 0, note: '', posted: undefined }
  ]);
  assert.deepEqual(s2.posted, [{ member: 'subcontractors', id: jalal.id, field: 'billed', amount: 82514 }, { member: 'subcontractors', id: jalal.id, field: 'due', amount: 82514 }]);
  assert.deepEqual([stored.subcontractors[0].billed, stored.subcontractors[0].due], [164514, 139514]);

  // A third bill, corrected and deleted: what it posted goes with it, the history keeps both.
  await measure(page, wo.id, '2026-06-02', { 1: 10 });
  await page.locator('.editSubBill').first().click();
  assert.equal(await page.locator('#subBillTitle').textContent(), 'Measured Bill No. 3');
  await page.locator('.subBillLine[data-line="1"] .subBillQty').fill('20');
  await submit(page, '#subBillForm');
  assert.deepEqual([(await sub(page)).billed, (await storedDB(page)).subBills[2].gross], [164514 + 560, 560]);
  await page.locator('.delSubBill').first().click();
  await committed(page);
  stored = await storedDB(page);
  assert.deepEqual([stored.subBills.length, stored.subcontractors[0].billed, stored.subcontractors[0].due], [2, 164514, 139514]);
  assert.deepEqual(stored.history.slice(-2).map(h => [h.action, h.collection, h.before.gross]), [['edit', 'subBills', 280], ['delete', 'subBills', 560]]);

  // The page: the subcontractor's posted figures, the order, the bills newest first with their status.
  await go(page, 'subcontracts');
  assert.deepEqual((await cells(page, '#main table.rows'))[0].slice(-3), [tk(164514), tk(25000), tk(139514)]);
  assert.deepEqual(await cells(page, '#workOrders'), [['1', '2026-05-01', 'Jalal Sardar', P, tk(174000), tk(164514)]]);
  assert.deepEqual((await cells(page, '#subBills')).map(r => [r[2], r[8], r[10]]), [['2', tk(73388), 'Open'], ['1', tk(57900), 'Open']]);
  await go(page, 'dues');
  assert.deepEqual(await subDues(page), [[jalal.id, 57900 + 73388, 4100 + 4126, 0]]);

  // Payments: the oldest open bill is offered first; the retentions settle them.
  assert.deepEqual(await pay(page, '2026-06-05', 'Jalal Sardar', 57900), { chosen: s1.id, offered: ['', s1.id, s2.id] });
  assert.equal((await pay(page, '2026-06-10', 'Jalal Sardar', 73388)).chosen, s2.id, 'bill 1 holds only its retention now');
  const third = await pay(page, '2026-07-01', 'Jalal Sardar', 4100, s1.id);
  assert.equal(third.chosen, s1.id);
  assert.equal((await pay(page, '2026-07-10', 'Jalal Sardar', 4126, s2.id)).chosen, s2.id);
  stored = await storedDB(page);
  assert.deepEqual(stored.subBills.map(b => b.paid), [62000, 77514]);
  assert.equal(stored.payments.at(-1).subBill, s2.id);
  assert.deepEqual(stored.payments.at(-1).posted, [
    { member: 'subcontractors', id: jalal.id, field: 'paid', amount: 4126 }, { member: 'subcontractors', id: jalal.id, field: 'due', amount: -4126 },
    { member: 'subBills', id: s2.id, field: 'paid', amount: 4126 }]);
  assert.deepEqual([stored.subcontractors[0].paid, stored.subcontractors[0].due], [164514, 0]);
  await go(page, 'subcontracts');
  assert.deepEqual((await cells(page, '#subBills')).map(r => r[10]), ['Settled', 'Settled']);

  // Deleting a settled bill is refused, naming the payments; nothing changes.
  const told = page.dialogs.length;
  await page.locator(`.delSubBill[data-id="${s1.id}"]`).click();
  await committed(page);
  assert.equal(page.dialogs.length, told + 1, 'one message, no question');
  const [p1, p3] = [stored.payments[4], stored.payments[6]];
  assert.equal(page.dialogs.at(-1).message, `Measured bill No. 1 cannot be deleted: payments ${p1.id} (2026-06-05, ৳ 57,900), ${p3.id} (2026-07-01, ৳ 4,100) settled it. Correct or delete those payments first.`);
  assert.deepEqual((await storedDB(page)).subBills, stored.subBills);
  // Nor does the order or the subcontractor go while bills or orders name them.
  await page.locator('.delOrder').click();
  await page.locator('#main table.rows .delentry').click();
  await committed(page);
  assert.match(page.dialogs.at(-2).message, /^Work order No\. 1 cannot be deleted/);
  assert.match(page.dialogs.at(-1).message, /^Jalal Sardar cannot be deleted: work orders 1/);
  assert.equal((await storedDB(page)).subcontractors.length, 1);

  // A correction of the subcontractor keeps its posted figures and goes into the history; search and CSV.
  await page.locator('#main table.rows .editentry').click();
  assert.equal(await page.locator('#f_billed').count(), 0, 'figures are posted, never typed');
  await page.locator('#f_phone').fill('01899');
  await submit(page, '#simpleForm');
  stored = await storedDB(page);
  assert.deepEqual([stored.subcontractors[0].phone, stored.subcontractors[0].billed, stored.subcontractors[0].paid], ['01899', 164514, 164514]);
  assert.deepEqual([stored.history.at(-1).collection, stored.history.at(-1).before.phone], ['subcontractors', '01812']);
  await page.locator('#ledgerSearch').fill('nobody');
  assert.equal(await page.locator('#ledgerCount').textContent(), 'Showing 0 of 1');
  await page.locator('#ledgerSearch').fill('brick');
  const [csv] = await Promise.all([page.waitForEvent('download'), page.locator('#exportCsv').click()]);
  const csvText = fs.readFileSync(await csv.path(), 'utf8');
  assert.match(csvText, /Jalal Sardar/);
  assert.match(csvText, /164514/);

  // The dues page after: nothing outstanding, no retention, no advance; the statement from it.
  await go(page, 'dues');
  assert.deepEqual(await subDues(page), [[jalal.id, 0, 0, 0]]);
  await page.locator('#subDues .statement').click();
  const statement = await page.locator('#statementBody tr.movement').evaluateAll(rs => rs.map(r => [r.cells[0].textContent, r.cells[2].textContent, r.cells[3].textContent, r.cells[4].textContent]));
  assert.deepEqual(statement, [
    ['2026-05-03', '', tk(10000), tk(-10000)], ['2026-05-10', '', tk(15000), tk(-25000)],
    ['2026-05-15', tk(82000), '', tk(57000)], ['2026-06-01', tk(82514), '', tk(139514)],
    ['2026-06-05', '', tk(57900), tk(81614)], ['2026-06-10', '', tk(73388), tk(8226)],
    ['2026-07-01', '', tk(4100), tk(4126)], ['2026-07-10', '', tk(4126), tk(0)]
  ]);
  assert.match(await page.locator('#statementBody tr.movement').nth(3).textContent(), /Measured bill No\. 2 \(work order No\. 1\)/);
  await page.locator('#modalRoot .close').click();

  // The project account after: the bills' gross by bill date, a budget of its own, the margin.
  await go(page, 'projects');
  await page.locator('.editproject[data-id="PRJ-1"]').click();
  assert.equal(await page.locator('#budgetSubcontract').inputValue(), '0');
  await page.locator('#budgetSubcontract').fill('200000');
  await submit(page, '#projectForm');
  const after = await account(page);
  assert.deepEqual(after.rows.at(-1), ['Subcontract', tk(164514), tk(200000)]);
  assert.equal(after.total, tk(164514), 'payments to the gang are not cost a second time');
  assert.equal(after.margin, tk(3000000 - 164514 - (200000 - 164514)));
  const report = await page.evaluate(async () => {
    const { reportFigures } = await import('/js/figures/report.js');
    const { periodTest } = await import('/js/period.js');
    const { db } = await import('/js/state.js');
    const may = reportFigures(db, periodTest({ period: 'month', month: '2026-05' }));
    const all = reportFigures(db);
    return [may.subcontract, all.subcontract, all.lines[0].sub, all.profit];
  });
  assert.deepEqual(report, [82000, 164514, 164514, 0 - 164514], 'by bill date; profit less the subcontract');

  // The printed bill in both languages.
  await go(page, 'subcontracts');
  await recordWindows(page);
  for (const [lang, words] of [['en', 'Seventy-Three Thousand Three Hundred Eighty-Eight Taka only'], ['bn', null]]) {
    await page.locator(`[data-lang="${lang}"]:visible`).click();
    await page.locator(`.subBillPrint[data-id="${s2.id}"]`).click();
    const printed = await page.evaluate(() => window.opened.at(-1).printed[0]);
    const inWords = words || await page.evaluate(async () => (await import('/js/taka-in-words.js')).takaInWords(73388, 'bn'));
    assert.match(printed, new RegExp(inWords));
    assert.match(printed, lang === 'en' ? /Measured Bill No\. 2/ : /পরিমাপ বিল নং ২/);
    assert.match(printed, lang === 'en' ? /Work Order No\. 1/ : /কার্যাদেশ নং ১/);
    assert.match(printed, lang === 'en' ? /Jalal Sardar \(Brickwork\)/ : /Jalal Sardar/);
    assert.match(printed, /Padma &lt;Builders&gt;/, 'the business head, escaped');
    assert.match(printed, lang === 'en' ? /Site engineer's signature/ : /সাইট প্রকৌশলীর স্বাক্ষর/);
    const row = printed.match(/<tr class="over">.*?<\/tr>/)[0];
    assert.match(row, lang === 'en' ? /2,000.*1,200.*900.*2,100.*40,500/ : /২,০০০.*১,২০০.*৯০০.*২,১০০.*৪০,৫০০/, 'ordered, previous, this bill, to date, amount');
  }
  await page.locator('[data-lang="en"]:visible').click();

  // Backups carry the three lists; older backups restore without them; malformed ones are refused.
  await go(page, 'backup');
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#backupBtn').click()]);
  const saved = JSON.parse(fs.readFileSync(await file.path(), 'utf8'));
  stored = await storedDB(page);
  for (const m of ['subcontractors', 'workOrders', 'subBills']) assert.deepEqual(saved[m], stored[m]);
  for (const [name, patch] of [['subcontractors an object', { subcontractors: {} }], ['an order that is null', { workOrders: [null] }],
    ['an order whose lines are a text', { workOrders: [{ id: 'W', lines: 'x' }] }], ['a bill line that is a number', { subBills: [{ id: 'B', lines: [1] }] }]]) {
    await t.test(name, async () => {
      assert.equal(await restore(page, JSON.stringify({ ...saved, ...patch })), 'Invalid backup file');
      assert.deepEqual((await storedDB(page)).subBills, stored.subBills, 'the books as they were');
    });
  }
  const older = books();
  assert.equal(await restore(page, JSON.stringify(older)), 'Backup restored');
  await committed(page);
  assert.equal((await storedDB(page)).subBills, undefined);
  await go(page, 'subcontracts');
  assert.equal(await page.locator('#subBills .notice').textContent(), 'No measured bills yet');
  await go(page, 'dues');
  assert.equal(await page.locator('#subDues').count(), 0);
  await go(page, 'backup');
  assert.equal(await restore(page, JSON.stringify(saved)), 'Backup restored');
  await committed(page);
  assert.deepEqual((await storedDB(page)).subBills, stored.subBills);
});
