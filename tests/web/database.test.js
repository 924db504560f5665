'use strict';
// Start-up, the business database in local storage, the demo data set and the number and money helpers.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storage, storedDB, fillStorage, storedText, refuseWrites, allowWrites } = require('./harness');

const app = setup();

const MEMBERS = ['projects', 'materials', 'clients', 'estimates', 'purchases', 'workers',
  'suppliers', 'payments', 'expenses', 'settings'];

test('first start: Bengali, dark theme, dashboard; only the language is stored', async t => {
  const page = await app.open(t);
  assert.equal(await page.locator('#loginPage').isVisible(), true, 'sign-in page covers the window');
  assert.equal(await page.getAttribute('html', 'lang'), 'bn');
  assert.equal(await page.locator('#main .pagehead h2').textContent(), 'ড্যাশবোর্ড');
  assert.equal(await page.locator('#nav .navbtn.active').getAttribute('data-page'), 'dashboard');
  assert.equal(await page.locator('#logoutBtn').textContent(), 'লগআউট');
  assert.equal(await page.evaluate(() => document.body.classList.contains('light')), false);
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(5, 11, 18)');
  assert.deepEqual(await page.locator('[data-lang].active').evaluateAll(els => els.map(e => e.dataset.lang)), ['bn', 'bn']);
  assert.deepEqual(await storage(page), { [KEYS.lang]: 'bn' }, 'the database is not written at start');
});

test('a stored session record hides the sign-in page at start', async t => {
  const cases = [
    { name: 'session record', value: JSON.stringify({ user: { name: 'Demo User' }, offline: true }), hidden: true },
    { name: 'text that is not JSON', value: 'not json {', hidden: true },
    { name: 'empty text', value: '', hidden: false }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const page = await app.open(t, { storage: { [KEYS.auth]: c.value } });
      assert.equal(await page.locator('#loginPage').isVisible(), !c.hidden);
      assert.equal(await page.locator('#main .pagehead h2').textContent(), 'ড্যাশবোর্ড', 'the dashboard is drawn behind it');
    });
  }
});

test('books in local storage move in at start, laid member by member over the demo set', async t => {
  const own = [{ id: 'PRJ-9', nameBn: 'নিজস্ব', nameEn: 'Own', progress: 10 }];
  const cases = [
    {
      name: 'missing member takes the demo content',
      stored: JSON.stringify({ projects: own }),
      check: db => {
        assert.deepEqual(db.projects, own);
        assert.deepEqual(db.expenses.map(e => e.id), ['E01', 'E02', 'E03']);
      }
    },
    {
      name: 'an empty list stays empty',
      stored: JSON.stringify({ projects: [] }),
      check: db => assert.deepEqual(db.projects, [])
    },
    {
      name: 'an extra member survives',
      stored: JSON.stringify({ extraNotes: { kept: ['a', 1] } }),
      extra: ['extraNotes'],
      check: db => assert.deepEqual(db.extraNotes, { kept: ['a', 1] })
    },
    {
      name: 'stored settings replace the demo settings whole',
      stored: JSON.stringify({ settings: { company: 'Own Co' } }),
      check: db => assert.deepEqual(db.settings, { company: 'Own Co' })
    },
    {
      name: 'text that is not JSON gives the demo set',
      stored: '{"projects": [',
      kept: true,
      check: db => {
        assert.equal(db.projects.length, 3);
        assert.equal(db.materials.length, 10);
      }
    }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const page = await app.open(t, { signedIn: true, storage: { [KEYS.db]: c.stored }, internals: ['db', 'saveDB'] });
      const memory = await page.evaluate(() => window.__app.db);
      c.check(memory);
      if (c.kept) {
        assert.equal((await storage(page))[KEYS.db], c.stored, 'text that does not parse stays where it is');
        assert.equal(await storedDB(page), null, 'and nothing moves in');
      } else {
        assert.equal((await storage(page))[KEYS.db], undefined, 'the key is gone once the books moved in');
        assert.deepEqual(await storedDB(page), memory, 'moved in as loaded');
      }
      assert.equal(await page.evaluate(() => window.__app.saveDB()), true);
      const saved = await storedDB(page);
      assert.deepEqual(Object.keys(await page.evaluate(() => window.__app.db)), [...MEMBERS, ...(c.extra || [])]);
      c.check(saved);
      await page.reload();
      c.check(await page.evaluate(() => window.__app.db));
      assert.equal((await storage(page))[KEYS.db], c.kept ? c.stored : undefined, 'the books in IndexedDB win');
    });
  }
});

test('the dated demo records carry the local date: 02:00 in Dhaka is already the new day there', async t => {
  const page = await app.open(t, {
    signedIn: true, timezone: 'Asia/Dhaka', clock: '2026-07-02T02:00:00+06:00', internals: ['today', 'db', 'saveDB']
  });
  assert.equal(await page.evaluate(() => window.__app.today()), '2026-07-02', 'UTC is still at 1 July, 20:00');
  const dated = db => ['estimates', 'purchases', 'payments', 'expenses'].flatMap(m => db[m].map(r => r.date));

  let db = await page.evaluate(() => window.__app.db);
  assert.deepEqual(new Set(dated(db)), new Set(['2026-07-02']));
  for (const m of ['clients', 'workers', 'suppliers']) {
    assert.ok(db[m].every(r => !('date' in r)), `${m} carry no date`);
  }
  assert.deepEqual(db.projects.map(p => [p.start, p.end]),
    [['2026-07-01', '2027-03-30'], ['2026-05-15', '2027-01-31'], ['2026-02-01', '2026-10-20']]);

  // Unsaved, a start on a later day dates the demo records afresh.
  await page.clock.setSystemTime('2026-07-05T10:00:00Z');
  await page.reload();
  db = await page.evaluate(() => window.__app.db);
  assert.deepEqual(new Set(dated(db)), new Set(['2026-07-05']));

  // Once saved, they keep their dates on later days.
  assert.equal(await page.evaluate(() => window.__app.saveDB()), true);
  await page.clock.setSystemTime('2026-07-09T10:00:00Z');
  await page.reload();
  db = await page.evaluate(() => window.__app.db);
  assert.deepEqual(new Set(dated(db)), new Set(['2026-07-05']));
});

test('the demo set hangs together', async t => {
  const page = await app.open(t, { signedIn: true, internals: ['db', 'load'] });
  const db = await page.evaluate(() => window.__app.db);
  const sum = (list, f) => list.reduce((s, r) => s + f(r), 0);

  assert.deepEqual(Object.keys(db), MEMBERS);
  assert.deepEqual(db.projects.map(p => p.id), ['PRJ-001', 'PRJ-002', 'PRJ-003']);
  assert.deepEqual(db.materials.map(m => m.id), ['M001', 'M002', 'M003', 'M004', 'M005', 'M006', 'M007', 'M008', 'M009', 'M010']);
  assert.deepEqual(db.materials.map(m => m.image), ['cement', 'rod', 'brick', 'sand', 'stone', 'tiles', 'paint', 'electric', 'plumbing', 'wood'].map(n => `assets/${n}.svg`));

  const names = db.projects.map(p => p.nameBn);
  for (const m of ['clients', 'estimates', 'purchases', 'workers', 'payments', 'expenses']) {
    assert.deepEqual(db[m].map(r => r.project), names, `${m} name the three projects in order`);
  }
  db.clients.forEach((c, i) => {
    const p = db.projects[i];
    assert.deepEqual([c.name, c.phone, c.address, c.contract, c.paid], [p.client, p.phone, p.location, p.contract, p.received]);
    assert.equal(c.due, c.contract - c.paid);
  });
  db.workers.forEach(w => assert.equal(w.due, w.daily * w.present - w.paid, w.id));
  [...db.estimates, ...db.purchases].forEach(r => assert.equal(r.total, r.qty * r.rate, r.id));
  db.purchases.slice(0, 2).forEach((r, i) => {
    const m = db.materials[i];
    assert.deepEqual([r.material, r.unit, r.rate, r.supplier], [m.nameBn, m.unit, m.buy, db.suppliers[i].name]);
    assert.equal(db.suppliers[i].due, r.total - r.paid);
  });
  assert.equal(db.purchases[2].supplier, db.materials[5].supplier);
  assert.deepEqual(db.suppliers.map(s => s.name), db.materials.slice(0, 3).map(m => m.supplier));
  assert.deepEqual(db.payments.map(p => p.party), [db.clients[0].name, db.suppliers[1].name, db.clients[2].name]);
  assert.equal(db.payments[1].amount, db.purchases[1].paid);

  assert.equal(sum(db.projects, p => p.contract), 20500000);
  assert.equal(sum(db.projects, p => p.received), 11850000);
  assert.equal(sum(db.purchases, p => p.total), 782000);
  assert.equal(sum(db.workers, w => w.daily * w.present), 73500);
  assert.equal(sum(db.expenses, e => e.amount), 22000);
  assert.equal(sum(db.estimates, e => e.total), 3058000);
  assert.equal(sum(db.materials, m => m.qty * m.buy), 2747800);
  assert.ok(db.materials.every(m => m.qty > m.min), 'no material is low');

  // Bengali fields use Bengali script for the made-up names; two brand names stay Latin.
  assert.ok(!/[A-Za-z]/.test(db.projects[0].nameBn + db.projects[0].client + db.workers.map(w => w.name).join('')));
  assert.equal(db.materials[1].supplier, 'Ferrovan ডিলার');
  assert.equal(db.materials[6].supplier, 'Chromela Paints');
  assert.equal(db.projects[0].nameEn, 'Talukder Residential Building');

  // The page works on copies: a changed db leaves the next load as it was.
  const reloaded = await page.evaluate(() => {
    window.__app.db.projects[0].nameBn = 'changed';
    window.__app.db.materials.length = 0;
    return window.__app.load();
  });
  assert.deepEqual(reloaded.projects.map(p => p.nameBn), names);
  assert.equal(reloaded.materials.length, 10);
});

test('numbers, money and the derived lists', async t => {
  const page = await app.open(t, { signedIn: true, internals: ['money', 'toNum', 'num', 'db', 'activeProjects'] });

  await t.test('money', async () => {
    const cases = [
      ['missing', undefined, '৳ ০'], ['null', null, '৳ ০'], ['empty text', '', '৳ ০'], ['zero', 0, '৳ ০'],
      ['not a number', NaN, '৳ ০'], ['text without a number', 'abc', '৳ ০'],
      ['lakh and crore groups', 6500000, '৳ ৬৫,০০,০০০'], ['seven digits', 1764000, '৳ ১৭,৬৪,০০০'],
      ['three fraction digits at most', 1234.5678, '৳ ১,২৩৪.৫৬৮'], ['negative', -250000, '৳ -২,৫০,০০০'],
      ['number text', '1500', '৳ ১,৫০০'], ['small', 999, '৳ ৯৯৯']
    ];
    for (const lang of ['bn', 'en']) {
      await page.locator(`.top-actions [data-lang="${lang}"]`).click();
      for (const [name, value, expected] of cases) {
        const got = await page.evaluate(v => window.__app.money(v === '__undefined' ? undefined : v), value === undefined ? '__undefined' : value);
        assert.equal(got, expected, `${lang}: ${name}`);
      }
    }
  });

  await t.test('text-to-number conversion and numeric value', async () => {
    const cases = [
      [' 42 ', 42, 42], ['', 0, 0], ['   ', 0, 0], ['-3.5', -3.5, -3.5], ['1e3', 1000, 1000], ['0x1A', 26, 26],
      ['12abc', NaN, 0], ['__undefined', NaN, 0], [null, 0, 0], [true, 1, 1], [false, 0, 0], [7, 7, 7]
    ];
    const got = await page.evaluate(list => list.map(([v]) => {
      const x = v === '__undefined' ? undefined : v;
      return [String(window.__app.toNum(x)), window.__app.num(x)];
    }), cases);
    cases.forEach(([v, converted, numeric], i) => {
      assert.deepEqual(got[i], [String(converted), numeric], `value ${JSON.stringify(v)}`);
    });
  });

  await t.test('active projects: progress below 100', async () => {
    const ids = await page.evaluate(() => {
      window.__app.db.projects = [
        { id: 'full', progress: 100 }, { id: 'almost', progress: 99 }, { id: 'missing' },
        { id: 'empty', progress: '' }, { id: 'text', progress: '50' }, { id: 'over', progress: 120 }
      ];
      return window.__app.activeProjects().map(p => p.id);
    });
    assert.deepEqual(ids, ['almost', 'empty', 'text']);
  });
});

test('a refused write: the save is refused aloud, the change stays in memory, the stored copy stays', async t => {
  const page = await app.open(t, { signedIn: true, internals: ['db', 'saveDB'] });
  assert.equal(await page.evaluate(() => window.__app.saveDB()), true);
  const before = await storedText(page);

  await page.evaluate(() => { window.__app.db.settings.company = 'Changed Company of Sylhet and Moulvibazar'; });
  await refuseWrites(page);
  assert.equal(await page.evaluate(() => window.__app.saveDB()), false);
  assert.deepEqual(page.dialogs, [{ type: 'alert', message: 'Not saved: browser storage is full' }]);
  assert.equal(await storedText(page), before, 'stored copy keeps its previous state');
  assert.equal(await page.evaluate(() => window.__app.db.settings.company), 'Changed Company of Sylhet and Moulvibazar');

  assert.equal(await page.evaluate(() => window.__app.saveDB(true)), false, 'a quiet save reports only by its result');
  assert.equal(page.dialogs.length, 1);

  // Preferences cannot be stored either (local storage full), yet the page keeps working.
  await fillStorage(page);
  await page.locator('#themeBtn').click();
  await page.locator('.top-actions [data-lang="en"]').click();
  assert.equal(await page.evaluate(() => document.body.classList.contains('light')), true);
  assert.equal(await page.locator('#main .pagehead h2').textContent(), 'Dashboard');

  // With room again, the next save writes everything.
  await page.evaluate(() => localStorage.removeItem('test_filler'));
  await allowWrites(page);
  assert.equal(await page.evaluate(() => window.__app.saveDB()), true);
  assert.equal((await storedDB(page)).settings.company, 'Changed Company of Sylhet and Moulvibazar');
});
