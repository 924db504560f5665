// The report's figures: income, costs, profit and stock value, a line per project and the expenses per
// category, for a period. The report page, its charts, the printed report and the projects' accounts all
// show these.

import { bx } from '../i18n.js';
import { billList, billTotals } from './bills.js';
import { RECEIPT, hasId, nameKey, receivedTotal } from '../posting.js';
import { num, sumOf } from '../util.js';
import { labourPieces } from './labour.js';
import { movedCost } from './site-stock.js';
import { subcontractCost, subcontractTotal } from './subcontracts.js';

// A finder of the project an entry's `project` text names: its Bengali or English name, compared as
// posting compares names (the first such project). Built once, it answers each look-up from an index.
export function projectFinder(books) {
  const index = new Map();
  for (const p of books.projects) {
    if (!hasId(p)) continue;
    for (const key of [nameKey(p.nameBn), nameKey(p.nameEn)]) if (key && !index.has(key)) index.set(key, p);
  }
  const found = new Map();
  return text => {
    if (!found.has(text)) found.set(text, index.get(nameKey(text)));
    return found.get(text);
  };
}

// The sums of the numeric values that `f` gives, per project record that `find` finds for a record's
// `project`, each added in stored order: one pass over the records instead of one per project.
function sumsByProject(list, find, f) {
  const sums = new Map();
  for (const r of list) {
    const p = find(r.project);
    if (p) sums.set(p, (sums.get(p) || 0) + num(f(r)));
  }
  return sums;
}

// The name of an expense's category; an expense without one is put under "No category".
export function categoryName(e) {
  return String(e.category ?? '').trim() || bx('ক্যাটাগরি ছাড়া', 'No category');
}

// Sums per category name of `expenses`, largest first: [[name, amount]].
export function categorySums(expenses) {
  const byCategory = new Map();
  for (const e of expenses) {
    const name = categoryName(e);
    byCategory.set(name, (byCategory.get(name) || 0) + num(e.amount));
  }
  return [...byCategory].sort((a, b) => b[1] - a[1]);
}

// Income, costs, profit and stock value; a line per project with its contract, received, purchases,
// labour, expenses and profit, matched by the project's Bengali or English name; the expenses per
// category, largest first. With `inPeriod` (a test of a record's date text) purchases and expenses
// count only when dated inside the period, and received is the receipts among the payments dated inside
// it (the projects' `received` carries no date; for all dates, received is what the books received,
// posted receipts included); labour is what `labourPieces` gives for the period (kept as `pieces`);
// billed is the gross of the bills dated in the period and the tax at source their AIT and VAT;
// subcontract is the gross of the measured bills dated in the period (a line's `sub`), a cost of its
// own (payments to subcontractors are not counted again); stock value is always today's. A project
// line's materials (`bought`) are its purchases (`purchased`) plus the cost moved in with transfers
// (`movedIn`) less the cost moved out with transfers and returns (`movedOut`), dated in the period; the
// business's totals count purchases alone. `find` is the projects' finder, when the caller has one.
// The figures over all dates are made once for the books as they are: a save replaces the lists and
// records it changes, so the same members mean the same figures.
let allDates = null;

export function reportFigures(books, inPeriod = null, find = projectFinder(books)) {
  if (inPeriod) return figuresOf(books, inPeriod, find);
  const members = Object.values(books);
  if (allDates && allDates.books === books && allDates.members.length === members.length &&
    allDates.members.every((v, i) => v === members[i])) return allDates.figures;
  allDates = { books, members, figures: figuresOf(books, null, find) };
  return allDates.figures;
}

function figuresOf(books, inPeriod, find) {
  const dated = list => (inPeriod ? list.filter(r => inPeriod(r.date)) : list);
  const purchases = dated(books.purchases);
  const work = labourPieces(books, inPeriod);
  const expenses = dated(books.expenses);
  const receipts = inPeriod ? books.payments.filter(r => r.type === RECEIPT && inPeriod(r.date)) : null;
  const purchaseCost = sumOf(purchases, p => p.total);
  const labour = sumOf(work, w => w.amount);
  const other = sumOf(expenses, e => e.amount);
  const received = receipts ? sumOf(receipts, r => r.amount) : receivedTotal(books);
  const subcontract = subcontractTotal(books, inPeriod);
  const profit = received - purchaseCost - labour - other - subcontract;
  const stock = books.materials.reduce((s, m) => s + num(m.qty) * num(m.buy), 0);
  const bought = sumsByProject(purchases, find, r => r.total);
  const wages = sumsByProject(work, find, w => w.amount);
  const spent = sumsByProject(expenses, find, r => r.amount);
  const got = receipts && sumsByProject(receipts, find, r => r.amount);
  const subs = subcontractCost(books, find, inPeriod);
  // Bills dated in the period: their gross (billed) and the AIT and VAT deducted at source.
  const bills = dated(billList(books));
  const billSums = billTotals(bills);
  const billed = sumsByProject(bills, find, b => b.gross);
  const taxed = sumsByProject(bills, find, b => num(b.ait) + num(b.vat));
  const moved = movedCost(books, inPeriod).byProject;
  const lines = books.projects.map(p => {
    const of = sums => sums.get(p) || 0;
    const line = { project: p, contract: num(p.contract), received: got ? of(got) : num(p.received), bought: of(bought), labour: of(wages), spent: of(spent), billed: of(billed), tax: of(taxed), sub: of(subs) };
    const m = moved.get(p.id);
    Object.assign(line, { purchased: line.bought, movedIn: m ? m.in : 0, movedOut: m ? m.out : 0 });
    line.bought += line.movedIn - line.movedOut;
    line.profit = line.received - line.bought - line.labour - line.spent - line.sub;
    return line;
  });
  return { purchaseCost, labour, other, subcontract, received, profit, stock, lines, categories: categorySums(expenses),
    billed: billSums.gross, taxAtSource: billSums.ait + billSums.vat, pieces: work };
}
