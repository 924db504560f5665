'use strict';
// The page's modules at start: index.html lists, as modulepreload links, exactly the modules that
// js/main.js imports directly or through others, so the browser fetches them at once; the import map
// comes before them; and a start fetches no module of js/ that the list leaves out.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { setup, ROOT, BASE } = require('./harness');

const app = setup();
const WEB = path.join(ROOT, 'web');

// The modules that `entry` imports statically, itself included, as paths below web/.
function importGraph(entry) {
  const found = new Set();
  const work = [entry];
  while (work.length) {
    const file = work.pop();
    if (found.has(file)) continue;
    found.add(file);
    const text = fs.readFileSync(path.join(WEB, file), 'utf8');
    for (const m of text.matchAll(/^\s*(?:import|export)\s[^'"]*?from\s*['"](\.{1,2}\/[^'"]+)['"]|^\s*import\s*['"](\.{1,2}\/[^'"]+)['"]/gm)) {
      work.push(path.posix.join(path.posix.dirname(file), m[1] || m[2]));
    }
  }
  return [...found];
}

const html = fs.readFileSync(path.join(WEB, 'index.html'), 'utf8');
const preloaded = [...html.matchAll(/<link rel="modulepreload" href="([^"]+)">/g)].map(m => m[1]);

test('index.html preloads exactly the modules that js/main.js imports, after the import map', () => {
  assert.deepEqual([...preloaded].sort(), importGraph('js/main.js').sort());
  assert.equal(new Set(preloaded).size, preloaded.length, 'each once');
  assert.ok(html.indexOf('type="importmap"') < html.indexOf('rel="modulepreload"'),
    'the import map is read before any module is fetched');
  assert.ok(html.indexOf('rel="modulepreload"') < html.indexOf('<body>'), 'the list is in the head');
});

test('no module imports a page module but main.js and the pages themselves', () => {
  const importers = importGraph('js/main.js').filter(f => f !== 'js/main.js' && !f.startsWith('js/pages/'));
  const wrong = importers.filter(file => importGraph(file).some(m => m !== file && m.startsWith('js/pages/')));
  assert.deepEqual(wrong, []);
});

test('a start fetches no module of js/ that the list leaves out, and the import map still serves the charts', async t => {
  const page = await app.open(t, { signedIn: true });
  await page.locator('#monthChart[data-drawn]').waitFor();
  const fetched = await page.evaluate(() => performance.getEntriesByType('resource').map(e => e.name));
  const modules = fetched.filter(u => u.startsWith(BASE + 'js/')).map(u => new URL(u).pathname.slice(1));
  assert.ok(modules.length >= preloaded.length);
  assert.deepEqual(modules.filter(m => !preloaded.includes(m)), []);
  assert.ok(fetched.includes(BASE + 'vendor/kurkle-color/color.esm.js'), 'the chart library found its colour module');
});
