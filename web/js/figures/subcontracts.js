// Subcontracts: work orders to gangs and the measured bills against them, on the cost side of the
// running bills. The quantities, amounts and status come from the running bills' own functions
// (figures/bills.js), with the bill's `paid` where a running bill has `received`. Pure functions over
// the books given; every page, print and CSV that shows a subcontract's figure calls these.

import { tr } from '../i18n.js';
import { RECEIPT, hasId, nameKey, postedBy } from '../posting.js';
import { num } from '../util.js';
import { billAmounts, billOutstanding, billStatus, billedQuantities, oldestFirst, retentionHeld } from './bills.js';

const listOf = (books, member) => (Array.isArray(books[member]) ? books[member].filter(hasId) : []);

// The books' subcontractors, work orders and measured bills; books written before them have none.
export const subcontractorList = books => listOf(books, 'subcontractors');
export const orderList = books => listOf(books, 'workOrders');
export const subBillList = books => listOf(books, 'subBills');

// The order's lines as stored (objects only), in order: a measured bill's line names one by its index.
export function orderLines(order) {
  return Array.isArray(order && order.lines) ? order.lines.map(l => (l && typeof l === 'object' ? l : {})) : [];
}

// What the order is worth at its rates: Σ qty × rate, kept to the paisa.
export function orderAmount(order) {
  return Math.round(orderLines(order).reduce((s, l) => s + num(l.qty) * num(l.rate), 0) * 100) / 100;
}

// The first record of each id: id → record (posting reaches only the first).
function firstById(list) {
  const map = new Map();
  for (const r of list) if (!map.has(r.id)) map.set(r.id, r);
  return map;
}

// The subcontractor an order is given to (its `party`, the subcontractor's id).
export function orderParty(books, order) {
  return order ? firstById(subcontractorList(books)).get(order.party) : undefined;
}

export function orderById(books, id) {
  return orderList(books).find(o => o.id === id);
}

// The measured bills of the order (by its id), by number.
export function orderBills(books, orderId) {
  return subBillList(books).filter(b => b.order === orderId).sort((a, b) => num(a.no) - num(b.no));
}

// The number of the project's next order: its orders count from 1.
export function nextOrderNo(books, projectText) {
  const key = nameKey(projectText);
  return orderList(books).filter(o => nameKey(o.project) === key).reduce((m, o) => Math.max(m, num(o.no)), 0) + 1;
}

// The number of the order's next measured bill: its bills count from 1.
export function nextSubBillNo(books, orderId) {
  return orderBills(books, orderId).reduce((m, b) => Math.max(m, num(b.no)), 0) + 1;
}

// A measured bill's line is keyed by its order line's index.
const byOrderLine = line => (Number.isInteger(line.line) && line.line >= 0 ? line.line : undefined);

// The quantity of each order line billed by the order's bills numbered below `no`: index → quantity.
export function previousQuantities(books, orderId, no = Infinity) {
  return billedQuantities(orderBills(books, orderId).filter(b => num(b.no) < no), byOrderLine);
}

// The gross, retention (whole taka), advance recovered and net of a measured bill of `order` with
// `lines` ([{ line, qty }]): the running bills' own sums at the order's rates, with nothing at source.
export function subBillAmounts(order, { lines = [], retentionRate = 0, advance = 0 }) {
  const rated = orderLines(order);
  const priced = lines.map(l => ({ qty: num(l.qty), rate: rated[l.line] ? num(rated[l.line].rate) : 0 }));
  const { gross, retention, net } = billAmounts({ lines: priced, retentionRate, advance });
  return { gross, retention, advance: Math.round(num(advance)), net };
}

// Every line of the order for a measured bill `bill` of it (a new one: `bill` with its `no` and
// `lines`): [{ line, item, unit, rate, ordered, prev, qty, toDate, amount, over }]; `over` when the
// quantity to date passes the ordered one.
export function subBillRows(books, order, bill) {
  const prev = previousQuantities(books, order.id, num(bill.no));
  const qtys = billedQuantities([bill], byOrderLine);
  return orderLines(order).map((l, i) => {
    const before = prev.get(i) || 0;
    const qty = qtys.get(i) || 0;
    const toDate = before + qty;
    return {
      line: i, item: l.item, unit: l.unit, rate: num(l.rate), ordered: num(l.qty), prev: before, qty, toDate,
      amount: qty * num(l.rate), over: toDate > num(l.qty) + 1e-9
    };
  });
}

// A measured bill's status, outstanding and retention held: the running bills' rules over its `paid`.
export const subBillStatus = b => billStatus(b, b.paid);
export const subBillOutstanding = b => billOutstanding(b, b.paid);
export const subRetentionHeld = b => retentionHeld(b, b.paid);

// The payments made that posted to the measured bill `bill` (by its id), in stored order.
export function settlingPayments(books, bill) {
  return (Array.isArray(books.payments) ? books.payments : []).filter(p => p && p.type !== RECEIPT &&
    postedBy(p).some(x => x.member === 'subBills' && x.id === bill.id));
}

// Per subcontractor id: the advances paid (payments made to it that settle no bill, as posted to its
// `paid`), the measured bills of its orders (oldest first) and what they recovered of the advances.
// One pass over the payments, orders and bills.
export function subcontractFigures(books) {
  const out = new Map();
  const of = id => {
    if (!out.has(id)) out.set(id, { bills: [], advancesPaid: 0, recovered: 0 });
    return out.get(id);
  };
  for (const p of Array.isArray(books.payments) ? books.payments : []) {
    if (!p || p.type === RECEIPT || p.subBill) continue;
    for (const x of postedBy(p)) if (x.member === 'subcontractors' && x.field === 'paid') of(x.id).advancesPaid += x.amount;
  }
  const orders = firstById(orderList(books));
  for (const b of subBillList(books)) {
    const order = orders.get(b.order);
    if (!order) continue;
    const f = of(order.party);
    f.bills.push(b);
    f.recovered += num(b.advance);
  }
  for (const f of out.values()) {
    f.bills.sort(oldestFirst);
    f.advanceOpen = Math.round((f.advancesPaid - f.recovered) * 100) / 100;
  }
  return out;
}

// The advances paid to the subcontractor `party` not yet recovered by its bills; `except` a bill whose
// own recovery is left out (the bill being corrected).
export function advanceOpen(books, party, except = null) {
  const f = party ? subcontractFigures(books).get(party.id) : undefined;
  if (!f) return 0;
  return Math.round((f.advanceOpen + (except && f.bills.includes(except) ? num(except.advance) : 0)) * 100) / 100;
}

// What the business owes each subcontractor with bills or advances, in subcontractor order, each with
// its place in the list: outstanding (net − paid of each bill, never below 0, summed), retention held
// and advances not yet recovered (owed to the business).
export function subcontractDues(books) {
  const figures = subcontractFigures(books);
  const list = Array.isArray(books.subcontractors) ? books.subcontractors : [];
  const seen = new Set();
  const rows = [];
  list.forEach((r, at) => {
    if (!hasId(r) || seen.has(r.id)) return;
    seen.add(r.id);
    const f = figures.get(r.id);
    if (!f || (!f.bills.length && !f.advancesPaid)) return;
    let outstanding = 0;
    let retention = 0;
    for (const b of f.bills) {
      outstanding += subBillOutstanding(b);
      retention += subRetentionHeld(b);
    }
    rows.push({ r, at, bills: f.bills, outstanding, retention, advance: Math.max(0, f.advanceOpen) });
  });
  return rows;
}

// The subcontractor's bills that are not settled, oldest first: what a payment to it may settle.
export function unsettledSubBills(books, party) {
  const f = party ? subcontractFigures(books).get(party.id) : undefined;
  return f ? f.bills.filter(b => subBillStatus(b) !== 'settled') : [];
}

// The bill a new payment to `party` settles unless the user chooses another: its oldest open bill.
export function defaultSubBill(books, party) {
  return unsettledSubBills(books, party).find(b => subBillStatus(b) === 'open');
}

// The gross of the measured bills dated in the period (`inPeriod` a test of a date text, null for all
// dates) per project record `find` finds for their order's project: project → gross.
export function subcontractCost(books, find, inPeriod = null) {
  const orders = firstById(orderList(books));
  const sums = new Map();
  for (const b of subBillList(books)) {
    if (inPeriod && !inPeriod(b.date)) continue;
    const order = orders.get(b.order);
    const p = order ? find(order.project) : undefined;
    if (p) sums.set(p, (sums.get(p) || 0) + num(b.gross));
  }
  return sums;
}

// The gross of the measured bills dated in the period, whatever their project.
export function subcontractTotal(books, inPeriod = null) {
  return subBillList(books).filter(b => !inPeriod || inPeriod(b.date)).reduce((s, b) => s + num(b.gross), 0);
}

// A measured bill as a statement's movement: its number, its order's number and the order's project.
export function subBillMovement(books, bill) {
  const order = orderById(books, bill.order);
  return [tr('subBillMove').replace('{no}', bill.no).replace('{order}', order ? order.no : '–'), order && order.project]
    .filter(v => v != null && String(v).trim() !== '').map(String).join(' • ');
}
