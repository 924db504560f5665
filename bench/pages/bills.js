'use strict';
// The bills page and the bill form of a project with many running bills, in Chromium.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/bills.js'
//
// Options: --bills 300          running bills of the project
//          --lines 40           estimate lines of the project; every bill claims each of them
//          --repeat 5           measurements per interaction; the table shows the median
//
// Figures: from the input (the navigation button, New Bill, a key in a quantity, a bill's Edit)
// reaching the page to the first frame after its handlers ran (see run.js), and the main thread's CPU
// time over the action, which a loaded machine inflates less. The estimates page (its 40 lines) is
// measured alongside as a reference of the machine's state.

const { startLauncher, stopLauncher, launchBrowser } = require('../../tests/web/harness');
const { openApp, measure, median, go } = require('./run');

function options(argv) {
  const o = { bills: 300, lines: 40, repeat: 5 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--bills') o.bills = Number(argv[++i]);
    else if (a === '--lines') o.lines = Number(argv[++i]);
    else if (a === '--repeat') o.repeat = Number(argv[++i]);
    else throw new Error('unknown option ' + a);
  }
  return o;
}

// One project with `lines` estimate lines and `count` bills, each claiming every line; half the bills
// settled, a quarter with only the retention outstanding.
function books(count, lines) {
  const P = 'পদ্মা টাওয়ার';
  const estimates = Array.from({ length: lines }, (_, i) => ({ id: 'EST-' + i, date: '2026-01-01', project: P, item: 'কাজ ' + i, unit: 'sft', qty: 100000, rate: 100 + i, total: 100000 * (100 + i) }));
  const bills = Array.from({ length: count }, (_, n) => {
    const billLines = estimates.map(e => ({ estimate: e.id, item: e.item, unit: e.unit, rate: e.rate, qty: 10 + (n % 7) }));
    const gross = billLines.reduce((s, l) => s + l.qty * l.rate, 0);
    const retention = Math.round(gross * 0.05);
    const ait = Math.round(gross * 0.07);
    const vat = Math.round(gross * 0.075);
    const net = gross - retention - ait - vat;
    const received = n % 2 ? net + retention : n % 4 === 0 ? net : 0;
    const day = new Date(Date.UTC(2020, 0, 1 + n * 6)).toISOString().slice(0, 10);
    return { id: 'BIL-' + n, no: n + 1, date: day, project: P, client: 'Rahim', lines: billLines, gross, retentionRate: 5, retention, advance: 0, aitRate: 7, ait, vatRate: 7.5, vat, net, received, final: false, note: '' };
  });
  return {
    projects: [{ id: 'PRJ-1', nameBn: P, nameEn: 'Padma Tower', client: 'Rahim', phone: '', location: 'Sylhet', contract: 1e10, received: 0, start: '', end: '', progress: 50, status: '', image: '', note: '' }],
    materials: [],
    clients: [{ id: 'CLI-1', name: 'Rahim', phone: '017', address: '', project: P, contract: 1e10, paid: 0, due: 1e10 }],
    estimates, purchases: [], workers: [], suppliers: [], payments: [], expenses: [],
    settings: { company: 'Bench', phone: '', address: '', license: '', retentionRate: 5, aitRate: 7, vatRate: 7.5 },
    bills
  };
}

async function main() {
  const o = options(process.argv.slice(2));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const samples = { reference: [], page: [], form: [], key: [], edit: [] };
  const take = (name, m) => samples[name].push(m);
  try {
    const { context, page } = await openApp(browser, books(o.bills, o.lines), { lang: 'bn' });
    for (let r = 0; r < o.repeat; r++) {
      await go(page, 'dashboard');
      take('reference', await measure(page, 'click', () => go(page, 'estimates')));
      await go(page, 'dashboard');
      take('page', await measure(page, 'click', () => go(page, 'bills')));
      take('form', await measure(page, 'click', () => page.locator('#newBill').click()));
      const qty = page.locator('.billLine .billQty').nth(r % o.lines);
      await qty.focus();
      take('key', await measure(page, 'keydown', () => page.keyboard.press('5')));
      await page.locator('#modalRoot .close').click();
      take('edit', await measure(page, 'click', () => page.locator('#main tbody tr').first().locator('.editBill').click()));
      await page.locator('#modalRoot .close').click();
    }
    await context.close();
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  console.log(`| ${o.bills} bills of ${o.lines} lines, median of ${o.repeat} | drawn (ms) | CPU (ms) |`);
  console.log('|---|---:|---:|');
  for (const [name, label] of [['reference', 'reference: estimates page (40 lines)'], ['page', 'bills page drawn'], ['form', 'new bill opened'],
    ['key', 'a quantity typed, figures updated'], ['edit', 'the newest bill opened for correction']]) {
    const of = key => median(samples[name].map(m => m[key])).toFixed(0);
    console.log(`| ${label} | ${of('drawn')} | ${of('cpu')} |`);
  }
}

if (require.main === module) {
  main().catch(e => {
    console.error(e);
    process.exit(1);
  });
}

module.exports = { books };
