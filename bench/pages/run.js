'use strict';
// Page timings of the web application in Chromium at a busy contractor's scale.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/run.js'
//
// Options: --sizes 100,1000,10000   records per collection (each of the nine lists)
//          --pictures / --no-pictures   the run of N = 100 with twenty 200 KB pictures (default on)
//          --repeat 5                 measurements per interaction; the table shows the median
//          --repeat-large 3           the same for N of 10,000 and more, where one round takes minutes
//          --why                      for every interaction over its goal, a Chromium trace of one more
//                                     run, summed by event (script, HTML parsing, style, layout, paint)
//                                     and the heaviest script functions from the CPU profile
//          --json <file>              all samples as JSON
//
// Every figure is measured inside the page: from the moment the input event (click, key, file choice)
// reaches the page to the first frame after its handlers ran (requestAnimationFrame, then a task), so
// the time Playwright takes to deliver the input is not counted. Start is from the document's creation
// (after index.html arrived) to the first frame with the dashboard. The restore ends at its alert.
//
// Chromium keeps at most about 5.24 million characters of local storage per origin. A database that
// does not fit (N = 10,000 is about 17.8 million characters; twenty 200 KB pictures alone are 5.4
// million) cannot be stored by the application at all; such runs read and write the database entry
// through an in-memory stand-in for local storage, and the table marks them.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startLauncher, stopLauncher, launchBrowser, BASE, KEYS } = require('../../tests/web/harness');
const { noisePng } = require('../../tests/web/hostile_helpers');
const { generate } = require('./data');

const PAGES = ['dashboard', 'projects', 'clients', 'estimates', 'materials', 'purchase', 'workers', 'suppliers',
  'payments', 'expenses', 'reports', 'backup', 'settings'];
const STORAGE_LIMIT = 5242880;

function options(argv) {
  const o = { sizes: [100, 1000, 10000], pictures: true, repeat: 5, repeatLarge: 3, why: false, json: null };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--sizes') o.sizes = argv[++i].split(',').map(Number);
    else if (a === '--pictures') o.pictures = true;
    else if (a === '--no-pictures') o.pictures = false;
    else if (a === '--repeat') o.repeat = Number(argv[++i]);
    else if (a === '--repeat-large') o.repeatLarge = Number(argv[++i]);
    else if (a === '--why') o.why = true;
    else if (a === '--json') o.json = argv[++i];
    else throw new Error('unknown option ' + a);
  }
  return o;
}

// ---- In the page ----

// Installed before every document: the frame helper, the event-to-frame meter, the alert stamp and
// the start stamp.
function meters() {
  const created = performance.now();
  const afterFrame = () => new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
  window.__bench = {
    created,
    afterFrame,
    // Resolves with the milliseconds from the next `type` event at the window (capture phase, before
    // any handler) to the first frame after it; `images` also waits for the main area's pictures.
    arm(type, images = false) {
      return new Promise(resolve => {
        addEventListener(type, () => {
          const t0 = performance.now();
          afterFrame().then(async () => {
            const drawn = performance.now() - t0;
            if (!images) return resolve({ drawn });
            await Promise.all(Array.from(document.querySelectorAll('#main img'), i => i.decode().catch(() => {})));
            await afterFrame();
            resolve({ drawn, pictures: performance.now() - t0 });
          });
        }, { capture: true, once: true });
      });
    },
    alerts: []
  };
  const realAlert = window.alert;
  window.alert = function (message) {
    window.__bench.alerts.push({ message, at: performance.now() });
    return realAlert.call(window, message);
  };
  // Started at the first frame with the dashboard: a version that loads its books asynchronously marks
  // <html data-books> once they are loaded and drawn; an earlier one has drawn by DOMContentLoaded.
  const drawn = () => afterFrame().then(() => { window.__bench.started = performance.now(); });
  document.addEventListener('DOMContentLoaded', () => {
    if (document.documentElement.dataset.books || document.querySelector('#main .pagehead')) return drawn();
    new MutationObserver((list, observer) => {
      if (!document.documentElement.dataset.books) return;
      observer.disconnect();
      drawn();
    }).observe(document.documentElement, { attributes: true, attributeFilter: ['data-books'] });
  });
}

// Local storage whose database entry lives in memory, seeded with `text`; every other entry is real.
function standIn([key, text]) {
  let value = text;
  const get = Storage.prototype.getItem;
  const set = Storage.prototype.setItem;
  Storage.prototype.getItem = function (k) { return this === localStorage && k === key ? value : get.call(this, k); };
  Storage.prototype.setItem = function (k, v) {
    if (this === localStorage && k === key) value = String(v);
    else set.call(this, k, v);
  };
}

// Real local storage, seeded once per context.
function seedOnce(entries) {
  for (const [k, v] of entries) if (localStorage.getItem(k) === null) localStorage.setItem(k, v);
}

// ---- Driver ----

const median = xs => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };

// `web`, when given, is a folder whose files are served in place of the Launcher's (the service worker
// is blocked then, so every file comes through the route).
async function openApp(browser, db, { web, lang = 'bn', viewport = { width: 1280, height: 800 } } = {}) {
  const text = JSON.stringify(db);
  const auth = JSON.stringify({ user: { name: 'Demo User', phone: '01598327614' }, deviceId: 'DEV-BENCH', offline: true, last: new Date().toISOString() });
  const fits = text.length + KEYS.db.length + auth.length + 100 < STORAGE_LIMIT;
  const context = await browser.newContext({ viewport, acceptDownloads: true, ...(web ? { serviceWorkers: 'block' } : {}) });
  if (web) {
    await context.route(BASE + '**', route => {
      const name = new URL(route.request().url()).pathname.slice(1) || 'index.html';
      const file = path.join(web, name);
      if (!name.includes('..') && fs.existsSync(file) && fs.statSync(file).isFile()) return route.fulfill({ path: file });
      return route.continue();
    });
  }
  const page = await context.newPage();
  page.on('dialog', d => d.accept().catch(() => {}));
  await page.addInitScript(meters);
  const prefs = [[KEYS.auth, auth], [KEYS.lang, lang]];
  if (fits) await page.addInitScript(seedOnce, [...prefs, [KEYS.db, text]]);
  else {
    await page.addInitScript(seedOnce, prefs);
    await page.addInitScript(standIn, [KEYS.db, text]);
  }
  await page.goto(BASE);
  await page.waitForFunction(() => window.__bench.started !== undefined);
  return { context, page, fits, chars: text.length };
}

// CPU time of the page's main thread so far, in ms (DevTools' performance metrics).
async function cpu(page) {
  if (!page.__cdp) {
    page.__cdp = await page.context().newCDPSession(page);
    await page.__cdp.send('Performance.enable');
  }
  const { metrics } = await page.__cdp.send('Performance.getMetrics');
  return 1000 * metrics.find(m => m.name === 'ThreadTime').value;
}

// One measured interaction: arms the meter for `type`, runs `act`, returns the figures: `drawn`, the
// time to the first frame after the event; `cpu`, the main thread's CPU time over the whole action
// (which a loaded machine inflates far less than the elapsed time).
async function measure(page, type, act, images = false) {
  await page.evaluate(([t, i]) => { window.__pending = window.__bench.arm(t, i); }, [type, images]);
  const c0 = await cpu(page);
  await act();
  const result = await page.evaluate(() => window.__pending);
  return { ...result, cpu: (await cpu(page)) - c0 };
}

const go = (page, id) => page.locator(`#nav [data-page="${id}"]`).click();

// The interactions of one run, each `repeat` times. Returns { name: [samples] } with samples in ms
// and, for pages of the pictures run, the time until their pictures were decoded as well.
async function interactions(page, repeat, images) {
  const s = {};
  const add = (name, v) => (s[name] = s[name] || []).push(v);
  for (let r = 0; r < repeat; r++) {
    // Start: a reload, from the new document's creation to the first frame with the dashboard.
    // (A reload may start a new renderer, whose CPU counter starts again: start shows no CPU figure.)
    await page.reload();
    await page.waitForFunction(() => window.__bench.started !== undefined);
    add('start', { drawn: await page.evaluate(() => window.__bench.started - window.__bench.created) });
    for (const id of [...PAGES.slice(1), PAGES[0]]) add('page ' + id, await measure(page, 'click', () => go(page, id), images));

    await go(page, 'projects');
    const search = page.locator('#projectSearch');
    await search.focus();
    add('search projects', await measure(page, 'keydown', () => page.keyboard.press('a')));
    await go(page, 'materials');
    await page.locator('#materialSearch').focus();
    add('search materials', await measure(page, 'keydown', () => page.keyboard.press('a')));

    await go(page, 'clients');
    await page.locator('[data-addsimple="clients"]').click();
    for (const [k, v] of [['name', 'রহিম উদ্দিন'], ['phone', '01711000099'], ['address', 'সিলেট'], ['project', 'সিলেট আবাসিক ভবন ১'],
      ['contract', '500000'], ['paid', '100000'], ['due', '400000']]) await page.locator('#f_' + k).fill(v);
    add('quick-add save', await measure(page, 'click', () => page.locator('#simpleForm button[type="submit"]').click()));

    await go(page, 'projects');
    await page.locator('#main .editproject').first().click();
    await page.locator('#prnote').fill('নোট ' + r);
    add('project save', await measure(page, 'click', () => page.locator('#projectForm button[type="submit"]').click()));

    await go(page, 'backup');
    let download;
    add('backup download', await measure(page, 'click', async () => {
      [download] = await Promise.all([page.waitForEvent('download'), page.locator('#backupBtn').click()]);
    }));
    const file = await download.path();
    const before = await page.evaluate(() => window.__bench.alerts.length);
    await page.evaluate(() => {
      window.__pending = new Promise(resolve => addEventListener('change', () => resolve(performance.now()), { capture: true, once: true }));
    });
    const c1 = await cpu(page);
    await page.locator('#restoreFile').setInputFiles(file);
    const t0 = await page.evaluate(() => window.__pending);
    await page.waitForFunction(n => window.__bench.alerts.length > n, before, { timeout: 600000 });
    const alert = await page.evaluate(() => window.__bench.alerts.at(-1));
    if (alert.message !== 'Backup restored') throw new Error('restore: ' + alert.message);
    add('backup restore', { drawn: alert.at - t0, cpu: (await cpu(page)) - c1 });
    await download.delete();
  }
  return s;
}

// Steps that lead up to an interaction (not traced) and the interaction itself (traced), by name.
function steps(page, name) {
  const field = { 'search projects': ['projects', '#projectSearch'], 'search materials': ['materials', '#materialSearch'] }[name];
  if (name === 'start') return [async () => {}, () => page.reload()];
  if (name.startsWith('page ')) return [() => go(page, name === 'page backup' ? 'settings' : 'backup'), () => go(page, name.slice(5))];
  if (field) return [async () => { await go(page, field[0]); await page.locator(field[1]).focus(); }, () => page.keyboard.press('a')];
  if (name === 'project save') {
    return [async () => { await go(page, 'projects'); await page.locator('#main .editproject').first().click(); },
      () => page.locator('#projectForm button[type="submit"]').click()];
  }
  if (name === 'quick-add save') {
    return [async () => {
      await go(page, 'suppliers');
      await page.locator('[data-addsimple="suppliers"]').click();
      for (const [k, v] of [['name', 'x'], ['phone', '1'], ['category', 'y'], ['due', '1']]) await page.locator('#f_' + k).fill(v);
    }, () => page.locator('#simpleForm button[type="submit"]').click()];
  }
  if (name === 'backup download') {
    return [() => go(page, 'backup'), () => Promise.all([page.waitForEvent('download'), page.locator('#backupBtn').click()])];
  }
  if (name === 'backup restore') {
    let file;
    return [async () => {
      await go(page, 'backup');
      const [d] = await Promise.all([page.waitForEvent('download'), page.locator('#backupBtn').click()]);
      file = await d.path();
    }, async () => {
      const n = await page.evaluate(() => window.__bench.alerts.length);
      await page.locator('#restoreFile').setInputFiles(file);
      await page.waitForFunction(k => window.__bench.alerts.length > k, n, { timeout: 600000 });
    }];
  }
  return null;
}

// One traced run of an interaction: the main thread's self time by timeline event (script, HTML
// parsing, style, layout, paint, garbage collection), and the heaviest script
// functions of a CPU profile taken at the same time. `given` is [prepare, act] for an interaction that
// `steps` does not know.
async function why(browser, page, name, given) {
  const [prepare, act] = given || steps(page, name);
  await prepare();
  const client = await page.context().newCDPSession(page);
  await client.send('Profiler.enable');
  await client.send('Profiler.setSamplingInterval', { interval: 200 });
  await browser.startTracing(page, { categories: ['devtools.timeline', 'v8.execute', 'blink'] });
  await client.send('Profiler.start');
  await act();
  if (name === 'start') await page.waitForFunction(() => window.__bench.started !== undefined);
  await page.evaluate(() => window.__bench.afterFrame());
  const { profile } = await client.send('Profiler.stop');
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const threads = trace.traceEvents.filter(e => e.name === 'thread_name' && e.args.name === 'CrRendererMain');
  const counted = ['FunctionCall', 'EventDispatch', 'EvaluateScript', 'v8.compile', 'ParseHTML', 'UpdateLayoutTree',
    'Layout', 'PrePaint', 'Paint', 'Layerize', 'MajorGC', 'MinorGC', 'HitTest', 'Decode Image'];
  // Self time: an event's duration less that of the counted events nested in it.
  const events = trace.traceEvents.filter(e => e.ph === 'X' && e.dur && counted.includes(e.name) &&
    threads.some(t => t.pid === e.pid && t.tid === e.tid)).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const sums = {};
  const open = [];
  for (const e of events) {
    while (open.length && open.at(-1).ts + open.at(-1).dur <= e.ts) open.pop();
    if (open.length) sums[open.at(-1).name] -= e.dur / 1000;
    sums[e.name] = (sums[e.name] || 0) + e.dur / 1000;
    open.push(e);
  }
  const self = new Map();
  const byId = new Map(profile.nodes.map(n => [n.id, n]));
  profile.samples.forEach((id, i) => {
    const f = byId.get(id).callFrame;
    const key = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}`;
    self.set(key, (self.get(key) || 0) + (profile.timeDeltas[i] || 0) / 1000);
  });
  await client.detach();
  return {
    timeline: Object.fromEntries(Object.entries(sums).sort((a, b) => b[1] - a[1]).map(([k, v]) => [k, Math.round(v)])),
    functions: [...self].filter(([k]) => !k.startsWith('(idle)')).sort((a, b) => b[1] - a[1]).slice(0, 8).map(([k, v]) => `${Math.round(v)} ms ${k}`)
  };
}

async function main() {
  const o = options(process.argv.slice(2));
  const runs = o.sizes.map(n => ({ label: `N = ${n}`, n, db: () => generate(n) }));
  if (o.pictures) {
    runs.push({
      label: 'N = 100 + 20 pictures', n: 100, images: true,
      db: () => {
        const db = generate(100);
        for (let i = 0; i < 20; i++) {
          const picture = 'data:image/png;base64,' + noisePng(260, 260, i + 1).toString('base64');
          (i < 10 ? db.projects[i] : db.materials[i - 10]).image = picture;
        }
        return db;
      }
    });
  }
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const out = { date: new Date().toISOString(), cores: os.cpus().length, load: os.loadavg(), repeat: o.repeat, runs: [] };
  try {
    for (const run of runs) {
      const { context, page, fits, chars } = await openApp(browser, run.db());
      process.stderr.write(`${run.label}: ${chars} characters, ${fits ? 'local storage' : 'in-memory stand-in'}\n`);
      const repeat = run.n >= 10000 ? Math.min(o.repeat, o.repeatLarge) : o.repeat;
      const samples = await interactions(page, repeat, run.images);
      const entry = { label: run.label, chars, repeat, storage: fits ? 'local storage' : 'stand-in', samples, why: {} };
      const goal = run.n >= 10000 ? 200 : 100;
      if (o.why) {
        for (const [name, xs] of Object.entries(samples)) {
          if (median(xs.map(x => x.drawn)) > goal && steps(page, name)) entry.why[name] = await why(browser, page, name);
        }
      }
      out.runs.push(entry);
      await context.close();
    }
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  if (o.json) fs.writeFileSync(path.resolve(o.json), JSON.stringify(out, null, 2));
  process.stdout.write(report(out));
}

// Markdown tables: one row per interaction, one column per run, each cell the median elapsed time and
// the median main-thread CPU time in ms; then, for runs with pictures, the time until the main area's
// pictures were decoded too; then the breakdowns of --why.
function report(out) {
  const names = Object.keys(out.runs[0].samples);
  const med = (xs, k) => Math.round(median(xs.map(x => x[k])));
  const cell = (run, name) => {
    const xs = run.samples[name];
    return xs ? `${med(xs, 'drawn')} / ${xs[0].cpu === undefined ? '–' : med(xs, 'cpu')}` : '–';
  };
  const head = runs => [`| Interaction | ${runs.map(r => r.label + (r.storage === 'stand-in' ? ' †' : '')).join(' | ')} |`,
    `|---|${runs.map(() => '---:').join('|')}|`];
  let text = `${out.date}, ${out.cores} cores, load average ${out.load.map(l => l.toFixed(1)).join(' ')}, ` +
    `median of ${out.runs.map(r => r.repeat).join('/')} rounds; elapsed / main-thread CPU, ms\n\n` + [
    ...head(out.runs),
    ...names.map(n => `| ${n} | ${out.runs.map(r => cell(r, n)).join(' | ')} |`),
    `| database, characters | ${out.runs.map(r => r.chars.toLocaleString('en-US')).join(' | ')} |`
  ].join('\n') + '\n';
  const pictured = out.runs.filter(r => Object.values(r.samples).some(xs => xs[0].pictures !== undefined));
  if (pictured.length) {
    text += '\nUntil the pictures of the main area are decoded as well (elapsed, ms):\n\n' + [
      ...head(pictured),
      ...names.filter(n => n.startsWith('page ')).map(n => `| ${n} | ${pictured.map(r => med(r.samples[n], 'pictures')).join(' | ')} |`)
    ].join('\n') + '\n';
  }
  for (const r of out.runs) {
    for (const [name, w] of Object.entries(r.why)) {
      text += `\n${r.label}, ${name}: ${Object.entries(w.timeline).map(([k, v]) => `${k} ${v}`).join(', ')}\n  ${w.functions.join('\n  ')}\n`;
    }
  }
  return text;
}

if (require.main === module) main().catch(e => { console.error(e); process.exit(1); });

module.exports = { openApp, measure, interactions, why, report, median, go };
