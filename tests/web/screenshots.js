'use strict';
// Screenshots for looking at the application as a user sees it (not a test: it asserts nothing).
//   node tests/web/screenshots.js [output folder]      default: test-results/screenshots
// Writes the dashboard in both themes and both languages at 1280 and 480 px wide, the backup page and
// the project editor at 1400 and 380 px, and the sign-in page.
// Like the tests, run it in a network namespace of its own (port 19744).

const fs = require('node:fs');
const path = require('node:path');
const { ROOT, startLauncher, stopLauncher, launchBrowser, openPage } = require('./harness');

async function main() {
  const out = path.resolve(process.argv[2] || path.join(ROOT, 'test-results', 'screenshots'));
  fs.mkdirSync(out, { recursive: true });
  const launcher = await startLauncher();
  const browser = await launchBrowser();
  try {
    for (const theme of ['dark', 'light']) {
      for (const lang of ['bn', 'en']) {
        for (const width of [1280, 480]) {
          const page = await openPage(browser, null, {
            viewport: { width, height: 860 },
            signedIn: true,
            storage: { movra_contractor_theme: theme, movra_contractor_lang: lang }
          });
          await page.waitForTimeout(1100);
          const file = path.join(out, `dashboard-${theme}-${lang}-${width}.png`);
          await page.screenshot({ path: file });
          console.log(file);
          await page.context().close();
        }
      }
    }
    // The backup page with a week of automatic backups, and the project editor, at 1400 and 380 px.
    const backups = path.join(launcher.folder, 'Backups');
    fs.mkdirSync(backups, { recursive: true });
    for (let d = 1; d <= 7; d++) fs.writeFileSync(path.join(backups, `auto-2026-12-0${d}.json`), '{}'.padEnd(20000 * d));
    for (const theme of ['dark', 'light']) {
      for (const lang of ['bn', 'en']) {
        for (const width of [1400, 380]) {
          const page = await openPage(browser, null, {
            viewport: { width, height: 900 },
            signedIn: true,
            storage: { movra_contractor_theme: theme, movra_contractor_lang: lang, movra_contractor_db_v1: { clients: [] } }
          });
          await page.locator('#nav [data-page="backup"]').evaluate(b => b.click());
          await page.locator('#dataFolder').waitFor();
          let file = path.join(out, `backup-${theme}-${lang}-${width}.png`);
          await page.screenshot({ path: file, fullPage: true });
          console.log(file);
          await page.locator('#nav [data-page="projects"]').evaluate(b => b.click());
          await page.locator('#main .editproject').first().click();
          file = path.join(out, `editor-${theme}-${lang}-${width}.png`);
          await page.screenshot({ path: file, fullPage: true });
          console.log(file);
          await page.context().close();
        }
      }
    }
    for (const width of [1280, 480]) {
      const page = await openPage(browser, null, { viewport: { width, height: 860 } });
      const file = path.join(out, `signin-${width}.png`);
      await page.screenshot({ path: file });
      console.log(file);
      await page.context().close();
    }
  } finally {
    await browser.close();
    stopLauncher(launcher);
  }
}

main().catch(e => { console.error(e); process.exit(1); });
