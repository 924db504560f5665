'use strict';
// The books in IndexedDB at a busy contractor's scale: start, a quick-add, an edit and a delete, a
// restore, the table pages, and the largest book that stores and loads.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/books.js'
//
// Options: --sizes 100,10000     records in each of the seven ledgers (clients, estimates, purchases,
//                                workers, suppliers, payments, expenses); projects are N / 20 (at most
//                                500 at N = 10,000) and materials N / 5 (2,000)
//          --repeat 5            measurements per interaction; the table shows the median
//          --largest 30000,40000 further N for the largest book: stored (restore), loaded, memory
//          --no-tables           skip the table pages
//
// Times are measured inside the page. Start: from the navigation's start to the first frame after the
// dashboard is drawn from the stored books (the page marks <html data-books> once they are loaded).
// A save: from the click on Save to the first frame after the write committed and the page was drawn
// again (the form closed). Restore: from the file choice to its alert. Memory: the page's JavaScript
// heap after a garbage collection (CDP Runtime.getHeapUsage).

const fs = require('node:fs');
const path = require('node:path');
const { startLauncher, stopLauncher, launchBrowser, BASE, KEYS } = require('../../tests/web/harness');
const { generate } = require('./data');

const LEDGERS = ['clients', 'estimates', 'purchases', 'workers', 'suppliers', 'payments', 'expenses'];

function options(argv) {
  const o = { sizes: [100, 10000], repeat: 5, largest: [], tables: true };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--sizes') o.sizes = argv[++i].split(',').map(Number);
    else if (a === '--repeat') o.repeat = Number(argv[++i]);
    else if (a === '--largest') o.largest = argv[++i].split(',').map(Number);
    else if (a === '--no-tables') o.tables = false;
    else throw new Error('unknown option ' + a);
  }
  return o;
}

// N records in each ledger, N / 20 projects (at most 500) and N / 5 materials (at most 2,000).
function books(n) {
  const db = generate(n);
  db.projects = db.projects.slice(0, Math.max(3, Math.min(500, Math.round(n / 20))));
  db.materials = db.materials.slice(0, Math.max(10, Math.min(2000, Math.round(n / 5))));
  return db;
}

const count = db => ['projects', 'materials', ...LEDGERS].reduce((s, m) => s + db[m].length, 0);
const median = xs => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };

// ---- In the page ----

// Installed before every document: the frame helper, the alert stamp and the start stamp.
function meters() {
  const afterFrame = () => new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
  window.__bench = { afterFrame, alerts: [], commits: [] };
  // When each read-write transaction commits, and when the last read of all records ends.
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
    const tx = transaction.call(this, stores, mode, ...rest);
    if (mode === 'readwrite') tx.addEventListener('complete', () => window.__bench.commits.push(performance.now()));
    return tx;
  };
  const getAll = IDBObjectStore.prototype.getAll;
  IDBObjectStore.prototype.getAll = function (...args) {
    const request = getAll.apply(this, args);
    if (this.name === 'records') request.addEventListener('success', () => { window.__bench.read = performance.now(); });
    return request;
  };
  const realAlert = window.alert;
  window.alert = function (message) {
    window.__bench.alerts.push({ message, at: performance.now() });
    return realAlert.call(window, message);
  };
  document.addEventListener('DOMContentLoaded', () => {
    const drawn = () => afterFrame().then(() => { window.__bench.started = performance.now(); });
    if (document.documentElement.dataset.books) return drawn();
    new MutationObserver((list, observer) => {
      if (!document.documentElement.dataset.books) return;
      observer.disconnect();
      drawn();
    }).observe(document.documentElement, { attributes: true, attributeFilter: ['data-books'] });
  });
}

// ---- Driver ----

async function openApp(browser, lang = 'bn') {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on('dialog', d => d.accept().catch(() => {}));
  await page.addInitScript(meters);
  const auth = JSON.stringify({ user: { name: 'Demo User', phone: '01598327614' }, deviceId: 'DEV-BENCH', offline: true, last: new Date().toISOString() });
  await page.addInitScript(([a, l]) => {
    if (!localStorage.getItem('movra_contractor_auth')) {
      localStorage.setItem('movra_contractor_auth', a);
      localStorage.setItem('movra_contractor_lang', l);
    }
  }, [auth, lang]);
  await page.goto(BASE);
  await page.waitForFunction(() => window.__bench.started !== undefined, null, { timeout: 600000 });
  return page;
}

// Restores `db` through the backup page; resolves with the milliseconds from the file choice to the alert.
async function restore(page, db) {
  const file = path.join(require('node:os').tmpdir(), `movra-bench-${process.pid}.json`);
  fs.writeFileSync(file, JSON.stringify(db));
  await page.locator('#nav [data-page="backup"]').click();
  const before = await page.evaluate(() => window.__bench.alerts.length);
  await page.evaluate(() => {
    document.querySelector('#restoreFile').addEventListener('change', () => { window.__bench.chosen = performance.now(); }, { capture: true, once: true });
  });
  await page.locator('#restoreFile').setInputFiles(file);
  await page.waitForFunction(n => window.__bench.alerts.length > n, before, { timeout: 600000 });
  fs.rmSync(file);
  const { alert, chosen } = await page.evaluate(() => ({ alert: window.__bench.alerts.at(-1), chosen: window.__bench.chosen }));
  if (alert.message !== 'Backup restored') throw new Error('restore refused: ' + alert.message);
  return alert.at - chosen;
}

async function startTime(page) {
  await page.reload();
  await page.waitForFunction(() => window.__bench.started !== undefined, null, { timeout: 600000 });
  return page.evaluate(() => ({ drawn: window.__bench.started, read: window.__bench.read }));
}

// Milliseconds from the click `act` makes to the first frame after the form is gone (saved and drawn).
async function saved(page, act) {
  await page.evaluate(() => {
    window.__bench.saving = new Promise(resolve => {
      addEventListener('click', () => {
        const t0 = performance.now();
        const check = () => (document.querySelector('#modalRoot .modal') ? setTimeout(check, 0)
          : window.__bench.afterFrame().then(() => resolve({
            drawn: performance.now() - t0, committed: window.__bench.commits.find(c => c > t0) - t0
          })));
        setTimeout(check, 0);
      }, { capture: true, once: true });
    });
  });
  await act();
  return page.evaluate(() => window.__bench.saving);
}

async function heapMB(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  return usedSize / 1048576;
}

// The three saves on the expenses page, measured `repeat` times each.
async function saves(page, repeat) {
  await page.locator('#nav [data-page="expenses"]').click();
  const out = { 'quick-add save': [], 'edit save': [], 'delete': [] };
  for (let i = 0; i < repeat; i++) {
    await page.locator('[data-addsimple="expenses"]').click();
    for (const [k, v] of [['project', 'পদ্মা'], ['category', 'চা'], ['note', `বেঞ্চ ${i}`], ['amount', '300']]) await page.locator('#f_' + k).fill(v);
    out['quick-add save'].push(await saved(page, () => page.locator('#simpleForm button[type="submit"]').click()));
    await page.locator('#main tbody tr').first().locator('.editentry').click();
    await page.locator('#f_amount').fill(String(400 + i));
    out['edit save'].push(await saved(page, () => page.locator('#simpleForm button[type="submit"]').click()));
    const del = page.locator('#main tbody tr').first().locator('.delentry');
    await page.evaluate(() => {
      window.__bench.deleting = new Promise(resolve => {
        const rows = document.querySelectorAll('#main tbody tr').length;
        addEventListener('click', () => {
          const t0 = performance.now();
          const done = () => resolve({ drawn: performance.now() - t0, committed: window.__bench.commits.find(c => c > t0) - t0 });
          const check = () => (document.querySelectorAll('#main tbody tr').length !== rows ? window.__bench.afterFrame().then(done) : setTimeout(check, 0));
          setTimeout(check, 0);
        }, { capture: true, once: true });
      });
    });
    await del.click();
    out['delete'].push(await page.evaluate(() => window.__bench.deleting));
  }
  return out;
}

async function tablePages(page) {
  const out = {};
  for (const id of ['projects', 'materials', ...LEDGERS.map(m => (m === 'purchases' ? 'purchase' : m))]) {
    await page.locator('#nav [data-page="dashboard"]').click();
    const ms = await page.evaluate(async id => {
      const t0 = performance.now();
      document.querySelector(`#nav [data-page="${id}"]`).click();
      await window.__bench.afterFrame();
      return performance.now() - t0;
    }, id);
    out[id] = ms;
  }
  return out;
}

async function main() {
  const o = options(process.argv.slice(2));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const results = [];
  try {
    for (const n of [...o.sizes, ...o.largest]) {
      const large = !o.sizes.includes(n);
      const db = books(n);
      const r = { n, records: count(db), chars: JSON.stringify(db).length };
      process.stderr.write(`N = ${n}: ${r.records} records, ${r.chars} characters\n`);
      const page = await openApp(browser);
      r.restore = await restore(page, db);
      const starts = [];
      for (let i = 0; i < (large ? 1 : o.repeat); i++) starts.push(await startTime(page));
      r.start = median(starts.map(s => s.drawn));
      r.read = median(starts.map(s => s.read));
      r.shown = await page.evaluate(() => document.querySelector('#main .pagehead h2') !== null);
      r.storedRecords = await page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('movra_contractor');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const request = open.result.transaction('records').objectStore('records').count();
          request.onsuccess = () => { open.result.close(); resolve(request.result); };
        };
      }));
      r.heap = await heapMB(page);
      if (!large) {
        const s = await saves(page, o.repeat);
        for (const [k, v] of Object.entries(s)) {
          r[k] = median(v.map(x => x.drawn));
          r[k + ' committed'] = median(v.map(x => x.committed));
        }
        if (o.tables) r.tables = await tablePages(page);
      }
      await page.context().close();
      results.push(r);
      process.stderr.write(JSON.stringify(r) + '\n');
    }
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  report(results);
}

function report(results) {
  const f = ms => (ms === undefined ? '–' : ms >= 1000 ? (ms / 1000).toFixed(2) + ' s' : Math.round(ms) + ' ms');
  const lines = [`| N per ledger | ${results.map(r => r.n.toLocaleString('en')).join(' | ')} |`,
    `|---|${results.map(() => '---:').join('|')}|`];
  const row = (label, get) => lines.push(`| ${label} | ${results.map(get).join(' | ')} |`);
  row('records', r => r.records.toLocaleString('en'));
  row('records stored (IndexedDB count)', r => r.storedRecords.toLocaleString('en'));
  row('backup file (characters)', r => (r.chars / 1e6).toFixed(1) + ' M');
  row('restore, choice to alert (all stored)', r => f(r.restore));
  row('start: all records read', r => f(r.read));
  row('start to dashboard drawn', r => f(r.start));
  for (const k of ['quick-add save', 'edit save', 'delete']) {
    row(`${k}: committed`, r => f(r[k + ' committed']));
    row(`${k}: committed and drawn (expenses page)`, r => f(r[k]));
  }
  row('JS heap after start (MB)', r => r.heap.toFixed(0));
  const ids = results.find(r => r.tables) ? Object.keys(results.find(r => r.tables).tables) : [];
  for (const id of ids) row(`table page: ${id}`, r => (r.tables ? f(r.tables[id]) : '–'));
  process.stdout.write(lines.join('\n') + '\n');
}

main().catch(e => { console.error(e); process.exit(1); });
