// The figures behind the dues, the report, the projects' cards and a project's account, computed in Node
// from the page's own modules at 10,000 records a ledger (1,000 projects, a bill for every client): the
// time of each, twice (the second shows what is kept between draws of the same books).
//
//   node bench/pages/figures.mjs [N]
//
// No browser: it shows the cost of the computing alone, apart from drawing.

import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
globalThis.localStorage = { getItem: () => null, setItem() {}, removeItem() {} };
const { generate } = require('./data.js');

const n = Number(process.argv[2] || 10000);
const db = generate(n);
db.projects = db.projects.slice(0, Math.max(3, Math.round(n / 10)));
db.materials = db.materials.slice(0, Math.max(10, Math.round(n / 10)));
db.bills = db.clients.map((c, i) => ({ id: 'BIL-' + i, no: i + 1, date: c.date, project: c.project, client: c.name, lines: [], gross: 1000, retention: 50, net: 950, received: i % 2 ? 950 : 0 }));

const bills = await import('../../web/js/figures/bills.js');
const report = await import('../../web/js/figures/report.js');
const account = await import('../../web/js/figures/project-account.js');

const time = (name, f) => {
  const t0 = performance.now();
  f();
  return `${name}: ${Math.round(performance.now() - t0)} ms`;
};
const thisMonth = d => typeof d === 'string' && d.startsWith(new Date().toISOString().slice(0, 7));
for (const round of [1, 2]) {
  console.log(`round ${round}:`, [
    time('clients\' bill figures (dues)', () => bills.clientBillFigures(db)),
    time('report, all dates', () => report.reportFigures(db)),
    time('report, this month', () => report.reportFigures(db, thisMonth)),
    time('projects\' standings', () => account.projectStandings(db)),
    time('a project\'s account', () => account.projectAccount(db, db.projects[0]))
  ].join(' • '));
}
