// The statement of a client, supplier or worker: the movements that entries posted to the party's
// due, with opening, running and closing balances, for a period; shown, printed and exported.

import { csvText, saveFile } from './csv.js';
import { partyChequesBlock } from './cheques-in-hand.js';
import { tr } from './i18n.js';
import { POSTING, RECEIPT, postedBy } from './posting.js';
import { bindPage, modal } from './shell.js';
import { db } from './state.js';
import { subBillMovement } from './figures/subcontracts.js';
import { startWindows, windowTable } from './row-window.js';
import { fitColumns } from './tables.js';
import { $, esc, money, num, shown, today } from './util.js';

// The parties that have statements.
export const PARTIES = ['clients', 'suppliers', 'workers', 'subcontractors'];

const DATE_TEXT = /^\d{4}-\d{2}-\d{2}$/;

// Six decimals, as posting keeps them.
const round = n => Math.round(n * 1e6) / 1e6;

// The first and last day of the period: all dates (both ''), this month, last month, a month
// (YYYY-MM) or a range; an empty end does not narrow.
export function periodBounds(period, month, from, to, now = new Date()) {
  const whole = m => (/^\d{4}-\d{2}$/.test(m) ? [m + '-01', m + '-31'] : ['', '']);
  if (period === 'this') return whole(today(now).slice(0, 7));
  if (period === 'last') return whole(today(new Date(now.getFullYear(), now.getMonth() - 1, 1)).slice(0, 7));
  if (period === 'month') return whole(month);
  if (period === 'range') return [DATE_TEXT.test(from) ? from : '', DATE_TEXT.test(to) ? to : ''];
  return ['', ''];
}

// What a movement was: a receipt, a payment made, a purchase or a day's attendance, with its project and
// note, material or mark.
function movementText(type, e) {
  const MARKS = { P: 'markPresent', H: 'markHalf' };
  const parts = type === 'purchases'
    ? [tr('purchase'), [e.material, e.qty == null ? '' : shown(e.qty), e.unit].filter(v => v != null && v !== '').join(' ')]
    : type === 'attendance' ? [tr('attendance'), MARKS[e.mark] ? tr(MARKS[e.mark]) : e.mark]
      : [tr(e.type === RECEIPT ? 'receipts' : 'payouts'), e.method, e.note];
  return parts.concat([e.project]).filter(v => v != null && String(v).trim() !== '').map(String).join(' • ');
}

// The postings to a `due` of the entries of a list, by member and record id: [entry, the sum of what it
// posted there] in list order, for each entry whose sum is not 0. Made once for each list: a save replaces
// the lists it changes, never a record in place.
const dueIndexes = new WeakMap();

function dueIndex(list) {
  let index = dueIndexes.get(list);
  if (index) return index;
  index = new Map();
  for (const e of list) {
    if (!e || !Array.isArray(e.posted)) continue;
    const sums = new Map();
    for (const p of postedBy(e)) {
      if (p.field !== 'due') continue;
      if (!sums.has(p.member)) sums.set(p.member, new Map());
      const ids = sums.get(p.member);
      ids.set(p.id, (ids.get(p.id) || 0) + p.amount);
    }
    for (const [member, ids] of sums) {
      if (!index.has(member)) index.set(member, new Map());
      const byId = index.get(member);
      for (const [id, delta] of ids) {
        if (delta === 0) continue;
        if (!byId.has(id)) byId.set(id, []);
        byId.get(id).push([e, delta]);
      }
    }
  }
  dueIndexes.set(list, index);
  return index;
}

// The statement of the record `rec` of books[member] over [from, to]: `opening` (the due before the
// first movement shown), one row per movement (date, what, got, gave, balance) in date order (stored
// order within a day, undated first), `later` (the sum of the movements after `to`, when any) and
// `closing`, the party's due. A movement is an entry's posting to the party's `due`; for a client money
// got lowers the due, for a supplier or worker what we got (goods, work) raises it and what we gave
// lowers it. Only the first record with its id receives postings, so only it has movements.
export function statementData(books, member, rec, from = '', to = '') {
  const moves = [];
  const first = books[member].find(r => r && r.id === rec.id);
  if (first === rec) {
    for (const type of POSTING) {
      const mine = Array.isArray(books[type]) ? dueIndex(books[type]).get(member)?.get(rec.id) : undefined;
      for (const [e, delta] of mine || []) moves.push({ date: DATE_TEXT.test(e.date) ? e.date : '', entry: e, type, delta });
    }
  }
  moves.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  const closing = num(rec.due);
  let balance = round(closing - moves.reduce((s, m) => s + m.delta, 0));
  let opening = balance;
  let later = null;
  const rows = [];
  const gotSide = member === 'clients' ? -1 : 1;
  for (const m of moves) {
    balance = round(balance + m.delta);
    if (from && m.date < from) opening = balance;
    else if (to && m.date > to) later = round((later || 0) + m.delta);
    else {
      const got = Math.sign(m.delta) === gotSide ? Math.abs(m.delta) : 0;
      rows.push({ date: m.date, what: m.type === 'subBills' ? subBillMovement(books, m.entry) : movementText(m.type, m.entry), got, gave: got ? 0 : Math.abs(m.delta), balance, id: m.entry.id });
    }
  }
  return { opening, rows, later, closing };
}

// The statement on view: the party's member and record, and the period chosen.
let current = null;

export function currentStatement() {
  if (!current) return null;
  const [from, to] = periodBounds(current.period, current.month, current.from, current.to);
  return { member: current.member, party: current.rec, from, to, ...statementData(db, current.member, current.rec, from, to) };
}

// Opens the statement of the record at `at` of db[member], over all dates.
export function openStatement(member, at) {
  const rec = PARTIES.includes(member) ? db[member][Number(at)] : undefined;
  if (!rec) return;
  current = { member, rec, period: 'all', month: today().slice(0, 7), from: '', to: '' };
  const periods = ['all', 'this', 'last', 'month', 'range'];
  const label = p => tr('period' + p[0].toUpperCase() + p.slice(1));
  modal('<div id="statement" class="statementview">' +
    `<div class="modalhead"><h3>${esc(tr('statement'))}</h3><button type="button" class="close">×</button></div>` +
    `<div class="statementparty"><b>${esc(rec.name)}</b> <span>${esc(rec.phone)}</span>` +
    (rec.project ? ` <small>${esc(rec.project)}</small>` : '') + '</div>' +
    '<div class="toolbar statementtools">' +
    `<select id="statementPeriod" class="search period" aria-label="${esc(tr('period'))}">` +
    periods.map(p => `<option value="${p}">${esc(label(p))}</option>`).join('') + '</select>' +
    `<input id="statementMonth" class="search period hidden" type="month" value="${esc(current.month)}" aria-label="${esc(tr('periodMonth'))}">` +
    '<span id="statementRange" class="daterange hidden">' +
    `<label>${esc(tr('from'))} <input id="statementFrom" class="search" type="date"></label>` +
    `<label>${esc(tr('to'))} <input id="statementTo" class="search" type="date"></label></span>` +
    `<button type="button" id="statementPrint" class="ghost">🖨 ${esc(tr('print'))}</button>` +
    `<button type="button" id="statementCsv" class="ghost">⇩ ${esc(tr('exportCsv'))}</button></div>` +
    '<div id="statementBody" class="tablewrap"></div></div>');
  bindPage();
  drawStatement();
}

// Reads the period fields, shows those the period needs and draws the statement again.
export function chooseStatementPeriod() {
  if (!current) return;
  current.period = $('#statementPeriod').value;
  current.month = $('#statementMonth').value;
  current.from = $('#statementFrom').value;
  current.to = $('#statementTo').value;
  $('#statementMonth').classList.toggle('hidden', current.period !== 'month');
  $('#statementRange').classList.toggle('hidden', current.period !== 'range');
  drawStatement();
}

// The markup of one movement row.
function movementRow(r) {
  const amount = n => (n ? money(n) : '');
  return `<tr class="movement"><td>${esc(r.date)}</td><td>${esc(r.what)}</td>` +
    `<td>${amount(r.got)}</td><td>${amount(r.gave)}</td><td>${money(r.balance)}</td></tr>`;
}

// The table markup of a statement: opening row, the movement rows (drawn in windows, row-window.js),
// the later movements and the closing row.
export function statementTable(s) {
  const row = (cls, cells) => `<tr class="${cls}">${cells.map(c => `<td>${c}</td>`).join('')}</tr>`;
  const head = [tr('date'), tr('details'), tr('got'), tr('gave'), tr('balance')];
  return windowTable({
    className: 'rows stmt',
    head: '<tr>' + head.map(h => `<th>${esc(h)}</th>`).join('') + '</tr>' +
      row('opening', [esc(s.from), esc(tr('openingBalance')), '', '', money(s.opening)]),
    items: s.rows,
    row: movementRow,
    foot: (s.later === null ? '' : row('later', [esc(s.to), esc(tr('laterMovements')), '', '', (s.later > 0 ? '+' : '') + money(s.later)])) +
      row('closing', [esc(today()), `<b>${esc(tr('closingBalance'))}</b>`, '', '', `<b>${money(s.closing)}</b>`])
  }) + (s.rows.length ? '' : `<div class="notice">${esc(tr('noMovements'))}</div>`);
}

function drawStatement() {
  const body = $('#statementBody');
  if (!body) return;
  const s = currentStatement();
  body.innerHTML = statementTable(s) + partyChequesBlock(s.member, s.party);
  startWindows(body, bindPage);
  fitColumns(body);
}

// Saves the statement on view as CSV: the opening row, the movements, the later movements and the
// closing row.
export function statementCsv() {
  const s = currentStatement();
  if (!s) return;
  const lines = [{ date: s.from, what: tr('openingBalance'), got: '', gave: '', balance: s.opening }]
    .concat(s.rows)
    .concat(s.later === null ? [] : [{ date: s.to, what: tr('laterMovements'), got: '', gave: '', balance: s.later }])
    .concat([{ date: today(), what: tr('closingBalance'), got: '', gave: '', balance: s.closing }]);
  const columns = [[tr('date'), r => r.date], [tr('details'), r => r.what], [tr('got'), r => r.got || ''],
    [tr('gave'), r => r.gave || ''], [tr('balance'), r => r.balance]];
  const name = String(s.party.name ?? '').replace(/[\\/:*?"<>|\s]+/g, '_').slice(0, 40);
  saveFile(`Movra-statement-${name}-${today()}.csv`, csvText(columns, lines), 'text/csv;charset=utf-8');
}
