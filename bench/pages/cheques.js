'use strict';
// The cheque register at a busy contractor's scale: 5,000 cheques received and given over three years
// (most cleared, some in hand, deposited, bounced or cancelled), beside books of 100 records a list,
// stored in IndexedDB.
//
//   cmake --build <build dir> --target MOVRA-CONTRACTOR-MANAGEMENT
//   unshare -n sh -c 'ip link set lo up && MOVRA_LAUNCHER=<build dir>/MOVRA-CONTRACTOR-MANAGEMENT node bench/pages/cheques.js'
//
// Options: --cheques 5000  --repeat 7
//
// Measured inside the page, from the input event to the first frame after the page shows the result:
// opening the cheques page (its totals and the first rows of both lists), every row of both lists in
// place after that, a search typed, the period changed, and the dashboard with its cheque reminders;
// and, for a reference measured in the same minutes, the payments ledger of 100 rows.

const { startLauncher, stopLauncher, launchBrowser, openPage } = require('../../tests/web/harness');
const { generate } = require('./data');

function options(argv) {
  const o = { cheques: 5000, repeat: 7 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--cheques') o.cheques = Number(argv[++i]);
    else if (a === '--repeat') o.repeat = Number(argv[++i]);
    else throw new Error('unknown option ' + a);
  }
  return o;
}

const TODAY = '2026-12-16';
const two = n => String(n).padStart(2, '0');
const dateText = d => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
const BANKS = ['সোনালী ব্যাংক', 'ইসলামী ব্যাংক', 'ডাচ-বাংলা ব্যাংক', 'ব্র্যাক ব্যাংক', 'জনতা ব্যাংক', 'সিটি ব্যাংক'];

// Books of 100 records a list with `n` cheques: received from the clients, given to the suppliers,
// dated from three years back to two months ahead; those dated before the last month cleared (a few
// bounced or cancelled), the later ones in hand or deposited.
function books(o) {
  const db = generate(100);
  db.cheques = [];
  const end = new Date(2027, 1, 15);
  const start = new Date(2023, 11, 16);
  const span = (end - start) / 86400000;
  for (let i = 0; i < o.cheques; i++) {
    const direction = i % 3 === 0 ? 'out' : 'in';
    const date = dateText(new Date(start.getFullYear(), start.getMonth(), start.getDate() + Math.floor(span * i / o.cheques)));
    const got = dateText(new Date(Number(date.slice(0, 4)), Number(date.slice(5, 7)) - 1, Number(date.slice(8, 10)) - 10 - (i % 20)));
    const party = direction === 'in' ? db.clients[i % db.clients.length] : db.suppliers[i % db.suppliers.length];
    const old = date < '2026-11-15';
    const status = old ? (i % 41 === 0 ? 'bounced' : i % 53 === 0 ? 'cancelled' : 'cleared') : direction === 'in' && i % 2 ? 'deposited' : 'hand';
    const steps = [{ status: 'hand', date: got }];
    if (status === 'deposited' || (status !== 'hand' && direction === 'in')) steps.push({ status: 'deposited', date });
    if (status !== 'hand' && status !== 'deposited') steps.push({ status, date });
    db.cheques.push({
      id: `CHQ-${i + 1}`, direction, no: String(400000 + i * 7), bank: BANKS[i % BANKS.length], party: party.name,
      project: party.project || db.projects[i % db.projects.length].nameBn, amount: 5000 * (1 + (i % 60)), date, got, status,
      payment: status === 'cleared' ? `PAY-C${i}` : '', bill: '', note: i % 9 === 0 ? 'কিস্তি' : '', steps
    });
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
  const total = data.cheques.length;
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const times = {
    'open the cheques page (totals, first rows)': [], 'every row in place, from the click': [], 'search typed (one key)': [],
    'period changed to this month': [], 'dashboard with its reminders': [],
    'reference: the payments ledger (100 rows)': []
  };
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
    process.stderr.write(`${total} cheques\n`);
    for (let i = 0; i < o.repeat; i++) {
      await page.evaluate(() => document.querySelector('#nav [data-page="settings"]').click());
      let t = armed(page, 'click', () => document.querySelectorAll('#chequeLists tr[data-id]').length > 0);
      const all = armed(page, 'click', new Function(`return () => document.querySelectorAll('#chequeLists tr[data-id]').length === ${total}`)());
      await page.evaluate(() => document.querySelector('#nav [data-page="cheques"]').click());
      times['open the cheques page (totals, first rows)'].push(await t);
      times['every row in place, from the click'].push(await all);

      // Cheque numbers start 4001...: the last key of "40012" narrows a list of hundreds to a few.
      await page.locator('#chequeSearch').fill('4001');
      t = armed(page, 'input', () => document.querySelectorAll('#chequeLists tr[data-id]').length < 100);
      await page.locator('#chequeSearch').press('2');
      times['search typed (one key)'].push(await t);
      await page.locator('#chequeSearch').fill('');
      await page.locator('#chequeSearch').dispatchEvent('input');

      t = armed(page, 'change', () => document.querySelectorAll('#chequeLists tr[data-id]').length < 500);
      await page.locator('#chequePeriod').selectOption('this');
      times['period changed to this month'].push(await t);

      t = armed(page, 'click', () => document.querySelector('#main .chequereminders') !== null);
      await page.evaluate(() => document.querySelector('#nav [data-page="dashboard"]').click());
      times['dashboard with its reminders'].push(await t);

      t = armed(page, 'click', () => document.querySelectorAll('#main tbody tr[data-at]').length > 0);
      await page.evaluate(() => document.querySelector('#nav [data-page="payments"]').click());
      times['reference: the payments ledger (100 rows)'].push(await t);
    }
    await page.context().close();
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
  process.stdout.write(`| Interaction (${total} cheques) | median ms | all |\n|---|---:|---|\n`);
  for (const [name, xs] of Object.entries(times)) {
    process.stdout.write(`| ${name} | ${median(xs).toFixed(1)} | ${xs.map(x => x.toFixed(0)).join(', ')} |\n`);
  }
}

if (require.main === module) main().catch(e => { console.error(e); process.exit(1); });

module.exports = { books };
