// The attendance register in the books: marks of a day, weeks from Saturday to Friday, and the wage
// sheet's figures. Pure functions over the books given.

import { nameKey, postedBy, RECEIPT } from './posting.js';
import { isObject, num, today } from './util.js';

// Present, half day, absent: the marks in the order the register shows them.
export const MARKS = ['P', 'H', 'A'];

// The marks of the books: the list member `attendance`, or none.
function marksOf(books) {
  return Array.isArray(books.attendance) ? books.attendance : [];
}

// The marks of a list by day, in list order; made once for each list (a save replaces the list).
const byDay = new WeakMap();

function marksByDay(list) {
  let days = byDay.get(list);
  if (days) return days;
  days = new Map();
  for (const m of list) {
    if (!isObject(m)) continue;
    if (!days.has(m.date)) days.set(m.date, []);
    days.get(m.date).push(m);
  }
  byDay.set(list, days);
  return days;
}

// The marks of the day `date`, by worker id.
export function marksOn(books, date) {
  const found = new Map();
  for (const m of marksByDay(marksOf(books)).get(date) || []) if (!found.has(m.worker)) found.set(m.worker, m);
  return found;
}

// A date text YYYY-MM-DD as a local Date at midnight; null for any other text.
export function localDate(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text));
  if (!m) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return d.getMonth() === Number(m[2]) - 1 ? d : null;
}

// The week from Saturday to Friday that holds `date` (local calendar), as { from, to } date texts;
// `back` weeks earlier when given.
export function weekOf(date, back = 0) {
  const d = localDate(date);
  if (!d) return null;
  const sinceSaturday = (d.getDay() + 1) % 7;
  const from = new Date(d.getFullYear(), d.getMonth(), d.getDate() - sinceSaturday - 7 * back);
  const to = new Date(from.getFullYear(), from.getMonth(), from.getDate() + 6);
  return { from: today(from), to: today(to) };
}

// The workers of a project (all workers for an empty project): a worker belongs to the project its
// `project` names, by the project's Bengali or English name.
export function crewOf(books, project) {
  const workers = books.workers.filter(w => isObject(w));
  if (!project) return workers;
  const p = books.projects.find(x => isObject(x) && (x.nameBn === project || x.nameEn === project));
  const keys = new Set([nameKey(project)].concat(p ? [nameKey(p.nameBn), nameKey(p.nameEn)] : []));
  return workers.filter(w => keys.has(nameKey(w.project)));
}

// The mark record of `worker` on `date`: one per worker and day, its id made of both.
export function markRecord(worker, date, mark) {
  return { id: 'ATT-' + date + '-' + worker.id, date, project: worker.project, worker: worker.id, name: worker.name, mark };
}

// What a worker earned and was paid from `from` to `to` (date texts, both included), one row per
// worker with a present or half day, or a payment, in it (a worker only marked absent has none), in the
// order of the workers list: { worker, full, half, earned,
// paid, due }. Earned is what the period's marks posted to the worker's due; paid is what the period's
// payments made posted to the worker's `paid`, and for payments saved without postings, those made to
// the worker's name.
export function wageRows(books, from, to) {
  const inside = d => typeof d === 'string' && d >= from && d <= to;
  const rows = new Map();
  const row = w => {
    if (!rows.has(w)) rows.set(w, { worker: w, full: 0, half: 0, earned: 0, paid: 0, due: num(w.due) });
    return rows.get(w);
  };
  const workers = books.workers.filter(isObject);
  const byId = new Map();
  for (const w of workers) if (!byId.has(w.id)) byId.set(w.id, w);
  const byName = new Map();
  for (const w of workers) if (!byName.has(nameKey(w.name))) byName.set(nameKey(w.name), w);
  for (const m of marksOf(books)) {
    if (!isObject(m) || !inside(m.date) || !byId.has(m.worker) || (m.mark !== 'P' && m.mark !== 'H')) continue;
    const r = row(byId.get(m.worker));
    if (m.mark === 'P') r.full++;
    if (m.mark === 'H') r.half++;
    r.earned += postedBy(m).filter(p => p.member === 'workers' && p.field === 'due').reduce((s, p) => s + p.amount, 0);
  }
  for (const p of books.payments) {
    if (!isObject(p) || !inside(p.date) || p.type === RECEIPT) continue;
    const posted = postedBy(p).filter(x => x.member === 'workers' && x.field === 'paid' && byId.has(x.id));
    if (posted.length) posted.forEach(x => { row(byId.get(x.id)).paid += x.amount; });
    else if (!Array.isArray(p.posted) && byName.has(nameKey(p.party))) row(byName.get(nameKey(p.party))).paid += num(p.amount);
  }
  return workers.filter(w => rows.has(w)).map(w => rows.get(w));
}
