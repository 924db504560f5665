'use strict';
// The account of one project with many entries of each kind, in Chromium.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/project_account.js'
//
// Options: --entries 1000,10000   entries of each kind for the project (purchases, attendance marks,
//                                 expenses, bills, receipts, estimate lines), over three years
//          --sites 20             further projects, each with a tenth as many entries of each kind
//          --repeat 5             measurements per interaction; the table shows the median
//
// Figures: from the click (the card's account button, the period choice) reaching the page to the first
// frame after its handlers ran (see run.js), and to the frame after the month chart is drawn.

const { startLauncher, stopLauncher, launchBrowser } = require('../../tests/web/harness');
const { openApp, measure, median, go } = require('./run');

function options(argv) {
  const o = { entries: [1000, 10000], sites: 20, repeat: 5 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--entries') o.entries = argv[++i].split(',').map(Number);
    else if (a === '--sites') o.sites = Number(argv[++i]);
    else if (a === '--repeat') o.repeat = Number(argv[++i]);
    else throw new Error('unknown option ' + a);
  }
  return o;
}

// Books of the project 'পদ্মা ভবন' with `n` entries of each kind over three years, and `sites` more
// projects with n / 10 each; 50 workers a site, each marked by the register.
function books(n, sites) {
  const names = ['পদ্মা ভবন'].concat(Array.from({ length: sites }, (_, i) => 'সাইট ' + i));
  const date = i => `${2024 + (i % 3)}-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')}`;
  const out = {
    projects: names.map((nameBn, s) => ({
      id: 'PRJ-' + s, nameBn, nameEn: 'Site ' + s, client: 'Client ' + s, phone: '', location: '', contract: 90000000,
      received: 0, start: '2024-01-01', end: '', progress: 40 + (s % 50), status: '', image: 'assets/project-house.svg', note: '',
      budgetMaterials: 30000000, budgetLabour: 20000000, budgetOther: 5000000
    })),
    materials: Array.from({ length: 40 }, (_, i) => ({ id: 'M' + i, category: 'structure', nameBn: 'মাল ' + i, nameEn: 'Material ' + i, unit: 'bag', qty: 0, min: 0, buy: 500, rate: 550, supplier: '', image: '', note: '' })),
    clients: [], estimates: [], purchases: [], workers: [], attendance: [], suppliers: [], payments: [], expenses: [], bills: [],
    settings: { company: 'Bench', phone: '', address: '', license: '' }
  };
  names.forEach((project, s) => {
    const count = s === 0 ? n : Math.ceil(n / 10);
    for (let w = 0; w < 50; w++) out.workers.push({ id: `W${s}-${w}`, date: '2024-01-01', name: `Worker ${s}-${w}`, role: '', project, daily: 800, present: 0, paid: 0, due: 0 });
    for (let i = 0; i < count; i++) {
      const d = date(i);
      out.purchases.push({ id: `U${s}-${i}`, date: d, project, supplier: 'S', material: 'Material ' + (i % 40), qty: 10, unit: 'bag', rate: 500, total: 5000, paid: 5000 });
      const worker = `W${s}-${i % 50}`;
      out.attendance.push({ id: `ATT-${d}-${worker}-${i}`, date: d, project, worker, name: worker, mark: 'P', posted: [{ member: 'workers', id: worker, field: 'present', amount: 1 }, { member: 'workers', id: worker, field: 'due', amount: 800 }] });
      out.expenses.push({ id: `E${s}-${i}`, date: d, project, category: 'Category ' + (i % 12), note: '', amount: 700 });
      out.payments.push({ id: `R${s}-${i}`, date: d, project, type: 'গ্রহণ', party: 'Client ' + s, amount: 6000, method: '', note: '' });
      out.bills.push({ id: `B${s}-${i}`, no: i + 1, date: d, project, client: 'Client ' + s, lines: [], gross: 9000, retentionRate: 5, retention: 450, advance: 0, aitRate: 0, ait: 0, vatRate: 0, vat: 0, net: 8550, received: i % 3 ? 8550 : 0, final: false, note: '' });
      out.estimates.push({ id: `EST${s}-${i}`, date: d, project, item: 'Item ' + i, unit: 'sft', qty: 10, rate: 100, total: 1000 });
    }
  });
  return out;
}

// Arms the page: resolves with the milliseconds from the next `type` event to the frame after the
// account's month chart is drawn.
function armChart(page, type) {
  return page.evaluate(t => {
    window.__chart = new Promise(resolve => {
      addEventListener(t, () => {
        const t0 = performance.now();
        const check = () => (document.querySelector('#accountChart')?.dataset.drawn === 'true'
          ? window.__bench.afterFrame().then(() => resolve(performance.now() - t0))
          : requestAnimationFrame(check));
        setTimeout(check, 0);
      }, { capture: true, once: true });
    });
  }, type);
}

async function main() {
  const o = options(process.argv.slice(2));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const rows = [];
  try {
    for (const n of o.entries) {
      const { context, page } = await openApp(browser, books(n, o.sites), { lang: 'bn' });
      const samples = { open: [], chart: [], period: [], cards: [], dash: [] };
      for (let r = 0; r < o.repeat; r++) {
        await go(page, 'settings');
        samples.cards.push((await measure(page, 'click', () => go(page, 'projects'))).drawn);
        await armChart(page, 'click');
        samples.open.push((await measure(page, 'click', () => page.locator('#main .projectAccount[data-id="PRJ-0"]').click())).drawn);
        samples.chart.push(await page.evaluate(() => window.__chart));
        samples.period.push((await measure(page, 'change', () => page.locator('#accountPeriod').selectOption(r % 2 ? 'all' : 'last'))).drawn);
        samples.dash.push((await measure(page, 'click', () => go(page, 'dashboard'))).drawn);
      }
      rows.push([n, ...['open', 'chart', 'period', 'cards', 'dash'].map(k => median(samples[k]))]);
      await context.close();
    }
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  console.log(`| entries of each kind | account drawn (ms) | with its chart (ms) | period changed (ms) | projects page, ${o.sites + 1} cards (ms) | dashboard (ms) |`);
  console.log('|---:|---:|---:|---:|---:|---:|');
  for (const [n, ...f] of rows) console.log(`| ${n.toLocaleString('en-US')} | ${f.map(x => x.toFixed(0)).join(' | ')} |`);
}

if (require.main === module) {
  main().catch(e => {
    console.error(e);
    process.exit(1);
  });
}

module.exports = { books };
