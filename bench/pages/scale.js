'use strict';
// Every page, search and save at 100, 1,000 and 10,000 records a ledger: the time from the input to the
// next frame and the longest main-thread task of each step (PerformanceObserver 'longtask', which reports
// tasks over 50 ms), including start, what is drawn after the first frame and the automatic backup.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/scale.js'
//
// Options: --sizes 100,1000,10000  records in each of the ledgers, bills and cheques; projects and materials
//                                 N / 10 (1,000 at N = 10,000), attendance marks 15 × N (150,000 at
//                                 10,000: a crew of 50 marked every working day, each mark posted)
//          --repeat 3             rounds per size; the table shows the median
//          --json file            writes every sample
//          --restore              stores the books through the backup page's restore (else laid into
//                                 IndexedDB directly, as the application stores them)
//
// The books are laid into IndexedDB (or, with --restore, stored through the backup page's restore), then
// the page is reloaded: start runs from the
// navigation's start to the first frame after the dashboard is drawn. Each other step runs from the input
// event (click, key, change) to the first frame after its handlers ran and what it waits for is shown; its
// longest task is the longest reported from the input until the page has been quiet for 400 ms (every row
// drawn, aria-busy gone). A cell "elapsed / longest task / main-thread CPU" (CPU time (ThreadTime) over the step and what
// follows it until quiet; not for start and backup); "–" for a longest task under 50 ms.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startLauncher, stopLauncher, launchBrowser, BASE } = require('../../tests/web/harness');
const { generate } = require('./data');

function options(argv) {
  const o = { sizes: [100, 1000, 10000], repeat: 3, json: null };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--sizes') o.sizes = argv[++i].split(',').map(Number);
    else if (a === '--repeat') o.repeat = Number(argv[++i]);
    else if (a === '--json') o.json = argv[++i];
    else if (a === '--restore') o.restore = true;
    else throw new Error('unknown option ' + a);
  }
  return o;
}

const two = n => String(n).padStart(2, '0');
const dateText = d => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;

// N records in each ledger (bills and cheques included), N / 10 projects and materials, and 15 × N
// attendance marks: a crew of 50 workers of one project marked every working day going back from today,
// each mark with what it posted (present days and wages to its worker, whose figures hold them).
function books(n) {
  const db = generate(n);
  db.projects = db.projects.slice(0, Math.max(3, Math.round(n / 10)));
  db.materials = db.materials.slice(0, Math.max(10, Math.round(n / 10)));
  const site = db.projects[0].nameBn;
  const crew = db.workers.slice(0, 50);
  crew.forEach((w, i) => { w.name = `${w.name} ${i + 1}`; w.project = site; w.present = 0; w.due = -w.paid; });
  db.attendance = [];
  const d = new Date();
  while (db.attendance.length < 15 * n) {
    if (d.getDay() !== 5) {
      const date = dateText(d);
      crew.forEach((w, i) => {
        const mark = (i + d.getDate()) % 23 === 0 ? 'A' : (i + d.getDate()) % 11 === 0 ? 'H' : 'P';
        const days = { P: 1, H: 0.5, A: 0 }[mark];
        const posted = days ? [{ member: 'workers', id: w.id, field: 'present', amount: days }, { member: 'workers', id: w.id, field: 'due', amount: days * w.daily }] : [];
        w.present += days;
        w.due += days * w.daily;
        db.attendance.push({ id: `ATT-${date}-${w.id}`, date, project: site, worker: w.id, name: w.name, mark, posted });
      });
    }
    d.setDate(d.getDate() - 1);
  }
  // Wages paid to the crew among the payments, posted to the worker.
  db.payments.forEach((p, i) => {
    if (i % 4) return;
    const w = crew[i % crew.length];
    Object.assign(p, { type: 'প্রদান', party: w.name, project: site, posted: [{ member: 'workers', id: w.id, field: 'paid', amount: p.amount }, { member: 'workers', id: w.id, field: 'due', amount: -p.amount }] });
    w.paid += p.amount;
    w.due -= p.amount;
  });
  db.bills = db.clients.map((c, i) => {
    const lines = [0, 1, 2].map(k => ({ estimate: db.estimates[(i + k) % db.estimates.length].id, item: 'কাজ ' + k, unit: 'sft', rate: 100 + k, qty: 10 + (i % 7) }));
    const gross = lines.reduce((t, l) => t + l.qty * l.rate, 0);
    const retention = Math.round(gross * 0.05);
    const net = gross - retention;
    return { id: `BIL-${i}`, no: i + 1, date: c.date, project: c.project, client: c.name, lines, gross, retentionRate: 5, retention, advance: 0,
      aitRate: 0, ait: 0, vatRate: 0, vat: 0, net, received: i % 2 ? net : 0, final: false, note: '' };
  });
  db.cheques = db.payments.map((p, i) => {
    const direction = i % 3 === 0 ? 'out' : 'in';
    const status = p.date < dateText(new Date(Date.now() - 40 * 86400000)) ? 'cleared' : 'hand';
    const steps = [{ status: 'hand', date: p.date }].concat(status === 'hand' ? [] : direction === 'in'
      ? [{ status: 'deposited', date: p.date }, { status, date: p.date }] : [{ status, date: p.date }]);
    return { id: `CHQ-${i + 1}`, direction, no: String(400000 + i * 7), bank: 'সোনালী ব্যাংক', party: p.party, project: p.project,
      amount: p.amount, date: p.date, got: p.date, status, payment: '', bill: '', note: '', steps };
  });
  return db;
}

const median = xs => { const s = xs.filter(x => x !== undefined).sort((a, b) => a - b); return s.length ? s[Math.floor((s.length - 1) / 2)] : undefined; };

// ---- In the page ----

function meters() {
  const afterFrame = () => new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
  const b = window.__bench = { afterFrame, long: [], commits: [] };
  new PerformanceObserver(list => { for (const e of list.getEntries()) b.long.push([e.startTime, e.duration]); })
    .observe({ type: 'longtask', buffered: true });
  window.confirm = () => true;
  window.alert = message => { b.alert = message; };
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
    const tx = transaction.call(this, stores, mode, ...rest);
    if (mode === 'readwrite') tx.addEventListener('complete', () => b.commits.push(performance.now()));
    return tx;
  };
  // Arms a measurement: the next `type` event starts it; it ends at the first frame after `ready()`.
  b.arm = (type, ready) => {
    b.result = new Promise(resolve => {
      addEventListener(type, () => {
        const t0 = performance.now();
        const check = () => (ready(t0) ? afterFrame().then(() => resolve({ t0, elapsed: performance.now() - t0 })) : setTimeout(check, 0));
        setTimeout(check, 0);
      }, { capture: true, once: true });
    });
  };
  // The longest task since `t0`, once the page has been quiet (no task over 50 ms, no busy table) for 400 ms.
  b.longest = async t0 => {
    let quietSince = performance.now();
    let seen = b.long.length;
    while (performance.now() - quietSince < 400) {
      await new Promise(r => setTimeout(r, 50));
      if (b.long.length !== seen || document.querySelector('[aria-busy="true"]')) {
        seen = b.long.length;
        quietSince = performance.now();
      }
    }
    return Math.max(0, ...b.long.filter(([s, d]) => s + d > t0).map(([, d]) => d));
  };
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver((list, observer) => {
      if (!document.documentElement.dataset.books || !document.querySelector('#main .pagehead')) return;
      observer.disconnect();
      afterFrame().then(() => { b.started = performance.now(); });
    }).observe(document.documentElement, { attributes: true, subtree: true, childList: true });
  });
}

// ---- Driver ----

async function openApp(browser) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on('pageerror', e => process.stderr.write('page error: ' + e.message + '\n'));
  await page.addInitScript(meters);
  const auth = JSON.stringify({ user: { name: 'Demo User', phone: '01598327614' }, deviceId: 'DEV-BENCH', offline: true, last: new Date().toISOString() });
  await page.addInitScript(a => {
    if (!localStorage.getItem('movra_contractor_auth')) {
      localStorage.setItem('movra_contractor_auth', a);
      localStorage.setItem('movra_contractor_lang', 'bn');
    }
  }, auth);
  await page.goto(BASE);
  await page.waitForFunction(() => window.__bench.started !== undefined, null, { timeout: 600000 });
  return page;
}

// Lays the books into IndexedDB as books-store.js keeps them (records keyed [member, n] in list order,
// settings and other members in meta), a few thousand records a call: far quicker than a restore of the
// file through the page at 10,000 a ledger, whose checks and page draws are not what is measured here.
async function seed(page, db) {
  await page.evaluate(() => new Promise((resolve, reject) => {
    const r = indexedDB.open('movra_contractor');
    r.onsuccess = () => {
      window.__seedDb = r.result;
      const tx = r.result.transaction(['records', 'meta', 'history'], 'readwrite');
      for (const name of ['records', 'meta', 'history']) tx.objectStore(name).clear();
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    };
    r.onerror = () => reject(r.error);
  }));
  const put = ([member, start, value]) => new Promise((resolve, reject) => {
    const tx = window.__seedDb.transaction(['records', 'meta'], 'readwrite');
    if (start < 0) tx.objectStore('meta').put(value, member);
    else value.forEach((rec, i) => tx.objectStore('records').put(rec, [member, start + i]));
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  });
  for (const [member, value] of Object.entries(db)) {
    if (!Array.isArray(value) || !value.length) await page.evaluate(put, [member, -1, value]);
    else for (let i = 0; i < value.length; i += 5000) await page.evaluate(put, [member, i, value.slice(i, i + 5000)]);
  }
  await page.evaluate(() => window.__seedDb.close());
}

async function restore(page, db) {
  const file = path.join(os.tmpdir(), `movra-scale-${process.pid}.json`);
  fs.writeFileSync(file, JSON.stringify(db));
  await page.locator('#nav [data-page="backup"]').click();
  await page.evaluate(() => { window.__bench.alert = null; });
  await page.locator('#restoreFile').setInputFiles(file);
  await page.waitForFunction(() => window.__bench.alert, null, { timeout: 900000 });
  fs.rmSync(file);
  const message = await page.evaluate(() => window.__bench.alert);
  if (message !== 'Backup restored') throw new Error('restore refused: ' + message);
}

// Start and the automatic backup a few seconds after it.
async function start(page) {
  await page.evaluate(() => localStorage.removeItem('movra_contractor_backup_times'));
  await page.reload();
  await page.waitForFunction(() => window.__bench.started !== undefined, null, { timeout: 600000 });
  const started = await page.evaluate(() => window.__bench.started);
  const startLong = await page.evaluate(() => window.__bench.longest(0));
  // Every list read: the dashboard shows no figure as still being read.
  await page.waitForFunction(() => !document.querySelector('#main [aria-busy="true"]'), null, { timeout: 600000 });
  const read = await page.evaluate(() => performance.now());
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  const backedUp = await page.waitForFunction(() => (localStorage.getItem('movra_contractor_backup_times') || '').includes('auto'), null, { timeout: 600000 })
    .then(() => true, () => false);
  const backupLong = await page.evaluate(s => window.__bench.longest(s + 2000), started);
  return { start: [started, startLong], 'start: every list read': [read, startLong], 'heap after start, MB': [usedSize / 1048576, 0],
    backup: [backedUp ? 0 : undefined, backupLong] };
}

// One step: `act` makes the input of event `type`; `ready` (page-side source, given t0) says it is shown.
// Also the main thread's CPU time over the step and what follows it until quiet (CDP ThreadTime), which
// the machine's load changes far less than the elapsed time.
async function step(page, type, act, ready = '() => true') {
  await page.evaluate(([type, ready]) => window.__bench.arm(type, new Function('return (' + ready + ')')()), [type, ready]);
  const cpu0 = await taskMs(page);
  await act();
  const { t0, elapsed } = await page.evaluate(() => window.__bench.result);
  const long = await page.evaluate(t0 => window.__bench.longest(t0), t0);
  return [elapsed, long, await taskMs(page) - cpu0];
}

const cdps = new WeakMap();

async function taskMs(page) {
  if (!cdps.has(page)) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    cdps.set(page, cdp);
  }
  const { metrics } = await cdps.get(page).send('Performance.getMetrics');
  return metrics.find(m => m.name === 'ThreadTime').value * 1000;
}

const nav = (page, id) => step(page, 'click', () => page.evaluate(id => document.querySelector(`#nav [data-page="${id}"]`).click(), id));

const PAGES = ['dashboard', 'projects', 'materials', 'clients', 'estimates', 'bills', 'purchase', 'workers', 'suppliers', 'payments',
  'expenses', 'dues', 'cheques', 'attendance', 'reports'];

async function round(page) {
  const r = await start(page);
  for (const id of PAGES) {
    await page.evaluate(() => document.querySelector('#nav [data-page="settings"]').click());
    r['page ' + id] = await nav(page, id);
  }
  await page.evaluate(() => document.querySelector('#nav [data-page="clients"]').click());
  r['statement (a client)'] = await step(page, 'click', () => page.locator('#main tbody tr').first().locator('.statement').click(),
    '() => document.querySelector("#statementBody table")');
  await page.evaluate(() => document.querySelector('#modalRoot').innerHTML = '');
  // A worker of the crew, with years of attendance.
  await page.evaluate(() => document.querySelector('#nav [data-page="workers"]').click());
  await page.locator('#ledgerSearch').fill(await page.evaluate(() => window.__crew));
  await page.waitForFunction(() => document.querySelectorAll('#main tbody tr').length === 1);
  r['statement (a crew worker)'] = await step(page, 'click', () => page.locator('#main tbody tr').first().locator('.statement').click(),
    '() => document.querySelector("#statementBody table")');
  await page.evaluate(() => document.querySelector('#modalRoot').innerHTML = '');

  await page.evaluate(() => document.querySelector('#nav [data-page="reports"]').click());
  r['report: period this month'] = await step(page, 'change', () => page.locator('#reportPeriod').selectOption('this'));
  r['report: period all dates'] = await step(page, 'change', () => page.locator('#reportPeriod').selectOption('all'));
  await page.evaluate(() => document.querySelector('#nav [data-page="projects"]').click());
  r["a project's account"] = await step(page, 'click', () => page.locator('#main .projectAccount').first().click());
  await page.evaluate(() => document.querySelector('#nav [data-page="cheques"]').click());
  await page.locator('#chequeSearch').focus();
  r['cheques: search key'] = await step(page, 'input', () => page.keyboard.type('Q'));
  await page.locator('#chequeSearch').fill('');
  r['cheques: period this month'] = await step(page, 'change', () => page.locator('#chequePeriod').selectOption('this'));
  r['cheques: period all dates'] = await step(page, 'change', () => page.locator('#chequePeriod').selectOption('all'));

  await page.evaluate(() => document.querySelector('#nav [data-page="payments"]').click());
  await page.locator('#ledgerSearch').focus();
  r['payments: search key 1'] = await step(page, 'input', () => page.keyboard.type('র'));
  r['payments: search key 2'] = await step(page, 'input', () => page.keyboard.type('হ'));
  await page.locator('#ledgerSearch').fill('');
  r['payments: period this month'] = await step(page, 'change', () => page.locator('#ledgerPeriod').selectOption('this'));
  r['payments: period all dates'] = await step(page, 'change', () => page.locator('#ledgerPeriod').selectOption('all'));

  await page.locator('[data-addsimple="payments"]').click();
  for (const [k, v] of [['project', 'বেঞ্চ'], ['party', 'বেঞ্চ পার্টি'], ['amount', '300'], ['method', 'নগদ'], ['note', 'বেঞ্চ']]) await page.locator('#f_' + k).fill(v);
  const saved = '(t0) => !document.querySelector("#modalRoot .modal") && window.__bench.commits.some(c => c > t0)';
  // Saved, and the new row drawn and in view (given up after 20 s).
  const shown = `(t0) => (${saved})(t0) && (performance.now() - t0 > 20000 || Array.from(document.querySelectorAll('#main tbody tr'))
    .some(tr => tr.textContent.includes('বেঞ্চ পার্টি') && tr.getBoundingClientRect().top >= 0 && tr.getBoundingClientRect().bottom <= innerHeight))`;
  r['payments: quick-add, new row in view'] = await step(page, 'click', () => page.locator('#simpleForm button[type="submit"]').click(), shown);
  await page.locator('#main tbody tr').first().locator('.editentry').click();
  await page.locator('#f_amount').fill(String(400 + Math.floor(Math.random() * 100)));
  r['payments: correction'] = await step(page, 'click', () => page.locator('#simpleForm button[type="submit"]').click(), saved);
  r['payments: deletion'] = await step(page, 'click', () => page.locator('#main tbody tr').first().locator('.delentry').click(),
    '(t0) => window.__bench.commits.some(c => c > t0)');

  await page.evaluate(() => document.querySelector('#nav [data-page="materials"]').click());
  await page.locator('#materialSearch').focus();
  r['materials: search key'] = await step(page, 'input', () => page.keyboard.type('a'));
  await page.locator('#materialSearch').fill('');
  r['materials: category'] = await step(page, 'change', () => page.locator('#catFilter').selectOption('plumbing'));
  r['materials: all categories'] = await step(page, 'change', () => page.locator('#catFilter').selectOption(''));
  await page.evaluate(() => document.querySelector('#nav [data-page="projects"]').click());
  await page.locator('#projectSearch').focus();
  r['projects: search key'] = await step(page, 'input', () => page.keyboard.type('s'));
  return r;
}

async function main() {
  const o = options(process.argv.slice(2));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const results = [];
  try {
    for (const n of o.sizes) {
      const db = books(n);
      process.stderr.write(`N = ${n}: ${JSON.stringify(db).length} characters\n`);
      const page = await openApp(browser);
      await (o.restore ? restore(page, db) : seed(page, db));
      await page.addInitScript(name => { window.__crew = name; }, db.workers[0].name);
      const rounds = [];
      for (let i = 0; i < o.repeat; i++) {
        rounds.push(await round(page));
        process.stderr.write(`  round ${i + 1}: ${JSON.stringify(rounds.at(-1))}\n`);
      }
      await page.context().close();
      const keys = Object.keys(rounds[0]);
      results.push({ n, rounds, median: Object.fromEntries(keys.map(k => [k, [0, 1, 2].map(i => median(rounds.map(r => r[k][i])))])) });
    }
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  if (o.json) fs.writeFileSync(o.json, JSON.stringify(results, null, 1));
  report(results);
}

function report(results) {
  const ms = v => (v === undefined ? '?' : String(Math.round(v)));
  const cell = ([elapsed, long, cpu], k) => (k.startsWith('heap') ? ms(elapsed) : (k === 'backup' ? '' : ms(elapsed) + ' / ') + (long >= 50 ? ms(long) : '–') +
    (cpu === undefined ? '' : ' / ' + ms(cpu)));
  const lines = [`| Step | ${results.map(r => 'N = ' + r.n.toLocaleString('en')).join(' | ')} |`, `|---|${results.map(() => '---:').join('|')}|`];
  for (const k of Object.keys(results[0].median)) lines.push(`| ${k} | ${results.map(r => cell(r.median[k], k)).join(' | ')} |`);
  process.stdout.write(lines.join('\n') + '\n');
}

main().catch(e => { console.error(e); process.exit(1); });
