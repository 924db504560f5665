// A project's account: its contract and bills, its cost against its budget by kind, what is built,
// billed and used side by side with their warnings, the margin, the materials delivered and the month
// by month totals. Every figure comes from the report's line of the project and the bills' figures, so
// the account agrees with the report and the bills page.

import { bx } from '../i18n.js';
import { RECEIPT, materialNamed, nameKey } from '../posting.js';
import { num, today } from '../util.js';
import { billList, billTotals } from './bills.js';
import { estimateTotal } from './estimates.js';
import { categorySums, projectFinder, reportFigures } from './report.js';
import { placeRows, rowTotals } from './site-stock.js';
import { orderList, subBillList } from './subcontracts.js';

// A warning shows when cost used runs more than this many points ahead of built, or billed as many
// behind it.
export const WARN_POINTS = 10;

// Months drawn in the month chart; earlier months are added into the first one drawn (the figures are
// running totals, so nothing is lost).
export const MONTHS_DRAWN = 36;

const DATE_TEXT = /^\d{4}-\d{2}-\d{2}$/;

// The cost budget of a project: materials, labour, other and subcontract (0 when unset) and their sum.
export function projectBudget(p) {
  const materials = num(p.budgetMaterials);
  const labour = num(p.budgetLabour);
  const other = num(p.budgetOther);
  const subcontract = num(p.budgetSubcontract);
  return { materials, labour, other, subcontract, total: materials + labour + other + subcontract };
}

// `part` as a percentage of `whole`, or null when there is no whole to measure against.
export function share(part, whole) {
  return whole > 0 ? (100 * part) / whole : null;
}

// The bills of each project, found once: project → bills (a bill names a project by its Bengali or
// English name, as the bills' own figures match it).
function billsByProject(books, projects) {
  const byKey = new Map();
  for (const b of billList(books)) {
    if (!b || typeof b !== 'object') continue;
    const key = nameKey(b.project);
    if (!key) continue;
    if (!byKey.has(key)) byKey.set(key, []);
    byKey.get(key).push(b);
  }
  return new Map(projects.map(p => {
    const keys = new Set([nameKey(p.nameBn), nameKey(p.nameEn)].filter(Boolean));
    return [p, [...keys].flatMap(k => byKey.get(k) || [])];
  }));
}

// The standing of a project to date, from its report line for all dates and all its bills: the cost
// and budget, the three percentages (built, cost used, billed), the two warnings and the margin (the
// profit if the rest of the site costs what its budget still holds).
export function standing(line, bills) {
  const p = line.project;
  const budget = projectBudget(p);
  const cost = line.bought + line.labour + line.spent + line.sub;
  const billed = billTotals(bills).gross;
  const built = num(p.progress);
  const costUsed = share(cost, budget.total);
  const billedShare = share(billed, line.contract);
  return {
    cost, budget, billed, built, costUsed, billedShare,
    costAhead: costUsed !== null && costUsed - built > WARN_POINTS,
    billingBehind: billedShare !== null && built - billedShare > WARN_POINTS,
    margin: line.contract - cost - Math.max(0, budget.total - cost)
  };
}

// The standing of every project, in stored order: [{ project, ...standing }]. The cards and the
// dashboard show these.
export function projectStandings(books) {
  const { lines } = reportFigures(books);
  const bills = billsByProject(books, books.projects);
  return lines.map(line => ({ project: line.project, ...standing(line, bills.get(line.project)) }));
}

// Warnings of a standing, as keys of the words: 'costAhead', 'billingBehind'.
export function warningsOf(s) {
  return ['costAhead', 'billingBehind'].filter(k => s[k]);
}

// The account of `project` for `inPeriod` (a test of a date text; null for all dates):
// - contract, estimate (its estimate lines' totals), billed (its bills' gross), received, outstanding
//   (of its open bills) and retention held, the bills and receipts counted when dated in the period;
// - materials, labour and other cost (the report's line), each with its budget and the share used;
//   the other cost per category; `moved`: the materials' purchases and the cost moved in and out;
// - `site`: the site's materials today (the site stock rows, whatever the period) and their totals;
// - `toDate`: the standing to date whatever the period;
// - `delivered`: per material and unit, the quantity and amount of its purchases in the period;
// - `months`: month by month running totals of cost, billed and received over the project's life.
export function projectAccount(books, project, inPeriod = null) {
  const find = projectFinder(books);
  const mine = r => r && find(r.project) === project;
  const inside = r => !inPeriod || inPeriod(r.date);
  const all = reportFigures(books, null, find);
  const allLine = all.lines.find(l => l.project === project);
  const line = inPeriod ? reportFigures(books, inPeriod, find).lines.find(l => l.project === project) : allLine;
  const keys = new Set([nameKey(project.nameBn), nameKey(project.nameEn)].filter(Boolean));
  const keyOf = new Map();
  const billKey = text => {
    if (!keyOf.has(text)) keyOf.set(text, nameKey(text));
    return keyOf.get(text);
  };
  // The project's bills as `billOfProject` finds them, each bill's name compared once per text.
  const allBills = billList(books).filter(b => b && typeof b === 'object' && keys.has(billKey(b.project)));
  const bills = allBills.filter(inside);
  const totals = billTotals(bills);
  const budget = projectBudget(project);
  const kind = (cost, planned) => ({ cost, budget: planned, used: share(cost, planned) });
  const purchases = books.purchases.filter(r => mine(r) && inside(r));
  const expenses = books.expenses.filter(r => mine(r) && inside(r));
  return {
    project,
    contract: line.contract,
    estimate: estimateTotal(books.estimates.filter(mine)),
    billed: totals.gross,
    received: line.received,
    outstanding: totals.outstanding,
    retention: totals.retentionHeld,
    materials: kind(line.bought, budget.materials),
    labour: kind(line.labour, budget.labour),
    other: kind(line.spent, budget.other),
    subcontract: kind(line.sub, budget.subcontract),
    cost: kind(line.bought + line.labour + line.spent + line.sub, budget.total),
    categories: categorySums(expenses),
    moved: { purchased: line.purchased, in: line.movedIn, out: line.movedOut },
    site: siteOf(books, project),
    toDate: standing(allLine, allBills),
    delivered: deliveredMaterials(books, purchases),
    months: monthTotals(books, project, mine, allBills, all.pieces, find)
  };
}

// Per material (as the materials list names it, else the text of the purchase) and unit: the quantity
// and amount of `purchases`, in the order first bought: [{ name, unit, qty, amount }].
function deliveredMaterials(books, purchases) {
  const rows = new Map();
  const names = new Map();
  for (const r of purchases) {
    const text = String(r.material ?? '').trim();
    if (!names.has(text)) {
      const m = materialNamed(books, text);
      names.set(text, m ? { key: 'M:' + m.id, name: bx(m.nameBn, m.nameEn) || text } : { key: 'T:' + nameKey(text), name: text });
    }
    const { key, name } = names.get(text);
    const unit = String(r.unit ?? '').trim();
    const at = key + '\n' + unit;
    if (!rows.has(at)) rows.set(at, { name, unit, qty: 0, amount: 0 });
    const row = rows.get(at);
    row.qty += num(r.qty);
    row.amount += num(r.total);
  }
  return [...rows.values()];
}

// Month by month running totals over the project's life: { months: ['YYYY-MM'], materials, labour,
// other, subcontract, cost, billed, received } (arrays, one figure a month, each the total up to that month's end).
// A figure without a date counts in the project's start month, as does the part of its typed
// `received` that no dated receipt explains; at most MONTHS_DRAWN months are drawn, the earlier ones
// added into the first.
function monthTotals(books, project, mine, bills, pieces, find) {
  const SERIES = ['materials', 'labour', 'other', 'billed', 'received', 'subcontract'];
  const byMonth = new Map();
  const monthOf = new Map();
  const add = (at, date, amount) => {
    if (!amount) return;
    let month = monthOf.get(date);
    if (month === undefined) monthOf.set(date, (month = DATE_TEXT.test(date) ? date.slice(0, 7) : ''));
    let sums = byMonth.get(month);
    if (!sums) byMonth.set(month, (sums = [0, 0, 0, 0, 0, 0]));
    sums[at] += amount;
  };
  for (const r of books.purchases) if (mine(r)) add(0, r.date, num(r.total));
  for (const w of pieces) if (mine(w)) add(1, w.date, w.amount);
  for (const r of books.expenses) if (mine(r)) add(2, r.date, num(r.amount));
  for (const b of bills) add(3, b.date, num(b.gross));
  const orders = new Map(orderList(books).map(o => [o.id, o]));
  for (const b of subBillList(books)) {
    const order = orders.get(b.order);
    if (order && find(order.project) === project) add(5, b.date, num(b.gross));
  }
  let dated = 0;
  for (const r of books.payments) {
    if (r && r.type === RECEIPT && DATE_TEXT.test(r.date) && mine(r)) {
      add(4, r.date, num(r.amount));
      dated += num(r.amount);
    }
  }
  add(4, '', Math.max(0, num(project.received) - dated));
  let least = '';
  let most = '';
  for (const m of byMonth.keys()) {
    if (m && (!least || m < least)) least = m;
    if (m > most) most = m;
  }
  const start = DATE_TEXT.test(project.start) ? project.start.slice(0, 7) : least || today().slice(0, 7);
  const first = least && least < start ? least : start;
  const last = most > start ? most : start;
  const months = [];
  for (let [y, m] = first.split('-').map(Number); ; m++) {
    if (m > 12) { y++; m = 1; }
    const month = `${y}-${String(m).padStart(2, '0')}`;
    months.push(month);
    if (month >= last) break;
  }
  const drawn = months.slice(-MONTHS_DRAWN);
  const place = new Map(drawn.map((m, i) => [m, i]));
  const sums = SERIES.map(() => new Array(drawn.length).fill(0));
  for (const [month, figures] of byMonth) {
    const at = place.get(month || start) ?? 0;
    figures.forEach((v, k) => { sums[k][at] += v; });
  }
  for (const column of sums) for (let i = 1; i < drawn.length; i++) column[i] += column[i - 1];
  const out = { months: drawn };
  SERIES.forEach((k, i) => { out[k] = sums[i]; });
  out.cost = drawn.map((_, i) => out.materials[i] + out.labour[i] + out.other[i] + out.subcontract[i]);
  return out;
}

// The site's materials today: the site stock rows of the project and their totals.
function siteOf(books, project) {
  const rows = placeRows(books, project.id);
  return { rows, totals: rowTotals(rows) };
}
