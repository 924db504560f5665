'use strict';
// The real sign-in page against the real account service: the Launcher serves the page, movra-accounts
// runs on another loopback port (another origin), and apiUrl points there through an init script that
// sets the web configuration as config.js does. No route is active, so Chromium applies its cross-origin
// checks (the preflight included) exactly as for a deployed site.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { setup, BASE, KEYS, storage } = require('./harness');
const { startAccounts } = require('./accounts_process');

const app = setup();
let service;

before(async () => { service = await startAccounts(); });
after(async () => { if (service) await service.stop(); });

// Opens the application with `apiUrl` laid over the configuration config.js sets.
async function open(t, apiUrl) {
  const context = await app.browser().newContext({ serviceWorkers: 'block', viewport: { width: 1280, height: 800 } });
  t.after(() => context.close());
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', e => page.errors.push(e.message));
  await page.addInitScript(members => {
    let config;
    Object.defineProperty(window, 'MOVRA_CONFIG', {
      configurable: true,
      get() { return config; },
      set(value) { config = Object.assign(value, members); }
    });
  }, { apiUrl });
  await page.goto(BASE);
  return page;
}

const notice = page => page.textContent('#authNotice');
const noticeBecomes = (page, text) =>
  page.waitForFunction(t => document.querySelector('#authNotice').textContent === t, text);
const session = async page => JSON.parse(await page.evaluate(key => localStorage.getItem(key), KEYS.auth));

async function register(page, name, phone, password) {
  await page.click('#showRegister');
  await page.fill('#regName', name);
  await page.fill('#regPhone', phone);
  await page.fill('#regPass', password);
  await page.click('#regBtn');
}

async function login(page, phone, password) {
  await page.click('#showLogin');
  await page.fill('#loginPhone', phone);
  await page.fill('#loginPass', password);
  await page.click('#loginBtn');
}

test('the page registers, then logs in; the session holds the service\'s user; the password is kept nowhere', async t => {
  const password = 'Pa55-word-<b>';
  const page = await open(t, service.url);
  await register(page, 'Rahim & Sons', '+88 01712 345678', password);
  await noticeBecomes(page, 'Registration complete. Login now.');
  assert.equal(await page.isVisible('#loginForm'), true);
  assert.equal(await page.inputValue('#loginPhone'), '+88 01712 345678');

  await page.fill('#loginPass', password);
  await page.click('#loginBtn');
  await page.waitForFunction(() => document.querySelector('#loginPage').classList.contains('hidden'));

  const record = await session(page);
  const device = await page.evaluate(key => localStorage.getItem(key), KEYS.device);
  const direct = await service.request({ body: { action: 'login', phone: '01712345678', password, device_id: device } });
  assert.equal(direct.json.ok, true);
  assert.deepEqual(record.user, direct.json.user);
  assert.equal(record.user.name, 'Rahim & Sons');
  assert.equal(record.user.phone, '01712345678');
  assert.equal(record.offline, false);
  assert.equal(record.deviceId, device);
  assert.deepEqual(page.errors, []);

  const stored = Object.values(await storage(page)).join('\n');
  assert.equal(stored.includes(password), false);
  assert.equal(service.log().includes(password), false);
  assert.equal(service.log().includes('01712345678'), false);
  await service.waitForLog(/127\.0\.0\.1 200 login ok 017\*\*\*\*\*678 .*\n.*200 login ok/);
  assert.match(service.log(), /127\.0\.0\.1 204 preflight ok - /);
  assert.match(service.log(), /127\.0\.0\.1 200 register ok 017\*\*\*\*\*678 /);
  assert.match(service.log(), /127\.0\.0\.1 200 login ok 017\*\*\*\*\*678 /);
  const files = Buffer.concat(service.files());
  assert.equal(files.includes(password), false);
  assert.equal(files.includes(device), true, 'the device id is in the database, so the search sees its contents');
});

test('a wrong password, a second registration and a short password get the service\'s answers', async t => {
  const page = await open(t, service.url);
  await register(page, 'Karim', '01812345678', 'secret1');
  await noticeBecomes(page, 'Registration complete. Login now.');

  await login(page, '01812345678', 'secret2');
  await noticeBecomes(page, 'Login failed');
  assert.equal(await page.isVisible('#loginPage'), true);
  assert.equal(await page.evaluate(key => localStorage.getItem(key), KEYS.auth), null);

  await register(page, 'Someone else', '018 1234 5678', 'another1');
  await noticeBecomes(page, 'This mobile number is already registered. Login instead.');
  await register(page, 'Nadia', '01912345678', 'abcd');  // the page's own check takes 4
  await noticeBecomes(page, 'The password needs at least 6 characters.');
  await register(page, 'Nadia', '02912345678', 'abcdef');
  await noticeBecomes(page, 'Enter a Bangladeshi mobile number: 11 digits, starting with 013 to 019.');
  assert.equal(await page.isVisible('#loginPage'), true);
});

test('a service that does not allow the page\'s origin is a lost connection to the page', async t => {
  const other = await startAccounts({ args: ['--allow-origin', 'https://shop.example'] });
  t.after(() => other.stop());
  const page = await open(t, other.url);
  await register(page, 'Rahim', '01712345678', 'secret1');
  await noticeBecomes(page, 'Server unavailable');
  await login(page, '01712345678', 'secret1');
  await noticeBecomes(page, 'ইন্টারনেট/সার্ভার সংযোগ নেই।');
  await other.waitForLog(/403 preflight preflight-refused/);
  assert.doesNotMatch(other.log(), / register | login /, 'no request got past the refused preflight');
  assert.notEqual(await notice(page), 'Registration complete. Login now.');
});
