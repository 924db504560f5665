'use strict';
// Browser test harness for the web application.
//
// Each test file calls `setup()` once at its top level. That registers before/after hooks which
//   - start the Linux Launcher (env MOVRA_LAUNCHER, default build/MOVRA-CONTRACTOR-MANAGEMENT) with a
//     fake browser first on PATH and a private XDG_DATA_HOME, and wait until http://127.0.0.1:19744/ answers;
//   - launch Debian's Chromium through playwright-core;
// and stop both when the file is done. Each test then opens a fresh browser context with `app.open(t, options)`.
//
//   const { test } = require('node:test');
//   const { setup, storage } = require('./harness');
//   const app = setup();
//   test('first start', async (t) => {
//     const page = await app.open(t);
//     assert.equal((await storage(page)).movra_contractor_lang, 'bn');
//   });
//
// Test files are named *.test.js (node --test picks them up from tests/web/; this file is not one).
// Port 19744 is shared machine-wide: run the suite in a network namespace of its own,
//   unshare -n sh -c 'ip link set lo up && npm run test:web'

const { before, after } = require('node:test');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '..', '..');
const BASE = 'http://127.0.0.1:19744/';
const LAUNCHER = process.env.MOVRA_LAUNCHER || path.join(ROOT, 'build', 'MOVRA-CONTRACTOR-MANAGEMENT');
const CHROMIUM = process.env.MOVRA_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'
];
const FAKE_BROWSERS = ['microsoft-edge', 'google-chrome', 'chromium', 'chromium-browser'];

// Storage keys of the page.
const KEYS = {
  db: 'movra_contractor_db_v1',
  auth: 'movra_contractor_auth',
  lang: 'movra_contractor_lang',
  theme: 'movra_contractor_theme',
  device: 'movra_contractor_device_id'
};

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// The limit for what grows with the books and with the machine's load: the books read and drawn after a
// reload, a large file handed to the page and restored. 20 MB books take a few seconds on a quiet
// 2-core machine and many times that while other suites load it; the limit only bounds a hang.
const SLOW_LIMIT = 600000;

// ---- Launcher with a fake browser ----

// Writes executable stand-ins for the browsers the Launcher looks for. Each records its arguments, one
// per line, in <dir>/<name>.<pid>.args and then sleeps until killed, since the Launcher lives as long
// as its browser process.
function writeFakeBrowsers(dir) {
  for (const name of FAKE_BROWSERS) {
    const file = path.join(dir, name);
    fs.writeFileSync(file,
      '#!/bin/sh\n' +
      `printf '%s\\n' "$@" > "${dir}/${name}.$$.args"\n` +
      'exec sleep 2147483647\n', { mode: 0o755 });
  }
}

async function serverAnswers() {
  try {
    const res = await fetch(BASE, { signal: AbortSignal.timeout(1000) });
    await res.arrayBuffer();
    return true;
  } catch (e) {
    return false;
  }
}

// Starts the Launcher (`launcher`: another executable than MOVRA_LAUNCHER's) and resolves once the asset
// server answers. Returns a handle for stopLauncher.
async function startLauncher({ timeoutMs = 15000, launcher = LAUNCHER } = {}) {
  if (!fs.existsSync(launcher)) {
    throw new Error(`Launcher not found at ${launcher}: build it or set MOVRA_LAUNCHER`);
  }
  if (await serverAnswers()) {
    throw new Error(`${BASE} already answers: run the tests in a network namespace of their own`);
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'movra-web-'));
  const bin = path.join(dir, 'bin');
  const data = path.join(dir, 'data');
  const home = path.join(dir, 'home');
  const documents = path.join(home, 'Documents');
  fs.mkdirSync(bin);
  fs.mkdirSync(data);
  fs.mkdirSync(documents, { recursive: true });
  writeFakeBrowsers(bin);
  // A private home and documents folder: the Launcher's data folder never lands in a real ~/Documents.
  const child = spawn(launcher, [], {
    detached: true,
    stdio: 'ignore',
    env: {
      ...process.env, PATH: `${bin}:${process.env.PATH}`, XDG_DATA_HOME: data, HOME: home,
      XDG_DOCUMENTS_DIR: documents, XDG_CONFIG_HOME: path.join(home, '.config')
    }
  });
  let exited = null;
  child.on('exit', (code, signal) => { exited = { code, signal }; });
  const handle = { child, dir, bin, data, documents, folder: path.join(documents, 'Movra Contractor') };
  const deadline = Date.now() + timeoutMs;
  while (!(await serverAnswers())) {
    if (exited) {
      stopLauncher(handle);
      throw new Error(`Launcher ended before serving: ${JSON.stringify(exited)}`);
    }
    if (Date.now() > deadline) {
      stopLauncher(handle);
      throw new Error(`${BASE} did not answer within ${timeoutMs} ms`);
    }
    await sleep(50);
  }
  return handle;
}

// The fake browser starts recorded so far: [{ name, pid, args }].
function browserCalls(handle) {
  return fs.readdirSync(handle.bin)
    .map(f => /^(.+)\.(\d+)\.args$/.exec(f))
    .filter(Boolean)
    .map(([file, name, pid]) => ({
      name,
      pid: Number(pid),
      args: fs.readFileSync(path.join(handle.bin, file), 'utf8').split('\n').slice(0, -1)
    }));
}

function killQuietly(pid, signal) {
  try { process.kill(pid, signal); } catch (e) { /* already gone */ }
}

// Ends the Launcher (its process group) and every fake browser it started, then removes the temp folder.
function stopLauncher(handle) {
  if (!handle) return;
  killQuietly(-handle.child.pid, 'SIGTERM');
  killQuietly(handle.child.pid, 'SIGTERM');
  for (const call of browserCalls(handle)) killQuietly(call.pid, 'SIGTERM');
  fs.rmSync(handle.dir, { recursive: true, force: true });
}

// ---- Browser ----

function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
}

// Opens a fresh context and page on the application.
//   storage:    { key: value } written to local storage before the page's scripts run (objects are
//               stored as JSON); it seeds the first load only, so reloads see what the page stored.
//   signedIn:   true stores a session record, so the sign-in page starts hidden.
//   clock:      a time (Date, ISO text or ms): the page starts with its clock paused there; advance it
//               with page.clock.runFor / fastForward, or let it run with page.clock.resume.
//   timezone:   a time-zone id such as 'Asia/Dhaka'.
//   viewport:   { width, height }, default 1280 x 800.
//   config:     members laid over the web configuration (config.js is intercepted).
//   internals:  names of members the page's modules export (functions, constants, variables) made
//               readable as window.__app.<name>; prefer what the page shows, use this where nothing shows yet.
//   dialogs:    'accept' (default) or 'dismiss' for alerts and confirmations; each is recorded in
//               page.dialogs as { type, message }.
//   path:       address relative to the server root, default ''.
//   allowPageErrors: true lets the test pass despite uncaught errors in the page; they are recorded in
//               page.errors either way.
//   context:    further browser-context options.
//   beforeLoad: an async function given the page, run right before the first load (e.g. page.route).
//   store:      false answers every /local/ address with 404, as a published web site does: the page
//               runs without the Launcher's store (pictures stay data URLs, no automatic backups).
// The context closes when the test ends; an uncaught error in the page then fails the test.
async function openPage(browser, t, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || { width: 1280, height: 800 },
    timezoneId: options.timezone,
    // Routes that rewrite config.js or js/main.js never see what the service worker answers from its
    // cache on a reload, so those contexts keep the worker out unless the test asks otherwise.
    ...(options.config || options.internals ? { serviceWorkers: 'block' } : {}),
    ...options.context
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', e => page.errors.push(e.message));
  if (t && typeof t.after === 'function') {
    t.after(async () => {
      await context.close();
      if (page.errors.length && !options.allowPageErrors) {
        throw new Error(`uncaught errors in the page: ${page.errors.join(' | ')}`);
      }
    });
  }
  page.dialogs = [];
  page.on('dialog', dialog => {
    page.dialogs.push({ type: dialog.type(), message: dialog.message() });
    (options.dialogs === 'dismiss' ? dialog.dismiss() : dialog.accept()).catch(() => {});
  });
  const seed = { ...options.storage };
  if (options.signedIn) {
    seed[KEYS.auth] = { user: { name: 'Demo User', phone: '01598327614' }, deviceId: 'DEV-TEST', offline: true, last: '2026-07-01T09:05:07.123Z' };
  }
  let seeding = null;
  if (Object.keys(seed).length) {
    const entries = Object.entries(seed).map(([k, v]) => [k, typeof v === 'string' ? v : JSON.stringify(v)]);
    seeding = await page.addInitScript(list => {
      for (const [k, v] of list) localStorage.setItem(k, v);
    }, entries);
  }
  if (options.store === false) await withoutStore(context);
  if (options.config) await overrideConfig(page, options.config);
  if (options.internals) await exposeInternals(page, options.internals);
  if (options.clock !== undefined) {
    // Installed a second early, then paused exactly at the time: the page starts with time standing.
    const time = new Date(options.clock).getTime();
    await page.clock.install({ time: time - 1000 });
    await page.clock.pauseAt(time);
  }
  if (options.beforeLoad) await options.beforeLoad(page);
  // The page draws once its books have loaded: navigation waits for that on the application's page.
  if (!options.path) {
    const reload = page.reload.bind(page);
    page.reload = async (...args) => {
      const response = await reload(...args);
      await booksLoaded(page);
      return response;
    };
  }
  await page.goto(BASE + (options.path || ''));
  if (!options.path) await booksLoaded(page);
  if (seeding) await seeding.dispose();
  return page;
}

// Resolves once the page has loaded its books (it then marks <html data-books="idb|local">).
function booksLoaded(page) {
  return page.waitForFunction(() => document.documentElement.dataset.books, null, { timeout: SLOW_LIMIT, polling: 100 });
}

// Answers the Launcher's /local/ addresses with 404 in the context, as a static web site would.
async function withoutStore(context) {
  await context.route(url => new URL(url).pathname.startsWith('/local/'),
    route => route.fulfill({ status: 404, contentType: 'text/plain', body: 'Not Found' }));
}

// Lays members over window.MOVRA_CONFIG by appending an assignment to the served config.js.
async function overrideConfig(page, members) {
  await page.route('**/config.js', async route => {
    const response = await route.fetch();
    const body = (await response.text()) + `\nObject.assign(window.MOVRA_CONFIG, ${JSON.stringify(members)});\n`;
    await route.fulfill({ response, body });
  });
}

// Makes members that the page's modules export readable as window.__app.<name> (live getters). It
// puts, at the top of the served js/main.js, a namespace import of every module under web/js and the
// getters, so they exist before the page starts.
async function exposeInternals(page, names) {
  for (const n of names) if (!/^[A-Za-z_$][\w$]*$/.test(n)) throw new Error(`not a name: ${n}`);
  const modules = pageModules().map(m => `./${m.slice('js/'.length)}`);
  const prologue = modules.map((m, i) => `import * as __m${i} from '${m}';`).join('\n') + '\n' +
    `window.__app = {};\n` +
    `for (const n of ${JSON.stringify(names)}) {\n` +
    `  const m = [${modules.map((m, i) => `__m${i}`).join(', ')}].find(x => n in x);\n` +
    "  if (!m) throw new Error('no module exports ' + n);\n" +
    '  Object.defineProperty(window.__app, n, { get: () => m[n], enumerable: true });\n' +
    '}\n';
  await page.route('**/js/main.js', async route => {
    const response = await route.fetch();
    await route.fulfill({ response, body: prologue + (await response.text()) });
  });
}

// The page's module files, as paths below web/ (js/main.js, js/pages/index.js, ...).
function pageModules() {
  const found = [];
  const walk = dir => {
    for (const entry of fs.readdirSync(path.join(ROOT, 'web', dir), { withFileTypes: true })) {
      const rel = `${dir}/${entry.name}`;
      if (entry.isDirectory()) walk(rel);
      else if (entry.name.endsWith('.js')) found.push(rel);
    }
  };
  walk('js');
  return found.sort();
}

// All local-storage entries of the page's origin as { key: text }.
function storage(page) {
  return page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
}

// The stored business database as one object (the shape of the backup file), or null when none is
// stored. Read from IndexedDB (database movra_contractor: records keyed [member, n] in key order, meta
// keyed by member, history oldest first); where the page keeps its books in local storage, from there.
// Reads in a transaction of its own, so it sees every write committed before.
async function storedDB(page) {
  if (await page.evaluate(() => document.documentElement.dataset.books) !== 'local') return page.evaluate(readBooksIdb);
  const text = await page.evaluate(key => localStorage.getItem(key), KEYS.db);
  return text === null ? null : JSON.parse(text);
}

// In the page: the IndexedDB books assembled, or null when IndexedDB holds none.
async function readBooksIdb() {
  const names = (await indexedDB.databases()).map(d => d.name);
  if (!names.includes('movra_contractor')) return null;
  const idb = await new Promise((resolve, reject) => {
    const r = indexedDB.open('movra_contractor');
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  try {
    const tx = idb.transaction(['records', 'meta', 'history'], 'readonly');
    const all = req => new Promise((resolve, reject) => { req.onsuccess = () => resolve(req.result); req.onerror = () => reject(req.error); });
    const [keys, values, metaKeys, metaValues, history] = await Promise.all([
      all(tx.objectStore('records').getAllKeys()), all(tx.objectStore('records').getAll()),
      all(tx.objectStore('meta').getAllKeys()), all(tx.objectStore('meta').getAll()), all(tx.objectStore('history').getAll())
    ]);
    if (!keys.length && !metaKeys.length && !history.length) return null;
    const db = { projects: [], materials: [], clients: [], estimates: [], purchases: [], workers: [], suppliers: [], payments: [], expenses: [] };
    metaKeys.forEach((k, i) => { Object.defineProperty(db, k, { value: metaValues[i], enumerable: true, writable: true, configurable: true }); });
    keys.forEach((k, i) => { (db[k[0]] ??= []).push(values[i]); });
    if (history.length) db.history = history;
    return db;
  } finally {
    idb.close();
  }
}

// The stored business database as compact JSON (members in the page's order: the nine lists, settings,
// then the others), or undefined when none is stored.
async function storedText(page) {
  const db = await storedDB(page);
  if (db === null) return undefined;
  const order = ['projects', 'materials', 'clients', 'estimates', 'purchases', 'workers', 'suppliers', 'payments', 'expenses', 'settings'];
  return JSON.stringify(Object.fromEntries([...order.filter(k => k in db), ...Object.keys(db).filter(k => !order.includes(k))].map(k => [k, db[k]])));
}

// Resolves once every write of the books the page has begun is committed and the page has run what
// follows it (closing a form, a message): a read transaction over the same stores waits for them.
async function committed(page) {
  await page.evaluate(async () => {
    if (document.documentElement.dataset.books !== 'idb') return;
    const idb = await new Promise((resolve, reject) => {
      const r = indexedDB.open('movra_contractor');
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    await new Promise(resolve => {
      const tx = idb.transaction(['records', 'meta', 'history'], 'readonly');
      tx.objectStore('meta').count();
      tx.oncomplete = tx.onabort = tx.onerror = resolve;
    });
    idb.close();
    // One more task, through a message channel: a page clock that stands still holds timers back.
    await new Promise(resolve => {
      const { port1, port2 } = new MessageChannel();
      port1.onmessage = () => { port1.close(); resolve(); };
      port2.postMessage(0);
    });
  });
}

// Makes the page's IndexedDB refuse every write (each read-write transaction aborts) until allowWrites.
function refuseWrites(page) {
  return page.evaluate(() => {
    const proto = IDBDatabase.prototype;
    if (!proto.__movraTransaction) proto.__movraTransaction = proto.transaction;
    proto.transaction = function (stores, mode, ...rest) {
      const tx = proto.__movraTransaction.call(this, stores, mode, ...rest);
      if (mode === 'readwrite') queueMicrotask(() => { try { tx.abort(); } catch (e) { /* finished */ } });
      return tx;
    };
  });
}

function allowWrites(page) {
  return page.evaluate(() => {
    const proto = IDBDatabase.prototype;
    if (proto.__movraTransaction) proto.transaction = proto.__movraTransaction;
  });
}

// Fills the origin's local storage until the browser refuses more, under the key `key`.
// Returns the number of characters stored there.
function fillStorage(page, key = 'test_filler') {
  return page.evaluate(fillKey => {
    let size = 0;
    for (let step = 1 << 24; step >= 1; step >>= 1) {
      try {
        localStorage.setItem(fillKey, 'x'.repeat(size + step));
        size += step;
      } catch (e) { /* too large: try a smaller step */ }
    }
    localStorage.setItem(fillKey, 'x'.repeat(size));
    return size;
  }, key);
}

// Removes every file in the data folder's Backups folder; the folder stays.
function clearBackups(handle) {
  const backups = path.join(handle.folder, 'Backups');
  if (!fs.existsSync(backups)) return;
  for (const f of fs.readdirSync(backups)) fs.rmSync(path.join(backups, f), { recursive: true, force: true });
}

// Registers the per-file hooks and returns { open(t, options), browser(), launcher() }.
function setup() {
  let launcher = null;
  let browser = null;
  before(async () => {
    launcher = await startLauncher();
    browser = await launchBrowser();
  });
  after(async () => {
    if (browser) await browser.close();
    stopLauncher(launcher);
  });
  // Every test starts as on a fresh machine: the automatic backups of earlier tests in the file are
  // removed (the pictures stay: their names are their content). `keepBackups` keeps them.
  const open = (t, options = {}) => {
    if (launcher && !options.keepBackups) clearBackups(launcher);
    return openPage(browser, t, options);
  };
  return {
    open,
    browser: () => browser,
    launcher: () => launcher
  };
}

module.exports = {
  BASE, ROOT, KEYS, SLOW_LIMIT,
  setup, startLauncher, stopLauncher, clearBackups, browserCalls, launchBrowser, openPage,
  overrideConfig, exposeInternals, pageModules, withoutStore, storage, storedDB, storedText, committed, fillStorage,
  refuseWrites, allowWrites, sleep
};
