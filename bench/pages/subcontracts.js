'use strict';
// The subcontracts page and the measured bill form at a large contractor's scale, in Chromium.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/subcontracts.js'
//
// Options: --subcontractors 200   subcontractors (gangs)
//          --orders 2000          work orders, spread over the subcontractors, of 4 lines each
//          --bills 10000          measured bills, spread over the orders
//          --repeat 5             measurements per interaction; the table shows the median
//
// Figures (see run.js): from the input reaching the page to the first frame after its handlers ran, and
// the main thread's CPU time over the action. The save is timed from the click on Save to the first
// frame after the form has closed and the page is drawn again (the books' write included). The
// estimates page is measured alongside as a reference of the machine's state.

const { startLauncher, stopLauncher, launchBrowser } = require('../../tests/web/harness');
const { openApp, measure, median, go } = require('./run');

function options(argv) {
  const o = { subcontractors: 200, orders: 2000, bills: 10000, repeat: 5 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--subcontractors') o.subcontractors = Number(argv[++i]);
    else if (a === '--orders') o.orders = Number(argv[++i]);
    else if (a === '--bills') o.bills = Number(argv[++i]);
    else if (a === '--repeat') o.repeat = Number(argv[++i]);
    else throw new Error('unknown option ' + a);
  }
  return o;
}

// Ten projects; `subs` gangs; `orders` orders of four lines each; `count` bills, each measuring part of
// every line of its order, most of them paid (a third only to the retention).
function books(subs, orders, count) {
  const projects = Array.from({ length: 10 }, (_, i) => ({ id: 'PRJ-' + i, nameBn: 'প্রজেক্ট ' + i, nameEn: 'Project ' + i, client: 'C' + i, phone: '', location: '', contract: 1e8, received: 0, start: '2020-01-01', end: '', progress: 40, status: '', image: '', note: '' }));
  const subcontractors = Array.from({ length: subs }, (_, i) => ({ id: 'SUB-' + i, date: '2020-01-01', name: 'সর্দার ' + i, phone: '017' + i, trade: ['Brickwork', 'Shuttering', 'Rod binding', 'Tiles'][i % 4], project: projects[i % 10].nameBn, note: '', billed: 0, paid: 0, due: 0 }));
  const workOrders = Array.from({ length: orders }, (_, i) => ({
    id: 'WO-' + i, no: Math.floor(i / 10) + 1, date: new Date(Date.UTC(2020, 0, 1 + Math.floor(i / 2))).toISOString().slice(0, 10),
    party: 'SUB-' + (i % subs), project: projects[i % 10].nameBn,
    lines: [0, 1, 2, 3].map(k => ({ item: 'কাজ ' + k, unit: 'sft', rate: 20 + k * 5, qty: 5000 })), retentionRate: 5, note: ''
  }));
  const perOrder = new Map();
  const subBills = Array.from({ length: count }, (_, n) => {
    const order = workOrders[n % orders];
    const no = (perOrder.get(order.id) || 0) + 1;
    perOrder.set(order.id, no);
    const lines = order.lines.map((l, k) => ({ line: k, qty: 100 + (n % 7) }));
    const gross = lines.reduce((s, l) => s + l.qty * order.lines[l.line].rate, 0);
    const retention = Math.round(gross * 0.05);
    const net = gross - retention;
    const paid = n % 3 === 0 ? net : n % 3 === 1 ? net + retention : 0;
    const sub = subcontractors[n % orders % subs];
    sub.billed += gross;
    sub.paid += paid;
    sub.due += gross - paid;
    const date = new Date(Date.UTC(2021, 0, 1 + Math.floor(n / 5))).toISOString().slice(0, 10);
    return { id: 'SBL-' + n, order: order.id, no, date, lines, gross, retentionRate: 5, retention, advance: 0, net, paid, note: '' };
  });
  return {
    projects, materials: [], clients: [], purchases: [], workers: [], suppliers: [], payments: [], expenses: [],
    estimates: Array.from({ length: 40 }, (_, i) => ({ id: 'EST-' + i, date: '2020-01-01', project: projects[0].nameBn, item: 'কাজ ' + i, unit: 'sft', qty: 100, rate: 100, total: 10000 })),
    settings: { company: 'Bench', phone: '', address: '', license: '', subRetentionRate: 5 },
    subcontractors, workOrders, subBills
  };
}

// From the click on the form's Save to the first frame after the form has closed (stored and drawn).
async function timeSave(page, form) {
  await page.evaluate(sel => {
    window.__saved = new Promise(resolve => addEventListener('click', () => {
      const t0 = performance.now();
      const wait = () => (document.querySelector(sel) ? setTimeout(wait, 0)
        : window.__bench.afterFrame().then(() => resolve({ drawn: performance.now() - t0 })));
      wait();
    }, { capture: true, once: true }));
  }, form);
  await page.locator(`${form} [type=submit]`).click();
  return page.evaluate(() => window.__saved);
}

async function main() {
  const o = options(process.argv.slice(2));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const samples = { reference: [], page: [], open: [], key: [], save: [], edit: [] };
  const take = (name, m) => samples[name].push(m);
  let parts = [];
  try {
    const { context, page } = await openApp(browser, books(o.subcontractors, o.orders, o.bills), { lang: 'bn' });
    for (let r = 0; r < o.repeat; r++) {
      await go(page, 'dashboard');
      take('reference', await measure(page, 'click', () => go(page, 'estimates')));
      await go(page, 'dashboard');
      take('page', await measure(page, 'click', () => go(page, 'subcontracts')));
      take('open', await measure(page, 'click', () => page.locator('#workOrders tbody tr').first().locator('.newSubBill').click()));
      const qty = page.locator('.subBillQty').first();
      await qty.focus();
      take('key', await measure(page, 'keydown', () => page.keyboard.press('5')));
      take('save', await timeSave(page, '#subBillForm'));
      take('edit', await measure(page, 'click', () => page.locator('#subBills tbody tr').first().locator('.editSubBill').click()));
      await page.locator('#modalRoot .close').click();
    }
    // Inside the page: the figures the page, the form and the dues page compute, each a median of `repeat` runs.
    parts = await page.evaluate(async repeat => {
      const { db } = await import('/js/state.js');
      const S = await import('/js/figures/subcontracts.js');
      const { subcontracts } = await import('/js/pages/subcontracts.js');
      const time = f => {
        const runs = [];
        for (let i = 0; i < repeat; i++) {
          const t0 = performance.now();
          f();
          runs.push(performance.now() - t0);
        }
        return runs.sort((a, b) => a - b)[Math.floor(repeat / 2)];
      };
      return [['the page\'s markup', time(() => subcontracts())], ['the gangs\' figures (advances, bills, recovered)', time(() => S.subcontractFigures(db))],
        ['the dues page\'s rows', time(() => S.subcontractDues(db))], ['earlier quantities of one order', time(() => S.previousQuantities(db, 'WO-0'))]];
    }, o.repeat);
    await context.close();
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  console.log(`| ${o.subcontractors} subcontractors, ${o.orders} orders, ${o.bills} bills, median of ${o.repeat} | drawn (ms) | CPU (ms) |`);
  console.log('|---|---:|---:|');
  for (const [name, label] of [['reference', 'reference: estimates page (40 lines)'], ['page', 'subcontracts page drawn'],
    ['open', 'a measured bill opened (new, on the newest order)'], ['key', 'a quantity typed, figures updated'],
    ['save', 'the bill saved (stored, posted, page drawn again)'], ['edit', 'the newest bill opened for correction']]) {
    const of = key => (samples[name][0][key] === undefined ? '–' : median(samples[name].map(m => m[key])).toFixed(0));
    console.log(`| ${label} | ${of('drawn')} | ${of('cpu')} |`);
  }
  console.log('\n| computed inside the page | ms |\n|---|---:|');
  for (const [label, ms] of parts) console.log(`| ${label} | ${ms.toFixed(1)} |`);
}

if (require.main === module) {
  main().catch(e => {
    console.error(e);
    process.exit(1);
  });
}

module.exports = { books };
