'use strict';
// Markup in every field: script elements, event-handler attributes, javascript: addresses, broken
// quotes and entities, restored from a file into every text field and typed into every form. None of
// them runs, none adds an element or an attribute, and each shows as typed.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, storage, storedDB, storedText, committed } = require('./harness');
const { submit, saveSettings } = require('./readers');
const { PAYLOADS, LEDGERS, textDB, tour, restoreFile } = require('./hostile_helpers');

const app = setup();

// Stands in every field of the reference database; the views of a payload are the reference views with
// this text replaced by the payload.
const BENIGN = 'benign-text-7q';

const swap = (value, s) => typeof value === 'string' ? value.split(BENIGN).join(s)
  : Array.isArray(value) ? value.map(v => swap(v, s))
    : value && typeof value === 'object' ? Object.fromEntries(Object.entries(value).map(([k, v]) => [k, swap(v, s)]))
      : value;

function assertClean(seen, label) {
  assert.equal(seen.pwned, null, `${label}: a payload ran`);
  assert.deepEqual(seen.errors, [], `${label}: errors in the page`);
}

async function go(page, id) {
  await page.locator(`#nav [data-page="${id}"]`).click();
}

test('the payload corpus covers the kinds of markup it is meant to', () => {
  const kinds = [/<script>/i, /\son\w+=/i, /javascript:/i, /^"|^'|'$/, /&lt;|&#\d+;|&amp;/, /<svg/i, /<iframe/i, /<style>/i];
  for (const kind of kinds) assert.ok(PAYLOADS.some(p => kind.test(p)), String(kind));
  assert.equal(new Set(PAYLOADS).size, PAYLOADS.length, 'no payload twice');
});

test('payloads restored into every text field of every record type and of the settings: every page, editor, form and the quotation show them as text', async t => {
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'bn', [KEYS.db]: textDB(BENIGN) } });
  const reference = await tour(page, { query: BENIGN });
  assertClean(reference, 'reference');
  // The reference really shows the field texts, so the comparison below tests them.
  assert.deepEqual(reference.views.en.clients.texts.cell.slice(0, 3), [BENIGN, BENIGN, BENIGN]);
  assert.deepEqual(reference.views.bn.quotation.texts.company, [BENIGN]);
  assert.deepEqual(reference.views.bn.projectEditor.texts.field.slice(0, 2), [BENIGN, BENIGN]);
  assert.deepEqual(reference.views.en.materialSearch.texts.name, [BENIGN]);

  for (const [i, payload] of PAYLOADS.entries()) {
    await t.test(`payload ${i}: ${payload}`, async () => {
      await go(page, 'backup');
      const file = JSON.stringify(textDB(payload), null, 2);
      assert.equal(await restoreFile(page, file), 'Backup restored');
      assert.equal(await storedText(page), JSON.stringify(textDB(payload)), 'stored as it came');
      const seen = await tour(page, { query: payload });
      assertClean(seen, payload);
      for (const lang of ['bn', 'en']) {
        for (const [name, ref] of Object.entries(reference.views[lang])) {
          const got = seen.views[lang][name];
          assert.equal(got.shape, ref.shape, `${lang} ${name}: no element or attribute added`);
          assert.deepEqual(got.texts, swap(ref.texts, payload), `${lang} ${name}: shown as typed`);
          assert.equal(got.hidden, 0, `${lang} ${name}: everything visible`);
        }
      }
    });
  }
});

// Text fields of the quick-add forms, by collection, and the table cell that shows each.
const SHOWN_IN = {
  clients: { name: 0, phone: 1, address: null, project: 2 },
  estimates: { project: 1, item: 2, unit: 4 },
  purchases: { project: 1, supplier: 2, material: 3, unit: 4 },
  workers: { name: 1, phone: 2, role: 3, project: 4 },
  suppliers: { name: 0, phone: 1, category: 2 },
  payments: { project: 1, type: 2, party: 3, method: 5, note: 6 },
  expenses: { project: 1, category: 2, note: 3 }
};

test('payloads typed into every form: quick-add forms, project and material editors, settings', async t => {
  const empty = { ...Object.fromEntries(Object.keys(textDB('')).map(k => [k, []])), settings: {} };
  delete empty[''];
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: empty } });
  let next = 0;
  const take = () => PAYLOADS[next++ % PAYLOADS.length];

  await t.test('quick-add forms, twice each', async () => {
    const typed = {};
    for (let round = 0; round < 2; round++) {
      for (const [id, list] of LEDGERS) {
        await go(page, id);
        await page.locator(`[data-addsimple="${list}"]`).click();
        const record = {};
        for (const input of await page.locator('#simpleForm input:not([type="date"])').all()) {
          const key = (await input.getAttribute('id')).slice(2);
          const value = (await input.getAttribute('type')) === 'number' ? '3' : take();
          record[key] = value;
          await input.fill(value);
        }
        // The payment type is a choice of two texts: stored as chosen.
        for (const select of await page.locator('#simpleForm select').all()) {
          record[(await select.getAttribute('id')).slice(2)] = await select.inputValue();
        }
        await submit(page, '#simpleForm');
        assert.equal(await page.locator('#modalRoot').innerHTML(), '', `${list}: saved and closed`);
        (typed[list] = typed[list] || []).push(record);
      }
    }
    const stored = await storedDB(page);
    for (const [id, list] of LEDGERS) {
      await go(page, id);
      const rows = await page.locator('#main tbody tr').evaluateAll(trs => trs.map(tr => Array.from(tr.cells, c => c.textContent)));
      assert.equal(rows.length, 2);
      typed[list].forEach((record, r) => {
        for (const [key, cell] of Object.entries(SHOWN_IN[list])) {
          assert.equal(stored[list][r][key], record[key], `${list} ${key} stored as typed`);
          if (cell === null) continue;
          const expected = key === 'unit' && list === 'purchases' ? `3 ${record.unit}` : record[key];
          assert.equal(rows[r][cell], expected, `${list} ${key} shown as typed`);
        }
      });
    }
  });

  await t.test('project editor', async () => {
    const ids = ['prbn', 'pren', 'prclient', 'prphone', 'prloc', 'prstatus', 'prnote'];
    const saves = [];
    for (let n = 0; n < Math.ceil(PAYLOADS.length / ids.length); n++) {
      await go(page, 'projects');
      await page.locator('#addProject').click();
      const values = Object.fromEntries(ids.map(id => [id, take()]));
      for (const [id, v] of Object.entries(values)) await page.locator('#' + id).fill(v);
      await submit(page, '#projectForm');
      await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');
      saves.push(values);
    }
    await page.locator('.top-actions [data-lang="bn"]').click();
    const cards = page.locator('#main .project-card');
    assert.equal(await cards.count(), saves.length);
    for (const [i, v] of saves.entries()) {
      assert.equal(await cards.nth(i).locator('h4').textContent(), v.prbn);
      assert.equal(await cards.nth(i).locator('.body > p').first().textContent(), `${v.prclient} • ${v.prloc}`);
      await cards.nth(i).locator('.editproject').click();
      for (const [id, value] of Object.entries(v)) assert.equal(await page.locator('#' + id).inputValue(), value, id);
      await page.locator('#modalRoot .close2').click();
    }
    await page.locator('.top-actions [data-lang="en"]').click();
    assert.deepEqual(await page.locator('#main .project-card h4').allTextContents(), saves.map(v => v.pren));
  });

  await t.test('material editor', async () => {
    const ids = ['mbn', 'men', 'msupplier', 'munit', 'mnote'];
    const saves = [];
    for (let n = 0; n < Math.ceil(PAYLOADS.length / ids.length); n++) {
      await go(page, 'materials');
      await page.locator('#addMaterial').click();
      const values = Object.fromEntries(ids.map(id => [id, take()]));
      for (const [id, v] of Object.entries(values)) await page.locator('#' + id).fill(v);
      await submit(page, '#materialForm');
      await committed(page);
      assert.equal(await page.locator('#modalRoot').innerHTML(), '');
      saves.push(values);
    }
    const rows = await page.locator('#materialTable tbody tr').evaluateAll(trs => trs.map(tr => ({
      name: tr.querySelector('b').textContent, note: tr.querySelector('small').textContent,
      supplier: tr.cells[3].textContent, qty: tr.cells[4].textContent
    })));
    assert.deepEqual(rows, saves.map(v => ({ name: v.men, note: v.mnote, supplier: v.msupplier, qty: `0 ${v.munit}` })));
    // The dashboard lists them as low (quantity 0, minimum 5): names and units as typed.
    await go(page, 'dashboard');
    const low = await page.locator('#main .alerts').first().locator('.alert').evaluateAll(as => as.map(a => [a.querySelector('b').textContent, a.querySelector('small').textContent]));
    assert.deepEqual(low, saves.slice(0, 6).map(v => [v.men, `0 ${v.munit} • Minimum Stock: 5`]));
  });

  await t.test('settings, then the quotation', async () => {
    const ids = ['setCompany', 'setPhone', 'setAddress', 'setLicense'];
    for (let n = 0; n < Math.ceil(PAYLOADS.length / ids.length); n++) {
      await go(page, 'settings');
      const values = Object.fromEntries(ids.map(id => [id, take()]));
      for (const [id, v] of Object.entries(values)) await page.locator('#' + id).fill(v);
      await saveSettings(page);
      assert.equal(page.dialogs.at(-1).message, 'Saved');
      await go(page, 'dashboard');
      await go(page, 'settings');
      for (const [id, v] of Object.entries(values)) assert.equal(await page.locator('#' + id).inputValue(), v, id);
    }
  });

  const seen = await tour(page);
  assertClean(seen, 'typed');
  const s = (await storedDB(page)).settings;
  assert.deepEqual(seen.views.bn.quotation.texts.company, [s.company]);
  assert.deepEqual(seen.views.bn.quotation.texts.lines, [s.address + s.phone]);
  assert.equal(next >= 2 * PAYLOADS.length, true, 'every payload typed at least twice');
});
