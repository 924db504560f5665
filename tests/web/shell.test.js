'use strict';
// The application shell: navigation and badge, languages, theme, clock, modal, width limits, escaping.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storage, committed } = require('./harness');

const app = setup();

const NAV = [
  ['dashboard', '▦', 'ড্যাশবোর্ড', 'Dashboard'],
  ['projects', '▧', 'প্রজেক্ট', 'Projects'],
  ['clients', '♙', 'ক্লায়েন্ট', 'Clients'],
  ['estimates', '▤', 'এস্টিমেট / কোটেশন', 'Estimate / Quotation'],
  ['bills', '▨', 'বিল', 'Bills'],
  ['materials', '◫', 'ম্যাটেরিয়াল ও ছবি', 'Materials & Images'],
  ['siteStock', '◩', 'সাইটের মালামাল', 'Site stock'],
  ['purchase', '⇩', 'ক্রয়', 'Purchases'],
  ['workers', '♟', 'শ্রমিক / মজুরি', 'Workers / Wages'],
  ['attendance', '✓', 'হাজিরা', 'Attendance'],
  ['subcontracts', '⚒', 'সাব-কন্ট্রাক্ট', 'Subcontracts'],
  ['suppliers', '♜', 'সরবরাহকারী', 'Suppliers'],
  ['payments', '৳', 'পেমেন্ট / কিস্তি', 'Payments / Installments'],
  ['dues', '⚖', 'বকেয়া', 'Dues'],
  ['cheques', '▭', 'চেক', 'Cheques'],
  ['expenses', '−', 'খরচ', 'Expenses'],
  ['reports', '▥', 'রিপোর্ট', 'Reports'],
  ['backup', '↻', 'ব্যাকআপ', 'Backup'],
  ['settings', '⚙', 'সেটিংস', 'Settings']
];
const WINDOW_TITLE = 'বিল্ডিং কন্ট্রাকটার — ড্যাশবোর্ড';

const navButtons = page => page.locator('#nav .navbtn').evaluateAll(els => els.map(b => ({
  page: b.dataset.page,
  glyph: b.querySelector('.ico').textContent,
  label: b.children[1].textContent,
  active: b.classList.contains('active'),
  badge: b.querySelector('.badge') ? b.querySelector('.badge').textContent : null
})));
const heading = page => page.locator('#main .pagehead h2').textContent();
const activeLangs = page => page.locator('[data-lang].active').evaluateAll(els => els.map(e => e.dataset.lang));

test('navigation: nineteen entries; a click draws its page and marks it', async t => {
  const page = await app.open(t, { signedIn: true });
  const buttons = await navButtons(page);
  assert.deepEqual(buttons.map(b => [b.page, b.glyph, b.label]), NAV.map(([id, glyph, bn]) => [id, glyph, bn]));

  for (const [id, , bn] of NAV) {
    await page.locator(`#nav [data-page="${id}"]`).click();
    const now = await navButtons(page);
    assert.deepEqual(now.filter(b => b.active).map(b => b.page), [id]);
    assert.equal(await heading(page), bn);
    assert.equal(await page.locator('#windowTitle').textContent(), WINDOW_TITLE);
  }

  // The page already shown is drawn again.
  await page.evaluate(() => { document.querySelector('#main h2').dataset.old = '1'; });
  await page.locator('#nav [data-page="settings"]').click();
  assert.equal(await page.locator('#main h2[data-old]').count(), 0);
});

test('low-stock badge counts materials at or below their minimum', async t => {
  const cases = [
    { name: 'demo set: no badge at all', materials: null, badge: null },
    { name: 'quantity equal to the minimum', materials: [{ qty: 5, min: 5 }, { qty: 6, min: 5 }], badge: '1' },
    { name: 'missing minimum: low only at 0 or below', materials: [{ qty: 0 }, { qty: -2 }, { qty: 1 }], badge: '2' },
    { name: 'empty or zero minimum counts as 0', materials: [{ qty: 0, min: '' }, { qty: 0, min: 0 }, { qty: 3, min: null }], badge: '2' },
    { name: 'missing or non-numeric quantity is not low', materials: [{ min: 5 }, { qty: 'many', min: 5 }], badge: null },
    { name: 'number texts compare as numbers', materials: [{ qty: '10', min: '9' }, { qty: '9', min: '10' }, { qty: '', min: 5 }], badge: '2' }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const seed = c.materials ? { [KEYS.db]: { materials: c.materials } } : {};
      const page = await app.open(t, { signedIn: true, storage: seed });
      for (const lang of ['bn', 'en']) {
        await page.locator(`.top-actions [data-lang="${lang}"]`).click();
        const buttons = await navButtons(page);
        assert.deepEqual(buttons.filter(b => b.badge !== null).map(b => [b.page, b.badge]),
          c.badge === null ? [] : [['materials', c.badge]]);
      }
    });
  }
});

test('language: a switch relabels the shell and keeps the page; a reload keeps the language', async t => {
  const page = await app.open(t, { signedIn: true });
  await page.locator('#nav [data-page="reports"]').click();
  await page.locator('.top-actions [data-lang="en"]').click();

  assert.equal(await heading(page), 'Reports');
  assert.equal(await page.locator('#main .pagehead p').textContent(), 'Project, cost and profit summary');
  assert.deepEqual((await navButtons(page)).map(b => b.label), NAV.map(n => n[3]));
  assert.equal(await page.locator('#logoutBtn').textContent(), 'Logout');
  assert.equal(await page.locator('#navTitle').textContent(), 'Main Menu');
  assert.deepEqual(await activeLangs(page), ['en', 'en'], 'sign-in and top-bar English buttons');
  assert.equal((await storage(page))[KEYS.lang], 'en');
  // Fixed texts stay.
  assert.equal(await page.getAttribute('html', 'lang'), 'bn');
  assert.equal(await page.locator('#windowTitle').textContent(), WINDOW_TITLE);
  assert.equal(await page.locator('#brandTitle').textContent(), 'Movra Contractor');
  assert.equal(await page.locator('.footerline').textContent(), 'Vantrel • movra.exampleLocal DB • v1.0.0');

  await page.reload();
  assert.equal(await heading(page), 'Dashboard', 'every start shows the dashboard');
  assert.deepEqual(await activeLangs(page), ['en', 'en']);
  assert.equal(await page.locator('#logoutBtn').textContent(), 'Logout');
});

test('language: the sign-in page buttons switch it too', async t => {
  const page = await app.open(t);
  await page.locator('#loginPage [data-lang="en"]').click();
  assert.deepEqual(await activeLangs(page), ['en', 'en']);
  assert.equal(await heading(page), 'Dashboard');
  await page.locator('#loginPage [data-lang="bn"]').click();
  assert.deepEqual(await activeLangs(page), ['bn', 'bn']);
  assert.equal((await storage(page))[KEYS.lang], 'bn');
});

test('language: an unknown stored language is used as it is', async t => {
  const page = await app.open(t, {
    signedIn: true, storage: { [KEYS.lang]: 'fr' }, clock: '2026-07-01T08:00:00Z', timezone: 'Asia/Dhaka'
  });
  assert.equal(await heading(page), 'ড্যাশবোর্ড', 'translations from the Bengali table');
  assert.equal(await page.locator('#main .pagehead p').textContent(), 'Construction business overview', 'pairs give English');
  assert.deepEqual(await activeLangs(page), []);
  assert.equal((await storage(page))[KEYS.lang], 'fr');
  await page.clock.runFor(1000);
  assert.equal(await page.locator('#clock').textContent(), '02:00:01 PM');
});

test('theme: dark unless "light" is stored; the button toggles and stores it', async t => {
  const looks = page => page.evaluate(() => ({
    light: document.body.classList.contains('light'),
    body: getComputedStyle(document.body).backgroundColor,
    main: getComputedStyle(document.querySelector('#main')).backgroundColor,
    activeNav: getComputedStyle(document.querySelector('.navbtn.active')).color,
    glyph: document.querySelector('#themeBtn').textContent
  }));
  const DARK = { light: false, body: 'rgb(5, 11, 18)', main: 'rgb(8, 18, 29)', activeNav: 'rgb(253, 230, 138)', glyph: '☼' };
  const LIGHT = { light: true, body: 'rgb(231, 238, 243)', main: 'rgb(238, 245, 248)', activeNav: 'rgb(52, 78, 98)', glyph: '☼' };

  for (const [stored, expected] of [[null, DARK], ['dark', DARK], ['blue', DARK], ['LIGHT', DARK], ['light', LIGHT]]) {
    await t.test(`stored ${stored}`, async t => {
      const page = await app.open(t, { signedIn: true, storage: stored === null ? {} : { [KEYS.theme]: stored } });
      assert.deepEqual(await looks(page), expected);
    });
  }

  await t.test('toggle and reload', async t => {
    const page = await app.open(t, { signedIn: true });
    await page.locator('#themeBtn').click();
    assert.deepEqual(await looks(page), LIGHT);
    assert.equal((await storage(page))[KEYS.theme], 'light');
    await page.reload();
    assert.deepEqual(await looks(page), LIGHT);
    await page.locator('#themeBtn').click();
    assert.deepEqual(await looks(page), DARK);
    assert.equal((await storage(page))[KEYS.theme], 'dark');
  });
});

test('theme: text on the surfaces that stay dark stays readable in both themes', async t => {
  // Contrast ratio of an element's text colour against its own solid background colour.
  const contrast = (page, sel) => page.locator(sel).first().evaluate(el => {
    const rgb = c => c.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
    const lum = c => {
      const [r, g, b] = rgb(c).map(v => v / 255).map(v => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const style = getComputedStyle(el);
    let bgEl = el;
    while (getComputedStyle(bgEl).backgroundColor === 'rgba(0, 0, 0, 0)') bgEl = bgEl.parentElement;
    const [a, b] = [lum(style.color), lum(getComputedStyle(bgEl).backgroundColor)].sort((x, y) => y - x);
    return (a + 0.05) / (b + 0.05);
  });
  const targets = ['#themeBtn', '#logoutBtn', '.top-actions .langbtn:not(.active)', '#nav .badge',
    '#nav [data-page="projects"]', '#nav [data-page="clients"]', '#modalRoot .modal h3'];
  for (const theme of ['dark', 'light']) {
    await t.test(theme, async t => {
      const page = await app.open(t, {
        signedIn: true, internals: ['modal'],
        storage: { [KEYS.theme]: theme, [KEYS.db]: { materials: [{ qty: 1, min: 2 }] } }
      });
      await page.locator('#nav [data-page="clients"]').hover();
      for (const sel of targets) {
        if (sel.startsWith('#modalRoot')) {
          await page.evaluate(() => window.__app.modal('<div class="modalhead"><h3>Heading</h3><button class="close">×</button></div>'));
        }
        const ratio = await contrast(page, sel);
        assert.ok(ratio >= 4.5, `${theme} ${sel}: contrast ${ratio.toFixed(2)}`);
      }
    });
  }
});

test('clock: empty for the first second, then local time with two-digit fields', async t => {
  const page = await app.open(t, { signedIn: true, clock: '2026-07-01T20:00:00Z', timezone: 'Asia/Dhaka' });
  const clock = () => page.locator('#clock').textContent();
  assert.equal(await clock(), '');
  await page.clock.runFor(999);
  assert.equal(await clock(), '');
  await page.clock.runFor(1);
  assert.equal(await clock(), '০২:০০:০১ AM');
  await page.locator('.top-actions [data-lang="en"]').click();
  assert.equal(await clock(), '০২:০০:০১ AM', 'the language reaches the clock at its next tick');
  await page.clock.runFor(1000);
  assert.equal(await clock(), '02:00:02 AM');
});

test('modal: one at a time, closed only by its close button, under the sign-in page', async t => {
  const page = await app.open(t, { signedIn: true, internals: ['modal'] });
  const open = html => page.evaluate(h => window.__app.modal(h), html);
  const box = name => `<div class="modalhead"><h3>${name}</h3><button class="close">×</button></div><p>${name} body</p>`;

  await open(box('First'));
  await open(box('Second'));
  assert.equal(await page.locator('#modalRoot .modalback').count(), 1);
  assert.equal(await page.locator('#modalRoot .modal h3').textContent(), 'Second');

  await page.mouse.click(5, 5);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#modalRoot .modalback').count(), 1, 'backdrop click and Escape do nothing');

  await page.locator('#modalRoot .close').click();
  await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');

  // The sign-in page lies above an open modal.
  await open(box('Third'));
  await page.evaluate(() => document.querySelector('#loginPage').classList.remove('hidden'));
  assert.equal(await page.evaluate(() => document.elementFromPoint(640, 400).closest('#loginPage') !== null), true);
});

test('width limits: drawer, menu button, grids, clock and top bar follow the window width', async t => {
  const page = await app.open(t, { signedIn: true });
  await page.evaluate(() => {
    document.querySelector('#main').insertAdjacentHTML('beforeend',
      '<div class="cards"><div class="stat"></div></div><div class="grid2"></div>' +
      '<div class="formgrid"></div><div class="project-grid"></div>');
  });
  const measure = () => page.evaluate(() => {
    const cols = sel => getComputedStyle(document.querySelector(sel)).gridTemplateColumns.split(' ').length;
    return {
      drawer: getComputedStyle(document.querySelector('#sidebar')).position === 'fixed',
      menu: getComputedStyle(document.querySelector('#menuBtn')).display !== 'none',
      clock: getComputedStyle(document.querySelector('#clock')).display !== 'none',
      topbar: document.querySelector('.topbar').getBoundingClientRect().height,
      cards: cols('.cards'), grid2: cols('.grid2'), formgrid: cols('.formgrid'),
      projects: cols('.project-grid'), login: cols('.loginbox')
    };
  });
  const rows = [
    [1001, { drawer: false, menu: false, clock: true, topbar: 58, cards: 5, grid2: 2, formgrid: 3, projects: 3, login: 2 }],
    [1000, { drawer: true, menu: true, clock: true, topbar: 58, cards: 2, grid2: 1, formgrid: 2, projects: 3, login: 1 }],
    [801, { drawer: true, menu: true, clock: true, topbar: 58, cards: 2, grid2: 1, formgrid: 2, projects: 3, login: 1 }],
    [800, { drawer: true, menu: true, clock: true, topbar: 58, cards: 2, grid2: 1, formgrid: 2, projects: 2, login: 1 }],
    [601, { drawer: true, menu: true, clock: true, topbar: 58, cards: 2, grid2: 1, formgrid: 2, projects: 2, login: 1 }],
    [600, { drawer: true, menu: true, clock: false, topbar: 62, cards: 2, grid2: 1, formgrid: 1, projects: 2, login: 1 }],
    [521, { drawer: true, menu: true, clock: false, topbar: 62, cards: 2, grid2: 1, formgrid: 1, projects: 2, login: 1 }],
    [520, { drawer: true, menu: true, clock: false, topbar: 62, cards: 2, grid2: 1, formgrid: 1, projects: 1, login: 1 }]
  ];
  for (const [width, expected] of rows) {
    await page.setViewportSize({ width, height: 800 });
    assert.deepEqual(await measure(), expected, `${width} px`);
  }
});

test('narrow window: the menu button slides the drawer in; choosing a page hides it', async t => {
  const page = await app.open(t, { signedIn: true, viewport: { width: 900, height: 700 } });
  const sidebarLeft = () => page.locator('#sidebar').evaluate(e => e.getBoundingClientRect().left);
  const waitLeft = cond => page.waitForFunction(c => {
    const left = document.querySelector('#sidebar').getBoundingClientRect().left;
    return c === 'in' ? left === 0 : document.querySelector('#sidebar').getBoundingClientRect().right <= 0;
  }, cond);

  assert.ok((await page.locator('#sidebar').evaluate(e => e.getBoundingClientRect().right)) <= 0, 'drawer starts out of view');
  await page.locator('#menuBtn').click();
  await waitLeft('in');
  await page.locator('#nav [data-page="workers"]').click();
  assert.equal(await heading(page), 'শ্রমিক / মজুরি');
  assert.equal(await page.locator('#sidebar.show').count(), 0);
  await waitLeft('out');

  // An open drawer stays open across a wide spell.
  await page.locator('#menuBtn').click();
  await waitLeft('in');
  await page.setViewportSize({ width: 1200, height: 700 });
  assert.ok((await sidebarLeft()) > 0, 'wide window: the sidebar stands in the frame');
  assert.equal(await page.locator('#menuBtn').isVisible(), false);
  await page.setViewportSize({ width: 900, height: 700 });
  await waitLeft('in');
});

test('escaping: markup characters in database texts stay plain text', async t => {
  const page = await app.open(t, { signedIn: true, internals: ['esc'] });
  const texts = [
    '<img src=x onerror="window.hacked=1">', 'Tom & Jerry', `"double" and 'single'`,
    '</textarea><script>window.hacked=1</script>', '&amp; stays &amp;', 'বাংলা <b>নাম</b>'
  ];
  const result = await page.evaluate(list => list.map(s => {
    const e = window.__app.esc(s);
    const host = document.createElement('div');
    host.innerHTML = `<span title="${e}" data-x='${e}'>${e}</span>`;
    const span = host.firstChild;
    return { plain: !/[<>"']/.test(e) && !/&(?!(amp|lt|gt|quot|#39);)/.test(e), elements: host.querySelectorAll('*').length,
      text: span.textContent, title: span.title, data: span.dataset.x };
  }), texts);
  result.forEach((r, i) => {
    assert.deepEqual(r, { plain: true, elements: 1, text: texts[i], title: texts[i], data: texts[i] }, texts[i]);
  });
  assert.deepEqual(await page.evaluate(() => [null, undefined, 0, 12.5].map(v => window.__app.esc(v))), ['', '', '0', '12.5']);
  assert.equal(await page.evaluate(() => window.hacked), undefined);
});
