'use strict';
// The installable offline app: the worker's cache through the Launcher's own origin, what it answers,
// the account service's posts passing through it, its registration, and the install button.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { setup, pageModules, BASE, ROOT } = require('./harness');
const { startAccountService } = require('./account_double');

const app = setup();
let service;

before(async () => { service = await startAccountService(); });
after(async () => { if (service) await service.close(); });

const CACHE = 'movra-contractor-v1';
// The page's modules follow styles.css in the list, as sw.js names them: top folder first, then by name.
const MODULES = pageModules().sort((a, b) => a.split('/').length - b.split('/').length || (a < b ? -1 : 1));
// The vendored chart library follows the modules.
const VENDOR = ['vendor/chart.js/chart.js', 'vendor/chart.js/chunks/helpers.dataset.js', 'vendor/kurkle-color/color.esm.js'];
const PRECACHE = [
  './', 'index.html', 'styles.css', ...MODULES, ...VENDOR, 'config.js', 'manifest.json', 'assets/icon.svg',
  'assets/project-house.svg', 'assets/project-market.svg', 'assets/project-villa.svg', 'assets/cement.svg',
  'assets/rod.svg', 'assets/brick.svg', 'assets/sand.svg', 'assets/stone.svg', 'assets/tiles.svg',
  'assets/paint.svg', 'assets/electric.svg', 'assets/plumbing.svg', 'assets/wood.svg'
].map(p => new URL(p, BASE).href);

// Resolves once the worker is active; returns its script and scope.
const workerReady = page => page.evaluate(async () => {
  const reg = await navigator.serviceWorker.ready;
  return { script: reg.active.scriptURL, scope: reg.scope };
});
const controlled = page => page.evaluate(() => navigator.serviceWorker.controller !== null);

// An init script that lays `apiUrl` over the web configuration as config.js assigns it. Routes are
// of no use here: requests that the worker answers never meet them.
function pointApiAt(context, url) {
  return context.addInitScript(apiUrl => {
    let config;
    Object.defineProperty(window, 'MOVRA_CONFIG', {
      configurable: true,
      get: () => config,
      set: value => { config = Object.assign(value, { apiUrl }); }
    });
  }, url);
}

test('the web app manifest', () => {
  const text = fs.readFileSync(path.join(ROOT, 'web', 'manifest.json'), 'utf8');
  const manifest = JSON.parse(text);
  assert.deepEqual(Object.keys(manifest), ['name', 'short_name', 'start_url', 'display', 'background_color', 'theme_color', 'icons']);
  assert.deepEqual(manifest, {
    name: 'Movra Building Contractor Management',
    short_name: 'MovraContractor',
    start_url: './',
    display: 'standalone',
    background_color: '#07101b',
    theme_color: '#d97706',
    icons: [{ src: 'assets/icon.svg', sizes: '512x512', type: 'image/svg+xml' }]
  });
  assert.deepEqual(Object.keys(manifest.icons[0]), ['src', 'sizes', 'type']);
});

test('every file the page loads, on every page, is in the worker\'s list', async t => {
  const page = await app.open(t, { signedIn: true, context: { serviceWorkers: 'block' } });
  const loaded = new Set();
  page.on('request', r => loaded.add(r.url()));
  await page.reload();
  for (const id of await page.locator('#nav .navbtn').evaluateAll(bs => bs.map(b => b.dataset.page))) {
    await page.locator(`#nav .navbtn[data-page="${id}"]`).click();
    await page.locator('#main .pagehead').waitFor();
  }
  const own = [...loaded].filter(u => u.startsWith(BASE) && !u.startsWith(BASE + 'local/') && u !== BASE + 'sw.js');
  assert.ok(own.includes(BASE + 'js/main.js') && own.includes(BASE + 'js/pages/ledgers.js'), 'the modules were loaded');
  for (const url of own) assert.ok(PRECACHE.includes(url.split('?')[0]), `${url} is loaded but not cached by the worker`);
});

test('the worker script handles only install and fetch', () => {
  const source = fs.readFileSync(path.join(ROOT, 'web', 'sw.js'), 'utf8');
  const events = [...source.matchAll(/addEventListener\(\s*'([a-z]+)'/g)].map(m => m[1]);
  assert.deepEqual(events, ['install', 'fetch']);
  assert.doesNotMatch(source, /\bon[a-z]+\s*=|skipWaiting|clients\.claim/);
});

test('the first load registers the worker, which fills its cache with every file of the page', async t => {
  const page = await app.open(t);
  assert.deepEqual(await workerReady(page), { script: BASE + 'sw.js', scope: BASE });
  const cache = await page.evaluate(async name => ({
    names: await caches.keys(),
    entries: await Promise.all((await (await caches.open(name)).keys()).map(async req => {
      const res = await caches.match(req);
      return { url: req.url, method: req.method, status: res.status, redirected: res.redirected };
    }))
  }), CACHE);
  assert.deepEqual(cache.names, [CACHE]);
  assert.deepEqual(cache.entries.map(e => e.url), PRECACHE);
  for (const e of cache.entries) {
    assert.equal(e.method, 'GET');
    assert.equal(e.status, 200, e.url);
    assert.equal(e.redirected, e.url === BASE + 'index.html', `${e.url}: only index.html is reached through a redirect`);
  }
  assert.equal(await controlled(page), false, 'the page that registers is not taken over');
});

test('a reload is answered by the worker, down to a start without the network', async t => {
  const page = await app.open(t);
  await workerReady(page);
  const answers = new Map();
  page.on('response', r => answers.set(r.url(), r.fromServiceWorker()));
  await page.reload();
  assert.equal(await controlled(page), true);
  for (const file of ['', 'styles.css', 'js/main.js', 'js/pages/index.js', 'config.js', 'assets/icon.svg', 'assets/project-house.svg']) {
    assert.equal(answers.get(BASE + file), true, `${BASE + file} comes from the worker`);
  }
  for (const [url, fromWorker] of answers) {
    if (PRECACHE.includes(url)) assert.equal(fromWorker, true, url);
  }

  await page.context().setOffline(true);
  await page.reload();
  assert.equal(await page.locator('#heroTitle').innerText(), 'বিল্ডিং কন্ট্রাকটার\nম্যানেজমেন্ট ডেস্কটপ অ্যাপ');
  assert.equal(await page.locator('#nav .navbtn').count(), 19);
  assert.equal(await page.locator('#main .pagehead h2').textContent(), 'ড্যাশবোর্ড');
  assert.equal(await page.locator('#loginPage img[src="assets/project-villa.svg"]').evaluate(img => img.naturalWidth), 360);
});

test('the "index.html" entry holds the same page as "./", and a navigation to it works under the worker', async t => {
  const page = await app.open(t);
  await workerReady(page);
  const [root, index] = await page.evaluate(async name => {
    const cache = await caches.open(name);
    return Promise.all(['./', 'index.html'].map(async p => {
      const res = await cache.match(p);
      return { text: await res.text(), type: res.headers.get('content-type') };
    }));
  }, CACHE);
  assert.equal(index.text, root.text);
  assert.equal(index.type, root.type);
  assert.match(root.text, /id="loginPage"/);

  await page.reload();
  const res = await page.goto(BASE + 'index.html');
  assert.equal(res.fromServiceWorker(), true);
  assert.equal(res.status(), 200);
  assert.equal(await page.locator('#nav .navbtn').count(), 19, 'the page starts from the stored copy');
});

test("the account service's posts pass through the worker to the network", async t => {
  service.requests = [];
  service.answer = { body: { ok: false } };
  const page = await app.open(t);
  await pointApiAt(page.context(), service.url);
  await workerReady(page);
  await page.reload();
  assert.equal(await controlled(page), true);

  for (const n of [1, 2]) {
    await page.fill('#loginPhone', '01711000000');
    await page.fill('#loginPass', 'secret');
    await page.click('#loginBtn');
    await service.waitForPosts(n);
    await page.waitForFunction(() => document.querySelector('#authNotice').textContent === 'Login failed');
    await page.evaluate(() => { document.querySelector('#authNotice').textContent = ''; });
  }
  service.answer = { body: { ok: true, user: { name: 'Rahim' } } };
  await page.click('#loginBtn');
  await service.waitForPosts(3);
  await page.waitForFunction(() => document.querySelector('#loginPage').classList.contains('hidden'));
  assert.equal(service.requests.filter(r => r.method === 'OPTIONS').length >= 1, true, 'the preflight reaches the service');
  assert.deepEqual(service.posts().map(p => p.json.action), ['login', 'login', 'login'], 'no post is answered from a cache');
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('movra_contractor_auth'))).user, { name: 'Rahim' });
});

// Records the page's calls of the worker registration, with what the page showed at that moment.
const RECORD_REGISTRATION = outcome => {
  window.__registrations = [];
  const container = navigator.serviceWorker;
  if (!container) return;
  const register = container.register.bind(container);
  container.register = (...args) => {
    window.__registrations.push({
      args,
      navButtons: document.querySelectorAll('#nav .navbtn').length,
      heading: (document.querySelector('#main .pagehead h2') || {}).textContent
    });
    return outcome === 'refused' ? Promise.reject(new TypeError('refused')) : register(...args);
  };
};

// From a file, the browser refuses the page's modules (they need a web server's origin): nothing starts
// and nothing registers; the sign-in page's markup still shows.
test('registration is the last start step, once per load, only for pages from a web server', async t => {
  const cases = [
    { name: 'from the asset server', url: BASE, calls: 1, navButtons: 19 },
    { name: 'a refused registration is dropped silently', url: BASE, outcome: 'refused', calls: 1, navButtons: 19 },
    { name: 'from a file', url: 'file://' + path.join(ROOT, 'web', 'index.html'), calls: 0, navButtons: 0 }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const context = await app.browser().newContext();
      t.after(() => context.close());
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', e => errors.push(e.message));
      await page.addInitScript(RECORD_REGISTRATION, c.outcome);
      await page.goto(c.url);
      await page.waitForTimeout(300);
      const calls = await page.evaluate(() => window.__registrations);
      assert.equal(calls.length, c.calls);
      if (c.calls) assert.deepEqual(calls[0], { args: ['sw.js'], navButtons: 19, heading: 'ড্যাশবোর্ড' });
      assert.equal(await page.locator('#loginPage').isVisible(), true, 'the same page shows');
      assert.equal(await page.locator('#nav .navbtn').count(), c.navButtons);
      assert.deepEqual(errors, []);
    });
  }
});

// Builds a synthetic install offer in the page as window.__offers[i]: its `prompt` counts calls and
// may fail, and its `userChoice` settles only when the test says so.
function makeOffer(page, { promptFails = false } = {}) {
  return page.evaluate(fails => {
    window.__offers = window.__offers || [];
    const offer = new Event('beforeinstallprompt', { cancelable: true });
    offer.prompts = 0;
    offer.prompt = () => {
      offer.prompts += 1;
      return fails ? Promise.reject(new DOMException('not allowed', 'NotAllowedError')) : Promise.resolve();
    };
    offer.userChoice = new Promise((resolve, reject) => { offer.settle = { resolve, reject }; });
    window.__offers.push(offer);
    window.dispatchEvent(offer);
    return { index: window.__offers.length - 1, prevented: offer.defaultPrevented };
  }, promptFails);
}
const prompts = page => page.evaluate(() => window.__offers.map(o => o.prompts));
const buttonShown = page => page.locator('#pwaInstallBtn').isVisible();

test('the install button follows the browser\'s install offer', async t => {
  const cases = [
    { name: 'accepted', settle: o => o.settle.resolve({ outcome: 'accepted', platform: 'web' }) },
    { name: 'dismissed', settle: o => o.settle.resolve({ outcome: 'dismissed', platform: '' }) },
    { name: 'choice that fails', settle: o => o.settle.reject(new Error('gone')) },
    { name: 'prompt refused', promptFails: true }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const page = await app.open(t, { context: { serviceWorkers: 'block' } });
      assert.equal(await buttonShown(page), false);
      await page.evaluate(() => document.querySelector('#pwaInstallBtn').click());

      const { index, prevented } = await makeOffer(page, c);
      assert.equal(prevented, true, "the browser's own offer is cancelled");
      assert.equal(await buttonShown(page), true);
      await page.click('#pwaInstallBtn');
      assert.deepEqual(await prompts(page), [1]);
      if (c.settle) {
        await page.waitForTimeout(100);
        assert.equal(await buttonShown(page), true, 'the button waits for the choice');
        await page.evaluate(`(${c.settle})(window.__offers[${index}])`);
      }
      await page.waitForFunction(() => document.querySelector('#pwaInstallBtn').classList.contains('hidden'));
      await page.evaluate(() => document.querySelector('#pwaInstallBtn').click());
      assert.deepEqual(await prompts(page), [1], 'a spent offer is not prompted again');
    });
  }
});

test('a new install offer replaces the kept one', async t => {
  const page = await app.open(t, { context: { serviceWorkers: 'block' } });
  await makeOffer(page);
  await makeOffer(page);
  await page.click('#pwaInstallBtn');
  assert.deepEqual(await prompts(page), [0, 1]);
  await page.evaluate(() => window.__offers[1].settle.resolve({ outcome: 'dismissed' }));
  await page.waitForFunction(() => document.querySelector('#pwaInstallBtn').classList.contains('hidden'));
  await makeOffer(page);
  assert.equal(await buttonShown(page), true, 'each offer shows the button again');
  await page.click('#loginPage [data-lang="en"]');
  assert.equal(await page.locator('#pwaInstallBtn').textContent(), '＋ মোবাইল/PWA ইনস্টল');
});
