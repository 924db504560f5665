'use strict';
// The statement of one party with many movements, and the dues page, in Chromium.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/statement.js'
//
// Options: --movements 1000,10000   movements of the party (half purchases on credit, half payments)
//          --parties 1000           clients, suppliers and workers each (the dues page's rows)
//          --repeat 5               measurements per interaction; the table shows the median
//
// Figures: from the click (statement button, period choice, dues page's navigation button) reaching the
// page to the first frame after its handlers ran (see run.js); for the statement also the time until
// every movement row is in the table (they follow the first rows in later tasks).

const { startLauncher, stopLauncher, launchBrowser } = require('../../tests/web/harness');
const { openApp, measure, median, go } = require('./run');

function options(argv) {
  const o = { movements: [1000, 10000], parties: 1000, repeat: 5 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--movements') o.movements = argv[++i].split(',').map(Number);
    else if (a === '--parties') o.parties = Number(argv[++i]);
    else if (a === '--repeat') o.repeat = Number(argv[++i]);
    else throw new Error('unknown option ' + a);
  }
  return o;
}

// Books whose first supplier has `movements` posted movements over a year; `parties` records each of
// clients, suppliers and workers, every one with a due.
function books(movements, parties) {
  const P = 'পদ্মা ভবন';
  const date = i => `2026-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')}`;
  const purchases = [];
  const payments = [];
  let due = 0;
  for (let i = 0; i < movements; i++) {
    if (i % 2 === 0) {
      purchases.push({ id: 'PUR-' + i, date: date(i), project: P, supplier: 'Supplier 0', material: 'Cement', qty: 10, unit: 'bag', rate: 500, total: 5000, paid: 1000, posted: [{ member: 'suppliers', id: 'S0', field: 'due', amount: 4000 }] });
      due += 4000;
    } else {
      payments.push({ id: 'PAY-' + i, date: date(i), project: P, type: 'প্রদান', party: 'Supplier 0', amount: 3000, method: 'Cash', note: 'bill ' + i, posted: [{ member: 'suppliers', id: 'S0', field: 'due', amount: -3000 }] });
      due -= 3000;
    }
  }
  const list = (prefix, f) => Array.from({ length: parties }, (_, i) => ({ id: prefix + i, ...f(i) }));
  return {
    projects: [{ id: 'PRJ-1', nameBn: P, nameEn: 'Padma', client: 'C', phone: '', location: '', contract: 1, received: 0, start: '', end: '', progress: 1, status: '', image: '', note: '' }],
    materials: [],
    clients: list('C', i => ({ name: 'Client ' + i, phone: '017' + i, address: '', project: P, contract: 100000, paid: 0, due: 1000 + i })),
    estimates: [],
    purchases,
    workers: list('W', i => ({ name: 'Worker ' + i, phone: '018' + i, role: '', project: P, daily: 500, present: 2, paid: 0, due: 1000 + i })),
    suppliers: list('S', i => ({ name: 'Supplier ' + i, phone: '019' + i, category: '', due: i === 0 ? due : 1000 + i })),
    payments,
    expenses: [],
    settings: { company: 'Bench', phone: '', address: '', license: '' }
  };
}

async function main() {
  const o = options(process.argv.slice(2));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const rows = [];
  try {
    for (const n of o.movements) {
      const { context, page } = await openApp(browser, books(n, o.parties), { lang: 'bn' });
      const samples = { statement: [], all: [], period: [], dues: [] };
      for (let r = 0; r < o.repeat; r++) {
        await go(page, 'suppliers');
        samples.statement.push((await measure(page, 'click', () => page.locator('#main tbody tr[data-at="0"] .statement').click())).drawn);
        const t0 = Date.now();
        await page.waitForFunction(m => document.querySelectorAll('#statement tr.movement').length === m, n, { timeout: 60000 });
        samples.all.push(Date.now() - t0);
        samples.period.push((await measure(page, 'change', () => page.locator('#statementPeriod').selectOption(r % 2 ? 'all' : 'last'))).drawn);
        await page.locator('#modalRoot .close').click();
        await go(page, 'settings');
        samples.dues.push((await measure(page, 'click', () => go(page, 'dues'))).drawn);
      }
      rows.push([n, median(samples.statement), median(samples.all), median(samples.period), median(samples.dues)]);
      await context.close();
    }
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  console.log(`| movements | statement drawn (ms) | every row in place, after that (ms) | period changed (ms) | dues page, ${o.parties} of each party (ms) |`);
  console.log('|---:|---:|---:|---:|---:|');
  for (const [n, s, a, p, d] of rows) console.log(`| ${n.toLocaleString('en-US')} | ${s.toFixed(0)} | ${a.toFixed(0)} | ${p.toFixed(0)} | ${d.toFixed(0)} |`);
}

if (require.main === module) {
  main().catch(e => {
    console.error(e);
    process.exit(1);
  });
}

module.exports = { books };
