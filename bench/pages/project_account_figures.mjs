// The account's figures alone, in Node (no page, no chart): the processor time (user + system, so a
// busy machine's waiting is not counted) that projectAccount and projectStandings take over the books of
// bench/pages/project_account.js.
//
//   node bench/pages/project_account_figures.mjs [entries] [sites] [repeat]     default 10000 20 9

import { createRequire } from 'node:module';
import { projectAccount, projectStandings } from '../../web/js/figures/project-account.js';
import { periodTest } from '../../web/js/period.js';

const require = createRequire(import.meta.url);
const { books } = require('./project_account.js');

const [n = 10000, sites = 20, repeat = 9] = process.argv.slice(2).map(Number);
const db = books(n, sites);
const project = db.projects[0];
const time = f => {
  const samples = [];
  for (let i = 0; i < repeat; i++) {
    const c0 = process.cpuUsage();
    f();
    const c = process.cpuUsage(c0);
    samples.push((c.user + c.system) / 1000);
  }
  return samples.sort((a, b) => a - b)[Math.floor(samples.length / 2)];
};
const rows = [
  ['account, all dates', time(() => projectAccount(db, project))],
  ['account, one month', time(() => projectAccount(db, project, periodTest({ period: 'month', month: '2025-06' })))],
  [`standings of ${db.projects.length} projects (cards, dashboard)`, time(() => projectStandings(db))]
];
console.log(`| ${n.toLocaleString('en-US')} entries of each kind, ${sites} more sites | processor time, median of ${repeat} (ms) |`);
console.log('|---|---:|');
for (const [name, ms] of rows) console.log(`| ${name} | ${ms.toFixed(1)} |`);
