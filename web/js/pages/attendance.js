// The attendance register: one row per worker of the chosen project and day, marked present, half
// day or absent with one tap or one key.

import { crewOf, localDate, markRecord, MARKS, marksOn } from '../attendance.js';
import { saveChanges } from '../db.js';
import { bx, projectName, tr } from '../i18n.js';
import { postEntry } from '../posting.js';
import { bindPage, pageHead } from '../shell.js';
import { emptyState } from '../empty-state.js';
import { db, lang } from '../state.js';
import { $, $$, esc, isObject, money, own, today } from '../util.js';

// The day and project the register shows, and the calendar day on which that day was set: the register
// opens on today whenever the calendar day has changed since, so a chosen day stays for that day only.
const register = { date: '', project: '', setOn: '' };

function setRegisterDate(date) {
  register.date = date;
  register.setOn = today();
}

const MARK_WORDS = { P: 'markPresent', H: 'markHalf', A: 'markAbsent' };

// The day as the register heads it: weekday and date in the current language's digits and names.
function longDate(date) {
  const d = localDate(date);
  if (!d) return esc(date);
  return esc(new Intl.DateTimeFormat(lang === 'bn' ? 'bn-BD' : 'en-GB',
    { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' }).format(d));
}

function projectOptions() {
  const options = [`<option value="">${esc(tr('allProjects'))}</option>`];
  for (const p of db.projects.filter(isObject)) {
    const value = String(p.nameBn ?? '');
    options.push(`<option value="${esc(value)}"${value === register.project ? ' selected' : ''}>${esc(projectName(p))}</option>`);
  }
  return options.join('');
}

function markButtons(chosen) {
  return MARKS.map(m => `<button type="button" class="mark mark${m}${chosen === m ? ' pressed' : ''}" data-mark="${m}" ` +
    `aria-pressed="${chosen === m}" tabindex="-1">${esc(tr(MARK_WORDS[m]))}</button>`).join('');
}

function workerRow(w, mark) {
  return `<div class="attendance" tabindex="0" data-id="${esc(w.id)}">` +
    `<div class="who"><b>${esc(w.name)}</b><small>${esc(w.role)} • ${esc(w.project)} • ${money(w.daily)}</small></div>` +
    `<div class="marks" role="group" aria-label="${esc(w.name)}">${markButtons(mark && mark.mark)}</div></div>`;
}

// A long register draws its first rows at once and the others after the first frame, a few at a time
// with the page free in between; #attRows carries aria-busy until every row is in.
const FIRST_ROWS = 60;
const SLICE_MS = 12;
let filling = 0;

// The rows of the chosen day and project (the first of a long register; the rest follow).
function registerRows() {
  const marks = marksOn(db, register.date);
  const crew = crewOf(db, register.project);
  const mine = ++filling;
  if (!db.workers.length) return emptyState('workers');
  if (!crew.length) return `<div class="notice">${esc(tr('noWorkers'))}</div>`;
  if (crew.length > FIRST_ROWS) setTimeout(() => fillRows(mine, crew.slice(FIRST_ROWS), marks));
  return crew.slice(0, FIRST_ROWS).map(w => workerRow(w, marks.get(w.id))).join('');
}

function fillRows(mine, rest, marks) {
  const rows = $('#attRows');
  if (mine !== filling || !rows) return;
  rows.setAttribute('aria-busy', 'true');
  let at = 0;
  const more = () => {
    if (mine !== filling || !rows.isConnected) return;
    const until = performance.now() + SLICE_MS;
    const part = document.createElement('div');
    let html = '';
    while (at < rest.length && performance.now() < until) {
      const end = Math.min(rest.length, at + 20);
      for (; at < end; at++) html += workerRow(rest[at], marks.get(rest[at].id));
    }
    part.innerHTML = html;
    bindPage(part);
    rows.append(...part.children);
    if (at < rest.length) setTimeout(more);
    else rows.removeAttribute('aria-busy');
  };
  more();
}

function summary() {
  const marks = marksOn(db, register.date);
  const crew = crewOf(db, register.project);
  const count = m => crew.filter(w => marks.has(w.id) && marks.get(w.id).mark === m).length;
  const number = n => new Intl.NumberFormat(lang === 'bn' ? 'bn-BD' : 'en-US').format(n);
  const unmarked = crew.filter(w => !marks.has(w.id)).length;
  return MARKS.map(m => `${esc(tr(MARK_WORDS[m]))}: <b>${number(count(m))}</b>`).join(' • ') +
    ` • ${esc(tr('notMarked'))}: <b>${number(unmarked)}</b>`;
}

export function attendance() {
  if (!register.date || register.setOn !== today()) setRegisterDate(today());
  return pageHead(esc(tr('attendance')), bx('দৈনিক হাজিরা ও সাপ্তাহিক মজুরি', 'Daily attendance and weekly wages'),
    `<button type="button" id="wageSheet" class="primary">${esc(tr('wageSheet'))}</button>`) +
    '<div class="panel"><div class="toolbar attfilters">' +
    `<input id="attDate" class="search" type="date" value="${esc(register.date)}" aria-label="${esc(tr('date'))}">` +
    `<select id="attProject" class="search" aria-label="${esc(tr('project'))}">${projectOptions()}</select>` +
    `<button type="button" id="markAll" class="ghost">${esc(tr('markAllPresent'))}</button></div>` +
    `<h3 id="attDay">${longDate(register.date)}</h3>` +
    `<div id="attRows" class="attlist">${registerRows()}</div>` +
    `<div id="attSummary" class="notice">${summary()}</div></div>`;
}

// Draws the rows and the summary again for the chosen day and project.
function redrawRegister() {
  $('#attDay').innerHTML = longDate(register.date);
  $('#attRows').innerHTML = registerRows();
  $('#attSummary').innerHTML = summary();
  bindPage();
}

export function chooseDay() {
  const value = $('#attDate').value;
  if (!localDate(value)) return;
  setRegisterDate(value);
  redrawRegister();
}

export function chooseCrew() {
  register.project = $('#attProject').value;
  redrawRegister();
}

// Stores the marks `wanted` ([worker, mark or null] pairs) of the register's day in one save, each
// posting to its worker and taking back what the mark it replaces posted. A refused save leaves the
// books as they were. Resolves true when stored.
async function storeMarks(wanted) {
  const had = own(db, 'attendance');
  if (!Array.isArray(db.attendance)) db.attendance = [];
  const marks = marksOn(db, register.date);
  const changes = [];
  const undos = [];
  for (const [worker, mark] of wanted) {
    const before = marks.get(worker.id) || null;
    const after = mark ? markRecord(worker, register.date, mark) : null;
    if (!before && !after) continue;
    const done = postEntry(db, 'attendance', before, after);
    changes.push(...done.changes);
    undos.push(done.undo);
  }
  if (changes.length && await saveChanges(changes)) return true;
  undos.reverse().forEach(undo => undo());
  if (!had) delete db.attendance;
  return false;
}

// The worker of a register row: the first with the row's id.
function rowWorker(row) {
  return db.workers.find(w => isObject(w) && w.id === row.dataset.id);
}

// A tap on a mark button: the mark is set, or taken off when it was the one chosen.
export function markButton(button) {
  return markRow(button.closest('.attendance'), button.dataset.mark, true);
}

// Sets the mark of the row's worker; with `toggle`, the mark already chosen is taken off instead.
async function markRow(row, mark, toggle) {
  const worker = row && rowWorker(row);
  if (!worker) return;
  const current = marksOn(db, register.date).get(worker.id);
  if (current && current.mark === mark && !toggle) return;
  if (!(await storeMarks([[worker, current && current.mark === mark ? null : mark]]))) return;
  refreshRow(row);
}

// Shows the row's stored mark on its buttons and the counts under the rows.
function refreshRow(row) {
  const worker = rowWorker(row);
  const mark = worker && marksOn(db, register.date).get(worker.id);
  row.querySelectorAll('.mark').forEach(b => {
    const on = Boolean(mark) && b.dataset.mark === mark.mark;
    b.classList.toggle('pressed', on);
    b.setAttribute('aria-pressed', String(on));
  });
  $('#attSummary').innerHTML = summary();
}

// Marks every worker of the register without a mark present, in one save.
export async function markAllPresent() {
  const marks = marksOn(db, register.date);
  const open = crewOf(db, register.project).filter(w => !marks.has(w.id));
  if (!open.length) return;
  if (await storeMarks(open.map(w => [w, 'P']))) redrawRegister();
}

// Keys of the register: up and down move between rows; P, H and A mark the row and move on.
export function registerKey(e) {
  const row = e.target.closest && e.target.closest('.attendance');
  if (!row) return;
  const rows = $$('#attRows .attendance');
  const at = rows.indexOf(row);
  const key = e.key.length === 1 ? e.key.toUpperCase() : e.key;
  if (key === 'ArrowDown' || key === 'ArrowUp') {
    e.preventDefault();
    const next = rows[at + (key === 'ArrowDown' ? 1 : -1)];
    if (next) next.focus();
  } else if (MARKS.includes(key) && !e.ctrlKey && !e.altKey && !e.metaKey) {
    e.preventDefault();
    markRow(row, key, false).then(() => {
      if (rows[at + 1] && document.activeElement === row) rows[at + 1].focus();
    });
  }
}
