'use strict';
// Start of the web application, Launchers side by side: each round starts every Launcher in turn
// (the order rotating between rounds), opens the books of N records a list in a fresh browser, and
// reloads the page several times. Start is from the new document's creation to the first frame with
// the dashboard drawn (as in run.js); modules is from the same moment to the end of the last module of
// js/ arriving (resource timing), the part that fetching the modules takes.
//
//   unshare -n sh -c 'ip link set lo up && node bench/pages/start.js --launcher before=<dir>/MOVRA-CONTRACTOR-MANAGEMENT \
//       --launcher after=build/MOVRA-CONTRACTOR-MANAGEMENT'
//
// Options: --launcher name=path   a Launcher to measure (repeat the option; default: build/ as "this")
//          --rounds 6             rounds over all Launchers
//          --reloads 10           reloads measured per round and Launcher (after one unmeasured)
//          --size 20              records per list (few: start is then mostly the page's own files)
//          --json <file>          all samples as JSON

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startLauncher, stopLauncher, launchBrowser, ROOT } = require('../../tests/web/harness');
const { openApp, median } = require('./run');
const { generate } = require('./data');

function options(argv) {
  const o = { launchers: [], rounds: 6, reloads: 10, size: 20, json: null };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--launcher') {
      const [name, file] = argv[++i].split('=');
      o.launchers.push({ name, file: path.resolve(file) });
    } else if (a === '--rounds') o.rounds = Number(argv[++i]);
    else if (a === '--reloads') o.reloads = Number(argv[++i]);
    else if (a === '--size') o.size = Number(argv[++i]);
    else if (a === '--json') o.json = argv[++i];
    else throw new Error('unknown option ' + a);
  }
  if (!o.launchers.length) o.launchers.push({ name: 'this', file: path.join(ROOT, 'build', 'MOVRA-CONTRACTOR-MANAGEMENT') });
  return o;
}

// The start figures of `reloads` reloads of one freshly opened application.
async function starts(launcherFile, db, reloads) {
  const launcher = await startLauncher({ launcher: launcherFile });
  const browser = await launchBrowser();
  const out = [];
  try {
    const { page } = await openApp(browser, db);
    // One unmeasured reload: the service worker, installed by the first load, answers from then on.
    await page.reload();
    await page.waitForFunction(() => window.__bench.started !== undefined);
    for (let i = 0; i < reloads; i++) {
      await page.reload();
      await page.waitForFunction(() => window.__bench.started !== undefined);
      out.push(await page.evaluate(() => ({
        start: window.__bench.started - window.__bench.created,
        modules: Math.max(...performance.getEntriesByType('resource').filter(e => new URL(e.name).pathname.startsWith('/js/'))
          .map(e => e.responseEnd)) - window.__bench.created
      })));
    }
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  return out;
}

async function main() {
  const o = options(process.argv.slice(2));
  const db = generate(o.size);
  const samples = Object.fromEntries(o.launchers.map(l => [l.name, []]));
  const roundMedians = Object.fromEntries(o.launchers.map(l => [l.name, []]));
  const of = (xs, k) => xs.map(x => x[k]);
  const load = [os.loadavg()[0]];
  for (let r = 0; r < o.rounds; r++) {
    const order = o.launchers.map((_, i) => o.launchers[(i + r) % o.launchers.length]);
    for (const l of order) {
      const xs = await starts(l.file, db, o.reloads);
      samples[l.name].push(...xs);
      roundMedians[l.name].push(median(of(xs, 'start')));
      process.stderr.write(`round ${r + 1} ${l.name}: start ${median(of(xs, 'start')).toFixed(1)} ms, ` +
        `modules ${median(of(xs, 'modules')).toFixed(1)} ms\n`);
    }
    load.push(os.loadavg()[0]);
  }
  const out = { date: new Date().toISOString(), cores: os.cpus().length, load, size: o.size, samples, roundMedians };
  if (o.json) fs.writeFileSync(path.resolve(o.json), JSON.stringify(out, null, 2));
  const first = o.launchers[0].name;
  const lines = [`${out.date}, ${out.cores} cores, load average ${Math.min(...load).toFixed(1)} to ${Math.max(...load).toFixed(1)}, ` +
    `${o.size} records a list, ${o.rounds} rounds of ${o.reloads} reloads`, '',
    '| Launcher | start, median (ms) | start, quartiles (ms) | modules, median (ms) | modules, quartiles (ms) | start ratio to ' + first + ' (median of rounds) |',
    '|---|---:|---:|---:|---:|---:|'];
  const q = (xs, p) => [...xs].sort((a, b) => a - b)[Math.floor(p * (xs.length - 1))];
  for (const l of o.launchers) {
    const ratios = roundMedians[l.name].map((m, i) => m / roundMedians[first][i]);
    const cells = k => {
      const xs = of(samples[l.name], k);
      return `${median(xs).toFixed(0)} | ${q(xs, 0.25).toFixed(0)} – ${q(xs, 0.75).toFixed(0)}`;
    };
    lines.push(`| ${l.name} | ${cells('start')} | ${cells('modules')} | ${median(ratios).toFixed(2)} |`);
  }
  process.stdout.write(lines.join('\n') + '\n');
}

main().catch(e => { console.error(e); process.exit(1); });
