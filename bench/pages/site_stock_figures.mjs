// The site stock figures alone, in Node (no page): the processor time (user + system) of each function
// over the book of bench/pages/site_stock.js, first made (`fresh`: the lists copied, so nothing is
// reused) and again over the same lists.
//
//   node bench/pages/site_stock_figures.mjs [repeat]     default 5

import { createRequire } from 'node:module';
import * as f from '../../web/js/figures/site-stock.js';
import { reportFigures } from '../../web/js/figures/report.js';

const require = createRequire(import.meta.url);
const { books, options } = require('./site_stock.js');

const repeat = Number(process.argv[2] || 5);
const db = books(options([]));
const fresh = () => Object.assign({}, db, { purchases: db.purchases.slice(), movements: db.movements.slice() });
const time = (make, fn) => {
  fn(make());
  const samples = [];
  for (let i = 0; i < repeat; i++) {
    const books = make();
    const c0 = process.cpuUsage();
    fn(books);
    const c = process.cpuUsage(c0);
    samples.push((c.user + c.system) / 1000);
  }
  return samples.sort((a, b) => a - b)[Math.floor(samples.length / 2)].toFixed(1);
};
const same = () => db;
const rows = [
  ['placeFigures (every material at every place)', b => f.placeFigures(b)],
  ['placeRows of a site', b => f.placeRows(b, 'PRJ-3')],
  ['placeRows of the store (every material)', b => f.placeRows(b, '')],
  ['movedCost, all dates', b => f.movedCost(b)],
  ['movementRefusal of a use (what the place holds)', b => f.movementRefusal(b, { kind: 'use', material: 'M0', from: 'PRJ-0', qty: 2 })],
  ['flaggedSites (the dashboard)', b => f.flaggedSites(b)],
  ['reportFigures (with the moved cost)', b => reportFigures(b)]
];
console.log(`| median of ${repeat}, CPU ms | fresh lists | same lists |`);
console.log('|---|---:|---:|');
for (const [name, fn] of rows) console.log(`| ${name} | ${time(fresh, fn)} | ${time(same, fn)} |`);
