'use strict';
// Screenshots of the subcontracts (not a test: it asserts nothing): the subcontracts page, the measured
// bill form and the dues page in both themes and languages at 1400 and 380 px, and the printed measured
// bill in each language (<folder>/subbill-print-<lang>.png).
//   node tests/web/subcontract_screenshots.js [output folder]      default: test-results/screenshots
// Like the tests, run it in a network namespace of its own (port 19744).

const fs = require('node:fs');
const path = require('node:path');
const { ROOT, startLauncher, stopLauncher, launchBrowser, openPage } = require('./harness');
const { recordWindows } = require('./readers');

const P = 'তালুকদার আবাসিক ভবন';

// Two gangs: a mason's headman measured twice (the second bill past its order on one line), paid an
// advance and his first bill; a shuttering gang with an advance only.
function books() {
  const subcontractors = [
    { id: 'SUB-1', date: '2026-07-01', name: 'জালাল সর্দার', phone: '01812000001', trade: 'ইটের গাঁথুনি', project: P, note: '', billed: 0, paid: 0, due: 0 },
    { id: 'SUB-2', date: '2026-07-02', name: 'মিজান শাটারিং', phone: '01812000002', trade: 'শাটারিং', project: P, note: '', billed: 0, paid: 0, due: 0 }
  ];
  const workOrders = [
    { id: 'WO-1', no: 1, date: '2026-07-05', party: 'SUB-1', project: P, retentionRate: 5, note: '',
      lines: [{ item: '১০" ইটের দেয়াল', unit: 'ঘনফুট', rate: 45, qty: 2000 }, { item: '৫" ইটের দেয়াল', unit: 'বর্গফুট', rate: 28, qty: 3000 }] },
    { id: 'WO-2', no: 2, date: '2026-07-06', party: 'SUB-2', project: P, retentionRate: 5, note: '',
      lines: [{ item: 'ছাদের শাটারিং', unit: 'বর্গফুট', rate: 18, qty: 6000 }] }
  ];
  const subBills = [
    { id: 'SBL-1', order: 'WO-1', no: 1, date: '2026-08-01', lines: [{ line: 0, qty: 1200 }, { line: 1, qty: 1000 }], gross: 82000, retentionRate: 5, retention: 4100, advance: 20000, net: 57900, paid: 57900, note: '' },
    { id: 'SBL-2', order: 'WO-1', no: 2, date: '2026-09-01', lines: [{ line: 0, qty: 900 }, { line: 1, qty: 1500.5 }], gross: 82514, retentionRate: 5, retention: 4126, advance: 5000, net: 73388, paid: 0, note: '' }
  ];
  const posts = (id, amount) => [{ member: 'subcontractors', id, field: 'paid', amount }, { member: 'subcontractors', id, field: 'due', amount: -amount }];
  const payments = [
    { id: 'PAY-1', date: '2026-07-10', project: P, type: 'প্রদান', party: 'জালাল সর্দার', amount: 25000, method: 'নগদ', note: 'অগ্রিম', posted: posts('SUB-1', 25000) },
    { id: 'PAY-2', date: '2026-07-12', project: P, type: 'প্রদান', party: 'মিজান শাটারিং', amount: 12000, method: 'নগদ', note: 'অগ্রিম', posted: posts('SUB-2', 12000) },
    { id: 'PAY-3', date: '2026-08-05', project: P, type: 'প্রদান', party: 'জালাল সর্দার', amount: 57900, method: 'বিকাশ', note: 'বিল ১', subBill: 'SBL-1',
      posted: posts('SUB-1', 57900).concat([{ member: 'subBills', id: 'SBL-1', field: 'paid', amount: 57900 }]) }
  ];
  for (const b of subBills) {
    const sub = subcontractors[0];
    b.posted = [{ member: 'subcontractors', id: sub.id, field: 'billed', amount: b.gross }, { member: 'subcontractors', id: sub.id, field: 'due', amount: b.gross }];
    sub.billed += b.gross;
    sub.due += b.gross;
  }
  for (const p of payments) for (const x of p.posted) if (x.member === 'subcontractors') subcontractors.find(s => s.id === x.id)[x.field] += x.amount;
  return {
    projects: [{ id: 'PRJ-001', nameBn: P, nameEn: 'Talukder Residential Building', client: 'মো. হারুন তালুকদার', phone: '01711000001', location: 'মৌলভীবাজার', contract: 6500000, received: 600000, start: '2026-07-01', end: '2027-03-30', progress: 42, status: 'চলমান', image: 'assets/project-house.svg', note: '', budgetSubcontract: 400000 }],
    materials: [], clients: [], estimates: [], purchases: [], workers: [], suppliers: [], expenses: [], payments,
    settings: { company: 'মেসার্স রহমান কনস্ট্রাকশন', phone: '01711-223344', address: 'চৌমুহনা, মৌলভীবাজার', license: 'L-1', subRetentionRate: 5 },
    subcontractors, workOrders, subBills
  };
}

async function main() {
  const out = path.resolve(process.argv[2] || path.join(ROOT, 'test-results', 'screenshots'));
  fs.mkdirSync(out, { recursive: true });
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const shot = async (page, name) => {
    const file = path.join(out, name + '.png');
    await page.screenshot({ path: file, fullPage: true });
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
          const nav = async id => {
            if (width < 1000) await page.locator('.mobile-menu').click();
            await page.locator(`#nav [data-page="${id}"]`).click();
            await page.waitForTimeout(500);
          };
          await nav('subcontracts');
          await shot(page, `subcontracts-${theme}-${lang}-${width}`);
          await page.locator('.newSubBill[data-id="WO-1"]').click();
          await page.locator('.subBillQty').nth(0).fill('150');
          await page.locator('.subBillQty').nth(1).fill('400');
          await shot(page, `subbillform-${theme}-${lang}-${width}`);
          await page.locator('#modalRoot .close').click();
          await nav('dues');
          await shot(page, `dues-${theme}-${lang}-${width}`);
          if (theme === 'dark' && width === 1400) {
            await nav('subcontracts');
            await recordWindows(page);
            const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('.subBillPrint[data-id="SBL-2"]').click()]);
            await popup.waitForLoadState();
            await popup.setViewportSize({ width: 900, height: 1200 });
            const file = path.join(out, `subbill-print-${lang}.png`);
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
