'use strict';
// The attendance register and the wage sheet at a large crew's scale: 50 workers on five sites marked
// every working day (Saturday to Thursday) for three years, and a wage payment to each worker every week.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/attendance.js'
//
// Options: --workers 50  --years 3  --repeat 7
//
// Measured inside the page, from the input event to the first frame after the register or the sheet
// shows the result: a tap on a mark (saved, posted and drawn), a key press on the register, "mark all
// present" on a day with none marked, opening the register, and opening the wage sheet of this week.

const { startLauncher, stopLauncher, launchBrowser, openPage } = require('../../tests/web/harness');
const { generate } = require('./data');

function options(argv) {
  const o = { workers: 50, years: 3, repeat: 7 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--workers') o.workers = Number(argv[++i]);
    else if (a === '--years') o.years = Number(argv[++i]);
    else if (a === '--repeat') o.repeat = Number(argv[++i]);
    else throw new Error('unknown option ' + a);
  }
  return o;
}

const TODAY = '2026-12-16';
const two = n => String(n).padStart(2, '0');
const dateText = d => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;

// Books of 100 records a list, the workers replaced by the crew, with the marks and weekly payments.
function books(o) {
  const db = generate(100);
  const sites = db.projects.slice(0, 5);
  db.workers = Array.from({ length: o.workers }, (_, i) => ({
    id: `W${i + 1}`, name: `শ্রমিক ${i + 1}`, phone: '01700000000', role: 'রাজমিস্ত্রি', project: sites[i % 5].nameBn,
    daily: 700 + (i % 8) * 100, present: 0, paid: 0, due: 0
  }));
  db.attendance = [];
  const end = new Date(2026, 11, 15);
  const start = new Date(end.getFullYear() - o.years, end.getMonth(), end.getDate());
  for (let d = new Date(start); d <= end; d.setDate(d.getDate() + 1)) {
    if (d.getDay() === 5) continue;
    const date = dateText(d);
    db.workers.forEach((w, i) => {
      const mark = (i + d.getDate()) % 23 === 0 ? 'A' : (i + d.getDate()) % 11 === 0 ? 'H' : 'P';
      const days = { P: 1, H: 0.5, A: 0 }[mark];
      const rec = { id: `ATT-${date}-${w.id}`, date, project: w.project, worker: w.id, name: w.name, mark };
      if (days) {
        rec.posted = [{ member: 'workers', id: w.id, field: 'present', amount: days }, { member: 'workers', id: w.id, field: 'due', amount: days * w.daily }];
        w.present += days;
        w.due += days * w.daily;
      }
      db.attendance.push(rec);
    });
    if (d.getDay() === 4) {
      db.workers.forEach(w => {
        const amount = Math.floor(w.due * 0.9);
        if (amount <= 0) return;
        w.paid += amount;
        w.due -= amount;
        db.payments.push({ id: `PAY-${date}-${w.id}`, date, project: w.project, type: 'প্রদান', party: w.name, amount, method: 'নগদ', note: 'মজুরি',
          posted: [{ member: 'workers', id: w.id, field: 'paid', amount }, { member: 'workers', id: w.id, field: 'due', amount: -amount }] });
      });
    }
  }
  return db;
}

// Milliseconds from the next `type` event to the first frame after `ready()` holds.
function armed(page, type, ready) {
  return page.evaluate(([type, ready]) => new Promise(resolve => {
    const test = new Function('return (' + ready + ')()');
    addEventListener(type, () => {
      const t0 = performance.now();
      const poll = () => {
        if (!test()) return requestAnimationFrame(poll);
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
      };
      poll();
    }, { capture: true, once: true });
  }), [type, ready.toString()]);
}

const median = xs => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };

async function main() {
  const o = options(process.argv.slice(2));
  const data = books(o);
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const times = { 'open the register': [], 'tap a mark': [], 'key P on a row': [], 'mark all present (50 rows)': [], 'wage sheet of the week': [] };
  try {
    const page = await openPage(browser, null, {
      signedIn: true, clock: `${TODAY}T10:00:00+06:00`, timezone: 'Asia/Dhaka', internals: ['setDb', 'saveDB'],
      storage: { movra_contractor_lang: 'bn' }
    });
    await page.clock.resume();
    const stored = await page.evaluate(async value => {
      window.__app.setDb(value);
      return window.__app.saveDB(true);
    }, data);
    if (stored !== true) throw new Error('the books were not stored');
    await page.reload();
    await page.locator('#nav .navbtn').first().waitFor();
    process.stderr.write(`${data.workers.length} workers, ${data.attendance.length} marks, ${data.payments.length} payments\n`);
    for (let i = 0; i < o.repeat; i++) {
      await page.evaluate(() => document.querySelector('#nav [data-page="dashboard"]').click());
      let t = armed(page, 'click', () => document.querySelectorAll('#attRows .attendance').length > 0);
      await page.evaluate(() => document.querySelector('#nav [data-page="attendance"]').click());
      times['open the register'].push(await t);

      const mark = i % 2 ? 'P' : 'H';
      t = armed(page, 'click', new Function(`return () => document.querySelector('#attRows .attendance .mark[data-mark="${mark}"]').getAttribute('aria-pressed') === 'true'`)());
      await page.locator(`#attRows .attendance .mark[data-mark="${mark}"]`).first().click();
      times['tap a mark'].push(await t);

      const key = i % 2 ? 'h' : 'p';
      await page.locator('#attRows .attendance').nth(1).focus();
      t = armed(page, 'keydown', new Function(`return () => document.querySelectorAll('#attRows .attendance')[1].querySelector('.mark[data-mark="${key.toUpperCase()}"]').getAttribute('aria-pressed') === 'true'`)());
      await page.keyboard.press(key);
      times['key P on a row'].push(await t);

      // A day without marks, so that every row gets one.
      await page.locator('#attDate').fill(`2026-12-${two(17 + i)}`);
      await page.locator('#attDate').dispatchEvent('change');
      t = armed(page, 'click', () => document.querySelectorAll('#attRows .mark[aria-pressed="true"]').length === document.querySelectorAll('#attRows .attendance').length);
      await page.locator('#markAll').click();
      times['mark all present (50 rows)'].push(await t);
      await page.locator('#attDate').fill(TODAY);
      await page.locator('#attDate').dispatchEvent('change');

      t = armed(page, 'click', () => document.querySelectorAll('#wageSheetView tr.wage').length > 0);
      await page.locator('#wageSheet').click();
      times['wage sheet of the week'].push(await t);
      await page.locator('#modalRoot .close').click();
    }
    await page.context().close();
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  process.stdout.write(`| Interaction (${o.workers} workers, ${data.attendance.length} marks) | median ms | all |\n|---|---:|---|\n`);
  for (const [name, xs] of Object.entries(times)) {
    process.stdout.write(`| ${name} | ${median(xs).toFixed(1)} | ${xs.map(x => x.toFixed(0)).join(', ')} |\n`);
  }
}

main().catch(e => { console.error(e); process.exit(1); });
