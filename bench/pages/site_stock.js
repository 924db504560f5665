'use strict';
// The site stock page at a large contractor's scale, in Chromium: a place drawn and a movement saved.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/site_stock.js'
//
// Options: --materials 1000  --projects 100  --movements 20000  --purchases 5000  --repeat 5
//
// Figures: from the input (the navigation button, a place chosen, the form's Save) reaching the page to
// the first frame after its handlers ran (see run.js); for the save, to the first frame after the form
// closed, the movement stored and the page drawn again. The main thread's CPU time over the action is
// given beside, which a loaded machine inflates less. The materials page (every material) is measured
// alongside as a reference of the machine's state.

const { startLauncher, stopLauncher, launchBrowser } = require('../../tests/web/harness');
const { openApp, measure, median, go } = require('./run');

function options(argv) {
  const o = { materials: 1000, projects: 100, movements: 20000, purchases: 5000, repeat: 5 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const key = a.replace(/^--/, '');
    if (!(key in o)) throw new Error('unknown option ' + a);
    o[key] = Number(argv[++i]);
  }
  return o;
}

// Materials, projects, purchases to sites and the store, and movements of every kind spread over the
// places and two years; material 0 at project 0 holds enough for every save measured.
function books(o) {
  const materials = Array.from({ length: o.materials }, (_, i) => ({
    id: 'M' + i, category: 'structure', nameBn: 'মালামাল ' + i, nameEn: 'Material ' + i, unit: 'ব্যাগ', qty: 0, min: 20, buy: 100 + (i % 50), rate: 120, supplier: '', image: '', note: ''
  }));
  const projects = Array.from({ length: o.projects }, (_, i) => ({
    id: 'PRJ-' + i, nameBn: 'সাইট ' + i, nameEn: 'Site ' + i, client: '', phone: '', location: '', contract: 1e7, received: 0, start: '2024-01-01', end: '', progress: 30, status: '', image: '', note: '',
    materialPlan: Array.from({ length: 20 }, (_, k) => ({ material: 'M' + ((i * 7 + k) % o.materials), qty: 500 }))
  }));
  const day = n => new Date(Date.UTC(2024, 0, 1 + (n % 730))).toISOString().slice(0, 10);
  const purchases = Array.from({ length: o.purchases }, (_, n) => {
    const m = n === 0 ? 0 : (n * 13) % o.materials;
    const p = n === 0 ? 0 : n % (o.projects + 1);
    const qty = n === 0 ? 1e7 : 200;
    return { id: 'PUR-' + n, date: day(n), project: p === o.projects ? '' : 'Site ' + p, supplier: '', material: 'Material ' + m, qty, unit: 'ব্যাগ', rate: 110, total: qty * 110, paid: 0, posted: [] };
  });
  for (const r of purchases) materials[Number(r.material.split(' ')[1])].qty += r.qty;
  const kinds = ['use', 'use', 'transfer', 'return', 'count'];
  const movements = Array.from({ length: o.movements }, (_, n) => {
    const kind = kinds[n % kinds.length];
    const from = 'PRJ-' + (n % o.projects);
    const v = { id: 'MOV-' + n, date: day(n), kind, material: 'M' + ((n * 7) % o.materials), from, to: kind === 'transfer' ? 'PRJ-' + ((n + 1) % o.projects) : '', qty: 3, note: '', posted: [] };
    if (kind === 'count') v.used = 1;
    return v;
  });
  return {
    projects, materials, clients: [], estimates: [], purchases, workers: [], suppliers: [], payments: [], expenses: [],
    settings: { company: 'Bench', phone: '', address: '', license: '' }, movements
  };
}

// Measures one save: from the form's submit reaching the page to the first frame after the form closed.
async function measureSave(page, act) {
  await page.evaluate(() => {
    window.__saved = new Promise(resolve => {
      addEventListener('submit', () => {
        const t0 = performance.now();
        const done = new MutationObserver(() => {
          if (document.querySelector('#movementForm')) return;
          done.disconnect();
          window.__bench.afterFrame().then(() => resolve({ drawn: performance.now() - t0 }));
        });
        done.observe(document.querySelector('#modalRoot'), { childList: true, subtree: true });
      }, { capture: true, once: true });
    });
  });
  const cpu = await measure(page, 'submit', act);
  const saved = await page.evaluate(() => window.__saved);
  return { drawn: saved.drawn, cpu: cpu.cpu };
}

async function main() {
  const o = options(process.argv.slice(2));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  // The book is about 3.7 million characters: its first load moves it into IndexedDB, which a loaded
  // machine may take longer than Playwright's 30 s for.
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (...args) => {
    const context = await newContext(...args);
    context.setDefaultTimeout(300000);
    context.setDefaultNavigationTimeout(300000);
    return context;
  };
  const samples = { reference: [], page: [], place: [], store: [], save: [] };
  const take = (name, m) => samples[name].push(m);
  let fits = true;
  try {
    const app = await openApp(browser, books(o), { lang: 'bn' });
    const { context, page } = app;
    fits = app.fits;
    for (let r = 0; r < o.repeat; r++) {
      await go(page, 'dashboard');
      take('reference', await measure(page, 'click', () => go(page, 'materials')));
      take('page', await measure(page, 'click', () => go(page, 'siteStock')));
      take('place', await measure(page, 'change', () => page.locator('#stockPlace').selectOption('PRJ-' + (1 + r))));
      take('store', await measure(page, 'change', () => page.locator('#stockPlace').selectOption('')));
      await page.locator('#stockPlace').selectOption('PRJ-0');
      await page.locator('#addMovement').click();
      await page.locator('#movementKind').selectOption('use');
      await page.locator('#movementMaterial').selectOption('M0');
      await page.locator('#movementQty').fill('2');
      take('save', await measureSave(page, () => page.locator('#movementForm [type=submit]').click()));
    }
    await context.close();
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  console.log(`| ${o.materials} materials, ${o.projects} projects, ${o.movements} movements, ${o.purchases} purchases${fits ? '' : ' (stand-in storage)'}, median of ${o.repeat} | drawn (ms) | CPU (ms) |`);
  console.log('|---|---:|---:|');
  for (const [name, label] of [['reference', `reference: materials page (${o.materials} materials)`], ['page', 'site stock page drawn (first site)'], ['place', 'another site chosen'], ['store', 'the store chosen (every material)'],
    ['save', 'a use saved (stored, page drawn again)']]) {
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

module.exports = { books, options };
