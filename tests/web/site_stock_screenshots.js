'use strict';
// Screenshots of the site stock (not a test: it asserts nothing): the page for one site and the movement
// form, in both themes and languages at 1400 and 380 px, and the dashboard's list of sites at 1400 px.
//   node tests/web/site_stock_screenshots.js [output folder]      default: test-results/screenshots
// Like the tests, run it in a network namespace of its own (port 19744).

const fs = require('node:fs');
const path = require('node:path');
const { ROOT, startLauncher, stopLauncher, launchBrowser, openPage } = require('./harness');

const P = 'তালুকদার আবাসিক ভবন';
const Q = 'রহমান মার্কেট';

// Two sites: cement, rod and bricks bought for the first, some used, moved to the second and counted.
function books() {
  const material = (id, nameBn, nameEn, unit, qty, min, buy, image) =>
    ({ id, category: 'structure', nameBn, nameEn, unit, qty, min, buy, rate: buy * 1.1, supplier: 'শাহ ট্রেডার্স', image, note: '' });
  const purchase = (id, date, project, m, qty, unit, rate) => ({ id, date, project, supplier: 'শাহ ট্রেডার্স', material: m, qty, unit, rate, total: qty * rate, paid: 0, posted: [] });
  const mv = (id, date, kind, materialId, from, to, qty, note, used) => Object.assign({ id, date, kind, material: materialId, from, to, qty, note, posted: [] }, used === undefined ? {} : { used });
  const project = (id, nameBn, nameEn, image) => ({ id, nameBn, nameEn, client: 'মো. হারুন', phone: '', location: 'মৌলভীবাজার', contract: 6500000, received: 0, start: '2026-07-01', end: '', progress: 40, status: 'চলমান', image, note: '' });
  const a = project('PRJ-1', P, 'Talukder Residential Building', 'assets/project-house.svg');
  a.materialPlan = [{ material: 'M1', qty: 400 }, { material: 'M2', qty: 5000 }, { material: 'M3', qty: 20000 }, { material: 'M4', qty: 300 }];
  return {
    projects: [a, project('PRJ-2', Q, 'Rahman Market', 'assets/project-market.svg')],
    materials: [
      material('M1', 'সিমেন্ট (শাহ)', 'Cement (Shah)', 'ব্যাগ', 540, 40, 520, 'assets/cement.svg'),
      material('M2', 'রড ৬০ গ্রেড', 'Rod 60 grade', 'কেজি', 3200, 500, 92, 'assets/rod.svg'),
      material('M3', 'ইট (১ নং)', 'Brick (1st class)', 'পিস', 14000, 2000, 12, 'assets/brick.svg'),
      material('M4', 'বালু (সিলেট)', 'Sand (Sylhet)', 'ঘনফুট', 120, 100, 55, 'assets/sand.svg')
    ],
    clients: [], estimates: [],
    purchases: [
      purchase('PUR-1', '2026-07-02', P, 'সিমেন্ট (শাহ)', 500, 'ব্যাগ', 520),
      purchase('PUR-2', '2026-07-03', P, 'রড ৬০ গ্রেড', 4000, 'কেজি', 92),
      purchase('PUR-3', '2026-07-04', P, 'ইট (১ নং)', 20000, 'পিস', 12),
      purchase('PUR-4', '2026-07-05', '', 'সিমেন্ট (শাহ)', 200, 'ব্যাগ', 515),
      purchase('PUR-5', '2026-07-06', P, 'বালু (সিলেট)', 300, 'ঘনফুট', 55)
    ],
    movements: [
      mv('MOV-1', '2026-07-10', 'use', 'M1', 'PRJ-1', '', 430, ''),
      mv('MOV-2', '2026-07-12', 'transfer', 'M1', 'PRJ-1', 'PRJ-2', 30, 'ট্রাকে'),
      mv('MOV-3', '2026-07-14', 'use', 'M2', 'PRJ-1', '', 800, ''),
      mv('MOV-4', '2026-07-15', 'return', 'M2', 'PRJ-1', '', 200, 'বাড়তি'),
      mv('MOV-5', '2026-07-16', 'use', 'M3', 'PRJ-1', '', 6000, ''),
      mv('MOV-6', '2026-07-18', 'count', 'M4', 'PRJ-1', '', 95, 'count', 25)
    ],
    workers: [], suppliers: [], payments: [], expenses: [],
    settings: { company: 'মেসার্স রহমান কনস্ট্রাকশন', phone: '01711-223344', address: 'চৌমুহনা, মৌলভীবাজার', license: 'L-1' }
  };
}

async function main() {
  const out = path.resolve(process.argv[2] || path.join(ROOT, 'test-results', 'screenshots'));
  fs.mkdirSync(out, { recursive: true });
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const shot = async (page, name, fullPage = false) => {
    const file = path.join(out, name + '.png');
    await page.screenshot({ path: file, fullPage });
    console.log(file);
  };
  try {
    for (const theme of ['dark', 'light']) {
      for (const lang of ['bn', 'en']) {
        for (const width of [1400, 380]) {
          const page = await openPage(browser, null, {
            viewport: { width, height: 900 }, signedIn: true, clock: '2026-07-20T10:00:00+06:00',
            storage: { movra_contractor_theme: theme, movra_contractor_lang: lang, movra_contractor_db_v1: books() }
          });
          if (width < 1000) await page.locator('.mobile-menu').click();
          await page.locator('#nav [data-page="siteStock"]').click();
          await page.waitForTimeout(400);
          await shot(page, `sitestock-${theme}-${lang}-${width}`, true);
          await page.locator('#addMovement').click();
          await page.locator('#movementKind').selectOption('transfer');
          await page.locator('#movementQty').fill('20');
          await shot(page, `movementform-${theme}-${lang}-${width}`);
          await page.locator('#modalRoot .close').click();
          if (width === 1400) {
            await page.locator('#nav [data-page="dashboard"]').click();
            await page.locator('.stockedsites').scrollIntoViewIfNeeded();
            await shot(page, `dashboard-sites-${theme}-${lang}-${width}`);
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
