'use strict';
// Screenshots of the running bills (not a test: it asserts nothing): the bills page, the bill form and
// the printed bill, in both themes and languages at 1400 and 380 px.
//   node tests/web/bill_screenshots.js [output folder]      default: test-results/screenshots
// The printed bill in each language is also written as <folder>/bill-print-<lang>.png.
// Like the tests, run it in a network namespace of its own (port 19744).

const fs = require('node:fs');
const path = require('node:path');
const { ROOT, startLauncher, stopLauncher, launchBrowser, openPage } = require('./harness');
const { recordWindows } = require('./readers');

const P = 'তালুকদার আবাসিক ভবন';

// A six-storey building billed twice, with a third bill to come.
function books() {
  const estimates = [
    ['RCC কাজ', 'ঘনফুট', 4200, 420], ['ইটের গাঁথুনি', 'বর্গফুট', 6500, 145], ['প্লাস্টার', 'বর্গফুট', 12000, 38.5],
    ['টাইলস ফিটিং', 'বর্গফুট', 1850, 190], ['রং', 'বর্গফুট', 14000, 22]
  ].map(([item, unit, qty, rate], i) => ({ id: 'EST-' + (i + 1), date: '2026-07-01', project: P, item, unit, qty, rate, total: qty * rate }));
  const line = (e, qty) => ({ estimate: e.id, item: e.item, unit: e.unit, rate: e.rate, qty });
  const bill = (id, no, date, lines, advance, received) => {
    const gross = lines.reduce((s, l) => s + l.qty * l.rate, 0);
    const retention = Math.round(gross * 0.05);
    const ait = Math.round(gross * 0.07);
    const vat = Math.round(gross * 0.075);
    return { id, no, date, project: P, client: 'মো. হারুন তালুকদার', lines, gross, retentionRate: 5, retention, advance, aitRate: 7, ait, vatRate: 7.5, vat, net: gross - retention - advance - ait - vat, received, final: false, note: '' };
  };
  const bills = [
    bill('BIL-1', 1, '2026-08-05', [line(estimates[0], 1200), line(estimates[1], 2000)], 100000, 600000),
    bill('BIL-2', 2, '2026-09-05', [line(estimates[0], 1500.5), line(estimates[1], 2500), line(estimates[2], 3000),
      { estimate: '', item: 'প্যারাপেট দেয়াল', unit: 'রানিং ফুট', rate: 950, qty: 60 }], 100000, 0)
  ];
  return {
    projects: [{ id: 'PRJ-001', nameBn: P, nameEn: 'Talukder Residential Building', client: 'মো. হারুন তালুকদার', phone: '01711000001', location: 'মৌলভীবাজার', contract: 6500000, received: 600000, start: '2026-07-01', end: '2027-03-30', progress: 42, status: 'চলমান', image: 'assets/project-house.svg', note: '' }],
    materials: [],
    clients: [{ id: 'C01', name: 'মো. হারুন তালুকদার', phone: '01711000001', address: 'মৌলভীবাজার', project: P, contract: 6500000, paid: 600000, due: 5900000 }],
    estimates, purchases: [], workers: [], suppliers: [], payments: [], expenses: [],
    settings: { company: 'মেসার্স রহমান কনস্ট্রাকশন', phone: '01711-223344', address: 'চৌমুহনা, মৌলভীবাজার', license: 'L-1', retentionRate: 5, aitRate: 7, vatRate: 7.5 },
    bills
  };
}

async function main() {
  const out = path.resolve(process.argv[2] || path.join(ROOT, 'test-results', 'screenshots'));
  fs.mkdirSync(out, { recursive: true });
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const shot = async (page, name) => {
    const file = path.join(out, name + '.png');
    await page.screenshot({ path: file, fullPage: name.startsWith('bill-print') });
    console.log(file);
  };
  try {
    for (const theme of ['dark', 'light']) {
      for (const lang of ['bn', 'en']) {
        for (const width of [1400, 380]) {
          const page = await openPage(browser, null, {
            viewport: { width, height: 900 }, signedIn: true, clock: '2026-09-20T10:00:00+06:00',
            storage: { movra_contractor_theme: theme, movra_contractor_lang: lang, movra_contractor_db_v1: books() }
          });
          if (width < 1000) {
            await page.locator('.mobile-menu').click();
          }
          await page.locator('#nav [data-page="bills"]').click();
          await shot(page, `bills-${theme}-${lang}-${width}`);
          await page.locator('#newBill').click();
          await page.locator('.billLine .billQty').nth(0).fill('1800');
          await page.locator('.billLine .billQty').nth(2).fill('4500');
          await page.locator('#addBillLine').click();
          await page.locator('#billOwnLines .ownItem').fill(lang === 'bn' ? 'গ্রিল' : 'Grill work');
          await page.locator('#billOwnLines .ownUnit').fill('kg');
          await page.locator('#billOwnLines .ownRate').fill('180');
          await page.locator('#billOwnLines .billQty').fill('250');
          await shot(page, `billform-${theme}-${lang}-${width}`);
          await page.locator('#modalRoot .close').click();
          if (theme === 'dark' && width === 1400) {
            await recordWindows(page);
            const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('.billPrint[data-id="BIL-2"]').click()]);
            await popup.waitForLoadState();
            await popup.setViewportSize({ width: 900, height: 1200 });
            const file = path.join(out, `bill-print-${lang}.png`);
            await popup.screenshot({ path: file, fullPage: true });
            console.log(file);
            await popup.close();
          }
          await page.context().close();
        }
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
