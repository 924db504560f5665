'use strict';
// The projects page: cards, search, the project editor with its picture, deletion, and a save that
// storage refuses.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storage, storedDB, storedText, committed, refuseWrites, allowWrites } = require('./harness');
const { tk, fixture, dataUrl, projectCards, goTo, refuseStorage, allowStorage, submit, told, editorValues } = require('./readers');

const app = setup();

const NOW = '2026-07-10T06:00:00Z';
const TODAY = '2026-07-10';

const project = (id, fields) => ({
  id, nameBn: `প্রকল্প ${id}`, nameEn: `Project ${id}`, client: 'Karim', phone: '017', location: 'Sylhet',
  contract: 1000, received: 0, start: '2026-01-01', end: '', progress: 10, status: 'চলমান',
  image: 'assets/project-house.svg', note: '', ...fields
});

// Opens the projects page on a seeded database.
async function projectsPage(t, db, options = {}) {
  const seed = { [KEYS.lang]: options.lang || 'bn' };
  if (db) seed[KEYS.db] = db;
  const page = await app.open(t, { signedIn: true, store: false, ...options, storage: seed });
  await goTo(page, 'projects');
  return page;
}

const save = page => submit(page, '#projectForm');
const modalOpen = async page => (await page.locator('#modalRoot .modal').count()) === 1;

test('project cards: picture, client and place, capped bar, progress, contract and due', async t => {
  const db = {
    projects: [
      project('A', { nameBn: 'আবাসিক', nameEn: 'House', client: 'Karim', location: 'Sylhet', contract: 500000, received: 200000, progress: 40, image: 'assets/project-villa.svg' }),
      project('B', { progress: 120, contract: 9800000, received: 0 }),
      project('C', { progress: -20 }),
      project('D', { contract: '1500', received: 2000, progress: '55' }),
      project('E', { contract: 'a lot', received: undefined, progress: undefined, client: undefined })
    ]
  };
  const cases = [
    ['A', 'আবাসিক', 'House', 'assets/project-villa.svg', 'Karim • Sylhet', '40%', tk('5,00,000'), tk('3,00,000'), 40],
    ['B', 'প্রকল্প B', 'Project B', 'assets/project-house.svg', 'Karim • Sylhet', '120%', tk('98,00,000'), tk('98,00,000'), 100],
    ['C', 'প্রকল্প C', 'Project C', 'assets/project-house.svg', 'Karim • Sylhet', '-20%', tk('1,000'), tk('1,000'), 0],
    ['D', 'প্রকল্প D', 'Project D', 'assets/project-house.svg', 'Karim • Sylhet', '55%', tk('1,500'), tk('-500'), 55],
    ['E', 'প্রকল্প E', 'Project E', 'assets/project-house.svg', ' • Sylhet', '%', tk('0'), tk('0'), 0]
  ];
  const page = await projectsPage(t, db);
  for (const lang of ['bn', 'en']) {
    await page.locator(`.top-actions [data-lang="${lang}"]`).click();
    const words = lang === 'bn' ? ['অগ্রগতি', 'চুক্তিমূল্য', 'বকেয়া', 'এডিট', 'মুছুন', 'প্রজেক্টের হিসাব'] : ['Progress', 'Contract Value', 'Due', 'Edit', 'Delete', 'Project account'];
    const cards = await projectCards(page);
    assert.equal(cards.length, cases.length);
    cases.forEach(([id, bn, en, image, line, progress, contract, due, bar], i) => {
      assert.deepEqual(cards[i], {
        image,
        name: lang === 'bn' ? bn : en,
        lines: [line, `${words[0]}: ${progress} • ${words[1]}: ${contract}`, `${words[2]}: ${due}`],
        bar,
        ids: [['ghost projectAccount', id, words[5]], ['ghost editproject', id, words[3]], ['danger delproject', id, words[4]]]
      }, `${lang} ${id}`);
    });
  }
  assert.equal(await page.locator('#main .pagehead h2').textContent(), 'Projects');
  assert.equal(await page.locator('#main .pagehead p').textContent(), 'Track project image, contract, progress and payments');
  assert.equal(await page.locator('#addProject.primary').textContent(), '＋ Add Project');
  assert.equal(await page.locator('#projectSearch.search').getAttribute('placeholder'), 'Search...');
});

test('search narrows the cards across the four joined fields and keeps the field', async t => {
  const db = {
    projects: [
      project('1', { nameBn: 'রহিম ভবন', nameEn: 'Rahim Tower', client: 'Abdul Karim', location: 'Sylhet' }),
      project('2', { nameBn: 'সিটি মার্কেট', nameEn: 'City Market', client: 'City Developers', location: 'Dhaka' }),
      project('3', { nameBn: 'ডুপ্লেক্স', nameEn: 'Duplex', client: 'Shafiq', location: 'Sreemangal' })
    ]
  };
  const cases = [
    ['lower case finds capitals', 'en', 'tower', ['Rahim Tower']],
    ['a capital query is lower-cased', 'en', 'CITY', ['City Market']],
    ['part of a Bengali name, English page', 'en', 'ভবন', ['Rahim Tower']],
    ['part of a Bengali name, Bengali page', 'bn', 'ভবন', ['রহিম ভবন']],
    ['across client and location', 'en', 'karim sylhet', ['Rahim Tower']],
    ['across English name and client', 'en', 'tower abdul', ['Rahim Tower']],
    ['not trimmed', 'en', 'dhaka ', []],
    ['no match leaves an empty grid', 'en', 'zzz', []],
    ['empty query keeps every project', 'en', '', ['Rahim Tower', 'City Market', 'Duplex']]
  ];
  for (const [name, lang, query, expected] of cases) {
    await t.test(name, async t => {
      const page = await projectsPage(t, db, { lang });
      await page.evaluate(() => { document.querySelector('#main h2').dataset.kept = '1'; });
      const field = page.locator('#projectSearch');
      await field.click();
      await field.pressSequentially(query);
      if (query === '') await field.dispatchEvent('input');
      assert.deepEqual((await projectCards(page)).map(c => c.name), expected);
      assert.equal(await page.locator('#main .panel .project-grid').count(), 1);
      assert.equal(await field.inputValue(), query);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'projectSearch');
      assert.equal(await page.locator('#main h2[data-kept]').count(), 1, 'only the grid is replaced');
    });
  }
});

test('search: the narrowed cards work; a save draws the whole page again', async t => {
  const db = { projects: [project('1', { nameEn: 'Alpha' }), project('2', { nameEn: 'Beta' })] };
  const page = await projectsPage(t, db, { lang: 'en' });
  await page.locator('#projectSearch').fill('beta');
  await page.locator('#main .editproject').click();
  assert.equal(await page.locator('#pren').inputValue(), 'Beta');
  await page.locator('#pren').fill('Beta Two');
  await save(page);
  assert.equal(await page.locator('#projectSearch').inputValue(), '');
  assert.deepEqual((await projectCards(page)).map(c => c.name), ['Alpha', 'Beta Two']);
});

test('project editor: a new project starts from its defaults and is appended', async t => {
  const db = { projects: [project('1')] };
  const page = await projectsPage(t, db, { clock: NOW });
  await page.locator('#addProject').click();

  assert.equal(await page.locator('#modalRoot .modalhead h3').textContent(), 'প্রজেক্ট যোগ করুন');
  assert.deepEqual(await page.locator('#projectForm .formgrid > .field label').allTextContents(), [
    'বাংলা নাম', 'English Name', 'ক্লায়েন্ট', 'মোবাইল', 'লোকেশন', 'চুক্তিমূল্য', 'প্রাপ্ত টাকা', 'শুরু', 'শেষ',
    'অগ্রগতি %', 'অবস্থা', 'বিবরণ', 'ম্যাটেরিয়াল বাজেট', 'শ্রমিক বাজেট', 'অন্যান্য বাজেট', 'সাব-কন্ট্রাক্ট বাজেট', 'ছবি'
  ]);
  assert.deepEqual(await page.locator('#projectForm .formgrid > .field input').evaluateAll(els =>
    els.map(i => [i.id, i.type, i.required, i.min, i.max, i.step, i.accept])), [
    ['prbn', 'text', true, '', '', '', ''], ['pren', 'text', true, '', '', '', ''], ['prclient', 'text', true, '', '', '', ''],
    ['prphone', 'text', false, '', '', '', ''], ['prloc', 'text', false, '', '', '', ''],
    ['prcontract', 'number', false, '', '', '', ''], ['prreceived', 'number', false, '', '', '', ''],
    ['prstart', 'date', false, '', '', '', ''], ['prend', 'date', false, '', '', '', ''],
    ['prprogress', 'number', false, '0', '100', '', ''], ['prstatus', 'text', false, '', '', '', ''],
    ['prnote', 'text', false, '', '', '', ''], ['prbudgetMaterials', 'number', false, '0', '', '', ''],
    ['prbudgetLabour', 'number', false, '0', '', '', ''], ['prbudgetOther', 'number', false, '0', '', '', ''],
    ['budgetSubcontract', 'number', false, '0', '', '', ''], ['primg', 'file', false, '', '', '', 'image/*']
  ]);
  assert.deepEqual(await editorValues(page), {
    prbn: '', pren: '', prclient: '', prphone: '', prloc: '', prcontract: '0', prreceived: '0',
    prstart: TODAY, prend: '', prprogress: '0', prstatus: 'চলমান', prnote: '',
    prbudgetMaterials: '0', prbudgetLabour: '0', prbudgetOther: '0', budgetSubcontract: '0'
  });
  assert.equal(await page.locator('#prprev.previewimg').getAttribute('src'), 'assets/project-house.svg');
  assert.deepEqual(await page.locator('#projectForm .toolbar button').evaluateAll(els => els.map(b => [b.type, b.className, b.textContent])),
    [['submit', 'primary', 'সেইভ'], ['button', 'ghost close2', 'বাতিল']]);

  await page.locator('#prbn').fill('  নতুন ভবন ');
  await page.locator('#pren').fill('New <House>');
  await page.locator('#prclient').fill('Rahim & Sons');
  await page.locator('#prcontract').fill('');
  await page.locator('#prreceived').fill('-250');
  await page.locator('#prprogress').fill('100');
  await page.locator('#primg').setInputFiles(fixture('site-red.png'));
  await page.waitForFunction(() => document.querySelector('#prprev').src.startsWith('data:'));
  await save(page);

  assert.equal(await modalOpen(page), false);
  const stored = (await storedDB(page)).projects;
  assert.equal(stored.length, 2);
  assert.match(stored[1].id, new RegExp(`^PRJ-${Date.parse(NOW)}-[0-9a-z]{6}$`));
  assert.deepEqual(stored[1], {
    id: stored[1].id, nameBn: '  নতুন ভবন ', nameEn: 'New <House>', client: 'Rahim & Sons', phone: '',
    location: '', contract: 0, received: -250, start: TODAY, end: '', progress: 100, status: 'চলমান',
    image: dataUrl('site-red.png'), note: '', budgetMaterials: 0, budgetLabour: 0, budgetOther: 0, budgetSubcontract: 0
  });
  assert.deepEqual(Object.keys(stored[1]), ['id', 'nameBn', 'nameEn', 'client', 'phone', 'location', 'contract',
    'received', 'start', 'end', 'progress', 'status', 'image', 'note', 'budgetMaterials', 'budgetLabour', 'budgetOther', 'budgetSubcontract']);
  const cards = await projectCards(page);
  assert.deepEqual(cards.map(c => [c.name, c.image.slice(0, 22)]),
    [['প্রকল্প 1', 'assets/project-house.s'], ['  নতুন ভবন ', 'data:image/png;base64,']]);
  assert.deepEqual(cards[1].lines.slice(1), [`অগ্রগতি: 100% • চুক্তিমূল্য: ${tk('0')}`, `বকেয়া: ${tk('250')}`]);
});

test('project editor: editing replaces the record in its place', async t => {
  const db = { projects: [project('1'), project('2', { end: '2027-01-31', note: 'পুরনো' }), project('3')], purchases: [{ id: 'U', project: 'প্রকল্প 2', total: 5 }] };
  const page = await projectsPage(t, db, { lang: 'en' });
  await page.locator('#main .editproject[data-id="2"]').click();
  assert.equal(await page.locator('#modalRoot .modalhead h3').textContent(), 'Edit');
  assert.deepEqual(await editorValues(page), {
    prbn: 'প্রকল্প 2', pren: 'Project 2', prclient: 'Karim', prphone: '017', prloc: 'Sylhet', prcontract: '1000',
    prreceived: '0', prstart: '2026-01-01', prend: '2027-01-31', prprogress: '10', prstatus: 'চলমান', prnote: 'পুরনো',
    prbudgetMaterials: '0', prbudgetLabour: '0', prbudgetOther: '0', budgetSubcontract: '0'
  });
  await page.locator('#prbn').fill('নতুন নাম');
  await page.locator('#prend').fill('');
  await page.locator('#prstart').fill('2026-02-03');
  await page.locator('#prstatus').fill('শেষ পর্যায়');
  await page.locator('#prprogress').fill('95');
  await save(page);

  const stored = await storedDB(page);
  assert.deepEqual(stored.projects.map(p => p.id), ['1', '2', '3']);
  assert.deepEqual(stored.projects[1], project('2', {
    nameBn: 'নতুন নাম', start: '2026-02-03', end: '', progress: 95, status: 'শেষ পর্যায়', note: 'পুরনো', budgetMaterials: 0, budgetLabour: 0, budgetOther: 0, budgetSubcontract: 0
  }));
  assert.deepEqual(stored.purchases, [{ id: 'U', project: 'নতুন নাম', total: 5 }], 'the rename carries to the purchase that names the project');
  assert.deepEqual((await projectCards(page)).map(c => c.name), ['Project 1', 'Project 2', 'Project 3']);
});

test('project editor: a record with an empty Bengali name opens as a new one, yet Save replaces it', async t => {
  const db = { projects: [project('1'), project('X', { nameBn: '' })] };
  const page = await projectsPage(t, db, { lang: 'en' });
  await page.locator('#main .editproject[data-id="X"]').click();
  assert.equal(await page.locator('#modalRoot .modalhead h3').textContent(), 'Add Project');
  await save(page);
  assert.equal(await modalOpen(page), true, 'the empty Bengali name is refused');
  await page.locator('#prbn').fill('নাম');
  await save(page);
  assert.deepEqual((await storedDB(page)).projects.map(p => [p.id, p.nameBn]), [['1', 'প্রকল্প 1'], ['X', 'নাম']]);
});

test('project editor: the browser\'s checks refuse what is not allowed', async t => {
  const cases = [
    ['empty Bengali name', 'prbn', ''],
    ['empty English name', 'pren', ''],
    ['empty client', 'prclient', ''],
    ['contract with a fraction', 'prcontract', '12.5'],
    ['received with a fraction', 'prreceived', '0.5'],
    ['progress above 100', 'prprogress', '101'],
    ['progress below 0', 'prprogress', '-1'],
    ['a negative budget', 'prbudgetLabour', '-5'],
    ['progress 120 kept from restored data', null, null]
  ];
  for (const [name, id, value] of cases) {
    await t.test(name, async t => {
      const page = await projectsPage(t, { projects: [project('1', { progress: 120 })] });
      const seeded = await storedText(page);
      await page.locator('#main .editproject').click();
      if (id) {
        await page.locator('#prprogress').fill('50');
        await page.locator('#' + id).fill(value);
      }
      await save(page);
      assert.equal(await modalOpen(page), true);
      assert.equal(await page.locator('#projectForm').evaluate(f => f.checkValidity()), false);
      assert.equal(await storedText(page), seeded, 'nothing stored changed');
    });
  }
});

test('project editor: cancel and close change nothing, even after a picture was chosen', async t => {
  for (const button of ['.close2', '.close']) {
    await t.test(button, async t => {
      const db = { projects: [project('1', { image: 'assets/project-market.svg' })] };
      const page = await projectsPage(t, db);
      const seeded = await storedText(page);
      await page.locator('#main .editproject').click();
      await page.locator('#prbn').fill('বদল');
      await page.locator('#primg').setInputFiles(fixture('site-red.png'));
      await page.waitForFunction(() => document.querySelector('#prprev').src.startsWith('data:'));
      await page.locator('#modalRoot ' + button).click();
      await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');
      assert.equal(await storedText(page), seeded, 'nothing stored changed');
      assert.deepEqual((await projectCards(page)).map(c => [c.name, c.image]), [['প্রকল্প 1', 'assets/project-market.svg']]);
      await page.locator('#main .editproject').click();
      assert.equal(await page.locator('#prbn').inputValue(), 'প্রকল্প 1');
      assert.equal(await page.locator('#prprev').getAttribute('src'), 'assets/project-market.svg');
    });
  }
});

test('project editor: a picture read that ends late is dropped', async t => {
  const db = { projects: [project('1', { image: 'assets/project-market.svg' })] };
  const page = await projectsPage(t, db);
  // Reads wait until the test lets them go, in any order.
  await page.evaluate(() => {
    const real = FileReader.prototype.readAsDataURL;
    window.heldReads = [];
    window.readsDone = 0;
    FileReader.prototype.readAsDataURL = function (blob) {
      this.addEventListener('loadend', () => { window.readsDone += 1; });
      window.heldReads.push(() => real.call(this, blob));
    };
  });
  const release = (i, done) => page.evaluate(async ([n, d]) => {
    window.heldReads[n]();
    while (window.readsDone < d) await new Promise(r => setTimeout(r, 10));
  }, [i, done]);

  // A later choice wins over an earlier read that ends after it.
  await page.locator('#main .editproject').click();
  await page.locator('#primg').setInputFiles(fixture('site-red.png'));
  await page.locator('#primg').setInputFiles(fixture('site-blue.png'));
  await release(1, 1);
  assert.equal(await page.locator('#prprev').getAttribute('src'), dataUrl('site-blue.png'));
  await release(0, 2);
  assert.equal(await page.locator('#prprev').getAttribute('src'), dataUrl('site-blue.png'));

  // Save before the read ends stores the picture the editor had; the late result is dropped.
  await page.locator('#modalRoot .close2').click();
  await page.locator('#main .editproject').click();
  await page.locator('#primg').setInputFiles(fixture('site-red.png'));
  await save(page);
  assert.equal(await modalOpen(page), false);
  await release(2, 3);
  assert.equal((await storedDB(page)).projects[0].image, 'assets/project-market.svg');
  assert.equal((await projectCards(page))[0].image, 'assets/project-market.svg');
  assert.equal(await modalOpen(page), false);
});

test('delete: confirmed, every project with the id goes and nothing else changes', async t => {
  const db = {
    projects: [project('DUP', { nameBn: 'প্রথম' }), project('2'), project('DUP', { nameBn: 'দ্বিতীয়' })],
    expenses: [{ id: 'E', date: TODAY, project: 'প্রথম', amount: 9 }]
  };
  const page = await projectsPage(t, db);
  await page.locator('#main .editproject[data-id="DUP"]').nth(1).click();
  assert.equal(await page.locator('#prbn').inputValue(), 'প্রথম', 'the edit button opens the first with the id');
  await page.locator('#modalRoot .close').click();

  await page.locator('#main .delproject[data-id="DUP"]').nth(1).click();
  assert.deepEqual(page.dialogs, [{ type: 'confirm', message: 'প্রথম মুছবেন? ১টি এন্ট্রিতে এর নাম আছে; সেগুলো যেমন আছে তেমনই থাকবে।' }],
    'the expense names one of the projects that go; it stays');
  const stored = await storedDB(page);
  assert.deepEqual(stored.projects.map(p => p.id), ['2']);
  assert.deepEqual(stored.expenses, db.expenses);
  assert.deepEqual((await projectCards(page)).map(c => c.name), ['প্রকল্প 2']);
});

test('delete: declined, nothing happens (English page, same English question)', async t => {
  const db = { projects: [project('1'), project('2')] };
  const page = await projectsPage(t, db, { lang: 'en', dialogs: 'dismiss' });
  const seeded = await storedText(page);
  await page.locator('#main .delproject[data-id="1"]').click();
  assert.deepEqual(page.dialogs, [{ type: 'confirm', message: 'Delete project?' }]);
  assert.equal(await storedText(page), seeded, 'nothing stored changed');
  assert.equal((await projectCards(page)).length, 2);
});

test('storage refuses the save: the editor stays open with what was typed, nothing stored is lost', async t => {
  const ways = [
    ['storage refuses the database', refuseStorage, allowStorage],
    ['the write transaction aborts', refuseWrites, allowWrites]
  ];
  for (const [name, refuse, allow] of ways) {
    await t.test(name, async t => {
      const db = { projects: [project('1')] };
      const page = await projectsPage(t, db);
      const before = await storedText(page);
      await refuse(page);

      await page.locator('#addProject').click();
      await page.locator('#prbn').fill('ছবির প্রকল্প');
      await page.locator('#pren').fill('Photo Project');
      await page.locator('#prclient').fill('Client');
      await page.locator('#prcontract').fill('777');
      await page.locator('#primg').setInputFiles(fixture('site-blue.png'));
      await page.waitForFunction(() => document.querySelector('#prprev').src.startsWith('data:'));
      const typed = await editorValues(page);
      await save(page);

      assert.deepEqual(page.dialogs, [{ type: 'alert', message: 'Not saved: browser storage is full' }]);
      assert.equal(await modalOpen(page), true);
      assert.deepEqual(await editorValues(page), typed);
      assert.equal(await page.locator('#prprev').getAttribute('src'), dataUrl('site-blue.png'));
      assert.equal(await storedText(page), before, 'the stored copy is as it was');
      assert.deepEqual((await projectCards(page)).map(c => c.name), ['প্রকল্প 1']);

      // An edit refused the same way, then cancelled, leaves the page as stored.
      await page.locator('#modalRoot .close2').click();
      await page.locator('#main .editproject').click();
      await page.locator('#prbn').fill('অসংরক্ষিত');
      await save(page);
      assert.equal(page.dialogs.length, 2);
      await page.locator('#modalRoot .close2').click();
      await goTo(page, 'projects');
      assert.deepEqual((await projectCards(page)).map(c => c.name), ['প্রকল্প 1']);

      // With room again the same editor saves once.
      await page.locator('#addProject').click();
      await page.locator('#prbn').fill('ছবির প্রকল্প');
      await page.locator('#pren').fill('Photo Project');
      await page.locator('#prclient').fill('Client');
      await page.locator('#primg').setInputFiles(fixture('site-blue.png'));
      await page.waitForFunction(() => document.querySelector('#prprev').src.startsWith('data:'));
      await save(page);
      assert.equal(page.dialogs.length, 3);
      await allow(page);
      await save(page);
      assert.equal(await modalOpen(page), false);
      const stored = (await storedDB(page)).projects;
      assert.deepEqual(stored.map(p => [p.nameBn, p.image.slice(0, 22)]),
        [['প্রকল্প 1', 'assets/project-house.s'], ['ছবির প্রকল্প', 'data:image/png;base64,']]);
    });
  }
});

test('delete refused by storage: the project stays', async t => {
  const db = { projects: [project('1'), project('2')] };
  const page = await projectsPage(t, db);
  const seeded = await storedText(page);
  await refuseStorage(page);
  await page.locator('#main .delproject[data-id="1"]').click();
  await told(page, 2);
  assert.deepEqual(page.dialogs.map(d => d.message), ['Delete project?', 'Not saved: browser storage is full']);
  assert.equal(await storedText(page), seeded, 'nothing stored changed');
  await goTo(page, 'projects');
  assert.deepEqual((await projectCards(page)).map(c => c.name), ['প্রকল্প 1', 'প্রকল্প 2']);
});
