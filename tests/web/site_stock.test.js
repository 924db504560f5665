'use strict';
// Materials at the sites: one material walked through a purchase to site A, use there (corrected), a
// transfer to site B, a return to the store and a count at B that finds less, with the stock at every
// place, the material's quantity and both projects' material cost checked at each step; the refusals;
// the plan, its tolerance and the flags on the page, the project account and the dashboard; backups.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storedDB, committed, sleep } = require('./harness');
const { submit, saveSettings, recordWindows } = require('./readers');

const app = setup();

const NOW = '2026-07-20T10:00:00+06:00';
const tk = n => '৳ ' + new Intl.NumberFormat('bn-BD').format(n);

function books(extra = {}) {
  const project = (id, nameBn, nameEn) => ({ id, nameBn, nameEn, client: 'Rahim', phone: '', location: 'Sylhet', contract: 1000000, received: 0,
    start: '2026-06-01', end: '', progress: 20, status: 'চলমান', image: 'assets/project-house.svg', note: '' });
  return {
    projects: [project('PRJ-A', 'সাইট এ', 'Site A'), project('PRJ-B', 'সাইট বি', 'Site B')],
    materials: [
      { id: 'M1', category: 'structure', nameBn: 'সিমেন্ট', nameEn: 'Cement', unit: 'bag', qty: 50, min: 28, buy: 500, rate: 600, supplier: 'Shah', image: 'assets/cement.svg', note: '' },
      { id: 'M2', category: 'structure', nameBn: 'রড', nameEn: 'Rod', unit: 'kg', qty: 0, min: 0, buy: 90, rate: 100, supplier: '', image: 'assets/rod.svg', note: '' }
    ],
    clients: [], estimates: [], purchases: [], workers: [],
    suppliers: [{ id: 'SUP-1', name: 'Shah Traders', phone: '', category: 'Cement', due: 0 }],
    payments: [], expenses: [],
    settings: { company: 'Padma Builders', phone: '', address: '', license: '' },
    ...extra
  };
}

const nav = (page, id) => page.locator(`#nav [data-page="${id}"]`).click();

// The stock rows of the page for `place`, by material id: the figures the row carries and its classes.
async function placeRows(page, place) {
  await page.locator('#stockPlace').selectOption(place);
  return page.locator('tr.stockRow').evaluateAll((rows, p) => Object.fromEntries(rows.map(r => {
    if (r.dataset.place !== p) throw new Error('row of another place');
    const f = k => Number(r.dataset[k]);
    return [r.dataset.material, { planned: f('planned'), delivered: f('delivered'), in: f('in'), out: f('out'), used: f('used'), stock: f('stock'),
      over: r.classList.contains('over'), low: r.classList.contains('low') }];
  })), place);
}

// What the books hold now: the cement's quantity and both projects' materials cost from the report's lines,
// and the report's business purchase cost.
function figures(page) {
  return page.evaluate(async () => {
    const { db } = await import('/js/state.js');
    const { reportFigures } = await import('/js/figures/report.js');
    const f = reportFigures(db);
    const cost = id => f.lines.find(l => l.project.id === id).bought;
    return { qty: db.materials.find(m => m.id === 'M1').qty, a: cost('PRJ-A'), b: cost('PRJ-B'), purchases: f.purchaseCost };
  });
}

// Stock of the cement at A, B and the store, as the page shows them.
async function stockAt(page) {
  const out = {};
  for (const [key, place] of [['a', 'PRJ-A'], ['b', 'PRJ-B'], ['store', '']]) {
    const rows = await placeRows(page, place);
    out[key] = rows.M1 ? rows.M1.stock : 0;
  }
  return out;
}

// Fills the movement form and saves; returns the refusal shown, or '' when the form closed.
async function move(page, { kind, from, to, qty, note = '', material = 'M1' }) {
  if (!(await page.locator('#movementForm').count())) await page.locator('#addMovement').click();
  await page.locator('#movementKind').selectOption(kind);
  await page.locator('#movementMaterial').selectOption(material);
  await page.locator('#movementFrom').selectOption(from);
  if (to !== undefined) await page.locator('#movementTo').selectOption(to);
  await page.locator('#movementQty').fill(String(qty));
  await page.locator('#movementNote').fill(note);
  await page.locator('#movementForm [type=submit]').click();
  for (let i = 0; i < 200 && await page.locator('#movementForm').count() && await page.locator('#movementError.hidden').count(); i++) await sleep(25);
  if (await page.locator('#movementForm').count()) return page.locator('#movementError').textContent();
  await committed(page);
  return '';
}

async function check(page, step, want) {
  assert.deepEqual(await stockAt(page), want.stock, `${step}: stock by place`);
  const f = await figures(page);
  assert.deepEqual({ qty: f.qty, a: f.a, b: f.b }, { qty: want.qty, a: want.a, b: want.b }, `${step}: quantity and material cost`);
  assert.equal(f.purchases, 55000, `${step}: the business's purchase cost stays as bought`);
  const stored = await storedDB(page);
  assert.equal(stored.materials.find(m => m.id === 'M1').qty, want.qty, `${step}: the stored quantity`);
}

test('one material from a purchase at site A through use, transfer, return and count, with the refusals', async t => {
  const page = await app.open(t, { signedIn: true, clock: NOW, storage: { [KEYS.db]: books(), [KEYS.lang]: 'en' } });
  await page.clock.resume();
  // The page sits right after materials in the navigation.
  const order = await page.locator('#nav .navbtn').evaluateAll(b => b.map(x => x.dataset.page));
  assert.equal(order[order.indexOf('materials') + 1], 'siteStock');

  // A purchase for site A, typed on the purchases page.
  await nav(page, 'purchase');
  await page.locator('[data-addsimple="purchases"]').click();
  for (const [k, v] of [['project', 'Site A'], ['supplier', 'Shah Traders'], ['material', 'Cement'], ['qty', '100'], ['unit', 'bag'], ['rate', '550'], ['paid', '0']]) {
    await page.locator('#f_' + k).fill(v);
  }
  await submit(page, '#simpleForm');
  await nav(page, 'siteStock');
  assert.equal(await page.locator('#main h2').textContent(), 'Site stock');
  await check(page, 'purchase to A', { stock: { a: 100, b: 0, store: 50 }, qty: 150, a: 55000, b: 0 });
  const a = (await placeRows(page, 'PRJ-A')).M1;
  assert.deepEqual([a.delivered, a.in, a.out, a.used], [100, 0, 0, 0]);

  // Use at A, typed as 35 and corrected to 30 in its row: the correction takes back what it posted.
  await page.locator('#stockPlace').selectOption('PRJ-A');
  assert.equal(await move(page, { kind: 'use', from: 'PRJ-A', qty: 35 }), '');
  await check(page, 'use of 35 at A', { stock: { a: 65, b: 0, store: 50 }, qty: 115, a: 55000, b: 0 });
  await page.locator('#stockPlace').selectOption('PRJ-A');
  await page.locator('.movementtable .editMovement').first().click();
  assert.equal(await page.locator('#movementQty').inputValue(), '35');
  assert.equal(await move(page, { kind: 'use', from: 'PRJ-A', qty: 30 }), '');
  await check(page, 'use corrected to 30', { stock: { a: 70, b: 0, store: 50 }, qty: 120, a: 55000, b: 0 });

  // Refusals: nothing saved, the message says why (and what the place holds).
  await page.locator('#stockPlace').selectOption('PRJ-A');
  const refusals = [
    [{ kind: 'use', from: 'PRJ-A', qty: 0 }, 'a number above 0'],
    [{ kind: 'use', from: 'PRJ-A', qty: -3 }, 'a number above 0'],
    [{ kind: 'use', from: 'PRJ-A', qty: '' }, 'a number above 0'],
    [{ kind: 'transfer', from: 'PRJ-A', to: 'PRJ-A', qty: 5 }, 'cannot go to the place it comes from'],
    [{ kind: 'use', from: 'PRJ-A', qty: 71 }, 'holds only 70 bag'],
    [{ kind: 'transfer', from: 'PRJ-B', to: 'PRJ-A', qty: 1 }, 'holds only 0 bag'],
    [{ kind: 'return', from: 'PRJ-A', qty: 70.5 }, 'holds only 70 bag']
  ];
  for (const [v, text] of refusals) assert.match(await move(page, v), new RegExp(text), JSON.stringify(v));
  await page.locator('#modalRoot .close').click();
  const count = (await storedDB(page)).movements.length;
  assert.equal(count, 1, 'no refused movement was saved');
  await check(page, 'after the refusals', { stock: { a: 70, b: 0, store: 50 }, qty: 120, a: 55000, b: 0 });

  // A transfer of 40 to B moves 40 × ৳ 550 of cost from A to B; a return of 10 to the store moves 10 × 550 out of B.
  assert.equal(await move(page, { kind: 'transfer', from: 'PRJ-A', to: 'PRJ-B', qty: 40 }), '');
  await check(page, 'transfer A to B', { stock: { a: 30, b: 40, store: 50 }, qty: 120, a: 33000, b: 22000 });
  assert.equal(await move(page, { kind: 'return', from: 'PRJ-B', qty: 10 }), '');
  await check(page, 'return from B', { stock: { a: 30, b: 30, store: 60 }, qty: 120, a: 33000, b: 16500 });

  // A count at B finds 25 of the 30 shown: 5 recorded as used, with the note "count".
  await page.locator('#stockPlace').selectOption('PRJ-B');
  await page.locator('#addMovement').click();
  await page.locator('#movementKind').selectOption('count');
  assert.match(await page.locator('#movementHolds').textContent(), /Shown now: 30 bag/);
  assert.equal(await move(page, { kind: 'count', from: 'PRJ-B', qty: 25 }), '');
  await check(page, 'count at B', { stock: { a: 30, b: 25, store: 60 }, qty: 115, a: 33000, b: 16500 });
  const b = (await placeRows(page, 'PRJ-B')).M1;
  assert.deepEqual([b.delivered, b.in, b.out, b.used, b.stock], [0, 40, 10, 5, 25]);
  const count1 = (await storedDB(page)).movements.at(-1);
  assert.deepEqual([count1.kind, count1.qty, count1.used, count1.note, count1.posted], ['count', 25, 5, 'count',
    [{ member: 'materials', id: 'M1', field: 'qty', amount: -5 }]]);

  // The page's figures for the store and A.
  const store = (await placeRows(page, '')).M1;
  assert.deepEqual([store.delivered, store.in, store.out, store.used, store.stock], [0, 10, 0, 0, 60]);

  // The project account of B shows the cost moved in and out under materials, and the site's materials.
  await page.locator('#stockPlace').selectOption('PRJ-B');
  await page.evaluate(async () => (await import('/js/pages/project-account.js')).openProjectAccount('PRJ-B'));
  const cells = sel => page.locator(`.accountcost tr.${sel} td`).first().textContent();
  assert.equal(await cells('purchased'), tk(0));
  assert.equal(await cells('movedin'), tk(22000));
  assert.equal(await cells('movedout'), tk(-5500));
  assert.equal(await page.locator('.accountsite tr.siteRow[data-material="M1"] td').nth(4).textContent(), '25 bag');

  // Deleting the count takes back exactly what it posted; the history keeps the correction and the deletion.
  await nav(page, 'siteStock');
  await page.locator('#stockPlace').selectOption('PRJ-B');
  await page.locator('.movementtable tr.movementRow[data-id="' + count1.id + '"] .delMovement').click();
  await committed(page);
  await check(page, 'count deleted', { stock: { a: 30, b: 30, store: 60 }, qty: 120, a: 33000, b: 16500 });
  const history = (await storedDB(page)).history.filter(h => h.collection === 'movements').map(h => h.action);
  assert.deepEqual(history, ['edit', 'delete']);
  await page.locator('#showHistory').click();
  assert.match(await page.locator('#historyList').textContent(), /Material movements/);
  await page.locator('#modalRoot .close').click();

  // Search and period narrow the movements; the totals follow them.
  await page.locator('#stockPlace').selectOption('PRJ-A');
  assert.equal(await page.locator('.movementtable tr.movementRow').count(), 2);
  await page.locator('#stockSearch').fill('transfer');
  assert.equal(await page.locator('.movementtable tr.movementRow:visible').count(), 1);
  assert.ok((await page.locator('.movementtable tfoot').textContent()).includes(tk(22000)));
  await page.locator('#stockSearch').fill('');
  await page.locator('#stockPeriod').selectOption('last');
  assert.equal(await page.locator('.movementtable tr.movementRow:visible').count(), 0);
  await page.locator('#stockPeriod').selectOption('this');
  assert.equal(await page.locator('.movementtable tr.movementRow:visible').count(), 2);

  // The movements CSV holds the rows shown.
  const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#movementCsv').click()]);
  const csv = require('node:fs').readFileSync(await file.path(), 'utf8');
  assert.match(csv, /Transfer,Cement,Site A,Site B,40,bag,,22000/);

  // Missing records are refused by the same check the form runs; a count is never refused for quantity.
  const pure = await page.evaluate(async () => {
    const { db } = await import('/js/state.js');
    const { movementRefusal, placeRows } = await import('/js/figures/site-stock.js');
    const v = extra => Object.assign({ kind: 'use', material: 'M1', from: 'PRJ-A', to: '', qty: 1 }, extra);
    const keys = [v({ material: 'M9' }), v({ from: 'PRJ-X' }), v({ kind: 'transfer', to: 'PRJ-X' }), v({ kind: 'count', qty: 500 }), v({ kind: 'count', qty: 0 }), v({ kind: 'count', qty: -1 })]
      .map(x => (movementRefusal(db, x) || { key: null }).key);
    // Without site B, what it held falls to the store.
    const withoutB = Object.assign({}, db, { projects: db.projects.filter(p => p.id !== 'PRJ-B') });
    return { keys, store: placeRows(withoutB, '').find(r => r.material.id === 'M1').stock };
  });
  assert.deepEqual(pure, { keys: ['mvNoMaterial', 'mvNoPlace', 'mvNoPlace', null, null, 'mvBadQty'], store: 90 });
});

test('the plan, its tolerance and the flags; a qty typed below the sites; Bengali words', async t => {
  const movements = [
    { id: 'MOV-1', date: '2026-07-02', kind: 'use', material: 'M1', from: 'PRJ-A', to: '', qty: 60, note: '', posted: [{ member: 'materials', id: 'M1', field: 'qty', amount: -60 }] },
    { id: 'MOV-2', date: '2026-07-03', kind: 'transfer', material: 'M1', from: 'PRJ-A', to: 'PRJ-B', qty: 20, note: '', posted: [] }
  ];
  const purchases = [{ id: 'PUR-1', date: '2026-07-01', project: 'Site A', supplier: 'Shah Traders', material: 'Cement', qty: 100, unit: 'bag', rate: 500, total: 50000, paid: 0, posted: [] }];
  const data = books({ purchases, movements });
  data.materials[0].qty = 30; // typed lower by hand than the 40 the sites hold
  const page = await app.open(t, { signedIn: true, clock: NOW, storage: { [KEYS.db]: data, [KEYS.lang]: 'en' } });
  await page.clock.resume();
  await nav(page, 'siteStock');
  let rows = await placeRows(page, 'PRJ-A');
  assert.deepEqual([rows.M1.stock, rows.M1.low, rows.M1.over], [20, true, false]);
  // The store shows 0, never below, and the page asks for a count at the sites.
  rows = await placeRows(page, '');
  assert.equal(rows.M1.stock, 0);
  assert.match(await page.locator('.stockshort[data-material="M1"]').textContent(), /10 bag below what the sites hold.*Count at its sites/);

  // A plan of 55 at A: 60 used is over by more than 5 %; a plan of a material not yet at the site is added.
  await page.locator('#stockPlace').selectOption('PRJ-A');
  await page.locator('tr.stockRow[data-material="M1"] .planQty').fill('55');
  await page.locator('tr.stockRow[data-material="M1"] .planQty').dispatchEvent('change');
  await committed(page);
  rows = await placeRows(page, 'PRJ-A');
  assert.deepEqual([rows.M1.planned, rows.M1.over], [55, true]);
  await page.locator('#planMaterial').selectOption('M2');
  await page.locator('#planNewQty').fill('300');
  await page.locator('#addPlan').click();
  await committed(page);
  rows = await placeRows(page, 'PRJ-A');
  assert.deepEqual([rows.M2.planned, rows.M2.stock], [300, 0]);
  assert.deepEqual((await storedDB(page)).projects[0].materialPlan, [{ material: 'M1', qty: 55 }, { material: 'M2', qty: 300 }]);
  // A plan that is no number of 0 or more is refused and nothing changes.
  await page.locator('tr.stockRow[data-material="M1"] .planQty').fill('-4');
  await page.locator('tr.stockRow[data-material="M1"] .planQty').dispatchEvent('change');
  assert.match(page.dialogs.at(-1).message, /planned quantity must be a number of 0 or more/);
  assert.deepEqual((await storedDB(page)).projects[0].materialPlan[0], { material: 'M1', qty: 55 });

  // The dashboard lists site A (over plan, low).
  await nav(page, 'dashboard');
  assert.match(await page.locator('.stockalert[data-place="PRJ-A"]').textContent(), /Over plan: Cement.*Low stock: Cement/);

  // A tolerance of 10 %: 60 used of 55 planned is within it.
  await nav(page, 'settings');
  assert.equal(await page.locator('#setPlanTolerance').inputValue(), '5');
  await page.locator('#setPlanTolerance').fill('10');
  await saveSettings(page);
  assert.equal((await storedDB(page)).settings.planTolerance, 10);
  await nav(page, 'siteStock');
  rows = await placeRows(page, 'PRJ-A');
  assert.equal(rows.M1.over, false);

  // The print holds the place, its rows with the plan typed, and its movements.
  await recordWindows(page);
  await page.locator('#siteStockPrint').click();
  await page.waitForFunction(() => window.opened.length && window.opened[0].printed.length);
  const printed = await page.evaluate(() => window.opened[0].printed[0]);
  assert.match(printed, /Site A/);
  assert.match(printed, /<td><b>Cement<\/b><\/td><td>55<\/td>/);
  assert.match(printed, /Transfer/);

  // In Bengali: the page's name and the flags' words.
  await page.locator('.top-actions [data-lang="bn"]').click();
  assert.equal(await page.locator('#nav [data-page="siteStock"]').textContent(), '◩সাইটের মালামাল');
  assert.match(await page.locator('tr.stockRow[data-material="M1"]').textContent(), /কম মজুদ/);
  await page.locator('#addMovement').click();
  await page.locator('#movementQty').fill('0');
  await page.locator('#movementForm [type=submit]').click();
  assert.match(await page.locator('#movementError').textContent(), /পরিমাণ ০ এর বেশি/);
});

test('backups carry movements and plans; older ones restore; a malformed one is refused with nothing lost', async t => {
  const page = await app.open(t, { signedIn: true, clock: NOW, storage: { [KEYS.db]: books(), [KEYS.lang]: 'en' } });
  await page.clock.resume();
  const restore = async value => {
    const told = page.dialogs.length;
    await page.locator('#restoreFile').setInputFiles({ name: 'b.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(value)) });
    for (let i = 0; i < 200 && page.dialogs.length === told; i++) await sleep(25);
    return page.dialogs.at(-1).message;
  };
  await nav(page, 'backup');
  const good = books({ movements: [{ id: 'MOV-9', date: '2026-07-05', kind: 'use', material: 'M1', from: '', to: '', qty: 5, note: '', posted: [] }] });
  good.projects[0].materialPlan = [{ material: 'M1', qty: 80 }];
  assert.equal(await restore(good), 'Backup restored');
  let stored = await storedDB(page);
  assert.deepEqual([stored.movements.length, stored.projects[0].materialPlan], [1, [{ material: 'M1', qty: 80 }]]);
  for (const [name, bad] of [
    ['a kind unknown', { ...good, movements: [{ ...good.movements[0], kind: 'steal' }] }],
    ['a quantity as text', { ...good, movements: [{ ...good.movements[0], qty: '5' }] }],
    ['movements no list', { ...good, movements: { id: 1 } }],
    ['a plan no list', { ...good, projects: [{ ...good.projects[0], materialPlan: 'x' }] }],
    ['a plan line without a number', { ...good, projects: [{ ...good.projects[0], materialPlan: [{ material: 'M1' }] }] }]
  ]) {
    assert.doesNotMatch(await restore(bad), /restored/, name);
    stored = await storedDB(page);
    assert.deepEqual([stored.movements.length, stored.projects[0].materialPlan], [1, [{ material: 'M1', qty: 80 }]], `${name}: nothing lost`);
  }
  // Books written before movements restore and the page draws them: the material's qty sits in the store.
  assert.equal(await restore(books()), 'Backup restored');
  await nav(page, 'siteStock');
  const rows = await placeRows(page, '');
  assert.equal(rows.M1.stock, 50);
});
