'use strict';
// Renames carry to every entry that names the record, in one save; deletions say how many entries name
// the record; project names are unique and books with a shared name mark it; new ids never collide;
// a receipt a cheque's clearing recorded is locked on the ledger; the cheques' CSV; named backups.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { setup, KEYS, storedDB, committed } = require('./harness');
const { submit, told, refuseStorage, allowStorage } = require('./readers');

const app = setup();

const NOW = '2026-12-16T10:00:00+06:00';
const DAY = '2026-12-16';
const P1 = 'পদ্মা ভবন';
const RECEIPT = 'গ্রহণ';
const PAYOUT = 'প্রদান';

const go = (page, id) => page.locator(`#nav [data-page="${id}"]`).click();

function project(id, nameBn, nameEn, client) {
  return { id, nameBn, nameEn, client, phone: '', location: 'Sylhet', contract: 1000000, received: 0, start: '2026-01-01', end: '', progress: 10, status: 'চলমান', image: 'assets/project-house.svg', note: '' };
}

// Two clients named Rahim on two projects; entries that name the first project, its client, a worker,
// a supplier and a material by text, some with what they posted, one saved before entries posted; two
// projects that already share a name.
function books() {
  return {
    projects: [project('PRJ-1', P1, 'Padma Tower', 'Rahim'), project('PRJ-2', 'মেঘনা ভবন', 'Meghna House', 'Rahim'),
      project('PRJ-3', 'যমুনা', 'Twin House', ''), project('PRJ-4', 'twin  house', 'Twin Villa', '')],
    clients: [{ id: 'CLI-1', name: 'Rahim', phone: '017', address: 'Sylhet', project: P1, contract: 0, paid: 5000, due: 0 },
      { id: 'CLI-2', name: 'Rahim', phone: '018', address: 'Dhaka', project: 'Meghna House', contract: 0, paid: 7000, due: 0 }],
    suppliers: [{ id: 'SUP-1', name: 'Dealer', phone: '', category: '', due: 0 }],
    workers: [{ id: 'WRK-1', date: '', name: 'Karim', phone: '', role: 'Mason', project: 'Padma Tower', daily: 800, present: 1, paid: 800, due: 0 }],
    materials: [{ id: 'MAT-1', category: 'structure', nameBn: 'সিমেন্ট', nameEn: 'Cement', unit: 'ব্যাগ', qty: 10, min: 1, buy: 500, rate: 550, supplier: 'Dealer', image: 'assets/cement.svg', note: '' }],
    estimates: [{ id: 'EST-1', date: DAY, project: P1, item: 'Wall', unit: 'sft', qty: 10, rate: 100, total: 1000 }],
    purchases: [{ id: 'PUR-1', date: DAY, project: P1, supplier: 'Dealer', material: 'Cement', qty: 10, unit: 'ব্যাগ', rate: 500, total: 5000, paid: 4000,
      posted: [{ member: 'suppliers', id: 'SUP-1', field: 'due', amount: 1000 }, { member: 'materials', id: 'MAT-1', field: 'qty', amount: 10 }] }],
    payments: [
      { id: 'PAY-1', date: DAY, project: P1, type: RECEIPT, party: 'Rahim', amount: 5000, method: 'cash', note: '',
        posted: [{ member: 'projects', id: 'PRJ-1', field: 'received', amount: 5000 }, { member: 'clients', id: 'CLI-1', field: 'paid', amount: 5000 }] },
      { id: 'PAY-2', date: DAY, project: 'Meghna House', type: RECEIPT, party: 'Rahim', amount: 7000, method: 'cash', note: '',
        posted: [{ member: 'projects', id: 'PRJ-2', field: 'received', amount: 7000 }, { member: 'clients', id: 'CLI-2', field: 'paid', amount: 7000 }] },
      { id: 'PAY-3', date: DAY, project: 'Padma Tower', type: RECEIPT, party: 'rahim', amount: 100, method: 'cash', note: 'saved before posting' },
      { id: 'PAY-4', date: DAY, project: 'Padma Tower', type: PAYOUT, party: 'Karim', amount: 800, method: 'cash', note: '',
        posted: [{ member: 'workers', id: 'WRK-1', field: 'paid', amount: 800 }] },
      { id: 'PAY-5', date: DAY, project: '', type: PAYOUT, party: 'Dealer', amount: 1000, method: 'cash', note: '',
        posted: [{ member: 'suppliers', id: 'SUP-1', field: 'due', amount: -1000 }] }
    ],
    expenses: [{ id: 'EXP-1', date: DAY, project: 'Padma Tower', category: 'Tea', note: '', amount: 50 }],
    attendance: [{ id: 'ATT-2026-12-15-WRK-1', date: '2026-12-15', project: 'Padma Tower', worker: 'WRK-1', name: 'Karim', mark: 'P',
      posted: [{ member: 'workers', id: 'WRK-1', field: 'present', amount: 1 }] }],
    bills: [{ id: 'BIL-1', no: 1, date: DAY, project: P1, client: 'Rahim', lines: [], gross: 0, retention: 0, advance: 0, ait: 0, vat: 0, net: 0, received: 0 },
      { id: 'BIL-2', no: 1, date: DAY, project: 'Meghna House', client: 'Rahim', lines: [], gross: 0, retention: 0, advance: 0, ait: 0, vat: 0, net: 0, received: 0 }],
    cheques: [{ id: 'CHQ-1', direction: 'in', no: '11', bank: 'Sonali', party: 'Rahim', project: P1, amount: 100, date: DAY, got: DAY, status: 'hand', payment: '', bill: '', note: '', steps: [] }],
    settings: { company: 'Padma Builders', phone: '', address: '', license: '' }
  };
}

// The stored record of each list by id, as { 'member id': field }.
function fieldOf(db, field, pairs) {
  return Object.fromEntries(pairs.map(([member, id]) => [`${member} ${id}`, db[member].find(r => r.id === id)[field]]));
}

test('renames carry to the entries in one save; deletions name the entries; project names stay unique; ids never collide', async t => {
  const page = await app.open(t, { signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', storage: { [KEYS.lang]: 'bn', [KEYS.db]: books() } });

  await t.test('a project renamed in both languages carries its names to every entry, in the same language', async () => {
    await go(page, 'projects');
    await page.locator('.editproject[data-id="PRJ-1"]').click();
    assert.equal(await page.locator('#renameNote').isHidden(), true, 'no rename, no note');
    await page.locator('#prbn').fill('পদ্মা টাওয়ার');
    await page.locator('#pren').fill('Padma Towers');
    assert.equal(await page.locator('#renameNote').textContent(), '১১টি এন্ট্রিও বদলাবে');
    await submit(page, '#projectForm');
    await committed(page);
    const db = await storedDB(page);
    const followed = [['clients', 'CLI-1'], ['estimates', 'EST-1'], ['purchases', 'PUR-1'], ['payments', 'PAY-1'], ['bills', 'BIL-1'], ['cheques', 'CHQ-1']];
    const english = [['workers', 'WRK-1'], ['payments', 'PAY-3'], ['payments', 'PAY-4'], ['expenses', 'EXP-1'], ['attendance', 'ATT-2026-12-15-WRK-1']];
    assert.deepEqual(fieldOf(db, 'project', followed), Object.fromEntries(followed.map(([m, id]) => [`${m} ${id}`, 'পদ্মা টাওয়ার'])));
    assert.deepEqual(fieldOf(db, 'project', english), Object.fromEntries(english.map(([m, id]) => [`${m} ${id}`, 'Padma Towers'])));
    assert.deepEqual(fieldOf(db, 'project', [['payments', 'PAY-2'], ['bills', 'BIL-2'], ['clients', 'CLI-2'], ['payments', 'PAY-5']]),
      { 'payments PAY-2': 'Meghna House', 'bills BIL-2': 'Meghna House', 'clients CLI-2': 'Meghna House', 'payments PAY-5': '' });
    assert.deepEqual(db.history.map(h => `${h.action} ${h.collection} ${h.id}`).sort(),
      followed.concat(english).map(([m, id]) => `edit ${m} ${id}`).sort(), 'each changed entry in the history');
    assert.equal(db.payments.find(p => p.id === 'PAY-1').posted.length, 2, 'what entries posted stays');
  });

  await t.test('a client renamed follows by what entries posted, else by name within its project; a refused save changes nothing', async () => {
    await page.locator('.top-actions [data-lang="en"]').click();
    await go(page, 'clients');
    await page.locator('#main table.rows tbody tr').first().locator('.editentry').click();
    await page.locator('#f_name').fill('Rahim Uddin');
    assert.equal(await page.locator('#renameNote').textContent(), '5 entries will follow');
    await refuseStorage(page);
    const dialogs = page.dialogs.length;
    await submit(page, '#simpleForm');
    await told(page, dialogs + 1);
    assert.equal(await page.locator('#simpleForm').count(), 1, 'the form stays open');
    assert.equal((await storedDB(page)).payments.find(p => p.id === 'PAY-1').party, 'Rahim', 'nothing stored');
    assert.equal(await page.evaluate(() => import('/js/state.js').then(s => s.db.payments[0].party)), 'Rahim', 'memory put back');
    await allowStorage(page);
    await submit(page, '#simpleForm');
    await committed(page);
    const db = await storedDB(page);
    assert.deepEqual(db.clients.map(c => c.name), ['Rahim Uddin', 'Rahim']);
    assert.deepEqual(db.payments.map(p => p.party), ['Rahim Uddin', 'Rahim', 'Rahim Uddin', 'Karim', 'Dealer']);
    assert.deepEqual(db.bills.map(b => b.client), ['Rahim Uddin', 'Rahim']);
    assert.deepEqual([db.cheques[0].party, db.projects[0].client, db.projects[1].client], ['Rahim Uddin', 'Rahim Uddin', 'Rahim']);
  });

  await t.test('a material renamed in one language carries that name only', async () => {
    await go(page, 'materials');
    await page.locator('.editmaterial[data-id="MAT-1"]').click();
    await page.locator('#men').fill('Cement OPC');
    assert.equal(await page.locator('#renameNote').textContent(), '1 entry will follow');
    await submit(page, '#materialForm');
    await committed(page);
    const db = await storedDB(page);
    assert.deepEqual([db.purchases[0].material, db.materials[0].nameBn], ['Cement OPC', 'সিমেন্ট']);
  });

  await t.test('deleting a worker that entries name asks with their count; the entries stay', async () => {
    await go(page, 'workers');
    const asked = page.dialogs.length;
    await page.locator('#main table.rows tbody tr').first().locator('.delentry').click();
    await told(page, asked + 1);
    assert.equal(page.dialogs[asked].message, 'Delete Karim? 2 entries name it; they stay as they are.');
    await committed(page);
    const db = await storedDB(page);
    assert.deepEqual([db.workers.length, db.attendance.length, db.payments.find(p => p.id === 'PAY-4').party], [0, 1, 'Karim']);
  });

  await t.test("a project's name is refused when another project has it; a pair already stored is marked", async () => {
    await go(page, 'projects');
    assert.deepEqual(await page.locator('.project-card.samename .editproject').evaluateAll(bs => bs.map(b => b.dataset.id)), ['PRJ-3', 'PRJ-4']);
    assert.equal(await page.locator('.project-card.samename .samenamemark').first().textContent(), '⚠ Another project has this name');
    await page.locator('#addProject').click();
    await page.locator('#prbn').fill('নতুন');
    await page.locator('#pren').fill(' MEGHNA  house ');
    await page.locator('#prclient').fill('X');
    await page.locator('#projectForm [type=submit]').click();
    assert.equal(await page.locator('#projectNameNote').textContent(), 'Another project already has the name "MEGHNA  house". Choose another name.');
    await page.locator('#pren').fill('মেঘনা ভবন');
    await page.locator('#prbn').fill('New Site');
    await page.locator('#projectForm [type=submit]').click();
    assert.match(await page.locator('#projectNameNote').textContent(), /"মেঘনা ভবন"/, 'a Bengali name against an English one');
    await page.locator('#projectForm .close2').click();
    assert.equal((await storedDB(page)).projects.length, 4);
  });

  await t.test('two records made in the same millisecond get two ids of the readable shape', async () => {
    assert.equal(await page.evaluate(() => Date.now()), await page.evaluate(() => Date.now()), 'the clock stands');
    await go(page, 'expenses');
    for (const note of ['one', 'two']) {
      await page.locator('[data-addsimple="expenses"]').click();
      for (const [id, value] of [['project', 'Padma Towers'], ['category', 'Tea'], ['note', note], ['amount', '10']]) await page.locator('#f_' + id).fill(value);
      await submit(page, '#simpleForm');
    }
    await committed(page);
    const ids = (await storedDB(page)).expenses.slice(1).map(e => e.id);
    assert.equal(ids.length, 2);
    assert.notEqual(ids[0], ids[1]);
    for (const id of ids) assert.match(id, /^EXP-\d{13}-[0-9a-z]{6}$/);
    assert.equal((await storedDB(page)).expenses[0].id, 'EXP-1', 'stored ids stay');
  });
});

// Cheques of a client: one deposited (to clear), one received later, one given.
function chequeBooks() {
  const b = books();
  const cheque = (id, direction, fields) => ({ id, direction, no: id.replace('CHQ-', '00'), bank: 'Sonali', party: 'Rahim', project: P1, amount: 100000,
    date: '2026-12-10', got: '2026-12-01', status: 'hand', payment: '', bill: '', note: '', steps: [], ...fields });
  b.cheques = [cheque('CHQ-9', 'in', { status: 'deposited', note: 'first, "quoted"' }), cheque('CHQ-10', 'out', { party: 'Dealer', date: '2026-11-02' }),
    cheque('CHQ-11', 'in', { date: '2026-12-20', bank: '=cmd' }), cheque('CHQ-12', 'in', { date: '2026-11-20' })];
  b.clients = b.clients.slice(0, 1);
  b.payments = [];
  return b;
}

test("a cleared cheque's receipt is locked on the ledger; the cheques' CSV holds what the search and period let through", async t => {
  const page = await app.open(t, { signedIn: true, clock: NOW, timezone: 'Asia/Dhaka', storage: { [KEYS.lang]: 'en', [KEYS.db]: chequeBooks() } });
  await go(page, 'cheques');
  await page.locator('#chequeLists tr[data-id="CHQ-9"] .chequestep[data-step="cleared"]').click();
  await page.locator('#chequeStepDate').fill(DAY);
  await submit(page, '#chequeStepForm');
  await committed(page);
  let db = await storedDB(page);
  const receipt = db.payments[0];
  assert.equal(db.cheques[0].payment, receipt.id);
  assert.match(receipt.id, /^PAY-\d{13}-[0-9a-z]{6}$/);

  await t.test('the CSV: the cheques the search and the period let through, received then given', async () => {
    await page.locator('#chequeSearch').fill('rahim');
    await page.locator('#chequePeriod').selectOption('range');
    await page.locator('#chequeFrom').fill('2026-12-01');
    await page.locator('#chequeTo').fill('2026-12-31');
    const [file] = await Promise.all([page.waitForEvent('download'), page.locator('#chequesCsv').click()]);
    assert.equal(file.suggestedFilename(), `Movra-cheques-${DAY}.csv`);
    const lines = fs.readFileSync(await file.path(), 'utf8').split('\r\n');
    assert.deepEqual(lines, [
      '\uFEFFCheque,Cheque No.,Party,Amount,Cheque date,Status,Bank,Project,Received / given on,Bill it pays,Note',
      `Cheques received,009,Rahim,100000,2026-12-10,Cleared ${DAY},Sonali,${P1},2026-12-01,,"first, ""quoted"""`,
      `Cheques received,0011,Rahim,100000,2026-12-20,In hand,'=cmd,${P1},2026-12-01,,`,
      ''
    ], 'the given cheque and the one of November are left out');
  });

  await t.test('its receipt cannot be deleted, nor its amount changed; its note can', async () => {
    await go(page, 'payments');
    const rowOf = page.locator('#main table.rows tbody tr').first();
    const asked = page.dialogs.length;
    await rowOf.locator('.delentry').click();
    await told(page, asked + 1);
    assert.deepEqual(page.dialogs.slice(asked).map(d => d.type), ['alert'], 'no question: refused at once');
    assert.match(page.dialogs[asked].message, /^This entry was recorded by clearing cheque no\. 009: it cannot be deleted here.*Bounce the cheque or step it back on the cheques page/);
    assert.equal((await storedDB(page)).payments.length, 1);

    await rowOf.locator('.editentry').click();
    assert.match(await page.locator('#chequeLockNote').textContent(), /cheque no\. 009/);
    await page.locator('#f_amount').fill('1');
    await page.locator('#simpleForm [type=submit]').click();
    assert.match(await page.locator('#postHint').textContent(), /cheque no\. 009/);
    await page.locator('#f_amount').fill('100000');
    await page.locator('#f_party').fill('Someone');
    await page.locator('#simpleForm [type=submit]').click();
    assert.match(await page.locator('#postHint').textContent(), /cheque no\. 009/);
    await page.locator('#f_party').fill('Rahim');
    await page.locator('#f_note').fill('corrected note');
    await submit(page, '#simpleForm');
    await committed(page);
    db = await storedDB(page);
    assert.deepEqual([db.payments[0].amount, db.payments[0].party, db.payments[0].note, db.payments[0].posted], [100000, 'Rahim', 'corrected note', receipt.posted]);
  });
});

// The data folder's named backups: name → parsed content.
function namedBackups() {
  const dir = path.join(app.launcher().folder, 'Backups', 'Named');
  if (!fs.existsSync(dir)) return {};
  return Object.fromEntries(fs.readdirSync(dir).filter(f => f.endsWith('.json')).map(f => [f, JSON.parse(fs.readFileSync(path.join(dir, f), 'utf8'))]));
}

test('emptying the books keeps a named backup; the automatic backups go on; the backup page restores and deletes named backups', async t => {
  for (const f of Object.keys(namedBackups())) fs.rmSync(path.join(app.launcher().folder, 'Backups', 'Named', f));
  const page = await app.open(t, { signedIn: true, storage: { [KEYS.lang]: 'en', [KEYS.db]: books() } });
  await go(page, 'backup');
  const asked = page.dialogs.length;
  await page.locator('#emptyBooks').click();
  await told(page, asked + 2);
  const [name] = Object.keys(namedBackups());
  assert.match(name, /^emptied-\d{4}-\d{2}-\d{2}-\d{6}\.json$/);
  assert.equal(page.dialogs[asked + 1].message, `The books are empty. The previous books are kept in the data folder's named backup "${name}" (on the backup page; kept until you delete it).`);
  assert.equal(namedBackups()[name].projects.length, 4);

  // The automatic backup of the day follows the next save.
  const daily = path.join(app.launcher().folder, 'Backups', `auto-${new Date().toISOString().slice(0, 10)}.json`);
  await page.evaluate(() => import('/js/db.js').then(async d => {
    const { db } = await import('/js/state.js');
    db.expenses = [{ id: 'EXP-9', date: '2026-12-16', project: '', category: 'after', note: '', amount: 1 }];
    await d.saveDB(true);
  }));
  let after = null;
  for (let i = 0; i < 400 && !(after && after.expenses.some(e => e.id === 'EXP-9')); i++) {
    await page.waitForTimeout(25);
    try { after = JSON.parse(fs.readFileSync(daily, 'utf8')); } catch (e) { after = null; }
  }
  assert.deepEqual(after.expenses.map(e => e.id), ['EXP-9'], 'the automatic backup is not paused');

  await go(page, 'dashboard');
  await go(page, 'backup');
  const row = page.locator(`#namedBackupList tr[data-name="${name}"]`);
  await row.waitFor();
  const cells = await row.locator('td:not(.actions)').allTextContents();
  assert.equal(cells[0], name);
  assert.match(cells[1], /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}$/);
  assert.match(cells[2], /^\d+ KB$/);
  await row.locator('.namedrestore').click();
  await told(page, asked + 4);
  assert.match(page.dialogs[asked + 2].message, new RegExp(`^Restore the named backup "${name}"\\?`));
  assert.equal(page.dialogs[asked + 3].message, 'Backup restored');
  assert.equal((await storedDB(page)).projects.length, 4);

  await page.locator('#namedBackupName').fill('../escape');
  await page.locator('#keepNamedBackup').click();
  await told(page, asked + 5);
  assert.match(page.dialogs[asked + 4].message, /^Use English letters/);
  await page.locator(`#namedBackupList tr[data-name="${name}"] .nameddelete`).click();
  await told(page, asked + 6);
  assert.match(page.dialogs[asked + 5].message, new RegExp(`^Delete the named backup "${name}"\\?`));
  await page.locator('#namedBackups .notice').waitFor();
  assert.deepEqual(Object.keys(namedBackups()), []);
});
