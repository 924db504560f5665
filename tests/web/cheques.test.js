'use strict';
// The cheque register: recording a cheque posts nothing; clearing records a receipt or payment made
// that posts; a bounce after clearing takes it back; refused steps change nothing; the dashboard's
// reminders, the cheques in hand under a statement, and backups with and without cheques.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { setup, BASE, KEYS, storedDB, committed, sleep } = require('./harness');
const { submit, recordWindows } = require('./readers');

const app = setup();

// Wednesday 16 December 2026, 10:00 in Dhaka.
const NOW = '2026-12-16T10:00:00+06:00';
const DAY = '2026-12-16';
const P = 'পদ্মা ভবন';
const MONEY = new Intl.NumberFormat('bn-BD');
const tk = n => '৳ ' + MONEY.format(n);

// A site whose client Rahim has paid 200,000 of 1,000,000 and owes one open bill; a dealer owed 150,000.
function books(extra = {}) {
  return {
    projects: [{ id: 'PRJ-1', nameBn: P, nameEn: 'Padma Tower', client: 'Rahim', phone: '017', location: 'Sylhet', contract: 1000000, received: 200000, start: '2026-01-01', end: '', progress: 40, status: 'চলমান', image: 'assets/project-house.svg', note: '' }],
    materials: [], estimates: [], purchases: [], expenses: [], workers: [],
    clients: [{ id: 'CLI-1', name: 'Rahim', phone: '017', address: '', project: P, contract: 1000000, paid: 200000, due: 800000 }],
    suppliers: [{ id: 'SUP-1', name: 'Dealer', phone: '019', category: 'Cement', due: 150000 }],
    payments: [],
    bills: [
      { id: 'BIL-1', no: 1, date: '2026-11-30', project: P, client: 'Rahim', lines: [], gross: 300000, retention: 15000, advance: 0, ait: 0, vat: 0, net: 285000, received: 0 },
      { id: 'BIL-0', no: 0, date: '2026-10-30', project: P, client: 'Rahim', lines: [], gross: 100000, retention: 0, advance: 0, ait: 0, vat: 0, net: 100000, received: 100000 }
    ],
    settings: { company: 'Padma Builders', phone: '01711', address: 'Sylhet', license: '' },
    ...extra
  };
}

function cheque(id, direction, fields = {}) {
  const got = fields.got || '2026-12-01';
  return {
    id, direction, no: id.replace('CHQ-', '00'), bank: 'Sonali', party: direction === 'in' ? 'Rahim' : 'Dealer', project: P,
    amount: 100000, date: '2026-12-14', got, status: 'hand', payment: '', bill: '', note: '', steps: [{ status: 'hand', date: got }], ...fields
  };
}

async function open(t, db, options = {}) {
  return app.open(t, {
    signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', ...options,
    storage: { [KEYS.lang]: options.lang || 'en', [KEYS.db]: db, ...options.storage }
  });
}

const go = (page, id) => page.locator(`#nav [data-page="${id}"]`).click();

const row = (page, id) => page.locator(`#chequeLists tr[data-id="${id}"]`);

// Presses the step button of the cheque's row, gives the date and saves; waits for the form to close.
async function step(page, id, to, date) {
  await row(page, id).locator(`.chequestep[data-step="${to}"]`).click();
  await page.locator('#chequeStepDate').fill(date);
  await submit(page, '#chequeStepForm');
  await committed(page);
}

const rowCells = (page, id) => row(page, id).locator('td:not(.actions)').allTextContents();
const steps = (page, id) => row(page, id).locator('.chequestep').evaluateAll(bs => bs.map(b => b.dataset.step));
const only = (list, id) => list.find(r => r.id === id);

test('a received cheque from the drawer to clearing: recorded and deposited it posts nothing; cleared, its receipt posts', async t => {
  const page = await open(t, books());
  const ids = await page.locator('#nav .navbtn').evaluateAll(bs => bs.map(b => b.dataset.page));
  assert.equal(ids[ids.indexOf('dues') + 1], 'cheques', 'after dues');
  await go(page, 'cheques');
  assert.equal(await page.locator('#main .pagehead h2').textContent(), 'Cheques');

  await page.locator('#addCheque').click();
  assert.equal(await page.locator('#chequeBillField').isHidden(), true, 'no party yet, no bills offered');
  await page.locator('#chequeNo').fill('004512');
  await page.locator('#chequeBank').fill('Sonali <Bank>');
  await page.locator('#chequeParty').fill('Rahim');
  await page.locator('#chequeProject').fill(P);
  await page.locator('#chequeAmount').fill('150000');
  await page.locator('#chequeDate').fill('2026-12-20');
  assert.equal(await page.locator('#chequeGot').inputValue(), DAY);
  assert.equal(await page.locator('#chequeBillField').isVisible(), true, 'the client has an open bill');
  assert.deepEqual(await page.locator('#chequeBill option').evaluateAll(os => os.map(o => o.value)), ['', 'BIL-1'], 'the settled bill is not offered');
  await page.locator('#chequeBill').selectOption('BIL-1');
  await submit(page, '#chequeForm');
  await committed(page);

  let db = await storedDB(page);
  const [rec] = db.cheques;
  assert.match(rec.id, /^CHQ-\d+-[0-9a-z]{6}$/);
  assert.deepEqual({ ...rec, id: 'x' }, {
    id: 'x', direction: 'in', no: '004512', bank: 'Sonali <Bank>', party: 'Rahim', project: P, amount: 150000, date: '2026-12-20',
    got: DAY, status: 'hand', payment: '', bill: 'BIL-1', note: '', steps: [{ status: 'hand', date: DAY }]
  });
  assert.deepEqual([db.payments, db.projects[0].received, db.clients[0].paid, db.clients[0].due], [[], 200000, 200000, 800000], 'a cheque in hand is not money');
  assert.deepEqual(await rowCells(page, rec.id), ['004512', 'Rahim', tk(150000), '2026-12-20', 'in 4 days', 'In hand', 'Sonali <Bank>', P, DAY]);
  assert.deepEqual(await steps(page, rec.id), ['deposited', 'cancelled'], 'a received cheque goes to the bank first');

  await step(page, rec.id, 'deposited', '2026-12-20');
  db = await storedDB(page);
  assert.deepEqual([db.cheques[0].status, db.cheques[0].steps, db.payments], ['deposited', [{ status: 'hand', date: DAY }, { status: 'deposited', date: '2026-12-20' }], []]);

  // The client's statement lists the cheque under its closing balance, not in it.
  await go(page, 'clients');
  await page.locator('#main tbody tr[data-at="0"] .statement').click();
  assert.equal(await page.locator('#statement tr.closing td').last().textContent(), tk(800000));
  assert.equal(await page.locator('#statementCheques h3').textContent(), `Cheques in hand: ${tk(150000)}`);
  assert.deepEqual(await page.locator('#statementCheques tbody td').allTextContents(), ['004512', 'Sonali <Bank>', '2026-12-20', tk(150000), 'Deposited 2026-12-20']);
  await recordWindows(page);
  await page.locator('#statementPrint').click();
  await page.waitForFunction(() => window.opened.length === 1 && window.opened[0].printed.length === 1);
  const printed = await page.evaluate(() => window.opened[0].printed[0]);
  assert.ok(printed.indexOf('Cheques in hand') > printed.indexOf('Closing balance'), 'printed under the closing balance');
  assert.ok(printed.includes('Sonali &lt;Bank&gt;'));
  await page.locator('#modalRoot .close').click();

  await go(page, 'cheques');
  assert.deepEqual(await steps(page, rec.id), ['cleared', 'bounced']);
  await page.locator(`#chequeLists tr[data-id="${rec.id}"] .chequestep[data-step="cleared"]`).click();
  assert.equal(await page.locator('#chequeStepForm .notice').last().textContent(), `${tk(150000)} will be recorded as received from "Rahim" (method: cheque).`);
  await page.locator('#chequeStepDate').fill('2026-12-22');
  await submit(page, '#chequeStepForm');
  await committed(page);

  db = await storedDB(page);
  const cleared = db.cheques[0];
  assert.equal(cleared.status, 'cleared');
  assert.deepEqual(cleared.steps.at(-1), { status: 'cleared', date: '2026-12-22' });
  assert.equal(db.payments.length, 1);
  const receipt = db.payments[0];
  assert.equal(cleared.payment, receipt.id);
  assert.deepEqual(receipt, {
    id: receipt.id, date: '2026-12-22', project: P, type: 'গ্রহণ', party: 'Rahim', amount: 150000, method: 'চেক',
    note: 'চেক নং 004512 (Sonali <Bank>)', bill: 'BIL-1',
    posted: [
      { member: 'projects', id: 'PRJ-1', field: 'received', amount: 150000 },
      { member: 'clients', id: 'CLI-1', field: 'paid', amount: 150000 },
      { member: 'clients', id: 'CLI-1', field: 'due', amount: -150000 },
      { member: 'bills', id: 'BIL-1', field: 'received', amount: 150000 }
    ]
  });
  assert.deepEqual([db.projects[0].received, db.clients[0].paid, db.clients[0].due], [350000, 350000, 650000]);
  assert.equal(db.bills.find(b => b.id === 'BIL-1').received, 150000, 'the cleared cheque settles its bill');
  assert.deepEqual(db.history.map(h => [h.action, h.collection, h.after && h.after.status]),
    [['edit', 'cheques', 'deposited'], ['edit', 'cheques', 'cleared']], 'each step in the history');
  assert.deepEqual((await rowCells(page, rec.id)).slice(5, 6), ['Cleared 2026-12-22']);
  assert.deepEqual(await steps(page, rec.id), ['bounced']);
  assert.equal(await row(page, rec.id).locator('.chequeedit').count(), 0, 'a cleared cheque is not edited');

  // The receipt is on the payments page like any other; the statement no longer lists the cheque.
  await go(page, 'payments');
  assert.deepEqual(await page.locator('#main tbody tr[data-at="0"] td:not(.actions)').allTextContents(),
    ['2026-12-22', P, 'গ্রহণ', 'Rahim', tk(150000), 'চেক', 'চেক নং 004512 (Sonali <Bank>)']);
  await go(page, 'clients');
  await page.locator('#main tbody tr[data-at="0"] .statement').click();
  assert.equal(await page.locator('#statement tr.closing td').last().textContent(), tk(650000));
  assert.equal(await page.locator('#statementCheques').count(), 0);
});

test('a bounce after clearing takes everything back; a bounced cheque is presented again', async t => {
  const cases = [
    { name: 'received', cheque: cheque('CHQ-1', 'in', { status: 'deposited', steps: [{ status: 'hand', date: '2026-12-01' }, { status: 'deposited', date: '2026-12-14' }] }), again: 'deposited', back: 'deposited' },
    { name: 'given', cheque: cheque('CHQ-2', 'out'), again: 'hand', back: 'hand' }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const seeded = books({ cheques: [c.cheque] });
      const page = await open(t, seeded);
      await go(page, 'cheques');
      await step(page, c.cheque.id, 'cleared', '2026-12-15');
      let db = await storedDB(page);
      const paid = db.payments[0];
      assert.equal(paid.type, c.name === 'received' ? 'গ্রহণ' : 'প্রদান');
      assert.deepEqual(c.name === 'received' ? [db.projects[0].received, db.clients[0].due] : [db.suppliers[0].due], c.name === 'received' ? [300000, 700000] : [50000]);

      await row(page, c.cheque.id).locator('.chequestep[data-step="bounced"]').click();
      assert.match(await page.locator('#chequeStepForm').textContent(), /taken back/);
      await page.locator('#chequeStepDate').fill('2026-12-17');
      await submit(page, '#chequeStepForm');
      await committed(page);
      db = await storedDB(page);
      assert.deepEqual([db.payments, db.projects, db.clients, db.suppliers], [seeded.payments, seeded.projects, seeded.clients, seeded.suppliers], 'everything taken back');
      const bounced = db.cheques[0];
      assert.deepEqual([bounced.status, bounced.payment, bounced.steps.slice(-2)],
        ['bounced', '', [{ status: 'cleared', date: '2026-12-15' }, { status: 'bounced', date: '2026-12-17' }]]);
      const deleted = db.history.find(h => h.action === 'delete');
      assert.deepEqual([deleted.collection, deleted.before.id, deleted.before.amount], ['payments', paid.id, 100000], 'the receipt is kept in the history');
      assert.equal((await rowCells(page, c.cheque.id))[5], 'Bounced 2026-12-17');

      assert.deepEqual(await steps(page, c.cheque.id), [c.again, 'cancelled']);
      assert.equal(await row(page, c.cheque.id).locator(`.chequestep[data-step="${c.again}"]`).textContent(), 'Present again');
      await step(page, c.cheque.id, c.again, '2026-12-18');
      db = await storedDB(page);
      assert.equal(db.cheques[0].status, c.back);
      assert.equal(db.payments.length, 0);
    });
  }
});

test('refused steps change nothing and say why', async t => {
  // A second clearing: a window that had the step form open when another window cleared the cheque.
  const page = await open(t, books({ cheques: [cheque('CHQ-1', 'in', { status: 'deposited' })] }));
  await go(page, 'cheques');
  const other = await page.context().newPage();
  other.on('pageerror', e => page.errors.push(e.message));
  await other.goto(BASE);
  await other.waitForFunction(() => document.documentElement.dataset.books);
  await other.locator('#nav [data-page="cheques"]').click();
  await row(other, 'CHQ-1').locator('.chequestep[data-step="cleared"]').click();

  await step(page, 'CHQ-1', 'cleared', '2026-12-16');
  const stored = await storedDB(page);
  await row(other, 'CHQ-1').locator('.status.ok').waitFor({ timeout: 10000 });
  await other.locator('#chequeStepForm [type=submit]').click();
  await other.locator('#chequeStepNote .notice').waitFor();
  assert.equal(await other.locator('#chequeStepNote').textContent(), 'This cheque has already cleared; it cannot clear again.');
  await committed(other);
  assert.deepEqual(await storedDB(other), stored, 'one receipt, one clearing');
  assert.equal(stored.payments.length, 1);

  // Steps that no button offers, tried directly: each refused with its reason and the books untouched.
  const direct = await open(t, books({ cheques: [
    cheque('GIVEN', 'out'), cheque('DONE', 'in', { status: 'cleared', payment: 'PAY-0' }), cheque('BANK', 'in', { status: 'deposited' }),
    cheque('DRAWER', 'in'), cheque('VOID', 'out', { status: 'cancelled' }), cheque('ZERO', 'out', { amount: 0 })
  ] }), { internals: ['db', 'stepCheque'] });
  const cases = [
    ['a given cheque deposited', 'GIVEN', 'deposited', DAY, 'chequeGivenNoDeposit'],
    ['a cleared cheque cleared again', 'DONE', 'cleared', DAY, 'chequeClearedAlready'],
    ['a deposited cheque cancelled', 'BANK', 'cancelled', DAY, 'chequeStepRefused'],
    ['a received cheque cleared from the drawer', 'DRAWER', 'cleared', DAY, 'chequeStepRefused'],
    ['a cancelled cheque cleared', 'VOID', 'cleared', DAY, 'chequeStepRefused'],
    ['a cheque of no amount cleared', 'ZERO', 'cleared', DAY, 'chequeNoAmount'],
    ['a step without a date', 'GIVEN', 'cleared', '', 'chequeNoDate']
  ];
  for (const [name, id, to, date, why] of cases) {
    const [result, same] = await direct.evaluate(([id, to, date]) => {
      const { db, stepCheque } = window.__app;
      const before = JSON.stringify(db);
      const r = stepCheque(db, db.cheques.find(c => c.id === id), to, date, 'PAY-1');
      return [r, JSON.stringify(db) === before];
    }, [id, to, date]);
    assert.deepEqual([name, result, same], [name, { refused: why }, true]);
  }
});

test('the dashboard reminds: received cheques to deposit, given cheques due within seven days with their total', async t => {
  const db = books({ cheques: [
    cheque('IN-LATE', 'in', { date: '2026-12-15', amount: 70000 }),
    cheque('IN-TODAY', 'in', { date: DAY, amount: 30000 }),
    cheque('IN-SOON', 'in', { date: '2026-12-17' }),
    cheque('IN-BANK', 'in', { date: '2026-12-10', status: 'deposited' }),
    cheque('OUT-5', 'out', { date: '2026-12-21', amount: 90000 }),
    cheque('OUT-2', 'out', { date: '2026-12-18', amount: 20000 }),
    cheque('OUT-8', 'out', { date: '2026-12-24', amount: 40000 }),
    cheque('OUT-DONE', 'out', { date: '2026-12-19', status: 'cleared' })
  ] });
  for (const [lang, deposit, due, days] of [
    ['en', `To deposit today: ${tk(100000)} (2 cheques)`, `Cheques given, due in 7 days: ${tk(110000)} (2 cheques)`, '(in 5 days)'],
    ['bn', `আজ জমা দেওয়ার চেক: ${tk(100000)} (২টি চেক)`, `৭ দিনের মধ্যে দেওয়া চেক: ${tk(110000)} (২টি চেক)`, '(৫ দিন বাকি)']
  ]) {
    await t.test(lang, async t => {
      const page = await open(t, db, { lang });
      assert.equal(await page.locator('#chequesToDeposit h3').textContent(), deposit);
      assert.deepEqual(await page.locator('#chequesToDeposit .chequeopen').evaluateAll(bs => bs.map(b => b.dataset.id)), ['IN-LATE', 'IN-TODAY']);
      assert.equal(await page.locator('#chequesGivenDue h3').textContent(), due);
      assert.deepEqual(await page.locator('#chequesGivenDue .chequeopen').evaluateAll(bs => bs.map(b => b.dataset.id)), ['OUT-2', 'OUT-5']);
      assert.ok((await page.locator('#chequesGivenDue .chequeopen[data-id="OUT-5"] small').textContent()).includes(`2026-12-21 ${days}`));
      await page.locator('#chequesGivenDue .chequeopen[data-id="OUT-5"]').click();
      assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'cheques');
      await page.locator('#chequeLists tr.picked[data-id="OUT-5"]').waitFor();
    });
  }
  await t.test('no reminders, no panel', async t => {
    const page = await open(t, books({ cheques: [cheque('IN-SOON', 'in', { date: '2026-12-17' }), cheque('OUT-8', 'out', { date: '2026-12-24' })] }));
    await page.locator('#main .cards').waitFor();
    assert.equal(await page.locator('#main .chequereminders').count(), 0);
  });
});

test('the register: search, period, totals per status; a new cheque is recorded and corrected without posting', async t => {
  const page = await open(t, books({ cheques: [
    cheque('CHQ-1', 'in', { date: '2026-11-05', amount: 10000 }), cheque('CHQ-2', 'in', { date: '2026-12-05', amount: 20000, status: 'deposited' }),
    cheque('CHQ-3', 'out', { date: '2026-12-09', amount: 40000, party: 'Dealer <&>' }), cheque('CHQ-4', 'in', { date: '2026-12-01', amount: 5000, status: 'bounced' })
  ] }));
  await go(page, 'cheques');
  const listed = () => page.locator('#chequeLists tr[data-id]').evaluateAll(rs => rs.map(r => r.dataset.id));
  const totals = () => page.locator('#chequeTotals tr').evaluateAll(rs => rs.map(r => Array.from(r.cells, c => c.textContent)));
  assert.deepEqual(await listed(), ['CHQ-1', 'CHQ-4', 'CHQ-2', 'CHQ-3'], 'each list by cheque date');
  assert.deepEqual(await totals(), [
    ['Status', 'Cheques received', 'Cheques given'],
    ['In hand', `${tk(10000)} (1)`, `${tk(40000)} (1)`], ['Deposited', `${tk(20000)} (1)`, `${tk(0)} (0)`],
    ['Cleared', `${tk(0)} (0)`, `${tk(0)} (0)`], ['Bounced', `${tk(5000)} (1)`, `${tk(0)} (0)`], ['Cancelled', `${tk(0)} (0)`, `${tk(0)} (0)`],
    ['Total', `${tk(35000)} (3)`, `${tk(40000)} (1)`]
  ]);
  assert.equal(await row(page, 'CHQ-3').locator('td').nth(1).textContent(), 'Dealer <&>');
  await page.locator('#chequePeriod').selectOption('this');
  assert.deepEqual(await listed(), ['CHQ-4', 'CHQ-2', 'CHQ-3']);
  await page.locator('#chequeSearch').fill('dealer');
  assert.deepEqual(await listed(), ['CHQ-3']);
  assert.equal((await totals()).at(-1).join('|'), `Total|${tk(0)} (0)|${tk(40000)} (1)`);

  // A given cheque to the dealer: no bill is offered; then a correction of its amount and date.
  await page.locator('#addCheque').click();
  await page.locator('#chequeDirection').selectOption('out');
  await page.locator('#chequeParty').fill('Dealer');
  assert.equal(await page.locator('#chequeGotField label').textContent(), 'Given on');
  assert.equal(await page.locator('#chequeBillField').isHidden(), true);
  await page.locator('#chequeNo').fill('CHQ-3'.replace('CHQ-', '00'));
  await page.locator('#chequeBank').fill('Sonali');
  assert.equal(await page.locator('#chequeHint').textContent(), 'A cheque with this number and bank is already recorded.');
  await page.locator('#chequeNo').fill('777');
  await page.locator('#chequeAmount').fill('25000');
  await page.locator('#chequeDate').fill('2027-01-10');
  await submit(page, '#chequeForm');
  await committed(page);
  let db = await storedDB(page);
  const added = db.cheques.at(-1);
  assert.deepEqual([added.direction, added.party, added.amount, added.status, added.bill, db.suppliers[0].due, db.payments.length],
    ['out', 'Dealer', 25000, 'hand', '', 150000, 0]);
  assert.deepEqual(await listed(), ['CHQ-1', 'CHQ-4', 'CHQ-2', 'CHQ-3', added.id], 'drawn again with all dates and no search');

  await row(page, added.id).locator('.chequeedit').click();
  await page.locator('#chequeAmount').fill('26000');
  await page.locator('#chequeGot').fill('2026-12-15');
  await submit(page, '#chequeForm');
  await committed(page);
  db = await storedDB(page);
  const edited = db.cheques.at(-1);
  assert.deepEqual([edited.id, edited.amount, edited.got, edited.steps, db.payments.length], [added.id, 26000, '2026-12-15', [{ status: 'hand', date: '2026-12-15' }], 0]);
  assert.deepEqual(db.history.map(h => [h.action, h.collection, h.before.amount, h.after.amount]), [['edit', 'cheques', 25000, 26000]]);
});

test('backups carry cheques; books and files without them load and restore; a malformed cheques member is refused', async t => {
  const restore = async (page, value) => {
    const told = page.dialogs.length;
    await page.locator('#nav [data-page="backup"]').click();
    await page.locator('#restoreFile').setInputFiles({ name: 'b.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(value)) });
    for (let i = 0; i < 200 && page.dialogs.length === told; i++) await sleep(25);
    return page.dialogs.at(-1).message;
  };
  const { cheques, ...without } = books({ cheques: [cheque('CHQ-1', 'in')] });
  const page = await open(t, without, { store: false });
  await go(page, 'cheques');
  assert.equal(await page.locator('#chequeLists .notice').first().textContent(), 'No cheques', 'books without the member');
  await go(page, 'dashboard');
  assert.equal(await page.locator('#main .chequereminders').count(), 0);

  assert.equal(await restore(page, { ...without, cheques }), 'Backup restored');
  await go(page, 'cheques');
  assert.deepEqual(await page.locator('#chequeLists tr[data-id]').evaluateAll(rs => rs.map(r => r.dataset.id)), ['CHQ-1']);
  await go(page, 'backup');
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#backupBtn').click()]);
  assert.deepEqual(JSON.parse(fs.readFileSync(await file.path(), 'utf8')).cheques, cheques, 'the backup carries them');

  const stored = await storedDB(page);
  for (const [name, bad] of [['an object', { CHQ: cheque('CHQ-9', 'in') }], ['a text', 'cheques'], ['a list holding null', [null]], ['a list holding a number', [5]]]) {
    assert.deepEqual([name, await restore(page, { ...without, cheques: bad })], [name, 'Invalid backup file']);
  }
  assert.deepEqual(await storedDB(page), stored, 'nothing lost');

  assert.equal(await restore(page, without), 'Backup restored', 'an older backup without cheques');
  await go(page, 'cheques');
  assert.equal(await page.locator('#chequeLists tr[data-id]').count(), 0);
});
