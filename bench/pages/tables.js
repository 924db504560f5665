'use strict';
// The table pages side by side: two or more versions of the web tree measured in one session, their
// rounds interleaved, so a busy machine slows each about alike.
//
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT \
//     node bench/pages/tables.js --variant before=<git revision> --variant after=web'
//
// Options: --variant label=source   a folder holding the web tree, or a git revision whose web/ is taken;
//                                   repeat for each version (the Launcher's own files when none is given)
//          --sizes 100,1000,2900    records per collection
//          --repeat 5               rounds; the table shows the median
//          --lang bn                page language
//          --why                    a Chromium trace of one more run of each interaction, per version, at
//                                   the largest size, summed by event (see run.js)
//          --json <file>            all samples as JSON
//
// Interactions: a click on each table page's navigation button (from the settings page); on the
// materials page a search keystroke that narrows, a Backspace that widens again, a category that
// narrows and back to all categories; a quick-add save on the clients page. Each figure is the time
// from the input event to the first frame after it (see run.js). After every page click the driver
// checks that the page holds a row for every record.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startLauncher, stopLauncher, launchBrowser } = require('../../tests/web/harness');
const { openApp, measure, why, median, go } = require('./run');
const { generate } = require('./data');

const ROOT = path.resolve(__dirname, '..', '..');
const TABLES = { clients: 'clients', estimates: 'estimates', materials: 'materials', purchase: 'purchases',
  workers: 'workers', suppliers: 'suppliers', payments: 'payments', expenses: 'expenses' };

function options(argv) {
  const o = { variants: [], sizes: [100, 1000, 2900], repeat: 5, lang: 'bn', why: false, json: null };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--variant') {
      const [label, source] = argv[++i].split('=');
      o.variants.push({ label, source });
    } else if (a === '--sizes') o.sizes = argv[++i].split(',').map(Number);
    else if (a === '--repeat') o.repeat = Number(argv[++i]);
    else if (a === '--lang') o.lang = argv[++i];
    else if (a === '--why') o.why = true;
    else if (a === '--json') o.json = argv[++i];
    else throw new Error('unknown option ' + a);
  }
  if (!o.variants.length) o.variants.push({ label: 'launcher', source: null });
  return o;
}

// A folder with the web tree of `source`: the folder itself, or web/ of a git revision extracted.
function webTree(source) {
  if (source === null) return null;
  const dir = path.resolve(ROOT, source);
  if (fs.existsSync(dir) && fs.statSync(dir).isDirectory()) return dir;
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'movra-web-'));
  const tar = execFileSync('git', ['-C', ROOT, 'archive', source, 'web'], { maxBuffer: 1 << 28 });
  execFileSync('tar', ['-x', '-C', out], { input: tar });
  return path.join(out, 'web');
}

// Rows of the current page's table(s) in the document.
const rowCount = page => page.evaluate(() => document.querySelectorAll('#main tbody tr').length);

// The interactions of one round on one version: { name: sample }.
async function round(page, n) {
  const s = {};
  for (const [id, list] of Object.entries(TABLES)) {
    await go(page, 'settings');
    s['page ' + id] = await measure(page, 'click', () => go(page, id));
    const rows = await rowCount(page);
    const expected = id === 'clients' ? n + page.__added : n;
    if (rows !== expected) throw new Error(`page ${id}: ${rows} rows for ${expected} ${list}`);
  }
  await go(page, 'materials');
  const field = page.locator('#materialSearch');
  await field.focus();
  s['search narrows'] = await measure(page, 'keydown', () => page.keyboard.press('a'));
  s['search widens'] = await measure(page, 'keydown', () => page.keyboard.press('Backspace'));
  s['category narrows'] = await measure(page, 'change', () => page.locator('#catFilter').selectOption('plumbing'));
  s['category all'] = await measure(page, 'change', () => page.locator('#catFilter').selectOption(''));
  if (await rowCount(page) !== n) throw new Error('materials after the filters: not every row');
  await go(page, 'clients');
  await page.locator('[data-addsimple="clients"]').click();
  for (const [k, v] of [['name', 'রহিম উদ্দিন'], ['phone', '01711000099'], ['address', 'সিলেট'], ['project', 'সিলেট আবাসিক ভবন ১'],
    ['contract', '500000'], ['paid', '100000'], ['due', '400000']]) await page.locator('#f_' + k).fill(v);
  s['quick-add save'] = await measure(page, 'click', () => page.locator('#simpleForm button[type="submit"]').click());
  page.__added++;
  return s;
}

// [prepare, act] of an interaction for a trace.
function traced(page, name) {
  if (name.startsWith('page ')) return [() => go(page, 'settings'), () => go(page, name.slice(5))];
  const prep = async () => { await go(page, 'materials'); await page.locator('#materialSearch').focus(); };
  if (name === 'search narrows') return [prep, () => page.keyboard.press('a')];
  if (name === 'search widens') return [async () => { await prep(); await page.keyboard.press('a'); }, () => page.keyboard.press('Backspace')];
  if (name === 'category narrows') return [prep, () => page.locator('#catFilter').selectOption('plumbing')];
  if (name === 'category all') {
    return [async () => { await prep(); await page.locator('#catFilter').selectOption('plumbing'); }, () => page.locator('#catFilter').selectOption('')];
  }
  return null;
}

async function main() {
  const o = options(process.argv.slice(2));
  const variants = o.variants.map(v => ({ ...v, web: webTree(v.source) }));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const out = { date: new Date().toISOString(), cores: os.cpus().length, load: [os.loadavg()], lang: o.lang, repeat: o.repeat,
    variants: variants.map(v => ({ label: v.label, source: v.source })), sizes: [] };
  try {
    for (const n of o.sizes) {
      const db = generate(n);
      const opened = [];
      for (const v of variants) {
        const app = await openApp(browser, db, { web: v.web, lang: o.lang });
        if (!app.fits) throw new Error(`N = ${n} does not fit in local storage`);
        app.page.__added = 0;
        opened.push(app);
      }
      const samples = variants.map(() => ({}));
      for (let r = 0; r < o.repeat; r++) {
        // Rotate the order of the versions from round to round.
        for (let k = 0; k < variants.length; k++) {
          const i = (r + k) % variants.length;
          const s = await round(opened[i].page, n);
          for (const [name, x] of Object.entries(s)) (samples[i][name] = samples[i][name] || []).push(x);
        }
        process.stderr.write(`N = ${n}: round ${r + 1} of ${o.repeat}\n`);
      }
      const entry = { n, chars: opened[0].chars, samples, why: variants.map(() => ({})) };
      if (o.why && n === Math.max(...o.sizes)) {
        for (let i = 0; i < variants.length; i++) {
          for (const name of Object.keys(samples[i])) {
            const steps = traced(opened[i].page, name);
            if (steps) entry.why[i][name] = await why(browser, opened[i].page, name, steps);
          }
        }
      }
      out.sizes.push(entry);
      out.load.push(os.loadavg());
      for (const app of opened) await app.context.close();
    }
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  if (o.json) fs.writeFileSync(path.resolve(o.json), JSON.stringify(out, null, 2));
  process.stdout.write(report(out));
}

// One row per interaction, per size a column per version: median elapsed / main-thread CPU, ms.
function report(out) {
  const labels = out.variants.map(v => v.label);
  const names = Object.keys(out.sizes[0].samples[0]);
  const med = (xs, k) => Math.round(median(xs.map(x => x[k])));
  const load = out.load.map(l => l.map(x => x.toFixed(1)).join(' ')).join(' → ');
  let text = `${out.date}, ${out.cores} cores, language ${out.lang}, load average ${load}; median of ${out.repeat} ` +
    `interleaved rounds; elapsed / main-thread CPU, ms\n\n` +
    `| Interaction | ${out.sizes.map(s => labels.map(l => `${l} N = ${s.n}`).join(' | ')).join(' | ')} |\n` +
    `|---|${out.sizes.map(s => labels.map(() => '---:').join('|')).join('|')}|\n`;
  for (const name of names) {
    text += `| ${name} | ${out.sizes.map(s => s.samples.map(v => `${med(v[name], 'drawn')} / ${med(v[name], 'cpu')}`).join(' | ')).join(' | ')} |\n`;
  }
  for (const s of out.sizes) {
    s.why.forEach((w, i) => {
      for (const [name, t] of Object.entries(w)) {
        text += `\n${labels[i]} N = ${s.n}, ${name}: ${Object.entries(t.timeline).map(([k, v]) => `${k} ${v}`).join(', ')}\n  ${t.functions.slice(0, 4).join('\n  ')}\n`;
      }
    });
  }
  return text;
}

main().catch(e => { console.error(e); process.exit(1); });
