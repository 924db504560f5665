'use strict';
// The fourteen pictures under web/assets: well-formed SVG with their canvas, the caption of each tile,
// and what the browser actually draws from each file.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const ASSETS = path.resolve(__dirname, '..', '..', 'web', 'assets');

// File, English caption, Bengali caption.
const TILES = [
  ['project-house.svg', 'RESIDENTIAL BUILDING', 'আবাসিক ভবন'],
  ['project-market.svg', 'COMMERCIAL PROJECT', 'কমার্শিয়াল ভবন'],
  ['project-villa.svg', 'DUPLEX HOUSE', 'ডুপ্লেক্স বাড়ি'],
  ['cement.svg', 'CEMENT', 'সিমেন্ট'],
  ['rod.svg', 'STEEL ROD', 'রড'],
  ['brick.svg', 'BRICK', 'ইট'],
  ['sand.svg', 'SAND', 'বালু'],
  ['stone.svg', 'STONE', 'স্টোন'],
  ['tiles.svg', 'TILES', 'টাইলস'],
  ['paint.svg', 'PAINT', 'রং'],
  ['electric.svg', 'ELECTRICAL', 'ইলেক্ট্রিক'],
  ['plumbing.svg', 'PLUMBING', 'প্লাম্বিং'],
  ['wood.svg', 'WOOD', 'কাঠ']
];
const ICON = 'icon.svg';
const ALL = [ICON, ...TILES.map(([file]) => file)];

const canvasOf = file => (file === ICON ? { width: 512, height: 512 } : { width: 360, height: 260 });
const read = file => fs.readFileSync(path.join(ASSETS, file), 'utf8');

let browser;
let page;

before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.MOVRA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run']
  });
  page = await browser.newPage();
  await page.setContent('<!doctype html><body></body>');
});

after(async () => {
  if (browser) await browser.close();
});

// Parses the text as the browser does an SVG file; reports the root, the motif shadow, the top-level
// rectangles (background, then caption plate) and the caption lines.
function parse(text) {
  return page.evaluate(source => {
    const doc = new DOMParser().parseFromString(source, 'image/svg+xml');
    const error = doc.querySelector('parsererror');
    if (error) return { error: error.textContent };
    const root = doc.documentElement;
    const attrs = (el, names) => Object.fromEntries(names.map(n => [n, el.getAttribute(n)]));
    return {
      name: root.localName,
      ns: root.namespaceURI,
      size: attrs(root, ['width', 'height', 'viewBox']),
      // The shadow of the motif group: the drop-shadow step of the filter it names, if that filter exists.
      shadows: [...root.querySelectorAll('g[filter]')].map(g => {
        const id = /^url\(#(.+)\)$/.exec(g.getAttribute('filter'));
        const step = id && doc.getElementById(id[1]) && doc.getElementById(id[1]).querySelector('feDropShadow');
        return step ? attrs(step, ['dx', 'dy', 'stdDeviation', 'flood-color', 'flood-opacity']) : null;
      }),
      plates: [...root.children].filter(el => el.localName === 'rect')
        .map(el => attrs(el, ['x', 'y', 'width', 'height', 'rx', 'fill', 'fill-opacity'])),
      texts: [...root.querySelectorAll('text')].map(el => ({
        text: el.textContent,
        ...attrs(el, ['x', 'y', 'text-anchor', 'font-family', 'font-size', 'font-weight', 'fill'])
      }))
    };
  }, text);
}

// Draws the file as an image (as a page shows it) and measures it:
//   natural size; alpha at a corner and at the middle; in the tiles, pixels of the motif band that
//   stand out from the dark background, and caption pixels of each line in its own colour.
function draw(text) {
  return page.evaluate(async source => {
    const img = new Image();
    img.src = 'data:image/svg+xml;base64,' + btoa(String.fromCharCode(...new TextEncoder().encode(source)));
    await img.decode();
    const w = img.naturalWidth;
    const h = img.naturalHeight;
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    const ctx = canvas.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const data = ctx.getImageData(0, 0, w, h).data;
    const px = (x, y) => data.subarray((y * w + x) * 4, (y * w + x) * 4 + 4);
    const count = (x0, y0, x1, y1, pick) => {
      let n = 0;
      for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (pick(px(x, y))) n++;
      return n;
    };
    // Text is anti-aliased over the dark plate: white blends to grey, amber keeps red well above blue.
    const white = p => p[0] > 150 && Math.max(p[0], p[1], p[2]) - Math.min(p[0], p[1], p[2]) < 30;
    const amber = p => p[0] > 110 && p[0] - p[2] > 70 && p[1] > 0.6 * p[0];
    return {
      width: w,
      height: h,
      cornerAlpha: px(1, 1)[3],
      middleAlpha: px(w >> 1, h >> 1)[3],
      motif: count(20, 20, w - 20, 210, p => Math.max(p[0], p[1], p[2]) > 90),
      english: count(28, 216, 332, 231, white),
      bengali: count(28, 233, 332, 248, amber)
    };
  }, text);
}

test('the pictures folder holds exactly the fourteen pictures', () => {
  assert.deepEqual(fs.readdirSync(ASSETS).sort(), [...ALL].sort());
});

test('every picture is well-formed SVG whose canvas and view box agree', async () => {
  for (const file of ALL) {
    const svg = await parse(read(file));
    assert.equal(svg.error, undefined, `${file}: ${svg.error}`);
    assert.equal(svg.name, 'svg', file);
    assert.equal(svg.ns, 'http://www.w3.org/2000/svg', file);
    const { width, height } = canvasOf(file);
    assert.deepEqual(svg.size, { width: String(width), height: String(height), viewBox: `0 0 ${width} ${height}` }, file);
  }
});

test('each tile has its shadowed motif, its caption plate and its two caption lines', async () => {
  for (const [file, english, bengali] of TILES) {
    const svg = await parse(read(file));
    assert.deepEqual(svg.shadows, [{ dx: '0', dy: '7', stdDeviation: '7', 'flood-color': '#000', 'flood-opacity': '0.35' }],
      `${file}: one motif group with a drop shadow`);
    assert.deepEqual(svg.plates.at(-1),
      { x: '28', y: '214', width: '304', height: '34', rx: '10', fill: '#07101b', 'fill-opacity': '0.94' }, file);
    assert.deepEqual(svg.texts, [
      { text: english, x: '180', y: '229', 'text-anchor': 'middle', 'font-family': 'Arial', 'font-size': '13', 'font-weight': '700', fill: '#fff' },
      { text: bengali, x: '180', y: '243', 'text-anchor': 'middle', 'font-family': 'Arial', 'font-size': '10', 'font-weight': null, fill: '#fcd34d' }
    ], file);
    assert.equal(english, english.toUpperCase(), `${file}: English caption in capitals`);
  }
  const icon = await parse(read(ICON));
  assert.deepEqual([icon.texts, icon.shadows], [[], []], 'the icon has neither caption nor shadow');
});

test('every picture draws at its own size with rounded corners', async () => {
  for (const file of ALL) {
    const shot = await draw(read(file));
    const { width, height } = canvasOf(file);
    assert.equal(shot.width, width, file);
    assert.equal(shot.height, height, file);
    assert.equal(shot.cornerAlpha, 0, `${file}: corner outside the rounded background`);
    assert.equal(shot.middleAlpha, 255, `${file}: middle covered`);
  }
});

test('each tile shows its motif and both caption lines', async () => {
  for (const [file] of TILES) {
    const shot = await draw(read(file));
    // The background and the shadow are dark; every motif has bright parts above the plate.
    assert.ok(shot.motif > 2000, `${file}: motif drawn (${shot.motif} bright pixels)`);
    assert.ok(shot.english > 40, `${file}: English caption drawn in white (${shot.english} pixels)`);
    assert.ok(shot.bengali > 20, `${file}: Bengali caption drawn in amber (${shot.bengali} pixels)`);
  }
});
