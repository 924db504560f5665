// The dashboard: the day's overview of the business.

import { chartBlock, drawCharts, monthName } from '../charts.js';
import { billList, openBillsTotal } from '../figures/bills.js';
import { activeProjects, lowMaterials } from '../db.js';
import { warningsOf } from '../figures/project-account.js';
import { flaggedSites } from '../figures/site-stock.js';
import { bx, projectName, tr } from '../i18n.js';
import { partyFinder, postedBy, RECEIPT, receivedTotal } from '../posting.js';
import { chequeReminderPanel } from './cheques.js';
import { choosePeriod } from './ledgers.js';
import { wordOf } from './project-account.js';
import { projectCards, standingsOf } from './projects.js';
import { emptyState } from '../empty-state.js';
import { listsPending } from '../later-lists.js';
import { demoNotice } from '../own-books.js';
import { alertRow, pageHead, showPage, stat } from '../shell.js';
import { db } from '../state.js';
import { $, esc, isObject, money, num, shown, sumOf, today } from '../util.js';

const MONTHS = 12;

// Money in and out per month for the twelve months up to the one of `day` (YYYY-MM-DD), oldest first:
// receipts among the payments; purchases' paid part and the payments made to a supplier; wages paid,
// the payments made to a worker; expenses. A payment made names its supplier or worker by what it
// posted to, or, saved before posting, by its party's name (a supplier first, as posting looks), and
// counts in its month either way. A worker's typed `paid` counts on the worker's date only for what no
// dated payment to that worker explains. Payments made that name no one are left out, as they may
// repeat a figure typed elsewhere. One pass over each list.
export function monthlyMoney(day = today()) {
  const [y, m] = day.split('-').map(Number);
  const months = [];
  for (let i = MONTHS - 1; i >= 0; i--) months.push(today(new Date(y, m - 1 - i, 1)).slice(0, 7));
  const at = new Map(months.map((month, i) => [month, i]));
  const column = () => new Array(MONTHS).fill(0);
  const sums = { received: column(), purchases: column(), wages: column(), expenses: column() };
  const dated = r => typeof r.date === 'string' && r.date.length === 10;
  const add = (list, sum, value, only = () => true) => {
    for (const r of list) {
      const i = typeof r.date === 'string' ? at.get(r.date.slice(0, 7)) : undefined;
      if (i !== undefined && dated(r) && only(r)) sum[i] += num(value(r));
    }
  };
  const payee = payeeOf();
  const paidOut = db.payments.filter(r => isObject(r) && r.type !== RECEIPT);
  add(db.payments, sums.received, r => r.amount, r => isObject(r) && r.type === RECEIPT);
  add(db.purchases, sums.purchases, r => r.paid);
  add(paidOut, sums.purchases, r => r.amount, r => payee(r)[0] === 'suppliers');
  add(paidOut, sums.wages, r => r.amount, r => payee(r)[0] === 'workers');
  // What the dated payments to each worker explain of the worker's typed `paid`.
  const explained = new Map();
  for (const r of paidOut) {
    const [member, worker] = payee(r);
    if (member === 'workers' && dated(r)) explained.set(worker, (explained.get(worker) || 0) + num(r.amount));
  }
  add(db.workers, sums.wages, w => Math.max(0, num(w.paid) - (explained.get(w) || 0)));
  add(db.expenses, sums.expenses, r => r.amount);
  return { months, ...sums };
}

// A finder of whom a payment made pays: ['suppliers' or 'workers', the record], or [] for no one.
function payeeOf() {
  const supplier = partyFinder(db, 'suppliers');
  const worker = partyFinder(db, 'workers');
  const byId = member => new Map(db[member].filter(isObject).map(r => [r.id, r]).reverse());
  const ids = { suppliers: byId('suppliers'), workers: byId('workers') };
  return r => {
    const to = postedBy(r).find(p => (p.member === 'suppliers' && p.field === 'due') || (p.member === 'workers' && p.field === 'paid'));
    if (to) return ids[to.member].has(to.id) ? [to.member, ids[to.member].get(to.id)] : [to.member, null];
    const s = supplier(r.party);
    if (s) return ['suppliers', s];
    const w = worker(r.party, r.project);
    return w ? ['workers', w] : [];
  };
}

// The figures behind the month chart of the last draw, for the chart drawn after it.
let drawnMonths = null;

// Opens the payments ledger narrowed to `month` (YYYY-MM).
export function openPaymentsMonth(month) {
  showPage('payments');
  $('#ledgerPeriod').value = 'month';
  $('#ledgerMonth').value = month;
  choosePeriod();
}

const monthTitle = () => bx('মাসভিত্তিক টাকা আসা ও যাওয়া (১২ মাস)', 'Money in and out per month (12 months)');

function monthSeries(f) {
  return [
    { label: bx('প্রাপ্ত পেমেন্ট', 'Payments received'), data: f.received, colour: 'in', stack: 'in' },
    { label: bx('ক্রয়ে পরিশোধ', 'Purchases paid'), data: f.purchases, colour: 'materials', stack: 'out' },
    { label: bx('মজুরি পরিশোধ', 'Wages paid'), data: f.wages, colour: 'labour', stack: 'out' },
    { label: bx('খরচ', 'Expenses'), data: f.expenses, colour: 'other', stack: 'out' }
  ];
}

// The month chart's block: the canvas and its table, a row per month with a button that opens the
// month's payments.
function monthBlock(f) {
  const series = monthSeries(f);
  const now = bx('এই মাস', 'this month');
  const rows = f.months.map((month, i) => {
    const name = esc(monthName(month, { month: 'long', year: 'numeric' })) + (i === MONTHS - 1 ? ` (${esc(now)})` : '');
    const out = f.purchases[i] + f.wages[i] + f.expenses[i];
    return [`<button type="button" class="monthpick" data-month="${month}">${name}</button>`,
      ...series.map(s => money(s.data[i])), money(out)];
  });
  return chartBlock('monthChart', monthTitle(),
    [bx('মাস', 'Month'), ...series.map(s => s.label), bx('মোট গেছে', 'Total out')], rows, 'wide');
}

// Draws the month chart from the figures of the last draw; a click on a month opens its payments.
export function drawDashboardCharts() {
  const f = drawnMonths;
  if (!f) return;
  drawCharts([{
    id: 'monthChart',
    labels: f.months.map(m => monthName(m)),
    series: monthSeries(f),
    current: MONTHS - 1,
    onPick: i => openPaymentsMonth(f.months[i])
  }]);
}

// The projects whose account has a warning on, each with its warnings and a button that opens the
// account; a notice when none has.
function warnedProjects() {
  const warned = Array.from(standingsOf(db).values()).filter(s => warningsOf(s).length);
  const rows = warned.map(s => '<div class="alert">' +
    `<div style="flex:1"><b>${esc(projectName(s.project))}</b><small>${warningsOf(s).map(k => '⚠ ' + esc(tr(wordOf(k)))).join(' • ')}</small></div>` +
    `<button type="button" class="ghost projectAccount" data-id="${esc(s.project.id)}">${esc(tr('acctProjectAccount'))}</button></div>`);
  return `<h3 style="margin-top:15px">${esc(tr('acctWarnedProjects'))}</h3>` +
    `<div class="warnedprojects">${rows.length ? rows.join('') : `<div class="notice">${esc(tr('acctNoWarnedProjects'))}</div>`}</div>`;
}

// The sites with a material over plan or low on stock, each with those materials and a button that opens
// its site stock; a notice when none has.
function stockedSites() {
  const names = list => list.map(m => esc(bx(m.nameBn, m.nameEn))).join(', ');
  const rows = flaggedSites(db).map(s => `<div class="alert stockalert" data-place="${esc(s.project.id)}">` +
    `<div style="flex:1"><b>${esc(projectName(s.project))}</b><small>` +
    [s.over.length ? `⚠ ${esc(tr('over'))}: ${names(s.over)}` : '', s.low.length ? `${esc(tr('low'))}: ${names(s.low)}` : ''].filter(Boolean).join(' • ') +
    `</small></div><button type="button" class="ghost siteStockOpen" data-place="${esc(s.project.id)}">${esc(tr('siteStock'))}</button></div>`);
  return `<h3 style="margin-top:15px">${esc(tr('stockedSites'))}</h3>` +
    `<div class="stockedsites">${rows.length ? rows.join('') : `<div class="notice">${esc(tr('noFlaggedSites'))}</div>`}</div>`;
}

// In place of a figure from the long lists while they are being read.
const reading = () => `<span aria-busy="true">…</span>`;
const readingPanel = title => `<div class="panel"><h3>${esc(title)}</h3><div class="notice" aria-busy="true">` +
  `${esc(bx('খাতা পড়া হচ্ছে…', 'Reading the books…'))}</div></div>`;

// The dashboard before the long lists are read: what the projects and materials give (with what posting
// keeps in them), and each figure that needs the entries marked as still being read.
function firstDash() {
  drawnMonths = null;
  const contract = sumOf(db.projects, p => p.contract);
  const due = contract - sumOf(db.projects, p => p.received);
  const low = lowMaterials().slice(0, 6).map(m =>
    alertRow(esc(bx(m.nameBn, m.nameEn)), `${shown(m.qty)} ${shown(m.unit)} • ${esc(tr('minStock'))}: ${shown(m.min)}`, m.image));
  return pageHead(esc(tr('dashboard')), bx('কন্ট্রাকশন ব্যবসার আজকের সারসংক্ষেপ', 'Construction business overview')) +
    demoNotice() + '<div class="cards">' +
    stat(esc(tr('activeProjects')), activeProjects().length, bx('চলমান সাইট', 'running sites')) +
    stat(esc(tr('totalContract')), money(contract), db.projects.length + ' ' + bx('প্রজেক্ট', 'projects')) +
    stat(esc(tr('totalReceived')), reading(), bx('ক্লায়েন্ট পেমেন্ট', 'client payments')) +
    stat(esc(tr('clientDue')), money(due), bx('আদায়যোগ্য', 'receivable')) +
    stat(esc(tr('todayExpense')), reading(), esc(today())) +
    '</div>' + readingPanel(monthTitle()) + '<div class="grid2">' +
    `<div class="panel"><h3>${esc(tr('projects'))}</h3>${projectCards(db.projects.slice(0, 3), false)}${db.projects.length ? '' : emptyState('projects')}` +
    `<h3 style="margin-top:15px">${esc(tr('acctWarnedProjects'))}</h3><div class="notice" aria-busy="true">…</div></div>` +
    `<div class="panel"><h3>${esc(tr('lowStock'))}</h3><div class="alerts">` +
    (low.length ? low.join('') : `<div class="notice">${bx('কম স্টক নেই', 'No low stock')}</div>`) +
    `</div><h3 style="margin-top:15px">${esc(tr('recentPayments'))}</h3><div class="notice" aria-busy="true">…</div></div>` +
    '</div>';
}

export function dash() {
  if (listsPending()) return firstDash();
  const contract = sumOf(db.projects, p => p.contract);
  const received = receivedTotal(db);
  const due = contract - sumOf(db.projects, p => p.received);
  const day = today();
  const spent = sumOf(db.expenses.filter(e => e.date === day), e => e.amount);
  const active = activeProjects().length;
  drawnMonths = monthlyMoney(day);

  const low = lowMaterials().slice(0, 6).map(m =>
    alertRow(esc(bx(m.nameBn, m.nameEn)), `${shown(m.qty)} ${shown(m.unit)} • ${esc(tr('minStock'))}: ${shown(m.min)}`, m.image));
  const recent = db.payments.slice(-4).reverse().map(p =>
    alertRow(esc(p.party), `${shown(p.type)} • ${money(p.amount)} • ${shown(p.project)}`));

  return pageHead(esc(tr('dashboard')), bx('কন্ট্রাকশন ব্যবসার আজকের সারসংক্ষেপ', 'Construction business overview')) +
    demoNotice() + '<div class="cards">' +
    stat(esc(tr('activeProjects')), active, bx('চলমান সাইট', 'running sites')) +
    stat(esc(tr('totalContract')), money(contract), db.projects.length + ' ' + bx('প্রজেক্ট', 'projects')) +
    stat(esc(tr('totalReceived')), money(received), bx('ক্লায়েন্ট পেমেন্ট', 'client payments')) +
    stat(esc(tr('clientDue')), money(due), bx('আদায়যোগ্য', 'receivable')) +
    stat(esc(tr('todayExpense')), money(spent), esc(day)) +
    (billList(db).length ? stat(esc(tr('openBills')), money(openBillsTotal(db)), esc(tr('billsOutstanding'))) : '') +
    '</div>' + chequeReminderPanel(day) + monthBlock(drawnMonths) + '<div class="grid2">' +
    `<div class="panel"><h3>${esc(tr('projects'))}</h3>${projectCards(db.projects.slice(0, 3))}${db.projects.length ? '' : emptyState('projects')}${warnedProjects()}</div>` +
    `<div class="panel"><h3>${esc(tr('lowStock'))}</h3><div class="alerts">` +
    (low.length ? low.join('') : `<div class="notice">${bx('কম স্টক নেই', 'No low stock')}</div>`) +
    `</div>${stockedSites()}<h3 style="margin-top:15px">${esc(tr('recentPayments'))}</h3>` +
    `<div class="alerts">${recent.join('')}</div></div>` +
    '</div>';
}
