'use strict';
// Screenshots of two projects' accounts, a loss-making site and a healthy one (not a test: it asserts
// nothing).
//   node tests/web/account_screenshots.js [output folder]      default: test-results/screenshots
// Writes loss-<lang>.png and healthy-<lang>.png (dark, 1400 px, whole page) and every theme, language
// and width (1400, 380) as account-<site>-<theme>-<lang>-<width>.png.
// Like the tests, run it in a network namespace of its own (port 19744).

const fs = require('node:fs');
const path = require('node:path');
const { ROOT, startLauncher, stopLauncher, launchBrowser, openPage } = require('./harness');

const RECEIPT = 'গ্রহণ';

// Eight months of a site: purchases, marked days, expenses, bills and receipts, `scale` times the
// healthy site's costs and `billing` times its bills.
function site(books, p, { scale, billing }) {
  const months = ['2026-05', '2026-06', '2026-07', '2026-08', '2026-09', '2026-10', '2026-11', '2026-12'];
  const materials = [['সিমেন্ট', 'ব্যাগ', 520, 180], ['রড', 'টন', 86000, 1.2], ['ইট', 'হাজার', 12500, 6], ['বালু', 'ট্রাক', 14500, 2]];
  months.forEach((m, i) => {
    materials.forEach(([material, unit, rate, qty], k) => {
      const q = Math.round(qty * scale * 10) / 10;
      books.purchases.push({ id: `U-${p.id}-${i}-${k}`, date: `${m}-0${k + 2}`, project: p.nameBn, supplier: 'ডিলার', material, qty: q, unit, rate, total: Math.round(q * rate), paid: 0 });
    });
    for (let d = 1; d <= 20; d++) {
      for (let w = 0; w < 4; w++) {
        const worker = `W-${p.id}-${w}`;
        books.attendance.push({ id: `ATT-${m}-${d}-${worker}`, date: `${m}-${String(d).padStart(2, '0')}`, project: p.nameBn, worker, name: worker, mark: 'P',
          posted: [{ member: 'workers', id: worker, field: 'present', amount: 1 }, { member: 'workers', id: worker, field: 'due', amount: Math.round(900 * scale) }] });
      }
    }
    books.expenses.push({ id: `E-${p.id}-${i}`, date: `${m}-15`, project: p.nameBn, category: i % 2 ? 'পরিবহন' : 'সাইট খাবার', note: '', amount: Math.round(18000 * scale) });
    if (i % 2 === 1) {
      const gross = Math.round(900000 * billing);
      const retention = Math.round(gross * 0.05);
      const net = gross - retention;
      const received = i < 7 ? net : Math.round(net / 2);
      books.bills.push({ id: `B-${p.id}-${i}`, no: (i + 1) / 2, date: `${m}-25`, project: p.nameBn, client: p.client, lines: [], gross, retentionRate: 5, retention,
        advance: 0, aitRate: 0, ait: 0, vatRate: 0, vat: 0, net, received, final: false, note: '' });
      books.payments.push({ id: `R-${p.id}-${i}`, date: `${m}-28`, project: p.nameBn, type: RECEIPT, party: p.client, amount: received, method: 'ব্যাংক', note: '' });
      p.received += received;
    }
  });
  for (let w = 0; w < 4; w++) books.workers.push({ id: `W-${p.id}-${w}`, date: '2026-05-01', name: `শ্রমিক ${w + 1}`, project: p.nameBn, daily: Math.round(900 * scale), present: 160, paid: 0, due: 0 });
  books.estimates.push({ id: `EST-${p.id}`, date: '2026-05-01', project: p.nameBn, item: 'RCC', unit: 'বর্গফুট', qty: 10000, rate: Math.round(p.contract / 10000 * 0.9), total: Math.round(p.contract * 0.9) });
}

function books() {
  const project = (id, nameBn, nameEn, fields) => ({
    id, nameBn, nameEn, client: 'ক্লায়েন্ট ' + id, phone: '', location: 'সিলেট', received: 0, start: '2026-05-01', end: '2027-06-30',
    status: 'চলমান', image: 'assets/project-villa.svg', note: '', ...fields
  });
  const healthy = project('H', 'সবুজ ভিলা', 'Green Villa', { contract: 9000000, progress: 55, budgetMaterials: 4200000, budgetLabour: 1700000, budgetOther: 400000 });
  const loss = project('L', 'নদী মার্কেট', 'River Market', { contract: 5200000, progress: 35, budgetMaterials: 3000000, budgetLabour: 1500000, budgetOther: 300000, image: 'assets/project-market.svg' });
  const b = {
    projects: [healthy, loss], materials: [], clients: [], estimates: [], purchases: [], workers: [], attendance: [], suppliers: [],
    payments: [], expenses: [], bills: [], settings: { company: 'Movra Building Contractor', phone: '01700000000', address: 'Sylhet', license: '' }
  };
  site(b, healthy, { scale: 1, billing: 1.25 });
  site(b, loss, { scale: 1.75, billing: 0.3 });
  return b;
}

async function main() {
  const out = path.resolve(process.argv[2] || path.join(ROOT, 'test-results', 'screenshots'));
  fs.mkdirSync(out, { recursive: true });
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  try {
    for (const [name, id] of [['healthy', 'H'], ['loss', 'L']]) {
      for (const theme of ['dark', 'light']) {
        for (const lang of ['bn', 'en']) {
          for (const width of [1400, 380]) {
            const page = await openPage(browser, null, {
              viewport: { width, height: width < 600 ? 3400 : 1900 }, signedIn: true, clock: '2026-12-20T10:00:00',
              storage: { movra_contractor_theme: theme, movra_contractor_lang: lang, movra_contractor_db_v1: books() }
            });
            await page.evaluate(() => document.querySelector('#nav [data-page="projects"]').click());
            await page.locator(`#main .projectAccount[data-id="${id}"]`).click();
            await page.waitForFunction(() => document.querySelector('#accountChart')?.dataset.drawn === 'true');
            await page.waitForTimeout(300);
            const file = path.join(out, `account-${name}-${theme}-${lang}-${width}.png`);
            await page.screenshot({ path: file });
            if (theme === 'dark' && width === 1400) fs.copyFileSync(file, path.join(out, `${name}-${lang}.png`));
            console.log(file);
            await page.context().close();
          }
        }
      }
    }
    // The projects page and the dashboard with the two sites.
    for (const lang of ['bn', 'en']) {
      for (const width of [1400, 380]) {
        const page = await openPage(browser, null, {
          viewport: { width, height: width < 600 ? 2600 : 1400 }, signedIn: true, clock: '2026-12-20T10:00:00',
          storage: { movra_contractor_lang: lang, movra_contractor_db_v1: books() }
        });
        await page.waitForTimeout(500);
        await page.screenshot({ path: path.join(out, `account-dashboard-${lang}-${width}.png`), fullPage: true });
        await page.evaluate(() => document.querySelector('#nav [data-page="projects"]').click());
        await page.screenshot({ path: path.join(out, `account-projects-${lang}-${width}.png`), fullPage: true });
        await page.context().close();
      }
    }
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
}

main().catch(e => {
  console.error(e);
  process.exit(1);
});
