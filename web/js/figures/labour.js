// Wages earned: a worker's typed days at the daily wage, and labour as the attendance register has it,
// per the project each piece of work counts for.

import { postedBy } from '../posting.js';
import { isObject, num } from '../util.js';

// A worker's wages earned: the daily wage times the days present.
export function wagesEarned(w) {
  return num(w.daily) * num(w.present);
}

// The pieces of labour, each { project (the text it names), date, amount }, for `inPeriod` (a test of a
// date text; null for all dates):
// - every attendance mark dated in the period, at the wages it posted, for the project the mark names;
// - every worker's days that no mark explains (its `present` less the days its marks posted, never
//   below 0) at its daily wage, for the worker's project, when the worker's date is in the period. A
//   worker without marks thus counts daily × present, as the workers ledger shows.
// Only the first worker with an id takes a mark's days, as posting reaches only it.
// What the marks of a list posted: a piece { project, date, amount } per mark that posted wages, and
// the days each worker's marks posted, by worker id. Made once for each list (a save replaces it).
const markPiecesMade = new WeakMap();

function markPieces(marks) {
  let made = markPiecesMade.get(marks);
  if (made) return made;
  made = { all: [], marked: new Map() };
  for (const m of marks) {
    if (!isObject(m) || !Array.isArray(m.posted)) continue;
    let amount = 0;
    for (const p of postedBy(m)) {
      if (p.member !== 'workers') continue;
      if (p.field === 'present') made.marked.set(p.id, (made.marked.get(p.id) || 0) + p.amount);
      else if (p.field === 'due') amount += p.amount;
    }
    if (amount !== 0) made.all.push({ project: m.project, date: m.date, amount });
  }
  markPiecesMade.set(marks, made);
  return made;
}

export function labourPieces(books, inPeriod = null) {
  const inside = d => !inPeriod || inPeriod(d);
  const marks = Array.isArray(books.attendance) ? books.attendance : [];
  const { all, marked } = markPieces(marks);
  const pieces = inPeriod ? all.filter(piece => inside(piece.date)) : all.slice();
  const seen = new Set();
  for (const w of books.workers) {
    if (!isObject(w)) continue;
    const first = !seen.has(w.id);
    seen.add(w.id);
    if (!inside(w.date)) continue;
    const days = first && marked.has(w.id) ? Math.max(0, num(w.present) - marked.get(w.id)) : num(w.present);
    const amount = num(w.daily) * days;
    if (amount !== 0) pieces.push({ project: w.project, date: w.date, amount });
  }
  return pieces;
}
