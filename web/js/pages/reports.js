// The report: income, costs, profit and stock value, a line per project and the charts, for the period
// chosen above them.

import { drawCharts } from '../charts.js';
import { billList, billSumsByProject, billTotals } from '../figures/bills.js';
import { bx, projectName, tr } from '../i18n.js';
import { periodFields, periodTest, readPeriod, showPeriodFields } from '../period.js';
import { RECEIPT, nameKey, receivedTotal } from '../posting.js';
import { reportChartBlocks, reportChartDefs } from '../report-charts.js';
import { alertRow, pageHead, render, stat } from '../shell.js';
import { db } from '../state.js';
import { esc, money, num, shown, sumOf } from '../util.js';
import { wagesEarned } from './ledgers.js';
import { emptyState } from '../empty-state.js';

// The sums of the numeric values that `f` gives, per `project` text, each added in stored order: one
// pass over the records instead of one per project.
function sumsByProject(list, f) {
  const sums = new Map();
  for (const r of list) sums.set(r.project, (sums.get(r.project) || 0) + num(f(r)));
  return sums;
}

// Income, costs, profit and stock value; a line per project with its contract, received, purchases,
// wages, expenses and profit, matched by the project's exact `nameBn`; the expenses per category,
// largest first. With `inPeriod` (a test of a record's date text) purchases, workers and expenses count
// only when dated inside the period, and received is the receipts among the payments dated inside it
// (the projects' `received` carries no date; for all dates, received is what the books received, posted
// receipts included); labour is the wages earned; stock value is always today's. The report page, its
// charts and the printed report all show these.
export function reportFigures(inPeriod = null) {
  const dated = list => (inPeriod ? list.filter(r => inPeriod(r.date)) : list);
  const purchases = dated(db.purchases);
  const workers = dated(db.workers);
  const expenses = dated(db.expenses);
  const receipts = inPeriod ? db.payments.filter(r => r.type === RECEIPT && inPeriod(r.date)) : null;
  const purchaseCost = sumOf(purchases, p => p.total);
  const labour = sumOf(workers, wagesEarned);
  const other = sumOf(expenses, e => e.amount);
  const received = receipts ? sumOf(receipts, r => r.amount) : receivedTotal(db);
  const profit = received - purchaseCost - labour - other;
  const stock = db.materials.reduce((s, m) => s + num(m.qty) * num(m.buy), 0);
  const bought = sumsByProject(purchases, r => r.total);
  const wages = sumsByProject(workers, wagesEarned);
  const spent = sumsByProject(expenses, r => r.amount);
  const got = receipts && sumsByProject(receipts, r => r.amount);
  const lines = db.projects.map(p => {
    const of = sums => (p.nameBn == null ? 0 : sums.get(p.nameBn) || 0);
    const line = { project: p, contract: num(p.contract), received: got ? of(got) : num(p.received), bought: of(bought), labour: of(wages), spent: of(spent) };
    line.profit = line.received - line.bought - line.labour - line.spent;
    return line;
  });
  const byCategory = new Map();
  for (const e of expenses) {
    const name = String(e.category ?? '').trim() || bx('ক্যাটাগরি ছাড়া', 'No category');
    byCategory.set(name, (byCategory.get(name) || 0) + num(e.amount));
  }
  const categories = [...byCategory].sort((a, b) => b[1] - a[1]);
  // Bills dated in the period: their gross (billed) and the AIT and VAT deducted at source, per project too.
  const bills = dated(billList(db));
  const billSums = billTotals(bills);
  const perProject = billSumsByProject(bills);
  for (const line of lines) {
    const keys = new Set([nameKey(line.project.nameBn), nameKey(line.project.nameEn)].filter(Boolean));
    const sums = [...keys].map(k => perProject.get(k)).filter(Boolean);
    line.billed = sumOf(sums, x => x.gross);
    line.tax = sumOf(sums, x => x.tax);
  }
  return { purchaseCost, labour, other, received, profit, stock, lines, categories, billed: billSums.gross, taxAtSource: billSums.ait + billSums.vat };
}

// The period the report shows, kept while the application runs.
let chosen = { period: 'all', month: '', from: '', to: '' };

export function reportPeriod() {
  return chosen;
}

// The report's figures for the chosen period.
export function chosenFigures() {
  return reportFigures(periodTest(chosen));
}

// The period fields changed: the report is drawn again for the new period, the changed field keeping
// the focus.
export function chooseReportPeriod(e) {
  showPeriodFields('report');
  chosen = readPeriod('report');
  const id = e && e.currentTarget.id;
  render();
  if (id) document.getElementById(id)?.focus();
}

// The figures of the last draw, for the charts drawn after it.
let drawnFigures = null;

export function drawReportCharts() {
  drawCharts(reportChartDefs(drawnFigures));
}

export function reports() {
  const f = drawnFigures = chosenFigures();
  const { purchaseCost, labour, other, received, profit, stock, lines } = f;
  const projectLines = lines.map(({ project: p, received: got, bought, spent, billed, tax }) =>
    '<div class="alert"><div style="flex:1">' +
    `<b>${esc(projectName(p))}</b><small>${esc(tr('received'))}: ${money(got)} • ` +
    `${esc(tr('purchase'))}: ${money(bought)} • ${esc(tr('expenses'))}: ${money(spent)}` +
    (billed || tax ? ` • ${esc(tr('billed'))}: ${money(billed)} • ${esc(tr('taxAtSource'))}: ${money(tax)}` : '') + '</small></div>' +
    `<span class="pill">${shown(p.progress)}%</span></div>`);
  const dues = db.clients.map(c => alertRow(esc(c.name), `${shown(c.project)} • ${money(c.due)}`));

  return pageHead(esc(tr('reports')), bx('প্রজেক্ট, খরচ ও লাভের সারাংশ', 'Project, cost and profit summary'),
    `<button type="button" id="printReport" class="ghost">🖨 ${esc(tr('print'))}</button>`) +
    `<div class="toolbar reportfilters">${periodFields('report', chosen)}</div>` +
    '<div class="cards">' +
    stat(esc(tr('totalReceived')), money(received)) +
    stat(esc(tr('purchaseCost')), money(purchaseCost)) +
    stat(esc(tr('laborCost')), money(labour)) +
    stat(esc(tr('expenseCost')), money(other)) +
    stat(esc(tr('profit')), money(profit)) +
    (f.billed || f.taxAtSource ? stat(esc(tr('billed')), money(f.billed)) + stat(esc(tr('taxAtSource')), money(f.taxAtSource)) : '') +
    '</div>' + reportChartBlocks(f) + '<div class="grid2">' +
    `<div class="panel"><h3>${bx('প্রজেক্ট লাভ/ব্যয় চিত্র', 'Project financial view')}</h3>` +
    `<div class="alerts">${projectLines.join('')}</div>${db.projects.length ? '' : emptyState('projects')}</div>` +
    `<div class="panel"><h3>${esc(tr('materialStock'))}</h3>` +
    `<div class="notice">${bx('বর্তমান ক্রয়মূল্যে স্টক মূল্য', 'Inventory value at purchase rate')}: <b>${money(stock)}</b></div>` +
    `<h3 style="margin-top:15px">${esc(tr('clientDue'))}</h3>` +
    `<div class="alerts">${dues.join('')}</div></div>` +
    '</div>';
}
