'use strict';
// The printed quotation: a pop-up window written in one piece, which starts printing itself.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storage } = require('./harness');
const { recordWindows } = require('./readers');

const app = setup();

const NOW = '2026-07-02T02:00:00+06:00';
const DAY = '2026-07-02';

const STYLE =
  'body{font-family:Arial,"Noto Sans Bengali";padding:30px;color:#111}' +
  'table{width:100%;border-collapse:collapse}' +
  'th,td{border:1px solid #aaa;padding:8px;text-align:left}' +
  'h2{margin:0}' +
  '.head{display:flex;justify-content:space-between;border-bottom:2px solid #111;padding-bottom:15px;margin-bottom:20px}' +
  '.sig{margin-top:60px;display:flex;justify-content:space-between}' +
  '.sig span{width:180px;border-top:1px solid #111;text-align:center;padding-top:6px}';

const DB = {
  settings: { company: 'Rahman <Builders> & "Sons"', phone: "01711-000'001", address: '<img src=x onerror="opener.hit=1">Sylhet', license: 'L-9' },
  estimates: [
    { id: 'EST-1', date: '2026-01-01', project: 'তালুকদার ভবন', item: 'RCC <b>কাজ</b>', unit: 'sft', qty: 4200, rate: 420, total: 1764000 },
    { id: 'EST-2', date: '2026-01-01', project: 'City Market', item: 'Brick', unit: 'sft', qty: 2.5, rate: 145, total: 'abc' },
    { id: 'EST-3', date: '2026-01-01', project: 'City Market', item: 'Tiles', unit: 'sft', qty: 1e21, rate: 190, total: '1900' }
  ]
};

async function openQuotation(t, lang, db = DB) {
  const page = await app.open(t, {
    signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', storage: { [KEYS.lang]: lang, [KEYS.db]: db }
  });
  await page.locator('#nav [data-page="estimates"]').click();
  await recordWindows(page);
  const mainBefore = await page.locator('#main').innerHTML();
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('#printEstimate').click()]);
  await popup.waitForLoadState();
  assert.equal(await page.locator('#main').innerHTML(), mainBefore, 'the main page does not change');
  return { page, popup, opened: await page.evaluate(() => window.opened) };
}

function cells(popup) {
  return popup.locator('table tr').evaluateAll(trs => trs.map(tr => Array.from(tr.cells, c => [c.tagName, c.colSpan, c.innerHTML])));
}

for (const lang of ['bn', 'en']) {
  test(`the quotation document, its rows and grand total, printed once when finished (${lang})`, async t => {
    const { page, popup, opened } = await openQuotation(t, lang);
    assert.equal(opened.length, 1);
    assert.deepEqual(opened[0].args, ['', '_blank', 'width=900,height=700']);
    assert.equal(opened[0].printed.length, 1, 'print is called by the document itself');
    assert.match(opened[0].printed[0], /Contractor Signature<\/span><\/div><script>/, 'the document was whole when print ran');

    const doc = await popup.evaluate(() => ({
      doctype: document.doctype,
      title: document.title,
      charset: document.characterSet,
      meta: document.head.querySelector('meta').outerHTML,
      style: document.head.querySelector('style').textContent,
      script: document.body.querySelector('script').textContent,
      bodyChildren: Array.from(document.body.children, e => e.tagName + (e.className ? '.' + e.className : '')),
      head: document.querySelector('.head').innerHTML,
      sig: document.querySelector('.sig').innerHTML,
      thead: document.querySelectorAll('thead').length,
      images: document.images.length
    }));
    assert.equal(doc.doctype, null, 'no document type line');
    assert.equal(doc.title, 'Quotation');
    assert.equal(doc.charset, 'UTF-8');
    assert.equal(doc.meta, '<meta charset="UTF-8">');
    assert.equal(doc.style, STYLE);
    assert.equal(doc.script, 'window.print()');
    assert.deepEqual(doc.bodyChildren, ['DIV.head', 'TABLE', 'DIV.sig', 'SCRIPT']);
    assert.equal(doc.head,
      '<div><h2>Rahman &lt;Builders&gt; &amp; "Sons"</h2><p>&lt;img src=x onerror="opener.hit=1"&gt;Sylhet<br>01711-000\'001</p></div>' +
      `<div><b>ESTIMATE / QUOTATION</b><br>${DAY}</div>`);
    assert.equal(doc.sig, '<span>Client Signature</span><span>Contractor Signature</span>');
    assert.equal(doc.thead, 0, 'no separate header section');
    assert.equal(doc.images, 0, 'settings texts are never markup');
    assert.equal(await page.evaluate(() => window.hit), undefined);

    const td = (html, span = 1) => ['TD', span, html];
    assert.deepEqual(await cells(popup), [
      ['Project', 'Work / Item', 'Qty', 'Unit', 'Rate', 'Total'].map(h => ['TH', 1, h]),
      [td('তালুকদার ভবন'), td('RCC &lt;b&gt;কাজ&lt;/b&gt;'), td('4200'), td('sft'), td('৳ ৪২০'), td('৳ ১৭,৬৪,০০০')],
      [td('City Market'), td('Brick'), td('2.5'), td('sft'), td('৳ ১৪৫'), td('৳ ০')],
      [td('City Market'), td('Tiles'), td('1000000000000000000000'), td('sft'), td('৳ ১৯০'), td('৳ ১,৯০০')],
      [td('<b>Grand Total</b>', 5), td('<b>৳ ১৭,৬৫,৯০০</b>')]
    ]);
    // Printing stores nothing: local storage holds the preferences (the books moved into IndexedDB).
    assert.deepEqual(Object.keys(await storage(page)).sort(), [KEYS.auth, KEYS.lang].sort());
  });
}

test('with no estimate lines: the header row and a zero grand total', async t => {
  const { popup } = await openQuotation(t, 'en', { estimates: [], settings: {} });
  assert.deepEqual(await popup.locator('tr').evaluateAll(trs => trs.map(tr => tr.textContent)),
    ['ProjectWork / ItemQtyUnitRateTotal', 'Grand Total৳ ০']);
  assert.equal(await popup.locator('.head').innerHTML(), `<div><h2></h2><p><br></p></div><div><b>ESTIMATE / QUOTATION</b><br>${DAY}</div>`);
});

test('a blocked pop-up does nothing and says nothing', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.db]: DB } });
  await page.locator('#nav [data-page="estimates"]').click();
  await recordWindows(page, { blocked: true });
  const mainBefore = await page.locator('#main').innerHTML();
  await page.locator('#printEstimate').click();
  await page.locator('#printEstimate').click();
  assert.equal((await page.evaluate(() => window.opened)).length, 2, 'each press asks for a window');
  assert.deepEqual(page.dialogs, []);
  assert.deepEqual(page.errors, []);
  assert.equal(page.context().pages().length, 1);
  assert.equal(await page.locator('#main').innerHTML(), mainBefore);
});
