// The dashboard: the day's overview of the business.

import { activeProjects, lowMaterials } from '../db.js';
import { bx, tr } from '../i18n.js';
import { receivedTotal } from '../posting.js';
import { projectCards } from './projects.js';
import { alertRow, pageHead, stat } from '../shell.js';
import { db } from '../state.js';
import { esc, money, shown, sumOf, today } from '../util.js';

export function dash() {
  const contract = sumOf(db.projects, p => p.contract);
  const received = receivedTotal(db);
  const due = contract - sumOf(db.projects, p => p.received);
  const day = today();
  const spent = sumOf(db.expenses.filter(e => e.date === day), e => e.amount);
  const active = activeProjects().length;

  const low = lowMaterials().slice(0, 6).map(m =>
    alertRow(esc(bx(m.nameBn, m.nameEn)), `${shown(m.qty)} ${shown(m.unit)} • ${esc(tr('minStock'))}: ${shown(m.min)}`, m.image));
  const recent = db.payments.slice(-4).reverse().map(p =>
    alertRow(esc(p.party), `${shown(p.type)} • ${money(p.amount)} • ${shown(p.project)}`));

  return pageHead(esc(tr('dashboard')), bx('কন্ট্রাকশন ব্যবসার আজকের সারসংক্ষেপ', 'Construction business overview')) +
    '<div class="cards">' +
    stat(esc(tr('activeProjects')), active, bx('চলমান সাইট', 'running sites')) +
    stat(esc(tr('totalContract')), money(contract), db.projects.length + ' ' + bx('প্রজেক্ট', 'projects')) +
    stat(esc(tr('totalReceived')), money(received), bx('ক্লায়েন্ট পেমেন্ট', 'client payments')) +
    stat(esc(tr('clientDue')), money(due), bx('আদায়যোগ্য', 'receivable')) +
    stat(esc(tr('todayExpense')), money(spent), esc(day)) +
    '</div><div class="grid2">' +
    `<div class="panel"><h3>${esc(tr('projects'))}</h3>${projectCards(db.projects.slice(0, 3))}</div>` +
    `<div class="panel"><h3>${esc(tr('lowStock'))}</h3><div class="alerts">` +
    (low.length ? low.join('') : `<div class="notice">${bx('কম স্টক নেই', 'No low stock')}</div>`) +
    `</div><h3 style="margin-top:15px">${esc(tr('recentPayments'))}</h3>` +
    `<div class="alerts">${recent.join('')}</div></div>` +
    '</div>';
}
