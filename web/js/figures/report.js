// The report's figures: income, costs, profit and stock value, a line per project and the expenses per
// category, for a period. The report page, its charts and the printed report all show these.

import { bx } from '../i18n.js';
import { RECEIPT, receivedTotal } from '../posting.js';
import { num, sumOf } from '../util.js';
import { wagesEarned } from './labour.js';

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
// receipts included); labour is the wages earned; stock value is always today's.
export function reportFigures(books, inPeriod = null) {
  const dated = list => (inPeriod ? list.filter(r => inPeriod(r.date)) : list);
  const purchases = dated(books.purchases);
  const workers = dated(books.workers);
  const expenses = dated(books.expenses);
  const receipts = inPeriod ? books.payments.filter(r => r.type === RECEIPT && inPeriod(r.date)) : null;
  const purchaseCost = sumOf(purchases, p => p.total);
  const labour = sumOf(workers, wagesEarned);
  const other = sumOf(expenses, e => e.amount);
  const received = receipts ? sumOf(receipts, r => r.amount) : receivedTotal(books);
  const profit = received - purchaseCost - labour - other;
  const stock = books.materials.reduce((s, m) => s + num(m.qty) * num(m.buy), 0);
  const bought = sumsByProject(purchases, r => r.total);
  const wages = sumsByProject(workers, wagesEarned);
  const spent = sumsByProject(expenses, r => r.amount);
  const got = receipts && sumsByProject(receipts, r => r.amount);
  const lines = books.projects.map(p => {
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
  return { purchaseCost, labour, other, received, profit, stock, lines, categories };
}
