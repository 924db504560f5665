'use strict';
// The vendored browser libraries: each file the same bytes as the package that package-lock.json
// locks, with the package's licence and version beside it, and the page's import map naming them.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { ROOT } = require('./harness');

const lock = JSON.parse(fs.readFileSync(path.join(ROOT, 'package-lock.json'), 'utf8'));
const manifest = JSON.parse(fs.readFileSync(path.join(ROOT, 'package.json'), 'utf8'));

const VENDORED = [
  { name: 'chart.js', folder: 'chart.js', licence: 'LICENSE.md', files: { 'chart.js': 'dist/chart.js', 'chunks/helpers.dataset.js': 'dist/chunks/helpers.dataset.js' } },
  { name: '@kurkle/color', folder: 'kurkle-color', licence: 'LICENSE', files: { 'color.esm.js': 'dist/color.esm.js' } }
];

for (const v of VENDORED) {
  test(`${v.name} is vendored byte for byte at the locked version, with its licence`, () => {
    const locked = lock.packages[`node_modules/${v.name}`];
    assert.ok(locked, `${v.name} is in package-lock.json`);
    const installed = path.join(ROOT, 'node_modules', v.name);
    assert.equal(JSON.parse(fs.readFileSync(path.join(installed, 'package.json'), 'utf8')).version, locked.version,
      'node_modules holds the locked version (npm ci)');
    const folder = path.join(ROOT, 'web', 'vendor', v.folder);
    assert.equal(fs.readFileSync(path.join(folder, 'VERSION'), 'utf8'), locked.version + '\n');
    for (const [file, from] of Object.entries(v.files)) {
      assert.ok(fs.readFileSync(path.join(folder, file)).equals(fs.readFileSync(path.join(installed, from))),
        `web/vendor/${v.folder}/${file} differs from ${v.name}/${from}: run scripts/vendor.sh`);
    }
    const licence = fs.readFileSync(path.join(folder, v.licence), 'utf8');
    assert.match(licence, /MIT License/);
    assert.equal(licence, fs.readFileSync(path.join(installed, v.licence), 'utf8'));
  });
}

test('chart.js is pinned to an exact version; the import map points the bare name at the vendored file', () => {
  assert.match(manifest.devDependencies['chart.js'], /^\d+\.\d+\.\d+$/);
  const html = fs.readFileSync(path.join(ROOT, 'web', 'index.html'), 'utf8');
  const map = JSON.parse(html.match(/<script type="importmap">([^<]*)<\/script>/)[1]);
  assert.deepEqual(map, { imports: { '@kurkle/color': './vendor/kurkle-color/color.esm.js' } });
  for (const file of ['chart.js', 'chunks/helpers.dataset.js']) {
    const source = fs.readFileSync(path.join(ROOT, 'web', 'vendor', 'chart.js', file), 'utf8');
    const bare = [...source.matchAll(/^import [^'"]*['"]([^'"]+)['"]/gm)].map(m => m[1]).filter(s => !s.startsWith('.'));
    assert.deepEqual(bare, ['@kurkle/color'], `every bare import of ${file} is in the map`);
  }
});
