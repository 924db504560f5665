'use strict';
// Long tables drawn in windows: a ledger longer than the background drawing covers shows its first rows
// and draws the others as they scroll near, while its search, period, totals, count and CSV read every
// record in memory, and a correction or deletion touches only its row.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { setup, KEYS, storedDB } = require('./harness');
const { submit } = require('./readers');

const app = setup();

const NOW = '2026-07-20T10:00:00+06:00';
const N = 3500;

// N expenses over ten years, oldest first; the first carries a text no other has, the last is this month's.
function longBooks() {
  const expenses = Array.from({ length: N }, (_, i) => {
    const d = new Date(Date.UTC(2016, 6, 1) + Math.floor(i * 3652 / N) * 86400000).toISOString().slice(0, 10);
    return { id: `EXP-${i}`, date: i === N - 1 ? '2026-07-05' : d, project: 'Padma', category: 'Tea', note: `n${i}`, amount: 10 + (i % 7) };
  });
  expenses[0].note = 'Oldest Zebra';
  return { expenses };
}

const tk = ascii => '৳ ' + ascii.replace(/[0-9]/g, d => '০১২৩৪৫৬৭৮৯'[d]);
const grouped = n => n.toLocaleString('en-IN');

async function open(t) {
  const page = await app.open(t, { signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', storage: { [KEYS.lang]: 'en', [KEYS.db]: longBooks() } });
  await page.locator('#nav [data-page="expenses"]').click();
  return page;
}

const drawn = page => page.locator('#main tbody tr').count();
const total = page => page.locator('#main tfoot td').nth(4).textContent();
const count = page => page.locator('#ledgerCount').textContent();

test('a long ledger: first rows drawn, the rest as they scroll near; search, period, totals, count and CSV cover every record', async t => {
  const page = await open(t);
  const all = longBooks().expenses;
  const sum = list => list.reduce((s, e) => s + e.amount, 0);
  const rows = await drawn(page);
  assert.ok(rows >= 40 && rows < N, `some rows drawn, not all (${rows})`);
  assert.equal(await page.locator('#main table.rows').getAttribute('aria-busy'), 'true');
  assert.equal(await total(page), tk(grouped(sum(all))), 'the total covers every record');
  assert.equal(await count(page), `Showing ${grouped(N)} of ${grouped(N)}`);

  // Scrolled to the end, the last record's row is drawn.
  await page.evaluate(() => { const main = document.querySelector('#main'); main.scrollTop = main.scrollHeight; });
  await page.waitForFunction(() => Array.from(document.querySelectorAll('#main tbody tr td:nth-child(4)')).some(td => td.textContent === 'n3499'));

  // The search finds the oldest record, whose row was never drawn near the end.
  await page.locator('#ledgerSearch').fill('zebra');
  assert.deepEqual(await page.locator('#main tbody tr td:nth-child(4)').allTextContents(), ['Oldest Zebra']);
  assert.equal(await total(page), tk(grouped(all[0].amount)));
  assert.equal(await count(page), `Showing 1 of ${grouped(N)}`);

  // This month: the one record of July 2026.
  await page.locator('#ledgerSearch').fill('');
  await page.locator('#ledgerPeriod').selectOption('this');
  assert.deepEqual(await page.locator('#main tbody tr td:nth-child(1)').allTextContents(), ['2026-07-05']);
  // A range of a year: every record of it counted and exported, drawn or not.
  await page.locator('#ledgerPeriod').selectOption('range');
  await page.locator('#ledgerFrom').fill('2018-01-01');
  await page.locator('#ledgerTo').fill('2019-12-31');
  const inRange = all.filter(e => e.date >= '2018-01-01' && e.date <= '2019-12-31');
  assert.ok(inRange.length > 400);
  assert.equal(await total(page), tk(grouped(sum(inRange))));
  assert.equal(await count(page), `Showing ${grouped(inRange.length)} of ${grouped(N)}`);
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#exportCsv').click()]);
  const lines = fs.readFileSync(await file.path(), 'utf8').trim().split('\r\n');
  assert.equal(lines.length, inRange.length + 1, 'a CSV line per record of the period');
  assert.equal(lines.at(-1).split(',')[0], inRange.at(-1).date);
});

test('a long ledger: a correction draws only its row, a deletion takes out only its row, the totals follow', async t => {
  const page = await open(t);
  await page.evaluate(() => { window.kept = Array.from(document.querySelectorAll('#main tbody tr')).slice(0, 6); });
  const same = () => page.evaluate(() => window.kept.map(tr => tr.isConnected && document.querySelector('#main tbody').contains(tr)));

  await page.locator('#main tbody tr').nth(2).locator('.editentry').click();
  await page.locator('#f_amount').fill('1000');
  await submit(page, '#simpleForm');
  await page.locator('#modalRoot .modal').waitFor({ state: 'detached' });
  assert.deepEqual(await same(), [true, true, false, true, true, true], 'only the corrected row is new');
  assert.equal(await page.locator('#main tbody tr').nth(2).locator('td').nth(4).textContent(), tk('1,000'));
  const all = longBooks().expenses;
  const sum = all.reduce((s, e) => s + e.amount, 0);
  assert.equal(await total(page), tk(grouped(sum - all[2].amount + 1000)));

  await page.locator('#main tbody tr').nth(1).locator('.delentry').click();
  await page.waitForFunction(() => !window.kept[1].isConnected);
  assert.deepEqual(await same(), [true, false, false, true, true, true], 'only the deleted row goes');
  // The rows after it name their record's new place.
  assert.deepEqual(await page.locator('#main tbody tr').evaluateAll(trs => trs.slice(0, 3).map(tr => tr.dataset.at)), ['0', '1', '2']);
  assert.equal(await total(page), tk(grouped(sum - all[2].amount + 1000 - all[1].amount)));
  assert.equal(await count(page), `Showing ${grouped(N - 1)} of ${grouped(N - 1)}`);
  const stored = await storedDB(page);
  assert.equal(stored.expenses.length, N - 1);
  assert.equal(stored.expenses[1].amount, 1000);
  // The row now second edits the record that is now second.
  await page.locator('#main tbody tr').nth(1).locator('.editentry').click();
  assert.equal(await page.locator('#f_amount').inputValue(), '1000');
});

test('a long ledger: a new entry at its end is drawn and brought into view, a correction far down too', async t => {
  const page = await open(t);
  const inView = note => page.evaluate(text => {
    const tr = Array.from(document.querySelectorAll('#main tbody tr')).find(r => r.textContent.includes(text));
    if (!tr) return 'not drawn';
    const box = tr.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= innerHeight ? 'in view' : 'out of view';
  }, note);
  await page.locator('[data-addsimple="expenses"]').click();
  for (const [k, v] of [['project', 'Padma'], ['category', 'Tea'], ['note', 'Newest Quail'], ['amount', '55']]) await page.locator('#f_' + k).fill(v);
  await submit(page, '#simpleForm');
  await page.locator('#modalRoot .modal').waitFor({ state: 'detached' });
  assert.equal(await inView('Newest Quail'), 'in view');
  assert.equal(await count(page), `Showing ${grouped(N + 1)} of ${grouped(N + 1)}`);

  await page.evaluate(() => scrollTo(0, 0));
  await page.locator('#main tbody tr').first().locator('.editentry').click();
  await page.locator('#f_note').fill('Oldest Yak');
  await submit(page, '#simpleForm');
  await page.locator('#modalRoot .modal').waitFor({ state: 'detached' });
  assert.equal(await inView('Oldest Yak'), 'in view');
});
