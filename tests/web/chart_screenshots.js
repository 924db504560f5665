'use strict';
// Screenshots of the dashboard and the report with their charts (not a test: it asserts nothing), both
// themes and languages at 1400 and 380 px, and the report's print in both languages, over books of 60
// records per list.
//   unshare -n bash -c 'ip link set lo up && node tests/web/chart_screenshots.js [output folder] [filter]'
const path = require('node:path');
const { startLauncher, stopLauncher, launchBrowser, openPage } = require('./harness');
const { generate } = require('../../bench/pages/data');
const out = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'test-results', 'chart-screenshots'));
require('node:fs').mkdirSync(out, { recursive: true });
const only = process.argv[3];
(async () => {
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  const db = generate(60);
  try {
    for (const theme of ['dark', 'light']) for (const lang of ['bn', 'en']) for (const width of [1400, 380]) {
      if (only && !`${theme}-${lang}-${width}`.includes(only)) continue;
      const page = await openPage(browser, null, { viewport: { width, height: 900 }, signedIn: true,
        storage: { movra_contractor_theme: theme, movra_contractor_lang: lang, movra_contractor_db_v1: db } });
      page.on('pageerror', e => console.log('ERR', e.message));
      page.on('console', m => m.type() === 'error' && console.log('CONSOLE', m.text()));
      await page.locator('#monthChart[data-drawn]').waitFor({ timeout: 10000 });
      await page.waitForTimeout(300);
      await page.screenshot({ path: path.join(out, `dashboard-${theme}-${lang}-${width}.png`), });
      await page.setViewportSize({ width, height: width === 380 ? 3400 : 1900 });
      await page.locator('#nav [data-page="reports"]').evaluate(b => b.click());
      await page.locator('#categoryChart[data-drawn]').waitFor({ timeout: 10000 });
      await page.waitForTimeout(300);
      await page.screenshot({ path: path.join(out, `report-${theme}-${lang}-${width}.png`) });
      if (width === 1400 && theme === 'light') {
        const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('#printReport').click()]);
        await popup.waitForLoadState();
        await popup.setViewportSize({ width: 1000, height: 900 });
        await popup.screenshot({ path: path.join(out, `report-print-${lang}.png`), fullPage: true });
        await popup.close();
      }
      await page.context().close();
    }
  } finally { await browser.close(); stopLauncher(launcher); }
})().catch(e => { console.error(e); process.exit(1); });
