// The report: income, costs, profit and stock value, and a line per project.

import { bx, projectName, tr } from '../i18n.js';
import { receivedTotal } from '../posting.js';
import { alertRow, pageHead, stat } from '../shell.js';
import { db } from '../state.js';
import { esc, money, num, shown, sumOf } from '../util.js';
import { wagesEarned } from './ledgers.js';

// The sums of the numeric values that `f` gives, per `project` text, each added in stored order: one
// pass over the records instead of one per project.
function sumsByProject(list, f) {
  const sums = new Map();
  for (const r of list) sums.set(r.project, (sums.get(r.project) || 0) + num(f(r)));
  return sums;
}

// Income (what the books received), costs (purchases, wages earned, other expenses), profit and stock
// value; a line per project with its purchases and expenses, matched by
// the project's exact `nameBn`. The report page and the printed report both show these.
export function reportFigures() {
  const purchaseCost = sumOf(db.purchases, p => p.total);
  const labour = sumOf(db.workers, wagesEarned);
  const other = sumOf(db.expenses, e => e.amount);
  const received = receivedTotal(db);
  const profit = received - purchaseCost - labour - other;
  const stock = db.materials.reduce((s, m) => s + num(m.qty) * num(m.buy), 0);
  const bought = sumsByProject(db.purchases, r => r.total);
  const spent = sumsByProject(db.expenses, r => r.amount);
  const lines = db.projects.map(p => {
    const of = sums => (p.nameBn == null ? 0 : sums.get(p.nameBn) || 0);
    return { project: p, bought: of(bought), spent: of(spent) };
  });
  return { purchaseCost, labour, other, received, profit, stock, lines };
}

export function reports() {
  const { purchaseCost, labour, other, received, profit, stock, lines } = reportFigures();
  const projectLines = lines.map(({ project: p, bought, spent }) =>
    '<div class="alert"><div style="flex:1">' +
    `<b>${esc(projectName(p))}</b><small>${esc(tr('received'))}: ${money(p.received)} • ` +
    `${esc(tr('purchase'))}: ${money(bought)} • ${esc(tr('expenses'))}: ${money(spent)}</small></div>` +
    `<span class="pill">${shown(p.progress)}%</span></div>`);
  const dues = db.clients.map(c => alertRow(esc(c.name), `${shown(c.project)} • ${money(c.due)}`));

  return pageHead(esc(tr('reports')), bx('প্রজেক্ট, খরচ ও লাভের সারাংশ', 'Project, cost and profit summary'),
    `<button type="button" id="printReport" class="ghost">🖨 ${esc(tr('print'))}</button>`) +
    '<div class="cards">' +
    stat(esc(tr('totalReceived')), money(received)) +
    stat(esc(tr('purchaseCost')), money(purchaseCost)) +
    stat(esc(tr('laborCost')), money(labour)) +
    stat(esc(tr('expenseCost')), money(other)) +
    stat(esc(tr('profit')), money(profit)) +
    '</div><div class="grid2">' +
    `<div class="panel"><h3>${bx('প্রজেক্ট লাভ/ব্যয় চিত্র', 'Project financial view')}</h3>` +
    `<div class="alerts">${projectLines.join('')}</div></div>` +
    `<div class="panel"><h3>${esc(tr('materialStock'))}</h3>` +
    `<div class="notice">${bx('বর্তমান ক্রয়মূল্যে স্টক মূল্য', 'Inventory value at purchase rate')}: <b>${money(stock)}</b></div>` +
    `<h3 style="margin-top:15px">${esc(tr('clientDue'))}</h3>` +
    `<div class="alerts">${dues.join('')}</div></div>` +
    '</div>';
}
