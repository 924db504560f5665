'use strict';
// Timings of the dashboard and the report with their charts, at N records per collection.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/charts.js'
//
// Options: --sizes 1000,10000 (records per collection), --repeat 5 (the table shows the median),
//          --sites 60   also a run per size with N records in each ledger (purchases, workers, payments,
//                       expenses, estimates) but only 60 projects, clients, suppliers and materials,
//                       the ledgers' records spread over those projects: a contractor's books after
//                       years of work, where the report's project and client lists stay short.
//
// Each figure runs from the input event reaching the page (capture phase, before any handler) to the
// first frame after the page's charts were all drawn (every canvas of the main area marked drawn), and
// the page's main-thread CPU time over the same action. "start" runs from the document's creation to
// the first frame with the dashboard's chart drawn, the library loaded from the service worker's cache
// or the Launcher.

const { startLauncher, stopLauncher, launchBrowser } = require('../../tests/web/harness');
const { generate } = require('./data');
const { openApp, median, go } = require('./run');

function options(argv) {
  const o = { sizes: [1000, 10000], repeat: 5, sites: 0 };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--sizes') o.sizes = argv[++i].split(',').map(Number);
    else if (argv[i] === '--repeat') o.repeat = Number(argv[++i]);
    else if (argv[i] === '--sites') o.sites = Number(argv[++i]);
    else throw new Error('unknown option ' + argv[i]);
  }
  return o;
}

// In the page: resolves with { drawn, charts } in ms from the next `type` event to the first frame after
// it and to the first frame after `count` charts are drawn in the main area.
function armCharts([type, count]) {
  window.__pending = new Promise(resolve => {
    addEventListener(type, () => {
      const t0 = performance.now();
      let drawn;
      window.__bench.afterFrame().then(() => { drawn = performance.now() - t0; });
      const main = document.getElementById('main');
      const check = () => {
        if (main.querySelectorAll('canvas[data-drawn]').length < count) return;
        watch.disconnect();
        window.__bench.afterFrame().then(() => resolve({ drawn, charts: performance.now() - t0 }));
      };
      const watch = new MutationObserver(check);
      watch.observe(main, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-drawn'] });
    }, { capture: true, once: true });
  });
}

async function cpuNow(page) {
  if (!page.__cdp) {
    page.__cdp = await page.context().newCDPSession(page);
    await page.__cdp.send('Performance.enable');
  }
  const { metrics } = await page.__cdp.send('Performance.getMetrics');
  return 1000 * metrics.find(m => m.name === 'ThreadTime').value;
}

async function measure(page, type, count, act) {
  await page.evaluate(armCharts, [type, count]);
  const c0 = await cpuNow(page);
  await act();
  const r = await page.evaluate(() => window.__pending);
  return { ...r, cpu: (await cpuNow(page)) - c0 };
}

// The books of N records per list, or with `sites` projects, clients, suppliers and materials and the
// ledgers' records naming those projects in turn.
function books(n, sites) {
  const db = generate(n);
  if (!sites) return db;
  for (const list of ['projects', 'clients', 'suppliers', 'materials']) db[list] = db[list].slice(0, sites);
  for (const list of ['purchases', 'workers', 'payments', 'expenses', 'estimates', 'clients']) {
    db[list].forEach((r, i) => { r.project = db.projects[i % sites].nameBn; });
  }
  return db;
}

async function run(browser, n, repeat, sites = 0) {
  const { context, page, fits } = await openApp(browser, books(n, sites));
  const s = {};
  const add = (name, v) => (s[name] = s[name] || []).push(v);
  try {
    for (let r = 0; r < repeat; r++) {
      await page.reload();
      await page.waitForFunction(() => document.querySelector('#monthChart[data-drawn]'));
      await page.evaluate(() => window.__bench.afterFrame());
      add('start, dashboard chart drawn', { charts: await page.evaluate(() => performance.now() - window.__bench.created) });
      add('report (3 charts)', await measure(page, 'click', 3, () => go(page, 'reports')));
      add('report, period "this month"', await measure(page, 'change', 3, () => page.locator('#reportPeriod').selectOption('this')));
      add('report, period "all dates"', await measure(page, 'change', 3, () => page.locator('#reportPeriod').selectOption('all')));
      add('dashboard (1 chart)', await measure(page, 'click', 1, () => go(page, 'dashboard')));
      add('theme change, dashboard redrawn', await measure(page, 'click', 1, async () => {
        await page.evaluate(() => document.querySelector('#monthChart').removeAttribute('data-drawn'));
        await page.locator('#themeBtn').click();
      }));
    }
  } finally {
    await context.close();
  }
  return { n, sites, fits, samples: s };
}

async function main() {
  const o = options(process.argv.slice(2));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const runs = [];
  try {
    for (const n of o.sizes) {
      runs.push(await run(browser, n, o.repeat));
      if (o.sites) runs.push(await run(browser, n, o.repeat, o.sites));
    }
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  const med = (xs, k) => (xs.every(x => x[k] !== undefined) ? median(xs.map(x => x[k])).toFixed(0) : '–');
  const names = Object.keys(runs[0].samples);
  const lines = [
    `| Interaction | ${runs.map(r => `N = ${r.n.toLocaleString('en-US')}${r.sites ? `, ${r.sites} sites` : ''}${r.fits ? '' : ' †'}`).join(' | ')} |`,
    `|---|${runs.map(() => '---:').join('|')}|`,
    ...names.map(name => `| ${name} | ${runs.map(r => {
      const xs = r.samples[name];
      return `${med(xs, 'drawn')} / ${med(xs, 'charts')} / ${med(xs, 'cpu')}`;
    }).join(' | ')} |`)
  ];
  const load = require('node:os').loadavg().map(l => l.toFixed(1)).join(' ');
  console.log(`${new Date().toISOString().slice(0, 16)} UTC, load average ${load}, median of ${o.repeat}; ` +
    'first frame / charts drawn / main-thread CPU, ms\n');
  console.log(lines.join('\n'));
  console.log('\n† the database does not fit in local storage; the run reads it through the in-memory stand-in.');
}

main().catch(e => { console.error(e); process.exit(1); });
