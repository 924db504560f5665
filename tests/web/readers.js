'use strict';
// What the business pages show, read as plain texts, and small helpers shared by their tests.

const fs = require('node:fs');
const path = require('node:path');
const { KEYS, refuseWrites, allowWrites } = require('./harness');

const FIXTURES = path.join(__dirname, 'fixtures');

// A money text written with ASCII digits and its grouping, as the page shows it: tk('2,05,00,000').
const tk = ascii => '৳ ' + ascii.replace(/[0-9]/g, d => '০১২৩৪৫৬৭৮৯'[d]);

// The fixture picture as the data URL the editors store.
const fixture = name => path.join(FIXTURES, name);
const dataUrl = (name, type = 'image/png') => `data:${type};base64,` + fs.readFileSync(fixture(name)).toString('base64');

// Stat cards of the main area: [label, value, sub].
const statCards = page => page.locator('#main .cards .stat').evaluateAll(els =>
  els.map(e => [e.querySelector('.label'), e.querySelector('.value'), e.querySelector('.sub')].map(x => x.textContent)));

// Alert rows of the n-th `.alerts` list of the main area: [title, small line] (and the picture source when present).
const alertRows = (page, n) => page.locator('#main .alerts').nth(n).evaluate(list =>
  Array.from(list.querySelectorAll('.alert')).map(a => {
    const row = [a.querySelector('b').textContent, a.querySelector('small').textContent];
    const img = a.querySelector('img');
    return img ? [...row, img.getAttribute('src')] : row;
  }));

// Project cards of the main area.
const projectCards = page => page.locator('#main .project-card').evaluateAll(els => els.map(c => {
  const bar = c.querySelector('.progress i');
  const track = c.querySelector('.progress');
  return {
    image: c.querySelector('img').getAttribute('src'),
    name: c.querySelector('h4').textContent,
    lines: Array.from(c.querySelectorAll('.body > p')).map(p => p.textContent),
    bar: Math.round(100 * bar.getBoundingClientRect().width / track.getBoundingClientRect().width),
    ids: Array.from(c.querySelectorAll('button')).map(b => [b.className, b.dataset.id, b.textContent])
  };
}));

// Rows of the material table: the cell texts, with the mark's class after the quantity cell.
const materialRows = page => page.locator('#materialTable tbody tr').evaluateAll(rows => rows.map(r => {
  const cells = Array.from(r.children);
  const mark = cells[4].querySelector('.status');
  return {
    image: cells[0].querySelector('img.material-photo').getAttribute('src'),
    name: cells[1].querySelector('b').textContent,
    note: cells[1].querySelector('small').textContent,
    category: cells[2].textContent,
    supplier: cells[3].textContent,
    mark: [mark.className, mark.textContent],
    buy: cells[5].textContent,
    rate: cells[6].textContent,
    ids: Array.from(cells[7].querySelectorAll('button')).map(b => b.dataset.id)
  };
}));

// The badge on the materials navigation button, or null when there is none.
const badge = page => page.locator('#nav [data-page="materials"]').evaluate(b => {
  const el = b.querySelector('.badge');
  return el ? el.textContent : null;
});

const goTo = (page, id) => page.locator(`#nav [data-page="${id}"]`).click();

// Makes the browser refuse to store the business database, as a full storage does, wherever the books
// are kept (IndexedDB or local storage); allowStorage undoes it.
async function refuseStorage(page) {
  await refuseWrites(page);
  return page.evaluate(key => {
    if (!window.__realSetItem) window.__realSetItem = Storage.prototype.setItem;
    const real = window.__realSetItem;
    Storage.prototype.setItem = function (k, v) {
      if (k === key) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return real.call(this, k, v);
    };
  }, KEYS.db);
}

async function allowStorage(page) {
  await allowWrites(page);
  return page.evaluate(() => { Storage.prototype.setItem = window.__realSetItem; });
}

// Presses the submit button of the form `form` and waits, five seconds at most, until the form has
// closed (stored) or the user was told something (refused): the books are written asynchronously.
async function submit(page, form) {
  const told = page.dialogs.length;
  await page.locator(`${form} [type=submit]`).click();
  for (let i = 0; i < 200 && page.dialogs.length === told && await page.locator(form).count(); i++) await page.waitForTimeout(25);
}

// Presses the settings page's Save and waits, five seconds at most, until the user was told the result.
async function saveSettings(page) {
  const told = page.dialogs.length;
  await page.locator('#saveSettings').click();
  for (let i = 0; i < 200 && page.dialogs.length === told; i++) await page.waitForTimeout(25);
}

// Waits, five seconds at most, until the page has shown `count` dialogs in all (a refused write tells
// the user once its transaction has failed).
async function told(page, count) {
  for (let i = 0; i < 200 && page.dialogs.length < count; i++) await page.waitForTimeout(25);
}

// Values of the open editor's inputs by id (file inputs left out).
const editorValues = page => page.locator('#modalRoot form').evaluate(f =>
  Object.fromEntries(Array.from(f.querySelectorAll('input:not([type=file]), select')).map(i => [i.id, i.value])));

// Replaces window.open in the page with a recorder: each call's arguments, and in the window it opens,
// `print` replaced before the window's own script can call it. Each print call records the document as
// it stood then.
function recordWindows(page, { blocked = false } = {}) {
  return page.evaluate(isBlocked => {
    const realOpen = window.open;
    window.opened = [];
    window.open = function (...args) {
      const entry = { args, printed: [] };
      window.opened.push(entry);
      if (isBlocked) return null;
      const win = realOpen.apply(window, args);
      win.print = () => entry.printed.push(win.document.documentElement.outerHTML);
      return win;
    };
  }, blocked);
}

module.exports = {
  tk, fixture, dataUrl, statCards, alertRows, projectCards, materialRows, badge, goTo,
  refuseStorage, allowStorage, submit, saveSettings, told, editorValues, recordWindows
};
