// The report: income, costs, profit and stock value, a line per project and the charts, for the period
// chosen above them.

import { drawCharts } from '../charts.js';
import { reportFigures } from '../figures/report.js';
import { bx, projectName, tr } from '../i18n.js';
import { periodFields, periodTest, readPeriod, showPeriodFields } from '../period.js';
import { reportChartBlocks, reportChartDefs } from '../report-charts.js';
import { alertRow, pageHead, render, stat } from '../shell.js';
import { db } from '../state.js';
import { chunkedList } from '../chunked.js';
import { emptyState } from '../empty-state.js';
import { esc, money, shown } from '../util.js';

// The period the report shows, kept while the application runs.
let chosen = { period: 'all', month: '', from: '', to: '' };

export function reportPeriod() {
  return chosen;
}

// The report's figures for the chosen period.
export function chosenFigures() {
  return reportFigures(db, periodTest(chosen));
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
  const projectLine = ({ project: p, received: got, bought, spent, billed, tax, sub }) =>
    '<div class="alert"><div style="flex:1">' +
    `<b>${esc(projectName(p))}</b><small>${esc(tr('received'))}: ${money(got)} • ` +
    `${esc(tr('purchase'))}: ${money(bought)} • ${esc(tr('expenses'))}: ${money(spent)}` +
    (sub ? ` • ${esc(tr('acctSubcontractCost'))}: ${money(sub)}` : '') +
    (billed || tax ? ` • ${esc(tr('billed'))}: ${money(billed)} • ${esc(tr('taxAtSource'))}: ${money(tax)}` : '') + '</small></div>' +
    `<span class="pill">${shown(p.progress)}%</span></div>`;
  const due = c => alertRow(esc(c.name), `${shown(c.project)} • ${money(c.due)}`);

  return pageHead(esc(tr('reports')), bx('প্রজেক্ট, খরচ ও লাভের সারাংশ', 'Project, cost and profit summary'),
    `<button type="button" id="printReport" class="ghost">🖨 ${esc(tr('print'))}</button>`) +
    `<div class="toolbar reportfilters">${periodFields('report', chosen)}</div>` +
    '<div class="cards">' +
    stat(esc(tr('totalReceived')), money(received)) +
    stat(esc(tr('purchaseCost')), money(purchaseCost)) +
    stat(esc(tr('laborCost')), money(labour)) +
    stat(esc(tr('expenseCost')), money(other)) +
    (f.subcontract ? stat(esc(tr('acctSubcontractCost')), money(f.subcontract)) : '') +
    stat(esc(tr('profit')), money(profit)) +
    (f.billed || f.taxAtSource ? stat(esc(tr('billed')), money(f.billed)) + stat(esc(tr('taxAtSource')), money(f.taxAtSource)) : '') +
    '</div>' + reportChartBlocks(f) + '<div class="grid2">' +
    `<div class="panel"><h3>${bx('প্রজেক্ট লাভ/ব্যয় চিত্র', 'Project financial view')}</h3>` +
    `${chunkedList('alerts', lines, projectLine)}${db.projects.length ? '' : emptyState('projects')}</div>` +
    `<div class="panel"><h3>${esc(tr('materialStock'))}</h3>` +
    `<div class="notice">${bx('বর্তমান ক্রয়মূল্যে স্টক মূল্য', 'Inventory value at purchase rate')}: <b>${money(stock)}</b></div>` +
    `<h3 style="margin-top:15px">${esc(tr('clientDue'))}</h3>` +
    `${chunkedList('alerts', db.clients, due)}</div>` +
    '</div>';
}
