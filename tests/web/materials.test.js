'use strict';
// The materials page: the stock table with its low and ok marks, search and category filter, the
// material editor with its picture, deletion, and the low-stock badge after every change.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storage, storedDB, storedText, committed } = require('./harness');
const { tk, fixture, dataUrl, materialRows, alertRows, badge, goTo, refuseStorage, submit, told, editorValues } = require('./readers');

const app = setup();

const NOW = '2026-07-10T06:00:00Z';

const material = (id, fields) => ({
  id, category: 'structure', nameBn: `মাল ${id}`, nameEn: `Stuff ${id}`, unit: 'bag', qty: 50, min: 10,
  buy: 100, rate: 120, supplier: 'Dealer', image: 'assets/cement.svg', note: '', ...fields
});

async function materialsPage(t, db, options = {}) {
  const seed = { [KEYS.lang]: options.lang || 'bn' };
  if (db) seed[KEYS.db] = db;
  const page = await app.open(t, { signedIn: true, store: false, ...options, storage: seed });
  await goTo(page, 'materials');
  return page;
}

const save = page => submit(page, '#materialForm');
const modalOpen = async page => (await page.locator('#modalRoot .modal').count()) === 1;
const names = async page => (await materialRows(page)).map(r => r.name);
// The low-stock list of the dashboard, as names.
const dashboardLow = async page => {
  await goTo(page, 'dashboard');
  const rows = await alertRows(page, 0);
  await goTo(page, 'materials');
  return rows.map(r => r[0]);
};

test('material table: cells, categories and the table\'s own low rule', async t => {
  const db = {
    materials: [
      material('A', { category: 'finish', nameBn: 'টাইলস', nameEn: 'Tiles', qty: 200, min: 200, unit: 'বর্গফুট', supplier: 'টাইল ডিলার', note: '২৪x২৪', buy: 92, rate: 105, image: 'assets/tiles.svg' }),
      material('B', { category: 'electric', qty: 201, min: 200, buy: 86000, rate: 88000 }),
      material('C', { category: 'plumbing', qty: 0, min: undefined }),
      material('D', { category: 'other', qty: '3', min: '', note: undefined }),
      material('E', { category: 'tools', qty: 'many', min: 5 }),
      material('F', { category: 'structure', qty: 0.5, min: 1, buy: '', rate: 'x' })
    ]
  };
  // [id, Bengali category, English category, mark class, mark text, buy, rate, note]
  const rows = [
    ['A', 'ফিনিশিং', 'Finishing', 'status low', '200 বর্গফুট', tk('92'), tk('105'), '২৪x২৪'],
    ['B', 'ইলেক্ট্রিক', 'Electrical', 'status ok', '201 bag', tk('86,000'), tk('88,000'), ''],
    ['C', 'প্লাম্বিং', 'Plumbing', 'status ok', '0 bag', tk('100'), tk('120'), ''],
    ['D', 'অন্যান্য', 'Other', 'status ok', '3 bag', tk('100'), tk('120'), ''],
    ['E', 'tools', 'tools', 'status ok', 'many bag', tk('100'), tk('120'), ''],
    ['F', 'স্ট্রাকচার', 'Structure', 'status low', '0.5 bag', tk('0'), tk('0'), '']
  ];
  const page = await materialsPage(t, db);
  for (const lang of ['bn', 'en']) {
    await page.locator(`.top-actions [data-lang="${lang}"]`).click();
    assert.deepEqual(await page.locator('#materialTable thead th').allTextContents(), lang === 'bn'
      ? ['ছবি', 'নাম', 'ক্যাটাগরি', 'সরবরাহকারী', 'পরিমাণ', 'ক্রয় দর', 'দর', 'অ্যাকশন']
      : ['Image', 'Name', 'Category', 'Supplier', 'Quantity', 'Buy Rate', 'Rate', 'Action']);
    const got = await materialRows(page);
    rows.forEach(([id, bn, en, cls, text, buy, rate, note], i) => {
      const m = db.materials[i];
      assert.deepEqual(got[i], {
        image: m.image, name: lang === 'bn' ? m.nameBn : m.nameEn, note, category: lang === 'bn' ? bn : en,
        supplier: m.supplier, mark: [cls, text], buy, rate, ids: [id, id]
      }, `${lang} ${id}`);
    });
  }
  assert.equal(await page.locator('#main .pagehead p').textContent(), 'Material images, stock, rates and suppliers');
  assert.equal(await page.locator('#addMaterial.primary').textContent(), '＋ Add Material');
  assert.deepEqual(await page.locator('#catFilter option').evaluateAll(os => os.map(o => [o.value, o.textContent])), [
    ['', 'All Categories'], ['structure', 'Structure'], ['finish', 'Finishing'], ['electric', 'Electrical'],
    ['plumbing', 'Plumbing'], ['other', 'Other']
  ]);

  // The low-stock list takes a missing or empty minimum as 0, so C (qty 0, no min) counts there.
  assert.equal(await badge(page), '3');
  assert.deepEqual(await dashboardLow(page), ['Tiles', 'Stuff C', 'Stuff F']);
});

test('search and category filter apply together and keep their values', async t => {
  const db = {
    materials: [
      material('1', { category: 'finish', nameEn: 'Floor Tiles', supplier: 'Glazeno Dealer' }),
      material('2', { category: 'finish', nameEn: 'Interior Paint', supplier: 'Chromela Paints' }),
      material('3', { category: 'structure', nameEn: 'Cement', supplier: 'Glazeno Dealer', note: 'fifty kg' }),
      material('4', { category: 'finish', nameEn: 'Door Wood', supplier: 'Timber', note: 'গর্জন কাঠ' }),
      material('5', { category: 'odd', nameEn: 'Odd One', supplier: 'Glazeno Dealer' })
    ]
  };
  // [name, category, typed text, expected English names]
  const cases = [
    ['finishing materials of one supplier', 'finish', 'glazeno', ['Floor Tiles']],
    ['cleared text shows all finishing', 'finish', '', ['Floor Tiles', 'Interior Paint', 'Door Wood']],
    ['supplier across categories', '', 'GLAZENO', ['Floor Tiles', 'Cement', 'Odd One']],
    ['the note is searched', '', 'fifty', ['Cement']],
    ['a Bengali note is searched', '', 'গর্জন', ['Door Wood']],
    ['across the English name and the supplier', '', 'paint chromela', ['Interior Paint']],
    ['a Bengali name part', '', 'মাল 2', ['Interior Paint']],
    ['nothing found', 'structure', 'paint', []],
    ['every category', '', '', ['Floor Tiles', 'Interior Paint', 'Cement', 'Door Wood', 'Odd One']]
  ];
  for (const [name, cat, text, expected] of cases) {
    await t.test(name, async t => {
      const page = await materialsPage(t, db, { lang: 'en' });
      await page.evaluate(() => { document.querySelector('#main h2').dataset.kept = '1'; });
      await page.locator('#catFilter').selectOption(cat);
      const field = page.locator('#materialSearch');
      await field.click();
      await field.pressSequentially(text);
      assert.deepEqual(await names(page), expected);
      assert.equal(await field.inputValue(), text);
      assert.equal(await page.locator('#catFilter').inputValue(), cat);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'materialSearch');
      assert.equal(await page.locator('#main h2[data-kept]').count(), 1, 'only the table is replaced');
      assert.equal(await page.locator('#materialTable thead th').count(), 8, 'an empty list keeps the header row');
    });
  }
});

test('filter: narrowing and widening move the drawn rows, in list order, with their buttons', async t => {
  const db = { materials: [material('1', { category: 'finish' }), material('2', { category: 'electric' }), material('3', { category: 'finish' })] };
  const page = await materialsPage(t, db, { lang: 'en' });
  await page.locator('#materialTable tbody tr').evaluateAll(trs => trs.forEach((tr, i) => { tr.dataset.drawn = String(i); }));
  const drawn = () => page.locator('#materialTable tbody tr').evaluateAll(trs => trs.map(tr => tr.dataset.drawn));
  await page.locator('#catFilter').selectOption('finish');
  assert.deepEqual(await drawn(), ['0', '2']);
  await page.locator('#materialSearch').fill('stuff 3');
  assert.deepEqual(await drawn(), ['2']);
  await page.locator('#materialSearch').fill('');
  await page.locator('#catFilter').selectOption('');
  assert.deepEqual(await drawn(), ['0', '1', '2'], 'the same rows come back in list order');
  await page.locator('#materialTable .editmaterial[data-id="2"]').click();
  assert.equal(await page.locator('#men').inputValue(), 'Stuff 2', 'a row put back keeps its button');
});

test('filter: a change of category keeps the text; the narrowed rows\' buttons work', async t => {
  const db = { materials: [material('1', { category: 'finish', supplier: 'Alpha' }), material('2', { category: 'electric', supplier: 'Alpha' }), material('3', { category: 'finish', supplier: 'Beta' })] };
  const page = await materialsPage(t, db, { lang: 'en' });
  await page.locator('#materialSearch').fill('alpha');
  assert.deepEqual(await names(page), ['Stuff 1', 'Stuff 2']);
  await page.locator('#catFilter').selectOption('electric');
  assert.deepEqual(await names(page), ['Stuff 2']);
  assert.equal(await page.locator('#materialSearch').inputValue(), 'alpha');
  await page.locator('#materialTable .editmaterial').click();
  assert.equal(await page.locator('#men').inputValue(), 'Stuff 2');
  await page.locator('#mqty').fill('1');
  await save(page);
  assert.equal(await page.locator('#materialSearch').inputValue(), '', 'a save draws the whole page');
  assert.equal(await page.locator('#catFilter').inputValue(), '');
  assert.deepEqual(await names(page), ['Stuff 1', 'Stuff 2', 'Stuff 3']);
});

test('material editor: a new material starts from its defaults and is low at once', async t => {
  const page = await materialsPage(t, { materials: [material('1')] }, { clock: NOW });
  assert.equal(await badge(page), null);
  await page.locator('#addMaterial').click();

  assert.equal(await page.locator('#modalRoot .modalhead h3').textContent(), 'ম্যাটেরিয়াল যোগ করুন');
  assert.deepEqual(await page.locator('#materialForm .formgrid > .field label').allTextContents(), [
    'বাংলা নাম', 'English Name', 'ক্যাটাগরি', 'সরবরাহকারী', 'ইউনিট', 'পরিমাণ', 'সর্বনিম্ন স্টক', 'ক্রয় দর', 'দর', 'বিবরণ', 'ছবি'
  ]);
  assert.deepEqual(await page.locator('#materialForm .formgrid > .field :is(input, select)').evaluateAll(els =>
    els.map(i => [i.id, i.type, i.required, i.step, i.accept || ''])), [
    ['mbn', 'text', true, '', ''], ['men', 'text', true, '', ''], ['mcat', 'select-one', false, undefined, ''],
    ['msupplier', 'text', false, '', ''], ['munit', 'text', false, '', ''], ['mqty', 'number', false, '', ''],
    ['mmin', 'number', false, '', ''], ['mbuy', 'number', false, '', ''], ['mrate', 'number', false, '', ''],
    ['mnote', 'text', false, '', ''], ['mimg', 'file', false, '', 'image/*']
  ]);
  assert.deepEqual(await page.locator('#mcat option').evaluateAll(os => os.map(o => [o.value, o.textContent])), [
    ['structure', 'স্ট্রাকচার'], ['finish', 'ফিনিশিং'], ['electric', 'ইলেক্ট্রিক'], ['plumbing', 'প্লাম্বিং'], ['other', 'অন্যান্য']
  ]);
  assert.deepEqual(await editorValues(page), {
    mbn: '', men: '', mcat: 'structure', msupplier: '', munit: 'পিস', mqty: '0', mmin: '5', mbuy: '0', mrate: '0', mnote: ''
  });
  assert.equal(await page.locator('#mprev.previewimg').getAttribute('src'), 'assets/cement.svg');

  await page.locator('#mbn').fill('বালু ');
  await page.locator('#men').fill('Sand & Co');
  await page.locator('#mcat').selectOption('other');
  await page.locator('#mimg').setInputFiles(fixture('site-red.png'));
  await page.waitForFunction(() => document.querySelector('#mprev').src.startsWith('data:'));
  await save(page);

  assert.equal(await modalOpen(page), false);
  const stored = (await storedDB(page)).materials;
  assert.match(stored[1].id, new RegExp(`^M${Date.parse(NOW)}-[0-9a-z]{6}$`));
  assert.deepEqual(stored[1], {
    id: stored[1].id, category: 'other', nameBn: 'বালু ', nameEn: 'Sand & Co', unit: 'পিস', qty: 0, min: 5,
    buy: 0, rate: 0, supplier: '', image: dataUrl('site-red.png'), note: ''
  });
  assert.deepEqual(Object.keys(stored[1]), ['id', 'category', 'nameBn', 'nameEn', 'unit', 'qty', 'min', 'buy', 'rate', 'supplier', 'image', 'note']);
  assert.equal(await badge(page), '1');
  const rows = await materialRows(page);
  assert.deepEqual([rows[1].name, rows[1].mark, rows[1].image.slice(0, 22)], ['বালু ', ['status low', '0 পিস'], 'data:image/png;base64,']);
});

test('material editor: editing replaces in place; empty numbers save 0; the badge follows', async t => {
  const db = { materials: [material('1'), material('2', { qty: 3, min: 10, note: 'পুরনো' }), material('3')] };
  const page = await materialsPage(t, db, { lang: 'en' });
  assert.equal(await badge(page), '1');
  await page.locator('#materialTable .editmaterial[data-id="2"]').click();
  assert.equal(await page.locator('#modalRoot .modalhead h3').textContent(), 'Edit');
  assert.deepEqual(await editorValues(page), {
    mbn: 'মাল 2', men: 'Stuff 2', mcat: 'structure', msupplier: 'Dealer', munit: 'bag', mqty: '3', mmin: '10',
    mbuy: '100', mrate: '120', mnote: 'পুরনো'
  });
  await page.locator('#mqty').fill('11');
  await page.locator('#mbuy').fill('');
  await page.locator('#mcat').selectOption('plumbing');
  await save(page);
  const stored = await storedDB(page);
  assert.deepEqual(stored.materials.map(m => m.id), ['1', '2', '3']);
  assert.deepEqual(stored.materials[1], material('2', { qty: 11, buy: 0, category: 'plumbing', note: 'পুরনো' }));
  assert.equal(await badge(page), null);
  assert.equal((await materialRows(page))[1].category, 'Plumbing');
});

test('material editor: an unknown category shows no choice and saves an empty category', async t => {
  const db = { materials: [material('1', { category: 'tools' })] };
  const page = await materialsPage(t, db, { lang: 'en' });
  assert.equal((await materialRows(page))[0].category, 'tools');
  await page.locator('#materialTable .editmaterial').click();
  assert.equal(await page.locator('#mcat').evaluate(s => s.selectedIndex), -1);
  await save(page);
  assert.equal((await storedDB(page)).materials[0].category, '');
  assert.equal((await materialRows(page))[0].category, '');
});

test('material editor: the browser\'s checks refuse what is not allowed', async t => {
  const cases = [
    ['empty Bengali name', 'mbn', ''],
    ['empty English name', 'men', ''],
    ['quantity with a fraction', 'mqty', '12.5'],
    ['minimum with a fraction', 'mmin', '0.5'],
    ['buy rate with a fraction', 'mbuy', '1.25'],
    ['rate with a fraction', 'mrate', '99.9']
  ];
  for (const [name, id, value] of cases) {
    await t.test(name, async t => {
      const db = { materials: [material('1')] };
      const page = await materialsPage(t, db);
      const seeded = await storedText(page);
      await page.locator('#materialTable .editmaterial').click();
      await page.locator('#' + id).fill(value);
      await save(page);
      assert.equal(await modalOpen(page), true);
      assert.equal(await storedText(page), seeded, 'nothing stored changed');
    });
  }
});

test('material editor: cancel and close change nothing, even after a picture was chosen', async t => {
  for (const button of ['.close2', '.close']) {
    await t.test(button, async t => {
      const db = { materials: [material('1', { image: 'assets/rod.svg' })] };
      const page = await materialsPage(t, db);
      const seeded = await storedText(page);
      await page.locator('#materialTable .editmaterial').click();
      await page.locator('#mqty').fill('0');
      await page.locator('#mimg').setInputFiles(fixture('site-blue.png'));
      await page.waitForFunction(() => document.querySelector('#mprev').src.startsWith('data:'));
      await page.locator('#modalRoot ' + button).click();
      await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');
      assert.equal(await storedText(page), seeded, 'nothing stored changed');
      assert.equal((await materialRows(page))[0].image, 'assets/rod.svg');
      assert.equal(await badge(page), null);
    });
  }
});

test('delete: the last low material takes the badge with it; all with the id go', async t => {
  const db = { materials: [material('1'), material('LOW', { qty: 1 }), material('LOW', { qty: 100 }), material('2')] };
  const page = await materialsPage(t, db);
  assert.equal(await badge(page), '1');
  await page.locator('#materialTable .delmaterial[data-id="LOW"]').first().click();
  assert.deepEqual(page.dialogs, [{ type: 'confirm', message: 'Delete material?' }]);
  assert.equal(await badge(page), null);
  assert.deepEqual(await names(page), ['মাল 1', 'মাল 2']);
  assert.deepEqual((await storedDB(page)).materials.map(m => m.id), ['1', '2']);
});

test('delete: declined, nothing happens', async t => {
  const db = { materials: [material('1', { qty: 0 })] };
  const page = await materialsPage(t, db, { lang: 'en', dialogs: 'dismiss' });
  const seeded = await storedText(page);
  await page.locator('#materialTable .delmaterial').click();
  assert.deepEqual(page.dialogs, [{ type: 'confirm', message: 'Delete material?' }]);
  assert.equal(await storedText(page), seeded, 'nothing stored changed');
  assert.equal(await badge(page), '1');
  assert.equal((await materialRows(page)).length, 1);
});

test('storage refuses the save or the delete: the editor keeps what was typed, nothing stored is lost', async t => {
  const db = { materials: [material('1', { qty: 1 })] };
  const page = await materialsPage(t, db);
  const before = await storedText(page);
  await refuseStorage(page);

  await page.locator('#addMaterial').click();
  await page.locator('#mbn').fill('ছবি সহ');
  await page.locator('#men').fill('With photo');
  await page.locator('#mqty').fill('2');
  await page.locator('#mimg').setInputFiles(fixture('site-blue.png'));
  await page.waitForFunction(() => document.querySelector('#mprev').src.startsWith('data:'));
  const typed = await editorValues(page);
  await save(page);
  assert.deepEqual(page.dialogs, [{ type: 'alert', message: 'Not saved: browser storage is full' }]);
  assert.equal(await modalOpen(page), true);
  assert.deepEqual(await editorValues(page), typed);
  assert.equal(await page.locator('#mprev').getAttribute('src'), dataUrl('site-blue.png'));
  assert.equal(await storedText(page), before);
  assert.equal(await badge(page), '1', 'the unsaved low material is not counted');
  await page.locator('#modalRoot .close2').click();

  await page.locator('#materialTable .delmaterial').click();
  await told(page, 3);
  assert.deepEqual(page.dialogs.map(d => d.message), ['Not saved: browser storage is full', 'Delete material?', 'Not saved: browser storage is full']);
  assert.equal(await storedText(page), before);
  await goTo(page, 'materials');
  assert.deepEqual(await names(page), ['মাল 1']);
  assert.equal(await badge(page), '1');
});
