'use strict';
// A stand-in for the remote account service: an HTTP server on a free loopback port (another origin
// than the page) that answers CORS preflights and records every request it gets.
//
//   const service = await startAccountService();
//   service.answer = { status: 200, body: { ok: true, user: { name: 'Rahim' } } };
//   ... page posts to service.url ...
//   service.requests   // [{ method, path, headers, body }] in arrival order, preflights included
//   await service.close();
//
// `answer` decides each POST's answer:
//   status   HTTP status (default 200);
//   body     a text is sent as it is, anything else as its JSON text (default { ok: false });
//   type     the Content-Type of the answer (default application/json);
//   cors     false leaves out the CORS headers, so the browser hands no answer to the page;
//   hold     true keeps the answer back until service.release() is called.

const http = require('node:http');

function corsHeaders(req) {
  return {
    'Access-Control-Allow-Origin': req.headers.origin || '*',
    'Access-Control-Allow-Methods': 'POST',
    'Access-Control-Allow-Headers': 'Content-Type',
    'Access-Control-Max-Age': '0',
    Vary: 'Origin'
  };
}

function startAccountService() {
  const service = {
    answer: { status: 200, body: { ok: false } },
    requests: [],
    held: [],
    // Sends every held answer.
    release() {
      const held = service.held.splice(0);
      held.forEach(send => send());
    },
    // The POST requests only, with their bodies parsed.
    posts() {
      return service.requests.filter(r => r.method === 'POST').map(r => ({ ...r, json: JSON.parse(r.body) }));
    },
    // Resolves once `count` POST requests have arrived.
    async waitForPosts(count, timeoutMs = 5000) {
      const deadline = Date.now() + timeoutMs;
      while (service.posts().length < count) {
        if (Date.now() > deadline) throw new Error(`expected ${count} POST requests, got ${service.posts().length}`);
        await new Promise(resolve => setTimeout(resolve, 20));
      }
    }
  };

  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', c => chunks.push(c));
    req.on('end', () => {
      service.requests.push({
        method: req.method, path: req.url, headers: req.headers, body: Buffer.concat(chunks).toString('utf8')
      });
      if (req.method === 'OPTIONS') {
        res.writeHead(204, corsHeaders(req));
        res.end();
        return;
      }
      const answer = service.answer;
      const send = () => {
        const body = typeof answer.body === 'string' ? answer.body
          : JSON.stringify(answer.body === undefined ? { ok: false } : answer.body);
        res.writeHead(answer.status ?? 200, {
          'Content-Type': answer.type || 'application/json',
          ...(answer.cors === false ? {} : corsHeaders(req))
        });
        res.end(body);
      };
      if (answer.hold) service.held.push(send);
      else send();
    });
  });

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      service.url = `http://127.0.0.1:${server.address().port}/api.php`;
      service.close = () => new Promise(done => {
        service.release();
        server.closeAllConnections();
        server.close(() => done());
      });
      resolve(service);
    });
  });
}

module.exports = { startAccountService };
