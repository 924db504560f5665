'use strict';
// The sign-in page: texts, demo entries, login and registration against an account-service double,
// the session record, the device id and logout.

const { test, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { setup, KEYS, BASE, storage } = require('./harness');
const { startAccountService } = require('./account_double');

const app = setup();
let service;

before(async () => { service = await startAccountService(); });
after(async () => { if (service) await service.close(); });
beforeEach(() => {
  service.release();
  service.requests = [];
  service.answer = { status: 200, body: { ok: false } };
});

const DEMO_PHONE = '01598327614';
const DEMO_PASSWORD = '907158';
const DEMO_USER = { name: 'Demo User', phone: DEMO_PHONE };
const DEMO_HINT = 'ডেমো: 01598327614 / 907158';
const OFFLINE_LOGIN = 'ইন্টারনেট/সার্ভার সংযোগ নেই।';
const ISO_MS = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;
const DEVICE_ID = /^DEV-[0-9A-Z]{1,8}$/;

// Opens the application with apiUrl pointing at the double (config.js intercepted). The offline worker
// is blocked here: a page it controls would take config.js from its cache, past the interception.
function open(t, options = {}) {
  return app.open(t, {
    ...options,
    config: { apiUrl: service.url, ...options.config },
    context: { serviceWorkers: 'block', ...options.context }
  });
}

const text = (page, sel) => page.locator(sel).textContent();
const visible = (page, sel) => page.locator(sel).isVisible();
const notice = page => text(page, '#authNotice');
const session = async page => {
  const raw = await page.evaluate(key => localStorage.getItem(key), KEYS.auth);
  return raw === null ? null : JSON.parse(raw);
};

async function typeLogin(page, phone, password) {
  await page.fill('#loginPhone', phone);
  await page.fill('#loginPass', password);
  await page.click('#loginBtn');
}

// Waits until the page has applied an answer: the sign-in page hid or the notice left `pending`.
function applied(page, pending) {
  return page.waitForFunction(p => document.querySelector('#loginPage').classList.contains('hidden') ||
    document.querySelector('#authNotice').textContent !== p, pending);
}

test('start: the login form holds the demo account, the hint and the download link; the rest is hidden', async t => {
  const cases = [
    { name: 'default configuration', config: {}, phone: DEMO_PHONE, password: DEMO_PASSWORD, hint: DEMO_HINT },
    {
      name: 'a deployment with its own demo account',
      config: { demoPhone: '01700000000', demoPassword: 'pa<ss>', desktopDownload: 'files/setup.exe' },
      phone: '01700000000', password: 'pa<ss>', hint: 'ডেমো: 01700000000 / pa<ss>', link: 'files/setup.exe'
    }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const page = await open(t, { config: c.config });
      assert.equal(await visible(page, '#loginPage'), true);
      assert.equal(await visible(page, '#loginForm'), true);
      assert.equal(await visible(page, '#registerForm'), false);
      assert.equal(await visible(page, '#pwaInstallBtn'), false);
      assert.equal(await page.inputValue('#loginPhone'), c.phone);
      assert.equal(await page.inputValue('#loginPass'), c.password);
      assert.equal(await notice(page), c.hint);
      assert.equal(await page.locator('#authNotice *').count(), 0);
      const link = c.link || 'downloads/MOVRA-CONTRACTOR-MANAGEMENT-Setup.exe';
      assert.equal(await page.getAttribute('#desktopDownloadLogin', 'href'), link);
      assert.equal(await text(page, '#desktopDownloadLogin'), '⬇ Windows App');
      assert.deepEqual(await page.locator('#showLogin, #showRegister').evaluateAll(els => els.map(e => e.className)),
        ['primary', 'ghost']);
      assert.equal(service.requests.length, 0);
    });
  }
});

test('the download link asks the asset server, which has no such file', async t => {
  const page = await open(t);
  const status = await page.evaluate(async () => (await fetch(document.querySelector('#desktopDownloadLogin').href)).status);
  assert.equal(status, 404);
});

test('a language switch sets the sign-in texts and leaves the notice, the link and the install button', async t => {
  const TEXTS = {
    heroTitle: ['বিল্ডিং কন্ট্রাকটার\nম্যানেজমেন্ট ডেস্কটপ অ্যাপ', 'Building Contractor\nManagement Desktop App'],
    heroText: ['প্রজেক্ট, এস্টিমেট, ম্যাটেরিয়াল, শ্রমিক, পেমেন্ট, খরচ ও লাভ—সব এক জায়গায়।',
      'Projects, estimates, materials, workers, payments, expenses and profit in one place.'],
    privacyText: ['শুধু লগইন/ডিভাইস কন্ট্রোল সার্ভারে যেতে পারে। প্রজেক্ট ও হিসাবের তথ্য লোকাল ডিভাইসেই থাকে।',
      'Only login/device-control data may reach the server. Project and accounts data stays on this device.'],
    authTitle: ['অ্যাকাউন্টে লগইন', 'Login to account'],
    authSub: ['আপনার মোবাইল নম্বর ও পাসওয়ার্ড দিন', 'Enter mobile number and password'],
    showLogin: ['লগইন', 'Login'],
    showRegister: ['রেজিস্টার', 'Register'],
    loginPhoneLabel: ['মোবাইল', 'Phone'],
    loginPassLabel: ['পাসওয়ার্ড', 'Password'],
    loginBtn: ['লগইন করুন', 'Login'],
    demoBtn: ['ডেমো প্রবেশ', 'Enter Demo'],
    regNameLabel: ['নাম', 'Name'],
    regPhoneLabel: ['মোবাইল', 'Phone'],
    regPassLabel: ['পাসওয়ার্ড', 'Password'],
    regBtn: ['রেজিস্টার করুন', 'Register'],
    // untouched by the language
    desktopDownloadLogin: ['⬇ Windows App', '⬇ Windows App'],
    pwaInstallBtn: ['＋ মোবাইল/PWA ইনস্টল', '＋ মোবাইল/PWA ইনস্টল'],
    authNotice: [DEMO_HINT, DEMO_HINT]
  };
  const read = page => page.evaluate(ids => Object.fromEntries(ids.map(id => [id, document.getElementById(id).innerText
    || document.getElementById(id).textContent])), Object.keys(TEXTS));
  const page = await open(t);
  await page.evaluate(() => document.querySelector('#registerForm').classList.remove('hidden'));
  const expect = i => Object.fromEntries(Object.entries(TEXTS).map(([id, pair]) => [id, pair[i]]));
  assert.deepEqual(await read(page), expect(0), 'the first language pass labels the phone fields too');
  await page.click('#loginPage [data-lang="en"]');
  assert.deepEqual(await read(page), expect(1));
  assert.deepEqual(await page.locator('[data-lang].active').evaluateAll(els => els.map(e => e.closest('#loginPage') ? 'signin' : 'top')),
    ['signin', 'top'], 'the English buttons of both bars are marked');
  assert.equal(await text(page, '#logoutBtn'), 'Logout');
  await page.click('#loginPage [data-lang="bn"]');
  assert.deepEqual(await read(page), expect(0));
});

test('the toggle shows one form at a time and leaves the title', async t => {
  const page = await open(t);
  const state = () => page.evaluate(() => ({
    login: !document.querySelector('#loginForm').classList.contains('hidden'),
    register: !document.querySelector('#registerForm').classList.contains('hidden'),
    classes: [document.querySelector('#showLogin').className, document.querySelector('#showRegister').className],
    title: document.querySelector('#authTitle').textContent
  }));
  await page.click('#showRegister');
  assert.deepEqual(await state(), { login: false, register: true, classes: ['ghost', 'primary'], title: 'অ্যাকাউন্টে লগইন' });
  await page.click('#showLogin');
  assert.deepEqual(await state(), { login: true, register: false, classes: ['primary', 'ghost'], title: 'অ্যাকাউন্টে লগইন' });
});

test('demo entries need no request and store the demo session', async t => {
  const cases = [
    { name: 'the demo button, with empty fields', act: async page => {
      await page.fill('#loginPhone', '');
      await page.fill('#loginPass', '');
      await page.click('#demoBtn');
    } },
    { name: 'the login form unchanged', act: page => page.click('#loginBtn') },
    { name: 'the demo phone with blanks around it', act: page => typeLogin(page, `  ${DEMO_PHONE}\t `, DEMO_PASSWORD) }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const page = await open(t, { clock: '2026-07-01T09:05:07.123Z' });
      await page.locator('#nav [data-page="reports"]').evaluate(b => b.click());
      await c.act(page);
      assert.equal(await visible(page, '#loginPage'), false);
      const record = await session(page);
      assert.deepEqual(Object.keys(record), ['user', 'deviceId', 'offline', 'last']);
      assert.deepEqual(record.user, DEMO_USER);
      assert.equal(record.offline, true);
      assert.equal(record.last, '2026-07-01T09:05:07.123Z');
      assert.equal(record.deviceId, (await storage(page))[KEYS.device]);
      assert.match(record.deviceId, DEVICE_ID);
      assert.equal(await notice(page), DEMO_HINT, 'the notice keeps its text');
      assert.equal(await text(page, '#main .pagehead h2'), 'রিপোর্ট', 'the current page is redrawn, not changed');
      assert.equal(service.requests.length, 0);
    });
  }
});

test('the login request: trimmed phone, exact password, device id, one header, no credentials', async t => {
  const cases = [
    { name: 'an account', phone: ' 01711000000 ', password: ' pa ss ', sent: ['01711000000', ' pa ss '] },
    { name: 'the demo password with a trailing blank', phone: DEMO_PHONE, password: `${DEMO_PASSWORD} `, sent: [DEMO_PHONE, `${DEMO_PASSWORD} `] },
    { name: 'the demo phone with another password', phone: DEMO_PHONE, password: 'x907158', sent: [DEMO_PHONE, 'x907158'] },
    { name: 'a phone of blanks only', phone: '   ', password: 'secret', sent: ['', 'secret'] }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      service.requests = [];
      const page = await open(t, { storage: { [KEYS.device]: 'DEV-ABC123' } });
      await page.evaluate(() => { document.cookie = 'session=page-cookie; path=/'; });
      await typeLogin(page, c.phone, c.password);
      await service.waitForPosts(1);
      const [post] = service.posts();
      assert.equal(post.body, JSON.stringify({ action: 'login', phone: c.sent[0], password: c.sent[1], device_id: 'DEV-ABC123' }));
      assert.equal(post.path, '/api.php');
      assert.equal(post.headers['content-type'], 'application/json');
      assert.equal(post.headers.cookie, undefined);
      assert.equal(post.headers.authorization, undefined);
    });
  }
});

// While a route is installed Playwright answers CORS preflights itself, so this page gets its apiUrl
// from an init script instead and meets the double's own preflight answer.
test('the login request passes the service\'s CORS preflight', async t => {
  service.answer = { body: { ok: true, user: { name: 'Rahim' } } };
  const page = await app.open(t, { context: { serviceWorkers: 'block' } });
  await page.context().addInitScript(url => {
    let config;
    Object.defineProperty(window, 'MOVRA_CONFIG', {
      configurable: true,
      get: () => config,
      set: value => { config = Object.assign(value, { apiUrl: url }); }
    });
  }, service.url);
  await page.reload();
  await typeLogin(page, '01711000000', 'secret');
  await page.waitForFunction(() => document.querySelector('#loginPage').classList.contains('hidden'));
  assert.deepEqual(service.requests.map(r => r.method), ['OPTIONS', 'POST']);
  const [preflight] = service.requests;
  assert.equal(preflight.headers['access-control-request-method'], 'POST');
  assert.equal(preflight.headers['access-control-request-headers'], 'content-type');
  assert.equal(preflight.headers.origin, BASE.slice(0, -1));
});

test('login outcomes', async t => {
  const cases = [
    { name: '401 with a JSON message', answer: { status: 401, body: { ok: false, message: 'Wrong password' } }, notice: OFFLINE_LOGIN },
    { name: '500 with a JSON message', answer: { status: 500, body: { ok: true, user: { name: 'X' } } }, notice: OFFLINE_LOGIN },
    { name: '200 with a body that is not JSON', answer: { body: '<html>Gateway</html>', type: 'text/html' }, notice: OFFLINE_LOGIN },
    { name: 'an answer without CORS headers', answer: { body: { ok: true }, cors: false }, notice: OFFLINE_LOGIN },
    { name: 'a refusal that reports itself offline', answer: { body: { ok: false, offline: true } }, notice: OFFLINE_LOGIN },
    { name: 'ok false with a message', answer: { body: { ok: false, message: '<b>Blocked</b>' } }, notice: 'Login failed' },
    { name: 'ok given as a text', answer: { body: { ok: 'true', user: { name: 'X' } } }, notice: 'Login failed' },
    { name: 'a JSON list', answer: { body: [] }, notice: 'Login failed' },
    { name: 'a JSON number', answer: { body: 7 }, notice: 'Login failed' },
    { name: 'JSON null', answer: { body: null }, notice: 'Login failed' },
    { name: 'ok true with a user', answer: { body: { ok: true, user: { name: 'রহিম', phone: '01711000000', plan: 'pro' } } },
      user: { name: 'রহিম', phone: '01711000000', plan: 'pro' } },
    { name: 'ok true without a user', answer: { body: { ok: true } }, user: DEMO_USER },
    { name: 'ok true with a null user', answer: { body: { ok: true, user: null } }, user: null }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      service.answer = c.answer;
      const page = await open(t);
      await typeLogin(page, '01711000000', 'secret');
      await applied(page, 'Checking account...');
      if (c.notice) {
        assert.equal(await notice(page), c.notice);
        assert.equal(await visible(page, '#loginPage'), true);
        assert.equal(await session(page), null);
      } else {
        assert.equal(await visible(page, '#loginPage'), false);
        const record = await session(page);
        assert.deepEqual(record.user, c.user);
        assert.equal(record.offline, false);
        assert.match(record.last, ISO_MS);
        assert.equal(record.deviceId, service.posts()[0].json.device_id);
      }
    });
  }
});

test('a login against an unreachable service reports the lost connection', async t => {
  const page = await app.open(t, { config: { apiUrl: 'http://127.0.0.1:9/api.php' } });
  await typeLogin(page, '01711000000', 'secret');
  await applied(page, 'Checking account...');
  assert.equal(await notice(page), OFFLINE_LOGIN);
});

async function typeRegistration(page, name, phone, password) {
  await page.click('#showRegister');
  await page.fill('#regName', name);
  await page.fill('#regPhone', phone);
  await page.fill('#regPass', password);
  await page.click('#regBtn');
}

test('the registration request carries the fields exactly as typed', async t => {
  const page = await open(t, { storage: { [KEYS.device]: 'DEV-REG1' } });
  await typeRegistration(page, ' করিম & Co ', ' 01711000000 ', ' abcd ');
  await service.waitForPosts(1);
  assert.equal(service.posts()[0].body, JSON.stringify({
    action: 'register', name: ' করিম & Co ', phone: ' 01711000000 ', password: ' abcd ', device_id: 'DEV-REG1'
  }));
  assert.equal(service.posts()[0].headers['content-type'], 'application/json');
});

test('registration outcomes; the message is plain text', async t => {
  const markup = '<img src=x onerror="window.__ran=1"><b>Phone taken</b> & "more"';
  const cases = [
    { name: '401 with a JSON message', answer: { status: 401, body: { ok: false, message: 'Phone taken' } }, notice: 'Server unavailable' },
    { name: '500 with a JSON message', answer: { status: 500, body: { ok: false, message: 'Phone taken' } }, notice: 'Server unavailable' },
    { name: '200 with a body that is not JSON', answer: { body: 'Phone taken', type: 'text/plain' }, notice: 'Server unavailable' },
    { name: 'a refusal that reports itself offline', answer: { body: { ok: false, offline: true, message: 'Phone taken' } }, notice: 'Server unavailable' },
    { name: 'ok false with a message holding markup', answer: { body: { ok: false, message: markup } }, notice: markup },
    { name: 'ok false with an empty message', answer: { body: { ok: false, message: '' } }, notice: 'Registration failed' },
    { name: 'ok false without a message', answer: { body: { ok: false } }, notice: 'Registration failed' },
    { name: 'a message that is not a text', answer: { body: { ok: false, message: { text: 'x' } } }, notice: 'Registration failed' },
    { name: 'JSON null', answer: { body: null }, notice: 'Registration failed' }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      service.answer = c.answer;
      const page = await open(t);
      await typeRegistration(page, 'Karim', '01711000000', 'abcd');
      await applied(page, DEMO_HINT);
      assert.equal(await notice(page), c.notice);
      assert.equal(await page.locator('#authNotice *').count(), 0, 'nothing in the notice is read as markup');
      assert.equal(await page.evaluate(() => window.__ran), undefined);
      assert.equal(await visible(page, '#registerForm'), true, 'the register form stays');
      assert.equal(await session(page), null);
    });
  }
});

test('a successful registration turns to the login form with the phone and does not enter', async t => {
  service.answer = { body: { ok: true, user: { name: 'Karim' } } };
  const page = await open(t);
  await typeRegistration(page, 'Karim', ' 01711000000', 'abcd');
  await applied(page, DEMO_HINT);
  assert.equal(await notice(page), 'Registration complete. Login now.');
  assert.equal(await visible(page, '#loginForm'), true);
  assert.equal(await visible(page, '#registerForm'), false);
  assert.equal(await visible(page, '#loginPage'), true);
  assert.equal(await page.inputValue('#loginPhone'), ' 01711000000');
  assert.equal(await page.inputValue('#loginPass'), DEMO_PASSWORD, 'the login password stays');
  assert.deepEqual([await page.inputValue('#regName'), await page.inputValue('#regPass')], ['Karim', 'abcd']);
  assert.equal(await session(page), null);
});

test('the browser form check stops empty fields and a short register password', async t => {
  const cases = [
    { name: 'empty login phone', act: page => typeLogin(page, '', 'secret') },
    { name: 'empty login password', act: page => typeLogin(page, '01711000000', '') },
    { name: 'register password of three characters', act: page => typeRegistration(page, 'Karim', '0171', 'abc') },
    { name: 'register without a name', act: page => typeRegistration(page, '', '0171', 'abcd') }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const page = await open(t);
      await c.act(page);
      await page.waitForTimeout(200);
      assert.equal(service.requests.length, 0);
      assert.equal(await notice(page), DEMO_HINT);
      assert.equal(await visible(page, '#loginPage'), true);
    });
  }
});

test('"Checking account..." while the login is pending; a demo entry meanwhile gives way to the accepted login', async t => {
  service.answer = { body: { ok: true, user: { name: 'Rahim' } }, hold: true };
  const page = await open(t);
  await typeLogin(page, '01711000000', 'secret');
  await service.waitForPosts(1);
  assert.equal(await notice(page), 'Checking account...');
  assert.equal(await page.locator('#loginBtn').isEnabled(), true, 'nothing is disabled while waiting');
  await page.click('#demoBtn');
  assert.deepEqual((await session(page)).user, DEMO_USER);
  service.release();
  await page.waitForFunction(key => JSON.parse(localStorage.getItem(key)).offline === false, KEYS.auth);
  const record = await session(page);
  assert.deepEqual(record.user, { name: 'Rahim' });
  assert.equal(await notice(page), 'Checking account...', 'an accepted login leaves the notice as it was');
});

test('the device id is made once and kept by every request, entry, logout and reload', async t => {
  service.answer = { body: { ok: false } };
  const page = await open(t);
  assert.equal((await storage(page))[KEYS.device], undefined, 'no id before one is needed');
  await typeRegistration(page, 'Karim', '0171', 'abcd');
  await service.waitForPosts(1);
  const id = (await storage(page))[KEYS.device];
  assert.match(id, DEVICE_ID);
  await page.click('#showLogin');
  await typeLogin(page, '0171', 'secret');
  await service.waitForPosts(2);
  await page.click('#demoBtn');
  assert.equal((await session(page)).deviceId, id);
  await page.click('#logoutBtn');
  await page.reload();
  await page.click('#loginPage [data-lang="en"]');
  await typeLogin(page, '0171', 'other');
  await service.waitForPosts(3);
  assert.deepEqual(service.posts().map(p => p.json.device_id), [id, id, id]);
  assert.equal((await storage(page))[KEYS.device], id);
});

test('device id text for drawn fractions', async t => {
  const cases = [
    { name: 'a fraction with many digits', random: 0.123456789, id: 'DEV-4FZZZXJY' },
    { name: 'a fraction with one base-36 digit', random: 0.5, id: 'DEV-I' },
    { name: 'zero', random: 0, id: 'DEV-' }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      const page = await app.open(t);
      await page.evaluate(r => { Math.random = () => r; }, c.random);
      await page.click('#demoBtn');
      assert.equal((await storage(page))[KEYS.device], c.id);
      assert.equal((await session(page)).deviceId, c.id);
    });
  }
  await t.test('a stored id is used as it is', async t => {
    const page = await app.open(t, { storage: { [KEYS.device]: 'DEV-OWN' } });
    await page.click('#demoBtn');
    assert.equal((await session(page)).deviceId, 'DEV-OWN');
  });
});

test('logout shows the sign-in page as it was left; a reload keeps the database, language, theme and device id', async t => {
  const db = { projects: [{ id: 'PRJ-9', nameBn: 'নিজস্ব', nameEn: 'Own', progress: 10 }] };
  const page = await open(t, { storage: { [KEYS.db]: db, [KEYS.theme]: 'light' } });
  await page.click('#showRegister');
  await page.fill('#regName', 'Karim');
  await page.click('#showLogin');
  await page.fill('#loginPhone', ` ${DEMO_PHONE}`);
  await page.click('#loginBtn');
  await page.click('.top-actions [data-lang="en"]');
  const before = await storage(page);
  assert.equal(await visible(page, '#loginPage'), false);

  await page.click('#logoutBtn');
  assert.equal(await visible(page, '#loginPage'), true);
  assert.equal(await visible(page, '#loginForm'), true);
  assert.equal(await page.inputValue('#loginPhone'), ` ${DEMO_PHONE}`, 'typed values stay');
  assert.equal(await page.inputValue('#regName'), 'Karim');
  assert.equal(await notice(page), DEMO_HINT);
  assert.equal(await text(page, '#authTitle'), 'Login to account');
  const afterLogout = await storage(page);
  const { [KEYS.auth]: removed, ...kept } = before;
  assert.ok(removed);
  assert.deepEqual(afterLogout, kept, 'only the session record is gone');

  await page.reload();
  assert.equal(await visible(page, '#loginPage'), true);
  assert.equal(await text(page, '#authTitle'), 'Login to account');
  assert.equal(await page.evaluate(() => document.body.classList.contains('light')), true);
  assert.equal(await text(page, '#main .pagehead h2'), 'Dashboard');
  assert.deepEqual(await storage(page), kept);
  assert.equal(await page.inputValue('#loginPhone'), DEMO_PHONE, 'a fresh start prefills again');
});

test('the password is sent only in the request body: never stored, logged or put in the address', async t => {
  const password = 'S3cret-Pässwort';
  const cases = [
    { name: 'refused login', answer: { body: { ok: false } } },
    { name: 'accepted login', answer: { body: { ok: true, user: { name: 'Rahim' } } } },
    { name: 'registration', answer: { body: { ok: true } }, register: true }
  ];
  for (const c of cases) {
    await t.test(c.name, async t => {
      service.answer = c.answer;
      const page = await open(t);
      const logged = [];
      page.on('console', m => logged.push(m.text()));
      if (c.register) await typeRegistration(page, 'Karim', '0171', password);
      else await typeLogin(page, '0171', password);
      await service.waitForPosts(1);
      await page.waitForTimeout(100);
      const post = service.posts()[0];
      assert.equal(post.json.password, password);
      assert.ok(!post.path.includes('S3cret'));
      const kept = await page.evaluate(() => JSON.stringify([Object.entries(localStorage), Object.entries(sessionStorage), document.cookie]));
      assert.ok(!kept.includes('S3cret'), 'nothing stored holds the password');
      assert.ok(!logged.some(l => l.includes('S3cret')), 'nothing logged holds the password');
      assert.equal(page.url(), BASE);
    });
  }
});
