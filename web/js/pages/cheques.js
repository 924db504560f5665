// The cheques page: cheques received and given, each list by cheque date, with search, the period
// choice and totals per status; the step form that moves a cheque along its life; the dashboard's
// reminders and the cheques in hand under a party's statement.

import { byDate, chequeList, chequeReminders, directionOf, nextSteps, stepCheque, stepDate, STATUSES } from '../cheque-book.js';
import { chequeModal } from '../cheque-form.js';
import { statusText } from '../cheques-in-hand.js';
import { saveWithHistory } from '../db.js';
import { emptyState } from '../empty-state.js';
import { csvNumber } from '../csv.js';
import { bx, tr } from '../i18n.js';
import { periodFields, periodTest, readPeriod, showPeriodFields } from '../period.js';
import { closeModal, modal, pageHead, render, showPage } from '../shell.js';
import { db, lang } from '../state.js';
import { fitColumns, rowGroups } from '../tables.js';
import { $, esc, isObject, money, newId, num, own, today, daysBetween } from '../util.js';

const DATE_TEXT = /^\d{4}-\d{2}-\d{2}$/;

// Rows drawn with the page; the rest follow in later tasks of MORE_ROWS, so a long register shows at
// once and the page keeps answering while the rest is added.
const FIRST_ROWS = 40;
const MORE_ROWS = 1000;

const COUNTS = { bn: new Intl.NumberFormat('bn-BD'), en: new Intl.NumberFormat('en-US') };
const count = n => (lang === 'bn' ? COUNTS.bn : COUNTS.en).format(n);

// "3 cheques", "1 cheque".
const chequeCount = n => tr(n === 1 ? 'chequeCountOne' : 'chequeCount').replace('{n}', count(n));


const STATUS_LOOK = { cleared: 'ok', bounced: 'low', cancelled: 'off', deposited: 'wait', hand: 'wait' };

function statusMark(c) {
  return `<span class="status nw ${own(STATUS_LOOK, c.status) ? STATUS_LOOK[c.status] : 'off'}">${esc(statusText(c))}</span>`;
}

// The days from `day` to the cheque's date, in words: "in 5 days", "today", "3 days ago".
export function daysText(date, day = today()) {
  if (!DATE_TEXT.test(String(date))) return '';
  const n = daysBetween(day, String(date));
  return n === 0 ? tr('dueToday') : tr(n > 0 ? 'daysLeft' : 'daysPast').replace('{n}', count(Math.abs(n)));
}

const STEP_WORD = { deposited: 'step_deposited', cleared: 'step_cleared', bounced: 'step_bounced', cancelled: 'step_cancelled', hand: 'step_again' };

// The step buttons of a cheque: a bounced cheque is presented again (deposited again, or back to
// waiting for a given one); an uncleared one can be edited.
function stepButtons(c) {
  const word = to => (c.status === 'bounced' && (to === 'deposited' || to === 'hand') ? 'step_again' : STEP_WORD[to]);
  const look = to => (to === 'cleared' ? 'success' : to === 'bounced' || to === 'cancelled' ? 'danger' : 'ghost');
  return nextSteps(c).map(to => `<button type="button" class="${look(to)} chequestep" data-step="${to}">${esc(tr(word(to)))}</button>`).join(' ') +
    (c.status === 'cleared' ? '' : ` <button type="button" class="ghost chequeedit">${esc(tr('edit'))}</button>`);
}

// A cheque's row; amounts, dates, days and status keep to one line (class nw).
function chequeRow(c, at) {
  const nw = html => `<span class="nw">${html}</span>`;
  return `<tr data-at="${at}" data-id="${esc(c.id)}"><td>${esc(c.no)}</td><td>${esc(c.party)}</td><td>${nw(money(c.amount))}</td>` +
    `<td>${nw(esc(c.date))}</td><td>${nw(esc(daysText(c.date)))}</td><td>${statusMark(c)}</td><td>${esc(c.bank)}</td>` +
    `<td>${esc(c.project)}</td><td>${nw(esc(c.got))}</td><td class="actions">${stepButtons(c)}</td></tr>`;
}

// A list of cheques (each with its place in the books' list) as a table: its first FIRST_ROWS rows and
// the total of all of them.
function chequeTable(direction, list) {
  const heads = [tr('chequeNo'), tr('party'), tr('amount'), tr('chequeDate'), tr('days'), tr('status'), tr('chequeBank'),
    tr('project'), tr(direction === 'in' ? 'chequeGotIn' : 'chequeGotOut'), tr('action')];
  const total = list.reduce((s, [c]) => s + num(c.amount), 0);
  return `<table class="rows chequetable" id="cheque${direction === 'in' ? 'In' : 'Out'}">` +
    `<thead><tr>${heads.map(h => `<th>${esc(h)}</th>`).join('')}</tr></thead>` +
    rowGroups(list.slice(0, FIRST_ROWS).map(([c, at]) => chequeRow(c, at))) +
    `<tfoot><tr class="totals"><td>${esc(tr('total'))}</td><td>${esc(chequeCount(list.length))}</td>` +
    `<td><span class="nw">${money(total)}</span></td>${'<td></td>'.repeat(6)}<td class="actions"></td></tr></tfoot></table>` +
    (list.length ? '' : `<div class="notice">${esc(tr('noCheques'))}</div>`);
}

// Each cheque's search text in the language it was made for (a save replaces a changed cheque).
const searchTexts = new WeakMap();

// What the filters let through (all cheques when `filtered` is false: a page drawn anew starts without
// search and period): the cheques of each direction by date, each with its place in the list.
function chosenCheques(filtered = true) {
  const q = filtered ? $('#chequeSearch').value.trim().toLowerCase() : '';
  const inPeriod = filtered ? periodTest(readPeriod('cheque')) : null;
  const all = chequeList(db);
  const places = new Map(all.map((c, at) => [c, at]));
  const text = c => {
    const known = searchTexts.get(c);
    if (known && known[0] === lang) return known[1];
    const made = [c.no, c.bank, c.party, c.project, c.date, c.got, c.note, statusText(c), num(c.amount)]
      .map(v => String(v ?? '')).join('\n').toLowerCase();
    searchTexts.set(c, [lang, made]);
    return made;
  };
  const kept = all.filter(c => isObject(c) && (!inPeriod || inPeriod(String(c.date))) && (!q || text(c).includes(q)));
  const sorted = byDate(kept);
  return {
    in: sorted.filter(c => directionOf(c) === 'in').map(c => [c, places.get(c)]),
    out: sorted.filter(c => directionOf(c) === 'out').map(c => [c, places.get(c)])
  };
}

// Totals per status over the cheques chosen: received and given, amount and count.
function totalsTable(chosen) {
  const cell = list => {
    const sum = list.reduce((s, [c]) => s + num(c.amount), 0);
    return `${money(sum)} <small>(${count(list.length)})</small>`;
  };
  const rows = STATUSES.map(status => {
    const of = d => chosen[d].filter(([c]) => c.status === status);
    return `<tr><td>${esc(tr('status_' + status))}</td><td>${cell(of('in'))}</td><td>${cell(of('out'))}</td></tr>`;
  });
  return `<table class="chequetotals"><thead><tr><th>${esc(tr('status'))}</th><th>${esc(tr('chequesIn'))}</th>` +
    `<th>${esc(tr('chequesOut'))}</th></tr></thead><tbody>${rows.join('')}</tbody>` +
    `<tfoot><tr class="totals"><td>${esc(tr('total'))}</td><td>${cell(chosen.in)}</td><td>${cell(chosen.out)}</td></tr></tfoot></table>`;
}

// The lists the page shows: the totals and both tables.
function listsMarkup(chosen) {
  return `<div class="panel" id="chequeTotals"><h3>${esc(tr('chequeTotals'))}</h3><div class="tablewrap">${totalsTable(chosen)}</div></div>` +
    `<div class="panel chequepanel"><h3>${esc(tr('chequesIn'))}</h3><div class="tablewrap">${chequeTable('in', chosen.in)}</div></div>` +
    `<div class="panel chequepanel"><h3>${esc(tr('chequesOut'))}</h3><div class="tablewrap">${chequeTable('out', chosen.out)}</div></div>`;
}

// The cheques chosen at the last draw, whose rows beyond the first follow once the page is drawn.
let drawn = null;

export function cheques() {
  drawn = chosenCheques(false);
  return pageHead(esc(tr('cheques')), bx('পোস্ট-ডেটেড চেক: পাওয়া ও দেওয়া, হাত থেকে ব্যাংকে', 'Post-dated cheques received and given, from the drawer to the bank'),
    `<button type="button" id="addCheque" class="primary">＋ ${esc(tr('addCheque'))}</button>` +
    `<button type="button" id="chequesCsv" class="ghost">⇩ ${esc(tr('exportCsv'))}</button>` +
    `<button type="button" id="showHistory" class="ghost">↺ ${esc(tr('history'))}</button>`) +
    '<div class="toolbar ledgerfilters">' +
    `<input id="chequeSearch" class="search" type="text" placeholder="${esc(tr('search'))}">` + periodFields('cheque') + '</div>' +
    (chequeList(db).length ? '' : emptyState('cheques')) +
    `<div id="chequeLists">${listsMarkup(drawn)}</div>`;
}

// The cheque a reminder asked to show, marked once its row is drawn.
let wanted = '';

// Counts the draws, so that rows of lists drawn over (another search) are not appended.
let draws = 0;

// Appends the rows of both lists beyond the first, MORE_ROWS a task, and marks the cheque asked for.
function drawRest(chosen) {
  const draw = ++draws;
  for (const d of ['in', 'out']) {
    const table = $(d === 'in' ? '#chequeIn' : '#chequeOut');
    const list = chosen[d];
    const more = from => {
      if (draw !== draws || !table.isConnected || from >= list.length) return;
      table.tFoot.insertAdjacentHTML('beforebegin', rowGroups(list.slice(from, from + MORE_ROWS).map(([c, at]) => chequeRow(c, at))));
      showWanted();
      setTimeout(() => more(from + MORE_ROWS), 0);
    };
    setTimeout(() => more(FIRST_ROWS), 0);
  }
  showWanted();
}

// Marks and scrolls to the row of the cheque a reminder opened, once it is drawn.
function showWanted() {
  if (!wanted) return;
  const row = Array.from(document.querySelectorAll('#chequeLists tr[data-id]')).find(r => r.dataset.id === wanted);
  if (!row) return;
  wanted = '';
  row.classList.add('picked');
  row.scrollIntoView({ block: 'center' });
}

// Run once the page is drawn: the rows beyond the first.
export function chequesDrawn() {
  drawRest(drawn);
}

// Draws the totals and lists again for the search and period chosen.
export function filterCheques() {
  drawn = chosenCheques();
  $('#chequeLists').innerHTML = listsMarkup(drawn);
  fitColumns($('#chequeLists'));
  drawRest(drawn);
}

// The cheques' CSV columns: [header, value] pairs.
const CHEQUE_CSV = () => [
  [tr('chequeDirection'), c => tr(directionOf(c) === 'in' ? 'chequesIn' : 'chequesOut')], [tr('chequeNo'), c => c.no],
  [tr('party'), c => c.party], [tr('amount'), c => csvNumber(c.amount)], [tr('chequeDate'), c => c.date],
  [tr('status'), c => statusText(c)], [tr('chequeBank'), c => c.bank], [tr('project'), c => c.project],
  [tr('chequeGot'), c => c.got], [tr('chequeBill'), c => c.bill], [tr('note'), c => c.note]
];

// The CSV columns and the cheques that the search and the period let through: received, then given,
// each by cheque date, as the page lists them.
export function chequesCsv() {
  const chosen = chosenCheques();
  return [CHEQUE_CSV(), chosen.in.concat(chosen.out).map(([c]) => c)];
}

export function chooseChequePeriod() {
  showPeriodFields('cheque');
  filterCheques();
}

// Opens the cheques page at the cheque with the id `id` (a dashboard reminder).
export function openCheque(id) {
  wanted = String(id);
  showPage('cheques');
}

// The cheque of a row: the record at its place, or (the books were taken over from another window) the
// first with its id.
function rowCheque(row) {
  const list = chequeList(db);
  const at = list[Number(row.dataset.at)];
  return at && isObject(at) && String(at.id) === row.dataset.id ? at : list.find(c => isObject(c) && String(c.id) === row.dataset.id);
}

// A click in the lists: a step button opens its form, the edit button the cheque form.
export function chequeClick(e) {
  const button = e.target.closest && e.target.closest('button');
  const row = button && button.closest('tr[data-id]');
  if (!row) return;
  const cheque = rowCheque(row);
  if (!cheque) return;
  if (button.classList.contains('chequestep')) stepForm(cheque, button.dataset.step);
  else if (button.classList.contains('chequeedit')) chequeModal(cheque);
}

// The form of a step: its date (today to start with), what it will do in the books, and the button.
export function stepForm(cheque, to) {
  const id = String(cheque.id);
  const again = cheque.status === 'bounced' && (to === 'deposited' || to === 'hand');
  const word = tr(again ? 'step_again' : STEP_WORD[to] || 'status');
  const party = String(cheque.party ?? '');
  const amount = money(cheque.amount);
  const effect = to === 'cleared'
    ? tr(directionOf(cheque) === 'in' ? 'stepWillReceive' : 'stepWillPay').replace('{amount}', amount).replace('{party}', party)
    : cheque.status === 'cleared' ? tr('stepWillTakeBack').replace('{amount}', amount) : tr('stepPostsNothing');
  modal(`<div class="modalhead"><h3>${esc(word)}: ${esc(tr('chequeNo'))} ${esc(cheque.no)}</h3><button type="button" class="close">×</button></div>` +
    '<form id="chequeStepForm">' +
    `<div class="notice">${esc(party)} • ${amount} • ${esc(cheque.bank)} • ${esc(tr('chequeDate'))}: ${esc(cheque.date)} • ${esc(statusText(cheque))}</div>` +
    `<div class="formgrid" style="margin-top:10px"><div class="field"><label for="chequeStepDate">${esc(tr('stepDate'))}</label>` +
    `<input id="chequeStepDate" type="date" value="${today()}" required></div></div>` +
    `<div class="notice">${esc(effect)}</div><div id="chequeStepNote" aria-live="polite"></div>` +
    `<button type="submit" class="primary" style="margin-top:12px">${esc(word)}</button></form>`);
  $('#chequeStepForm').onsubmit = e => {
    e.preventDefault();
    takeStep(id, to, $('#chequeStepDate').value);
  };
}

// Takes the step of the cheque with the id `id` as the books hold it now, in one save; a step that
// cannot be taken is told in the form and changes nothing.
async function takeStep(id, to, date) {
  const cheque = chequeList(db).find(c => isObject(c) && String(c.id) === id);
  const done = stepCheque(db, cheque, to, date, newId('PAY-'));
  const note = $('#chequeStepNote');
  if (done.refused) {
    if (note) note.innerHTML = `<div class="notice warn">${esc(tr(done.refused))}</div>`;
    return;
  }
  if (!(await saveWithHistory(done.changes, done.entries, done.undo))) return;
  closeModal();
  render();
}

// A reminder row of the dashboard: party, cheque number, bank, date and days, amount; opens the cheque.
function reminderRow(c, day) {
  return `<button type="button" class="alert chequeopen" data-id="${esc(c.id)}"><div><b>${esc(c.party)} • ${money(c.amount)}</b>` +
    `<small>${esc(tr('chequeNo'))} ${esc(c.no)} • ${esc(c.bank)} • ${esc(c.date)} (${esc(daysText(c.date, day))})` +
    `${c.project ? ' • ' + esc(c.project) : ''}</small></div></button>`;
}

// The dashboard's cheque reminders: received cheques to deposit (date reached), and given cheques due in
// the next 7 days with their total; nothing when there are none.
export function chequeReminderPanel(day = today()) {
  const r = chequeReminders(db, day);
  if (!r.deposit.length && !r.due.length) return '';
  const part = (id, title, list, total) => `<div id="${id}"><h3>${esc(tr(title))}: ${money(total)} ` +
    `<small>(${esc(chequeCount(list.length))})</small></h3>` +
    `<div class="alerts">${list.length ? list.map(c => reminderRow(c, day)).join('') : `<div class="notice">${esc(tr('noCheques'))}</div>`}</div></div>`;
  return '<div class="panel chequereminders"><div class="grid2">' +
    part('chequesToDeposit', 'toDeposit', r.deposit, r.depositTotal) +
    part('chequesGivenDue', 'givenDue', r.due, r.dueTotal) + '</div></div>';
}


