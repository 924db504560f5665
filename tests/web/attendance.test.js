'use strict';
// The attendance register and the weekly wage sheet: marking, re-marking, what a mark posts to its
// worker and takes back, the week's bounds, the sheet's sums and its pay button.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storedDB } = require('./harness');
const { submit } = require('./readers');

const app = setup();

// Wednesday 16 December 2026, 09:00 in Dhaka.
const NOW = '2026-12-16T09:00:00+06:00';
const DAY = '2026-12-16';

// A crew of three on two sites; W03 works on the other site.
const SITE = 'রহমান ভবন';
const OTHER = 'নদী ঘাট';
function books(extra = {}) {
  const worker = (id, name, daily, project) => ({ id, name, phone: '', role: 'রাজমিস্ত্রি', project, daily, present: 10, paid: 0, due: 1000 });
  return {
    projects: [
      { id: 'P1', nameBn: SITE, nameEn: 'Rahman House', client: 'রহমান', contract: 100000, received: 0, progress: 10, image: 'assets/project-house.svg' },
      { id: 'P2', nameBn: OTHER, nameEn: 'River Ghat', client: 'নদী', contract: 50000, received: 0, progress: 10, image: 'assets/project-house.svg' }
    ],
    workers: [worker('W1', 'করিম', 800, SITE), worker('W2', 'রহিম', 600, SITE), worker('W3', 'জামাল', 1000, OTHER)],
    payments: [], clients: [], suppliers: [], purchases: [], expenses: [], estimates: [], materials: [],
    ...extra
  };
}

async function open(t, options = {}) {
  const page = await app.open(t, {
    signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', ...options,
    storage: { [KEYS.lang]: options.lang || 'en', [KEYS.db]: options.db || books(), ...options.storage }
  });
  await page.locator('#nav [data-page="attendance"]').click();
  return page;
}

const row = (page, id) => page.locator(`#attRows .attendance[data-id="${id}"]`);
const pressed = page => page.locator('#attRows .attendance').evaluateAll(rows =>
  rows.map(r => [r.dataset.id, (r.querySelector('.mark[aria-pressed="true"]') || { dataset: {} }).dataset.mark || null]));
const worker = async (page, id) => (await storedDB(page)).workers.find(w => w.id === id);

test('the register: navigation entry after workers, today, every project, one row per worker', async t => {
  const page = await open(t, { lang: 'bn' });
  const ids = await page.locator('#nav .navbtn').evaluateAll(bs => bs.map(b => b.dataset.page));
  assert.equal(ids[ids.indexOf('workers') + 1], 'attendance');
  assert.equal(await page.locator('#main .pagehead h2').textContent(), 'হাজিরা');
  assert.equal(await page.locator('#attDate').inputValue(), DAY);
  assert.equal(await page.locator('#attDay').textContent(), 'বুধবার, ১৬ ডিসেম্বর, ২০২৬');
  assert.deepEqual(await pressed(page), [['W1', null], ['W2', null], ['W3', null]]);
  await page.locator('#attProject').selectOption(SITE);
  assert.deepEqual(await pressed(page), [['W1', null], ['W2', null]]);
  for (const b of await page.locator('#attRows .mark').all()) {
    const box = await b.boundingBox();
    assert.ok(box.height >= 44, 'a button a thumb can hit');
  }
});

test('a mark posts to its worker; re-marking and taking it off take back exactly what it posted', async t => {
  const page = await open(t);
  const cases = [
    // tap, then the stored mark, present days and due of W1 (daily 800)
    { tap: 'P', mark: 'P', present: 11, due: 1800 },
    { tap: 'H', mark: 'H', present: 10.5, due: 1400 },
    { tap: 'A', mark: 'A', present: 10, due: 1000 },
    { tap: 'P', mark: 'P', present: 11, due: 1800 },
    { tap: 'P', mark: null, present: 10, due: 1000 } // the pressed button again takes the mark off
  ];
  for (const c of cases) {
    await row(page, 'W1').locator(`.mark[data-mark="${c.tap}"]`).click();
    await page.waitForFunction(m => {
      const b = document.querySelector('#attRows .attendance[data-id="W1"] .mark[aria-pressed="true"]');
      return (b ? b.dataset.mark : null) === m;
    }, c.mark);
    const db = await storedDB(page);
    const marks = (db.attendance || []).filter(a => a.worker === 'W1');
    assert.equal(marks.length, c.mark ? 1 : 0, `one mark per worker and day after ${c.tap}`);
    if (c.mark) {
      assert.deepEqual(Object.keys(marks[0]).slice(0, 6), ['id', 'date', 'project', 'worker', 'name', 'mark']);
      assert.deepEqual([marks[0].date, marks[0].project, marks[0].name, marks[0].mark], [DAY, SITE, 'করিম', c.mark]);
    }
    const w = db.workers.find(x => x.id === 'W1');
    assert.deepEqual([w.present, w.due], [c.present, c.due], `after ${c.tap}`);
  }
  assert.deepEqual((await storedDB(page)).workers.map(w => [w.present, w.due]), [[10, 1000], [10, 1000], [10, 1000]]);
});

test('keyboard: P, H and A mark the focused row and move on; arrows move; mark all present fills the rest', async t => {
  const page = await open(t);
  await page.locator('#attProject').selectOption(SITE);
  await row(page, 'W1').focus();
  await page.keyboard.press('h');
  await page.waitForFunction(() => document.activeElement.dataset.id === 'W2');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.id), 'W1');
  await page.keyboard.press('ArrowDown');
  await page.locator('#attProject').selectOption('');
  assert.deepEqual(await pressed(page), [['W1', 'H'], ['W2', null], ['W3', null]]);
  await page.locator('#markAll').click();
  await page.waitForFunction(() => document.querySelectorAll('#attRows .mark[aria-pressed="true"]').length === 3);
  assert.deepEqual(await pressed(page), [['W1', 'H'], ['W2', 'P'], ['W3', 'P']]);
  const db = await storedDB(page);
  assert.deepEqual(db.workers.map(w => [w.present, w.due]), [[10.5, 1400], [11, 1600], [11, 2000]]);
  assert.match(await page.locator('#attSummary').textContent(), /Present: 2 • Half day: 1 • Absent: 0 • Not marked: 0/);
});

test('another day is marked on its own; a reload shows the stored marks', async t => {
  const page = await open(t);
  await row(page, 'W2').locator('.mark[data-mark="P"]').click();
  await page.locator('#attDate').fill('2026-12-12');
  await page.locator('#attDate').dispatchEvent('change');
  assert.equal(await page.locator('#attDay').textContent(), 'Saturday, 12 December 2026');
  assert.deepEqual(await pressed(page), [['W1', null], ['W2', null], ['W3', null]]);
  await row(page, 'W2').locator('.mark[data-mark="H"]').click();
  await page.waitForFunction(() => document.querySelector('#attRows [data-id="W2"] .mark[aria-pressed="true"]'));
  await page.reload();
  await page.locator('#nav [data-page="attendance"]').click();
  assert.deepEqual(await pressed(page), [['W1', null], ['W2', 'P'], ['W3', null]]);
  const w = await worker(page, 'W2');
  assert.deepEqual([w.present, w.due], [11.5, 1900]);
});

// Marks of the week of Saturday 12 to Friday 18 December, with the postings a mark makes.
function mark(worker, date, m, daily) {
  const days = { P: 1, H: 0.5 }[m] || 0;
  const rec = { id: `ATT-${date}-${worker}`, date, project: SITE, worker, name: worker, mark: m };
  if (days) rec.posted = [{ member: 'workers', id: worker, field: 'present', amount: days }, { member: 'workers', id: worker, field: 'due', amount: days * daily }];
  return rec;
}

test('the wage sheet: Saturday to Friday in local time, sums against a hand-computed week, print and CSV', async t => {
  const attendance = [
    mark('W1', '2026-12-11', 'P', 800), // Friday of the week before
    mark('W1', '2026-12-12', 'P', 800), mark('W1', '2026-12-13', 'H', 800), mark('W1', '2026-12-16', 'P', 800),
    mark('W1', '2026-12-18', 'A', 800), mark('W2', '2026-12-14', 'H', 600),
    mark('W3', '2026-12-19', 'P', 1000) // Saturday of the next week
  ];
  const payments = [
    { id: 'PAY-1', date: '2026-12-15', project: SITE, type: 'প্রদান', party: 'করিম', amount: 500, method: 'নগদ', note: '',
      posted: [{ member: 'workers', id: 'W1', field: 'paid', amount: 500 }, { member: 'workers', id: 'W1', field: 'due', amount: -500 }] },
    { id: 'PAY-2', date: '2026-12-17', project: OTHER, type: 'প্রদান', party: 'জামাল', amount: 700, method: 'নগদ', note: '' },
    { id: 'PAY-3', date: '2026-12-17', project: SITE, type: 'গ্রহণ', party: 'করিম', amount: 9999, method: 'নগদ', note: '' }
  ];
  const page = await open(t, { db: books({ attendance, payments }) });
  await page.locator('#wageSheet').click();
  assert.equal(await page.locator('#wagePeriod').inputValue(), 'this');
  assert.equal(await page.locator('#wageWeek').textContent(), 'Sat, 12 Dec 2026 – Fri, 18 Dec 2026');
  const sheet = () => page.locator('#wageSheetView tr.wage').evaluateAll(rows =>
    rows.map(r => Array.from(r.cells).slice(0, 7).map(c => c.textContent)));
  assert.deepEqual(await sheet(), [
    ['করিম', 'রাজমিস্ত্রি', '2', '1', '৳ ২,০০০', '৳ ৫০০', '৳ ১,০০০'],
    ['রহিম', 'রাজমিস্ত্রি', '0', '1', '৳ ৩০০', '৳ ০', '৳ ১,০০০'],
    ['জামাল', 'রাজমিস্ত্রি', '0', '0', '৳ ০', '৳ ৭০০', '৳ ১,০০০']
  ]);
  assert.deepEqual(await page.locator('#wageSheetView tfoot td').evaluateAll(c => c.slice(0, 7).map(x => x.textContent)),
    ['Total', '', '2', '2', '৳ ২,৩০০', '৳ ১,২০০', '৳ ৩,০০০']);

  await page.locator('#wagePeriod').selectOption('last');
  assert.equal(await page.locator('#wageWeek').textContent(), 'Sat, 5 Dec 2026 – Fri, 11 Dec 2026');
  assert.deepEqual(await sheet(), [['করিম', 'রাজমিস্ত্রি', '1', '0', '৳ ৮০০', '৳ ০', '৳ ১,০০০']]);

  await page.locator('#wagePeriod').selectOption('this');
  const download = page.waitForEvent('download');
  await page.locator('#wageCsv').click();
  const file = await download;
  assert.equal(file.suggestedFilename(), 'Movra-wages-2026-12-12-2026-12-18.csv');
  const csv = require('node:fs').readFileSync(await file.path(), 'utf8');
  assert.equal(csv.split('\r\n')[1], 'করিম,রাজমিস্ত্রি,2,1,2000,500,1000');

  const popup = page.waitForEvent('popup');
  await page.evaluate(() => { window.print = () => {}; });
  await page.locator('#wagePrint').click();
  const win = await popup;
  await win.waitForLoadState();
  const text = await win.locator('body').innerText();
  assert.match(text, /Wage Sheet/);
  assert.match(text, /Receiver's signature/);
  assert.match(text, /Sat, 12 Dec 2026 – Fri, 18 Dec 2026/);
});

test('the register opens on today once the calendar day has changed; a chosen day stays for that day only', async t => {
  const page = await open(t);
  const shown = () => page.locator('#attDate').inputValue();
  const reopen = async () => {
    await page.locator('#nav [data-page="dashboard"]').click();
    await page.locator('#nav [data-page="attendance"]').click();
  };
  assert.equal(await shown(), DAY);
  await page.clock.fastForward('24:00:00');
  await reopen();
  assert.equal(await shown(), '2026-12-17', 'left open overnight, the register opens on the new day');
  assert.equal(await page.locator('#attDay').textContent(), 'Thursday, 17 December 2026');
  await page.locator('#attDate').fill('2026-12-12');
  await page.locator('#attDate').dispatchEvent('change');
  await reopen();
  assert.equal(await shown(), '2026-12-12', 'a chosen day stays while the day lasts');
  await page.clock.fastForward('24:00:00');
  await reopen();
  assert.equal(await shown(), '2026-12-18', 'and not into the next');
  await row(page, 'W1').locator('.mark[data-mark="P"]').click();
  await page.waitForFunction(() => document.querySelector('#attRows [data-id="W1"] .mark[aria-pressed="true"]'));
  assert.deepEqual((await storedDB(page)).attendance.map(m => m.date), ['2026-12-18'], 'the mark is of the day shown');
});

test('the wage sheet lists only workers with a present or half day, or a payment, in the period', async t => {
  const attendance = [mark('W1', '2026-12-13', 'A', 800), mark('W1', '2026-12-14', 'A', 800), mark('W2', '2026-12-14', 'H', 600)];
  const payments = [{ id: 'PAY-1', date: '2026-12-15', project: OTHER, type: 'প্রদান', party: 'জামাল', amount: 700, method: 'নগদ', note: '' }];
  const page = await open(t, { db: books({ attendance, payments }) });
  await page.locator('#wageSheet').click();
  assert.deepEqual(await page.locator('#wageSheetView tr.wage').evaluateAll(rows => rows.map(r => r.dataset.id)), ['W2', 'W3'],
    'the worker marked only absent has no row and no pay button');
  await page.locator('#wagePeriod').selectOption('last');
  assert.equal(await page.locator('#wageSheetView tbody').textContent(), 'No attendance or wage payment in this period');
});

test('the week follows the local calendar: just after midnight on Saturday in Dhaka is a new week', async t => {
  // 18:30 UTC on Friday is 00:30 on Saturday 19 December in Dhaka.
  const page = await open(t, { clock: '2026-12-18T18:30:00Z' });
  await page.locator('#wageSheet').click();
  const week = () => page.locator('#wageWeek').evaluate(p => [p.dataset.from, p.dataset.to]);
  assert.deepEqual(await week(), ['2026-12-19', '2026-12-25']);
  await page.locator('#wagePeriod').selectOption('last');
  assert.deepEqual(await week(), ['2026-12-12', '2026-12-18']);
});

test('the pay button opens the payment form filled in; saving it posts the payment to the worker', async t => {
  const attendance = [mark('W2', '2026-12-14', 'P', 600)];
  const db = books({ attendance });
  db.workers[1].due = 1600;
  const page = await open(t, { db });
  await page.locator('#wageSheet').click();
  await page.locator('#wageSheetView tr.wage[data-id="W2"] .pay').click();
  assert.equal(await page.locator('#f_date').inputValue(), DAY);
  assert.equal(await page.locator('#f_type').inputValue(), 'প্রদান');
  assert.equal(await page.locator('#f_party').inputValue(), 'রহিম');
  assert.equal(await page.locator('#f_amount').inputValue(), '1600');
  await submit(page, '#simpleForm');
  await page.waitForFunction(() => document.querySelector('#modalRoot').innerHTML === '');
  const stored = await storedDB(page);
  const w = stored.workers.find(x => x.id === 'W2');
  assert.deepEqual([w.paid, w.due], [1600, 0]);
  assert.equal(stored.payments.at(-1).amount, 1600);
});

test('the worker\'s statement lists each marked day; its closing balance is the worker\'s due', async t => {
  const page = await open(t);
  await row(page, 'W1').locator('.mark[data-mark="P"]').click();
  await page.locator('#attDate').fill('2026-12-15');
  await page.locator('#attDate').dispatchEvent('change');
  await row(page, 'W1').locator('.mark[data-mark="H"]').click();
  await row(page, 'W1').locator('.mark[data-mark="A"]').click();
  await row(page, 'W1').locator('.mark[data-mark="H"]').click();
  await page.waitForFunction(() => document.querySelector('#attRows [data-id="W1"] .mark[aria-pressed="true"]')?.dataset.mark === 'H');
  await page.locator('#nav [data-page="workers"]').click();
  const workerRow = page.locator('#main tbody tr[data-at="0"]');
  const due = (await workerRow.locator('td').allTextContents()).at(-2);
  await workerRow.locator('.statement').click();
  const rows = await page.locator('#statement tr.movement, #statement tr.closing').evaluateAll(trs =>
    trs.map(tr => Array.from(tr.cells, td => td.textContent)));
  assert.deepEqual(rows.slice(0, 2), [
    ['2026-12-15', 'Attendance • Half day • ' + 'রহমান ভবন', '৳ ৪০০', '', '৳ ১,৪০০'],
    ['2026-12-16', 'Attendance • Present • ' + 'রহমান ভবন', '৳ ৮০০', '', '৳ ২,২০০']
  ]);
  assert.equal(rows.at(-1).at(-1), due);
  assert.equal(due, '৳ ২,২০০');
});

test('a backup with marks restores; one whose marks are no list is refused and nothing is lost', async t => {
  const page = await open(t);
  // Chooses the file on the backup page and waits for the restore's alert.
  const restore = async value => {
    const told = page.dialogs.length;
    await page.locator('#nav [data-page="backup"]').click();
    await page.locator('#restoreFile').setInputFiles({ name: 'b.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(value)) });
    while (page.dialogs.length === told) await page.waitForTimeout(20);
  };
  const good = books({ attendance: [mark('W1', '2026-12-16', 'P', 800)], settings: { company: 'C', phone: '', address: '', license: '' } });
  await restore(good);
  assert.deepEqual(page.dialogs.map(d => d.message).slice(-1), ['Backup restored']);
  await page.locator('#nav [data-page="attendance"]').click();
  assert.deepEqual(await pressed(page), [['W1', 'P'], ['W2', null], ['W3', null]]);
  await restore({ ...good, attendance: { W1: 'P' } });
  assert.deepEqual(page.dialogs.map(d => d.message).slice(-1), ['Invalid backup file']);
  assert.equal((await storedDB(page)).attendance.length, 1);
});
