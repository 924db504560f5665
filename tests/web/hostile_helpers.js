'use strict';
// Shared by the hostile-input tests: the markup payloads, a database that carries one text in every
// field, and an in-page tour of every page, editor, quick-add form and the printed quotation.

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { sleep, SLOW_LIMIT } = require('./harness');

const PAYLOADS = JSON.parse(fs.readFileSync(path.join(__dirname, 'fixtures', 'markup_payloads.json'), 'utf8'));

const PAGE_IDS = ['dashboard', 'projects', 'clients', 'estimates', 'materials', 'siteStock', 'purchase', 'workers',
  'suppliers', 'payments', 'expenses', 'reports', 'backup', 'settings'];

// Ledger collections with their page ids.
const LEDGERS = [['clients', 'clients'], ['estimates', 'estimates'], ['purchase', 'purchases'],
  ['workers', 'workers'], ['suppliers', 'suppliers'], ['payments', 'payments'], ['expenses', 'expenses']];

// A database with one record per collection in which every text field (ids, dates, pictures and
// category keys included) holds `s`; the numbers are small and fixed, the material is low.
function textDB(s) {
  return {
    projects: [{ id: s, nameBn: s, nameEn: s, client: s, phone: s, location: s, contract: 9, received: 3, start: s, end: s, progress: 3, status: s, image: s, note: s }],
    materials: [{ id: s, category: s, nameBn: s, nameEn: s, unit: s, qty: 1, min: 5, buy: 3, rate: 3, supplier: s, image: s, note: s }],
    clients: [{ id: s, date: s, name: s, phone: s, address: s, project: s, contract: 3, paid: 3, due: 3 }],
    estimates: [{ id: s, date: s, project: s, item: s, unit: s, qty: 3, rate: 3, total: 9 }],
    purchases: [{ id: s, date: s, project: s, supplier: s, material: s, qty: 3, unit: s, rate: 3, total: 9, paid: 3 }],
    workers: [{ id: s, date: s, name: s, phone: s, role: s, project: s, daily: 3, present: 3, paid: 3, due: 3 }],
    suppliers: [{ id: s, date: s, name: s, phone: s, category: s, due: 3 }],
    payments: [{ id: s, date: s, project: s, type: s, party: s, amount: 3, method: s, note: s }],
    expenses: [{ id: s, date: s, project: s, category: s, note: s, amount: 3 }],
    settings: { company: s, phone: s, address: s, license: s },
    [s]: s
  };
}

// Runs in the page. Visits, in each language of `langs`, every page of the navigation, the project
// and material editors of the first record, the quick-add form of every ledger and the two search
// fields (typing `query`), and in the first language the printed quotation, all through the page's own
// controls. For each view it returns the element tree's shape (tag and attribute names only, no
// values), the texts of selected elements (input values and picture sources for inputs and pictures)
// and how many of them are hidden. Uncaught errors and any `__pwned` flag (page or print window) are
// reported.
async function tourInPage({ pageIds, ledgers, query, langs }) {
  const $ = s => document.querySelector(s);
  const shape = el => el.tagName + '[' + Array.from(el.attributes, a => a.name).sort().join(',') + '](' +
    Array.from(el.children, shape).join('') + ')';
  const read = el => (el.tagName === 'INPUT' || el.tagName === 'SELECT') ? el.value
    : el.tagName === 'IMG' ? el.getAttribute('src') : el.textContent;
  const errors = [];
  const onError = e => errors.push(String(e.message || e.reason));
  window.addEventListener('error', onError);
  const popups = [];
  const realOpen = window.open;
  window.open = function (...args) {
    const win = realOpen.apply(window, args);
    if (win) {
      win.print = () => {};
      popups.push(win);
    }
    return win;
  };
  const view = (root, selectors) => ({
    shape: root ? shape(root) : null,
    texts: Object.fromEntries(Object.entries(selectors).map(([name, sel]) =>
      [name, root ? Array.from(root.querySelectorAll(sel), read) : null])),
    hidden: Object.values(selectors).flatMap(sel => root ? Array.from(root.querySelectorAll(sel)) : [])
      // A field the form hides until it applies (the payment's measured bill) is hidden on purpose.
      .filter(el => el.tagName !== 'INPUT' && el.tagName !== 'SELECT' && el.tagName !== 'IMG' && !el.closest('.field.hidden') &&
        !el.checkVisibility({ opacityProperty: true, visibilityProperty: true })).length
  });
  const go = id => $(`#nav [data-page="${id}"]`).click();
  const views = {};
  try {
    for (const lang of langs) {
      $(`.top-actions [data-lang="${lang}"]`).click();
      const v = views[lang] = {};
      for (const id of pageIds) {
        go(id);
        v[id] = view($('#main'), {
          cardName: '.project-card h4', cardLine: '.project-card .body > p:first-of-type',
          alertTitle: '.alert b', alertLine: '.alert small', picture: 'img', cell: 'tbody td',
          field: '.formgrid input'
        });
      }
      go('projects');
      const search = $('#projectSearch');
      search.value = query;
      search.dispatchEvent(new Event('input', { bubbles: true }));
      v.projectSearch = view($('#main'), { cardName: '.project-card h4' });
      go('projects');
      const edit = $('#main .editproject');
      if (edit) {
        edit.click();
        v.projectEditor = view($('#modalRoot'), { title: 'h3', field: 'input:not([type=file])', picture: 'img' });
        $('#modalRoot .close').click();
      }
      go('materials');
      const msearch = $('#materialSearch');
      msearch.value = query;
      msearch.dispatchEvent(new Event('input', { bubbles: true }));
      v.materialSearch = view($('#main'), { name: '#materialTable tbody b' });
      go('materials');
      const medit = $('#main .editmaterial');
      if (medit) {
        medit.click();
        v.materialEditor = view($('#modalRoot'), { title: 'h3', field: 'input:not([type=file]), select', picture: 'img' });
        $('#modalRoot .close').click();
      }
      for (const [id, list] of ledgers) {
        go(id);
        $(`[data-addsimple="${list}"]`).click();
        v['quickAdd:' + list] = view($('#modalRoot'), { label: 'label' });
        $('#modalRoot .close').click();
      }
      if (lang !== langs[0]) continue;
      // The quotation is English in both languages: printed once.
      go('estimates');
      $('#printEstimate').click();
      const win = popups.pop();
      v.quotation = view(win && win.document.body, { company: 'h2', lines: '.head p', cell: 'td' });
      if (win) {
        if (win.__pwned !== undefined) errors.push('print window flag: ' + win.__pwned);
        win.close();
      }
    }
  } finally {
    window.open = realOpen;
    window.removeEventListener('error', onError);
  }
  // Handlers that would need a pointer or focus get both, on every element that was drawn.
  for (const el of document.querySelectorAll('#main *, #modalRoot *')) {
    for (const type of ['mouseover', 'focus', 'toggle', 'load', 'error']) el.dispatchEvent(new Event(type));
  }
  await new Promise(r => setTimeout(r, 50));
  return { views, errors, pwned: window.__pwned === undefined ? null : String(window.__pwned) };
}

function tour(page, { query = '', langs = ['bn', 'en'] } = {}) {
  return page.evaluate(tourInPage, { pageIds: PAGE_IDS, ledgers: LEDGERS, query, langs });
}

// Chooses `content` (text or bytes) in the restore field through the browser and waits for the one
// alert that ends the restore; returns its message.
async function restoreFile(page, content, name = 'backup.json') {
  const count = page.dialogs.length;
  const buffer = Buffer.isBuffer(content) ? content : Buffer.from(content, 'utf8');
  // A 20 MB file can take long to hand over on a busy machine.
  await page.locator('#restoreFile').setInputFiles({ name, mimeType: 'application/json', buffer }, { timeout: SLOW_LIMIT });
  for (const end = Date.now() + SLOW_LIMIT; Date.now() < end && page.dialogs.length === count;) await sleep(25);
  if (page.dialogs.length !== count + 1) throw new Error('restore ended without exactly one alert');
  return page.dialogs.at(-1).message;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A PNG picture of `width` x `height` pixels of seeded noise, which does not compress: about
// 3 x width x height bytes.
function noisePng(width, height, seed = 1) {
  let a = seed >>> 0;
  const next = () => {
    a = (Math.imul(a, 1664525) + 1013904223) >>> 0;
    return a >>> 24;
  };
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let i = 0; i < raw.length; i++) raw[i] = i % (width * 3 + 1) === 0 ? 0 : next();
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

module.exports = { PAYLOADS, PAGE_IDS, LEDGERS, textDB, tour, restoreFile, noisePng };
