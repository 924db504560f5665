'use strict';
// The pages at a busy contractor's scale: every record is drawn, the rows outside the window are in the
// document for the browser's find and copy, the columns of every row line up with the header, and the
// report's project lines, summed in one pass over purchases and expenses, match a sum per project over
// every record.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS } = require('./harness');
const { generate } = require('../../bench/pages/data');

const app = setup();

test('report lines: per-project purchases and expenses, matched by the Bengali or English name as posting matches', async t => {
  const db = generate(400, 7);
  // Names that two projects share, that a project lacks or holds as a number or null, that look like
  // object members, and amounts whose sum depends on the order of addition.
  db.projects[1].nameBn = db.projects[0].nameBn;
  delete db.projects[2].nameBn;
  db.projects[3].nameBn = null;
  db.projects[4].nameBn = 42;
  db.projects[5].nameBn = '__proto__';
  db.projects[6].nameBn = 'constructor';
  const names = [db.projects[0].nameBn, undefined, null, 42, '42', '__proto__', 'constructor', 'hasOwnProperty', db.projects[7].nameBn + ' '];
  db.purchases.forEach((r, i) => { if (i % 3 === 0) r.project = names[i % names.length]; if (i % 7 === 0) r.total = 0.1; if (i % 11 === 0) r.total = 'abc'; });
  db.expenses.forEach((r, i) => { if (i % 4 === 0) r.project = names[i % names.length]; if (i % 5 === 0) r.amount = '1e3'; if (i % 9 === 0) r.amount = 0.7; });
  for (const list of [db.purchases, db.expenses]) list.forEach(r => { if (r.project === undefined) delete r.project; });

  const page = await app.open(t, { signedIn: true, internals: ['money'], storage: { [KEYS.lang]: 'bn', [KEYS.db]: db } });
  await page.locator('#nav [data-page="reports"]').click();
  // A long list of lines draws its first ones at once and the rest after, busy until all are in.
  await page.waitForFunction(() => !document.querySelector('#main [aria-busy="true"]'));
  const shown = await page.locator('#main .grid2 .panel').first().locator('.alert small').allTextContents();
  assert.equal(shown.length, db.projects.length);

  const num = v => Number(v) || 0;
  // A record counts for the first project whose Bengali or English name is its `project`, compared
  // trimmed, with inner blanks as one and in lower case.
  const key = v => (v == null ? '' : String(v).trim().replace(/\s+/g, ' ').toLowerCase());
  const owner = r => key(r.project) && db.projects.find(p => key(p.nameBn) === key(r.project) || key(p.nameEn) === key(r.project));
  const sum = (list, p, f) => list.filter(r => owner(r) === p).reduce((s, r) => s + num(f(r)), 0);
  const expected = db.projects.map(p => [num(p.received), sum(db.purchases, p, r => r.total), sum(db.expenses, p, r => r.amount)]);
  const formatted = await page.evaluate(rows => rows.map(([a, b, c]) =>
    `প্রাপ্ত টাকা: ${window.__app.money(a)} • ক্রয়: ${window.__app.money(b)} • খরচ: ${window.__app.money(c)}`), expected);
  assert.deepEqual(shown, formatted);
  assert.ok(expected.filter(([, b]) => b).length > 100, 'most lines have purchases');
  assert.ok(expected.some(([, b]) => b % 1 !== 0), 'some sums have fractions');
});

test('2,500 records per collection (about as many as browser storage holds): every page draws every record, the searches narrow them', async t => {
  const db = generate(2500, 3);
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: db } });
  const counts = { projects: '#main .project-card', materials: '#materialTable tbody tr', clients: '#main tbody tr',
    estimates: '#main tbody tr', purchase: '#main tbody tr', workers: '#main tbody tr', suppliers: '#main tbody tr',
    payments: '#main tbody tr', expenses: '#main tbody tr', reports: '#main .grid2 .panel:first-child .alert' };
  // Long tables draw their first rows at once and the rest in short tasks after; aria-busy marks a table
  // with rows still to come.
  const complete = () => page.waitForFunction(() => !document.querySelector('#main [aria-busy="true"]'));
  for (const [id, sel] of Object.entries(counts)) {
    await page.locator(`#nav [data-page="${id}"]`).click();
    await complete();
    assert.equal(await page.locator(sel).count(), 2500, id);
  }
  await page.locator('#nav [data-page="projects"]').click();
  await page.locator('#projectSearch').fill('sylhet');
  await complete();
  const sylhet = db.projects.filter(p => [p.nameBn, p.nameEn, p.client, p.location].join(' ').toLowerCase().includes('sylhet'));
  assert.deepEqual(await page.locator('#main .project-card h4').allTextContents(), sylhet.map(p => p.nameEn));
  await page.locator('#nav [data-page="materials"]').click();
  await page.locator('#catFilter').selectOption('plumbing');
  await complete();
  assert.equal(await page.locator('#materialTable tbody tr').count(), db.materials.filter(m => m.category === 'plumbing').length);
});

// Left edges and widths of the header cells and of the cells of the first and the last row (the last
// scrolled into view first), rounded to the pixel, and the table's width.
const columnEdges = page => page.evaluate(() => {
  const table = document.querySelector('#main table');
  const edges = row => Array.from(row.cells, c => { const r = c.getBoundingClientRect(); return [Math.round(r.left), Math.round(r.width)]; });
  const rows = table.querySelectorAll('tbody tr');
  const last = rows[rows.length - 1];
  last.scrollIntoView();
  return { head: edges(table.tHead.rows[0]), first: edges(rows[0]), last: edges(last), table: table.getBoundingClientRect().width };
});

test('record tables: every row in the document for find and copy, its columns in line with the header', async t => {
  const db = generate(300, 11);
  db.clients[150].name = 'Exceptionally-Long-Client-Name-Without-Spaces-That-Outgrows-Its-Column';
  // The last record of each table carries a text that no other record has.
  db.clients.at(-1).name = 'শেষ ক্লায়েন্ট Zeta';
  db.materials.at(-1).supplier = 'Zeta Supplier';
  db.purchases.at(-1).supplier = 'Zeta Dealer';
  db.payments.at(-1).party = 'Zeta Party';
  const tables = { clients: [db.clients, 'শেষ ক্লায়েন্ট Zeta'], materials: [db.materials, 'Zeta Supplier'],
    purchase: [db.purchases, 'Zeta Dealer'], payments: [db.payments, 'Zeta Party'] };
  // [language, window width]
  for (const [lang, width] of [['bn', 1400], ['en', 1400], ['bn', 380], ['en', 380]]) {
    await t.test(`${lang}, ${width} px`, async t => {
      const page = await app.open(t, { signedIn: true, viewport: { width, height: 800 }, storage: { [KEYS.lang]: lang, [KEYS.db]: db } });
      for (const [id, [list, text]] of Object.entries(tables)) {
        await page.evaluate(id => document.querySelector(`#nav [data-page="${id}"]`).click(), id);
        const found = await page.evaluate(text => {
          const rows = document.querySelectorAll('#main tbody tr');
          getSelection().removeAllRanges();
          const hit = window.find(text, true, false, true) && getSelection().anchorNode.parentElement.closest('tr') === rows[rows.length - 1];
          getSelection().selectAllChildren(document.querySelector('#main table'));
          const copied = getSelection().toString();
          getSelection().removeAllRanges();
          return { hit, copied, rows: rows.length };
        }, text);
        assert.equal(found.rows, list.length, `${id}: a row per record`);
        assert.ok(found.hit, `${id}: find reaches the last row`);
        assert.ok(found.copied.includes(text), `${id}: the last row is copied`);
        const { head, first, last, table } = await columnEdges(page);
        assert.deepEqual(first, head, `${id}: first row`);
        assert.deepEqual(last, head, `${id}: last row`);
        const right = head.at(-1)[0] + head.at(-1)[1] - head[0][0];
        assert.ok(table >= 720 && Math.abs(right - table) <= 2, `${id}: the columns fill the table (${right} of ${table})`);
      }
      await page.evaluate(() => document.querySelector('#nav [data-page="clients"]').click());
      const long = page.locator('#main tbody tr').nth(150).locator('td').first();
      await long.scrollIntoViewIfNeeded();
      const box = await long.evaluate(td => [td.scrollWidth, td.clientWidth]);
      assert.ok(box[0] <= box[1], 'a word longer than its column wraps inside its cell');
    });
  }
});
