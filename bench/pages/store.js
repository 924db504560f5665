'use strict';
// Pictures and backups through the Launcher's local store, measured in Chromium against the real Launcher.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/store.js'
//
// Options: --photos 520     photos of 3.2 MB added through the project editor with the store (stops at
//                           the first refusal or at this count)
//          --draw 200       photos on the projects page for the drawing figures
//          --records 1000   records per collection for the save and automatic-backup figures
//          --repeat 5       measurements per drawing and save figure; the table shows the median
//
// Runs, each in a fresh browser context:
//   1. capacity with the store: new projects, each with its own 3.2 MB photo (tests/web/photos.js), taken
//      the editor's way until the page refuses one or the count is reached (see capacity());
//   2. capacity without the store (a published site: /local/ answers 404): the same until the first
//      refusal, with the 1 MB rule re-encoding each photo;
//   3. page draws with `draw` stored photos: start, the projects page, the dashboard, the materials page,
//      and a project added through the editor with a new photo;
//   4. a quick-add save at `records` per collection, and the automatic backup that follows it.
// The Launcher's documents folder is a temporary one (removed at the end).

const fs = require('node:fs');
const path = require('node:path');
const { startLauncher, stopLauncher, launchBrowser, exposeInternals, BASE, KEYS } = require('../../tests/web/harness');
const { photo, sha256 } = require('../../tests/web/photos');
const { generate } = require('./data');

function options(argv) {
  const o = { photos: 520, draw: 200, records: 1000, repeat: 5 };
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in o)) throw new Error('unknown option ' + argv[i]);
    o[key] = Number(argv[++i]);
  }
  return o;
}

const localDate = () => {
  const d = new Date();
  const two = n => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
};
const median = xs => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };
const AUTH = JSON.stringify({ user: { name: 'Demo User', phone: '01598327614' }, deviceId: 'DEV-BENCH', offline: true, last: new Date().toISOString() });

async function openApp(browser, db, { store = true, internals = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' });
  if (!store) await context.route(u => new URL(u).pathname.startsWith('/local/'), r => r.fulfill({ status: 404, body: '' }));
  const page = await context.newPage();
  page.alerts = [];
  page.on('dialog', d => { page.alerts.push(d.message()); d.accept().catch(() => {}); });
  const seed = [[KEYS.auth, AUTH], [KEYS.lang, 'bn'], ...(db ? [[KEYS.db, JSON.stringify(db)]] : [])];
  await page.addInitScript(entries => { for (const [k, v] of entries) if (localStorage.getItem(k) === null) localStorage.setItem(k, v); }, seed);
  if (internals) await exposeInternals(page, ['db', 'saveDB', 'pictureValue']);
  await page.goto(BASE);
  return { context, page };
}

// Milliseconds from the call to the first frame after `act`, and with `pictures` until the main area's
// pictures are decoded too.
async function timed(page, act, pictures = false) {
  const t0 = await page.evaluate(() => performance.now());
  await act();
  return page.evaluate(async ([start, withPictures]) => {
    const frame = () => new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
    await frame();
    const drawn = performance.now() - start;
    if (!withPictures) return { drawn };
    await Promise.all(Array.from(document.querySelectorAll('#main img'), i => i.decode().catch(() => {})));
    await frame();
    return { drawn, pictures: performance.now() - start };
  }, [t0, pictures]);
}

const go = (page, id) => page.locator(`#nav [data-page="${id}"]`).click();

// Adds projects with photos until one is refused or `count` is reached. Each photo goes the editor's own
// way (the page's pictureValue: with the store a SHA-256 name and a PUT of the original bytes, without it
// the data URL with the 1 MB rule), then the record is appended and saveDB writes the database, as the
// editor's Save does; only the drawing of the form and of the growing card grid is left out, so that
// hundreds of photos take minutes rather than hours. Photo n has the bytes of tests/web/photos.js photo(n).
async function capacity(page, count) {
  await page.evaluate(b64 => {
    const raw = atob(b64);
    window.__base = Uint8Array.from(raw, c => c.charCodeAt(0));
  }, photo(0).subarray(0, photo(0).length - 'movra-test-photo-0'.length).toString('base64'));
  const started = Date.now();
  const result = await page.evaluate(async n => {
    const app = window.__app;
    const realAlert = window.alert;
    let told = null;
    window.alert = m => { told = m; };
    let held = 0;
    for (let i = 0; i < n; i++) {
      const file = new File([window.__base, `movra-test-photo-${i}`], `photo-${i}.jpg`, { type: 'image/jpeg' });
      let image;
      try {
        image = await app.pictureValue(file);
      } catch (e) {
        told = e.message;
        break;
      }
      app.db.projects.push({ id: 'PRJ-' + i, nameBn: `প্রকল্প ${i}`, nameEn: `Project ${i}`, client: 'Karim', phone: '',
        location: '', contract: 0, received: 0, start: '2026-12-01', end: '', progress: 0, status: 'চলমান', image, note: '' });
      if (!app.saveDB()) {
        app.db.projects.pop();
        break;
      }
      held++;
    }
    window.alert = realAlert;
    return { held, refusal: told };
  }, count);
  return { ...result, seconds: (Date.now() - started) / 1000 };
}

function folderBytes(dir) {
  return fs.existsSync(dir) ? fs.readdirSync(dir).reduce((s, f) => s + fs.statSync(path.join(dir, f)).size, 0) : 0;
}

async function main() {
  const o = options(process.argv.slice(2));
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const out = [];
  const log = line => { out.push(line); console.log(line); };
  try {
    // 1. Capacity with the store.
    let { context, page } = await openApp(browser, { projects: [] }, { internals: true });
    await page.waitForFunction(() => document.querySelector('#main'));
    await go(page, 'backup');
    await page.locator('#dataFolder').waitFor();
    const withStore = await capacity(page, o.photos);
    const stored = await page.evaluate(k => localStorage.getItem(k), KEYS.db);
    await context.close();
    log(`| with the store | ${withStore.held} | ${withStore.refusal || 'none (stopped at the count)'} | ` +
      `${(folderBytes(path.join(launcher.folder, 'Pictures')) / 1e9).toFixed(2)} GB in Pictures, database ${stored.length.toLocaleString('en-US')} characters | ${withStore.seconds.toFixed(0)} s |`);

    // 2. Capacity without the store.
    ({ context, page } = await openApp(browser, { projects: [] }, { store: false, internals: true }));
    const without = await capacity(page, o.photos);
    const text = await page.evaluate(k => localStorage.getItem(k), KEYS.db);
    await context.close();
    log(`| without the store (1 MB rule) | ${without.held} | ${without.refusal} | database ${text.length.toLocaleString('en-US')} characters | ${without.seconds.toFixed(0)} s |`);

    // 3. Page draws with `draw` stored photos.
    // The photos for the drawing figures are laid straight into the Pictures folder under their SHA-256
    // names (as the store writes them), so their number does not depend on the capacity run's.
    const drawn = [];
    for (let i = 0; i < o.draw; i++) {
      const bytes = photo(50000 + i);
      const name = `${sha256(bytes)}.jpg`;
      fs.writeFileSync(path.join(launcher.folder, 'Pictures', name), bytes);
      drawn.push('/local/pictures/' + name);
    }
    const db = generate(10);
    db.projects = drawn.map((image, i) => ({ ...db.projects[i % db.projects.length], id: `PRJ-${i}`, image }));
    db.materials = db.materials.map((m, i) => ({ ...m, image: drawn[i] }));
    const draws = {};
    const add = (name, v) => (draws[name] = draws[name] || []).push(v);
    ({ context, page } = await openApp(browser, db));
    for (let r = 0; r < o.repeat; r++) {
      // Start: from the new document's creation (its time origin) to the first frame with the dashboard.
      await page.reload();
      add('start (dashboard, 3 photo cards)', await page.evaluate(async () => {
        const frame = () => new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
        await frame();
        const drawn = performance.now();
        await Promise.all(Array.from(document.querySelectorAll('#main img'), i => i.decode().catch(() => {})));
        await frame();
        return { drawn, pictures: performance.now() };
      }));
      add(`projects page (${o.draw} photos)`, await timed(page, () => go(page, 'projects'), true));
      add('dashboard', await timed(page, () => go(page, 'dashboard'), true));
      add('materials page (10 photos)', await timed(page, () => go(page, 'materials'), true));
      await go(page, 'projects');
      await page.locator('#addProject').click();
      await page.locator('#prbn').fill('নতুন');
      await page.locator('#pren').fill('New');
      await page.locator('#prclient').fill('Karim');
      const t0 = Date.now();
      await page.locator('#primg').setInputFiles({ name: 'photo.jpg', mimeType: 'image/jpeg', buffer: photo(100000 + r) });
      await page.waitForFunction(() => document.querySelector('#prprev').getAttribute('src').startsWith('/local/'), null, { timeout: 60000 });
      add('editor: 3.2 MB photo chosen to preview (hash + PUT)', { drawn: Date.now() - t0 });
      add(`editor: Save, card grid of ${o.draw + 1} or more photos drawn`, await timed(page, () => page.locator('#projectForm button[type="submit"]').click(), true));
    }
    await context.close();
    log('');
    log('| draw | first frame (ms) | pictures decoded (ms) |');
    log('|---|---:|---:|');
    for (const [name, xs] of Object.entries(draws)) {
      const decoded = xs[0].pictures === undefined ? '' : median(xs.map(x => x.pictures)).toFixed(0);
      log(`| ${name} | ${median(xs.map(x => x.drawn)).toFixed(0)} | ${decoded} |`);
    }

    // 4. Save plus automatic backup at `records` per collection.
    const big = generate(o.records);
    ({ context, page } = await openApp(browser, big));
    const bodySize = JSON.stringify(big).length;
    const saves = [];
    const backups = [];
    for (let r = 0; r < o.repeat; r++) {
      await go(page, 'clients');
      await page.locator('[data-addsimple="clients"]').click();
      for (const [k, v] of [['name', 'রহিম'], ['phone', '017'], ['address', 'সিলেট'], ['project', 'প্রকল্প'],
        ['contract', '5'], ['paid', '1'], ['due', '4']]) await page.locator('#f_' + k).fill(v);
      const daily = path.join(launcher.folder, 'Backups', `auto-${localDate()}.json`);
      const clicked = Date.now();
      saves.push((await timed(page, () => page.locator('#simpleForm button[type="submit"]').click())).drawn);
      // The daily file written again: from the Save to its new modification time, less the 3 s pause.
      const mtime = () => (fs.existsSync(daily) ? fs.statSync(daily).mtimeMs : 0);
      for (const end = Date.now() + 60000; mtime() < clicked && Date.now() < end;) await new Promise(r => setTimeout(r, 20));
      if (mtime() < clicked) throw new Error('no automatic backup within 60 s');
      backups.push(mtime() - clicked - 3000);
    }
    await context.close();
    const files = fs.readdirSync(path.join(launcher.folder, 'Backups'));
    log('');
    log(`| ${o.records} records per collection (${(bodySize / 1e6).toFixed(1)} million characters) | median (ms) |`);
    log('|---|---:|');
    log(`| quick-add save, click to first frame | ${median(saves).toFixed(0)} |`);
    log(`| Save to the daily file written, less the 3 s pause (hand-over, PUT, flushed write) | ${median(backups).toFixed(0)} |`);
    log(`| files in Backups afterwards | ${files.join(', ')} |`);
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
}

main().catch(e => { console.error(e); process.exit(1); });
