'use strict';
// The real account service (build/movra-accounts, or env MOVRA_ACCOUNTS) on a free loopback port with a
// database in a fresh temporary folder, and a plain HTTP client for it.
//
//   const service = await startAccounts({ args: ['--max-devices', '1'] });
//   const answer = await service.request({ body: { action: 'login', ... } });  // { status, headers, text, json }
//   service.log()          // what the service wrote to standard error so far
//   await service.waitForLog(/ login ok /)
//   service.files()        // the database and its -wal file, as Buffers
//   const { code, signal } = await service.stop();
//
// Passwords are hashed at the cheapest argon2id cost unless `args` sets another.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..', '..');
const BINARY = process.env.MOVRA_ACCOUNTS || path.join(ROOT, 'build', 'movra-accounts');
const PAGE_ORIGIN = 'http://127.0.0.1:19744';

function startAccounts({ args = [], env = {}, timeoutMs = 10000 } = {}) {
  if (!fs.existsSync(BINARY)) throw new Error(`movra-accounts not found at ${BINARY}: build it or set MOVRA_ACCOUNTS`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'movra-accounts-'));
  const db = path.join(dir, 'accounts.db');
  const child = spawn(BINARY,
    ['--listen', '127.0.0.1:0', '--db', db, '--hash-ops', '1', '--hash-mem', '8', ...args],
    { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, ...env } });
  // Never outlives the test process, and never keeps it waiting.
  const killOnExit = () => child.kill('SIGKILL');
  process.once('exit', killOnExit);
  child.unref();
  child.stderr.unref();
  let log = '';
  let exited = null;
  const exit = new Promise(resolve => child.on('exit', (code, signal) => { exited = { code, signal }; resolve(exited); }));
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', chunk => { log += chunk; });

  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => { child.kill('SIGKILL'); reject(new Error(`movra-accounts did not start:\n${log}`)); }, timeoutMs);
    const check = () => {
      const listening = /listening on 127\.0\.0\.1:(\d+)/.exec(log);
      if (exited) {
        clearTimeout(timer);
        reject(new Error(`movra-accounts ended: ${JSON.stringify(exited)}\n${log}`));
      } else if (listening) {
        clearTimeout(timer);
        child.stderr.off('data', check);
        const port = Number(listening[1]);
        resolve({
          port,
          url: `http://127.0.0.1:${port}/api.php`,
          db,
          log: () => log,
          // Resolves once the log matches `pattern` (lines are written after their answer is sent).
          async waitForLog(pattern, timeoutMs = 5000) {
            const deadline = Date.now() + timeoutMs;
            while (!pattern.test(log)) {
              if (Date.now() > deadline) throw new Error(`log never matched ${pattern}:\n${log}`);
              await new Promise(resolve => setTimeout(resolve, 20));
            }
          },
          files: () => ['', '-wal'].filter(s => fs.existsSync(db + s)).map(s => fs.readFileSync(db + s)),
          request: options => request(port, options),
          async stop() {
            child.ref();  // the wait for its end keeps the test process alive
            if (!exited) child.kill('SIGTERM');
            const result = await exit;
            process.off('exit', killOnExit);
            fs.rmSync(dir, { recursive: true, force: true });
            return result;
          }
        });
      }
    };
    child.stderr.on('data', check);
    child.on('exit', check);
  });
}

// One HTTP request on its own connection. `body`: an object is sent as JSON, a text or Buffer as it is.
// Headers default to the page's: Origin of the Launcher and Content-Type application/json.
function request(port, { method = 'POST', path: target = '/api.php', headers, body } = {}) {
  const payload = body === undefined ? '' : (typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body));
  const fields = { Origin: PAGE_ORIGIN, 'Content-Type': 'application/json', ...headers };
  for (const name of Object.keys(fields)) if (fields[name] === null) delete fields[name];
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: target, headers: fields, agent: false }, res => {
      const chunks = [];
      res.on('data', c => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        let json;
        try { json = JSON.parse(text); } catch (e) { json = undefined; }
        resolve({ status: res.statusCode, headers: res.headers, text, json });
      });
    });
    req.on('error', reject);
    req.end(payload);
  });
}

module.exports = { startAccounts, PAGE_ORIGIN };
