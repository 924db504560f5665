'use strict';
// Books that merge, at a busy contractor's scale: two devices with 10,000 entries a ledger, a file of
// 1,000 changes written on one and merged on the other, and the size of a week of a busy site (500
// changes). Measured in Chromium against the real Launcher.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/merge.js'
//
// Options: --records 10000   entries a ledger (each of the nine lists; projects and materials a tenth)
//          --changes 1000    changes in the file that is written and merged
//
// The changes are made the way the forms make them (posting, one save each): seven in ten new entries
// (receipts, payments made, purchases, attendance marks), two corrections, one deletion. Writing is timed
// from the click on "syncExport" to the download; merging from the file's choice to the result shown
// (the file checked, merged in the worker, stored in one transaction, the page drawn). The longest
// main-thread task over each is PerformanceObserver's 'longtask' ("–" under 50 ms).

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startLauncher, stopLauncher, launchBrowser, BASE } = require('../../tests/web/harness');
const { generate } = require('./data');

function options(argv) {
  const o = { records: 10000, changes: 1000 };
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in o)) throw new Error('unknown option ' + argv[i]);
    o[key] = Number(argv[++i]);
  }
  return o;
}

function books(n) {
  const db = generate(n);
  db.projects = db.projects.slice(0, Math.max(3, Math.round(n / 10)));
  db.materials = db.materials.slice(0, Math.max(10, Math.round(n / 10)));
  db.attendance = db.workers.slice(0, 50).flatMap((w, i) => Array.from({ length: n / 50 }, (_, d) => ({
    id: `ATT-${d}-${w.id}`, date: new Date(Date.UTC(2026, 0, 1) + d * 86400000).toISOString().slice(0, 10),
    project: w.project, worker: w.id, name: w.name, mark: (i + d) % 11 ? 'P' : 'H', posted: []
  })));
  db.bookId = 'BOOK-BENCH';
  return db;
}

function meters() {
  const b = window.__bench = { long: [] };
  new PerformanceObserver(list => { for (const e of list.getEntries()) b.long.push([e.startTime, e.duration]); })
    .observe({ type: 'longtask', buffered: true });
  b.longest = since => b.long.filter(([s]) => s >= since).reduce((m, [, d]) => Math.max(m, d), 0);
  window.confirm = () => true;
  window.alert = message => { b.alert = message; };
}

async function openApp(browser) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await context.newPage();
  page.setDefaultTimeout(900000);
  page.setDefaultNavigationTimeout(900000);
  page.on('pageerror', e => process.stderr.write('page error: ' + e.message + '\n'));
  await page.addInitScript(meters);
  const auth = JSON.stringify({ user: { name: 'Demo User', phone: '01598327614' }, deviceId: 'DEV-BENCH', offline: true, last: new Date().toISOString() });
  await page.addInitScript(a => {
    if (!localStorage.getItem('movra_contractor_auth')) {
      localStorage.setItem('movra_contractor_auth', a);
      localStorage.setItem('movra_contractor_lang', 'en');
    }
  }, auth);
  await page.goto(BASE);
  await page.waitForFunction(() => document.documentElement.dataset.books, null, { timeout: 600000 });
  return page;
}

async function restore(page, file) {
  await page.locator('#nav [data-page="backup"]').click();
  await page.evaluate(() => { window.__bench.alert = null; });
  await page.locator('#restoreFile').setInputFiles(file);
  await page.waitForFunction(() => window.__bench.alert, null, { timeout: 900000 });
  const message = await page.evaluate(() => window.__bench.alert);
  if (message !== 'Backup restored') throw new Error('restore refused: ' + message);
}

// `count` changes made the forms' way, from the `from`th on.
function change(page, from, count) {
  return page.evaluate(async ([from, count]) => {
    const state = await import('/js/state.js');
    const posting = await import('/js/posting.js');
    const dbm = await import('/js/db.js');
    const made = [];
    for (let i = from; i < from + count; i++) {
      const db = state.db;
      const kind = i % 10;
      const worker = db.workers[i % 50];
      let done;
      if (kind < 7) {
        const type = ['payments', 'payments', 'purchases', 'attendance'][i % 4];
        const rec = type === 'payments'
          ? { id: `B-PAY-${i}`, date: '2026-12-01', project: db.projects[i % db.projects.length].nameBn, type: i % 2 ? 'গ্রহণ' : 'প্রদান', party: i % 2 ? db.clients[i % 100].name : worker.name, amount: 1000 + i, method: 'নগদ', note: 'সাইট' }
          : type === 'purchases'
            ? { id: `B-PUR-${i}`, date: '2026-12-01', project: db.projects[0].nameBn, supplier: db.suppliers[i % 100].name, material: db.materials[i % 10].nameBn, qty: 5, unit: 'ব্যাগ', rate: 500, total: 2500, paid: 1000 }
            : { id: `B-ATT-${i}`, date: '2026-12-01', project: worker.project, worker: worker.id, name: worker.name, mark: 'P' };
        done = posting.postEntry(db, type, null, rec);
        made.push(rec.id);
      } else {
        const list = db.payments;
        const before = list[(i * 37) % list.length];
        done = posting.postEntry(db, 'payments', before, kind < 9 ? Object.assign({}, before, { amount: before.amount + 1 }) : null);
      }
      if (!(await dbm.saveChanges(done.changes, true))) throw new Error('not saved');
    }
    return made.length;
  }, [from, count]);
}

async function exportFile(page) {
  await page.locator('#nav [data-page="backup"]').click();
  await page.locator('#syncExport').waitFor();
  const t0 = await page.evaluate(() => performance.now());
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#syncExport').click()]);
  const file = await download.path();
  const [t1, longest] = await page.evaluate(t0 => [performance.now(), window.__bench.longest(t0)], t0);
  return { file, bytes: fs.statSync(file).size, elapsed: t1 - t0, longest };
}

async function importFile(page, file) {
  await page.locator('#nav [data-page="backup"]').click();
  await page.locator('#syncImport').waitFor();
  const t0 = await page.evaluate(() => performance.now());
  await page.locator('#syncImport').setInputFiles(file);
  await page.locator('#syncResult[data-added]').waitFor({ timeout: 600000 });
  await page.evaluate(() => new Promise(r => requestAnimationFrame(() => setTimeout(r, 0))));
  const [t1, longest, added] = await page.evaluate(t0 => [performance.now(), window.__bench.longest(t0), document.querySelector('#syncResult').dataset.added], t0);
  return { elapsed: t1 - t0, longest, added };
}

async function main() {
  const o = options(process.argv.slice(2));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const backup = path.join(os.tmpdir(), `movra-merge-${process.pid}.json`);
  try {
    fs.writeFileSync(backup, JSON.stringify(books(o.records)));
    const a = await openApp(browser);
    const b = await openApp(browser);
    await restore(a, backup);
    await restore(b, backup);
    const half = Math.round(o.changes / 2);
    await change(a, 0, half);
    const week = await exportFile(a);
    await change(a, half, o.changes - half);
    const written = await exportFile(a);
    const merged = await importFile(b, written.file);
    const ms = v => (v < 50 ? '–' : `${Math.round(v)} ms`);
    console.log(`| entries a ledger | changes | write: elapsed / longest task | merge: elapsed / longest task | file of ${half} changes |`);
    console.log('|---|---|---|---|---|');
    console.log(`| ${o.records} | ${o.changes} | ${Math.round(written.elapsed)} ms / ${ms(written.longest)} | ` +
      `${Math.round(merged.elapsed)} ms / ${ms(merged.longest)} | ${(week.bytes / 1024).toFixed(1)} KB |`);
    console.log(`(file of ${o.changes} changes: ${(written.bytes / 1024).toFixed(1)} KB; added on the other device: ${merged.added})`);
  } finally {
    fs.rmSync(backup, { force: true });
    await browser.close();
    stopLauncher(launcher);
  }
}

main().catch(e => {
  console.error(e);
  process.exit(1);
});
