'use strict';
// Hostile clients against the real account service (no browser): injection and markup payloads in every
// field, oversized and deeply nested JSON, wrong content types, many parallel requests, the failed-login
// limit reached and lifted, and a clean end on SIGTERM.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const net = require('node:net');
const { startAccounts } = require('./accounts_process');

let service;
// Failed logins from this one address are many here: the limit is set out of their way.
before(async () => { service = await startAccounts({ args: ['--login-failures', '100000'] }); });
after(async () => { if (service) await service.stop(); });

const post = body => service.request({ body });
const reg = (name, phone, password, device = 'DEV-HOSTILE') =>
  post({ action: 'register', name, phone, password, device_id: device });
const login = (phone, password, device = 'DEV-HOSTILE') => post({ action: 'login', phone, password, device_id: device });

const PAYLOADS = [
  "'); DROP TABLE accounts; --",
  '" OR "1"="1',
  "x' UNION SELECT password_hash FROM accounts --",
  '<script>alert(1)</script>',
  '<img src=x onerror="alert(document.cookie)">',
  '&lt;b&gt; &amp; \\u003c',
  'nul\u0000inside',
  '%s%n%x {{7*7}} ${7*7}',
  '\u202eRTL ক খ 🏗️'
];

test('injection and markup payloads in every field are stored and returned as plain text', async () => {
  for (const [i, payload] of PAYLOADS.entries()) {
    const phone = `0171000000${i}`;
    const password = `${payload}-pw`;
    let answer = await reg(payload, phone, password, payload.slice(0, 60));
    assert.equal(answer.status, 200, payload);
    assert.equal(answer.json.ok, true, payload);
    assert.equal(answer.json.user.name, payload.trim());
    answer = await login(phone, password, payload.slice(0, 60));
    assert.equal(answer.json.ok, true, payload);
    assert.equal(answer.json.user.name, payload.trim());
    assert.equal(answer.headers['content-type'], 'application/json; charset=utf-8');
    // The payload as a phone is no phone; as a password it is only a wrong one.
    assert.deepEqual((await login(payload, password)).json, { ok: false, message: 'Wrong mobile number or password.' });
    assert.equal((await login(phone, payload)).json.ok, false);
    assert.equal((await reg('X', payload, 'secret1')).json.ok, false);
  }
  // Every account is still there after all of it.
  for (const [i, payload] of PAYLOADS.entries()) {
    assert.equal((await login(`0171000000${i}`, `${payload}-pw`, 'DEV-LATER')).json.ok, true);
  }
  const log = service.log();
  for (const payload of PAYLOADS) assert.equal(log.includes(`${payload}-pw`), false);
});

test('oversized and deeply nested bodies are refused with a JSON message', async () => {
  const cases = [
    { name: '16 KiB + 1', body: JSON.stringify({ action: 'login', pad: 'x'.repeat(16 * 1024) }), status: 413 },
    { name: '1 MiB', body: 'x'.repeat(1 << 20), status: 413 },
    { name: 'deep arrays', body: '['.repeat(5000) + ']'.repeat(5000), status: 400, message: "The request's JSON is nested too deeply." },
    { name: 'deep objects', body: '{"a":'.repeat(2000) + '1' + '}'.repeat(2000), status: 400, message: "The request's JSON is nested too deeply." },
    { name: 'many members', body: JSON.stringify(Object.fromEntries(Array.from({ length: 1000 }, (_, i) => [`k${i}`, i]))), status: 400, message: 'The request needs an "action" text.' },
    { name: 'name of 15 KiB', body: JSON.stringify({ action: 'register', name: 'n'.repeat(15000), phone: '01719999999', password: 'secret1', device_id: 'D' }), status: 200, message: 'Enter a name of 1 to 80 characters.' },
    { name: 'lone surrogate', body: '{"action":"login","phone":"\\ud800","password":"x","device_id":"D"}', status: 400, message: 'The request is not a JSON object.' }
  ];
  for (const c of cases) {
    const answer = await service.request({ body: c.body });
    assert.equal(answer.status, c.status, c.name);
    assert.equal(answer.json.ok, false, c.name);
    if (c.message) assert.equal(answer.json.message, c.message, c.name);
  }
});

test('bodies of other content types are refused with 415, and nothing is registered', async () => {
  const body = { action: 'register', name: 'Typed', phone: '01719999990', password: 'secret1', device_id: 'D' };
  for (const type of ['text/plain', 'application/x-www-form-urlencoded', 'multipart/form-data; boundary=x',
    'application/json-patch+json', 'text/json', null]) {
    const answer = await service.request({ body, headers: { 'Content-Type': type } });
    assert.equal(answer.status, 415, String(type));
    assert.equal(answer.json.message, 'The request body must be JSON (Content-Type: application/json).');
  }
  assert.equal((await login('01719999990', 'secret1')).json.ok, false);
});

test('100 parallel logins all succeed; 20 parallel registrations of one phone make one account', async () => {
  assert.equal((await reg('Parallel', '01717777777', 'secret1')).json.ok, true);
  const answers = await Promise.all(Array.from({ length: 100 }, (_, i) => login('01717777777', 'secret1', `DEV-P${i}`)));
  assert.deepEqual(answers.map(a => a.status), Array(100).fill(200));
  assert.equal(answers.filter(a => a.json.ok === true).length, 100);

  const races = await Promise.all(Array.from({ length: 20 }, (_, i) => reg(`Racer ${i}`, '01716666666', 'secret1')));
  assert.equal(races.filter(a => a.json.ok === true).length, 1);
  assert.ok(races.filter(a => a.json.ok === false)
    .every(a => a.json.message === 'This mobile number is already registered. Login instead.'));
});

test('the failed-login limit is reached, says when to try again, and lifts when the window has moved', async t => {
  const limited = await startAccounts({ args: ['--login-failures', '3', '--failure-window', '2'] });
  t.after(() => limited.stop());
  const ask = (phone, password) => limited.request({ body: { action: 'login', phone, password, device_id: 'D' } });
  await limited.request({ body: { action: 'register', name: 'Rahim', phone: '01712345678', password: 'secret1', device_id: 'D' } });
  for (let i = 0; i < 3; i++) assert.equal((await ask('01712345678', `guess${i}`)).json.message, 'Wrong mobile number or password.');
  const refused = await ask('01712345678', 'secret1');
  assert.equal(refused.json.ok, false);
  assert.match(refused.json.message, /^Too many failed logins\. Try again in [12] seconds?\.$/);
  assert.ok(refused.json.retryAfter >= 1 && refused.json.retryAfter <= 2);
  await limited.waitForLog(/ 200 login rate-limited 017\*\*\*\*\*678 /);
  await new Promise(resolve => setTimeout(resolve, refused.json.retryAfter * 1000 + 200));
  assert.equal((await ask('01712345678', 'secret1')).json.ok, true);
});

test('SIGTERM ends the service cleanly while a client holds a connection open', async () => {
  const own = await startAccounts();
  const socket = net.connect(own.port, '127.0.0.1');
  await new Promise(resolve => socket.once('connect', resolve));
  const closed = new Promise(resolve => socket.once('close', resolve));
  socket.on('error', () => {});
  const ended = await own.stop();
  await closed;
  assert.deepEqual(ended, { code: 0, signal: null });
  assert.match(own.log(), /movra-accounts: stopped\n$/);
});
