// Running bills: their amounts, status and what is outstanding of them. Pure functions over the bill
// records and the books given; every page, print and CSV that shows a bill's figure calls these.

import { RECEIPT, nameKey, partyFinder, postedBy, projectNamed } from '../posting.js';
import { num } from '../util.js';

// The books' bills; books written before bills existed have none.
export function billList(books) {
  return Array.isArray(books.bills) ? books.bills : [];
}

// A deduction of `rate` percent of `gross`, rounded to whole taka.
export function deduction(gross, rate) {
  return Math.round(num(gross) * num(rate) / 100);
}

// A bill line's amount: quantity × rate.
export function lineAmount(line) {
  return num(line.qty) * num(line.rate);
}

// The figures of a bill from its lines, rates (percent of the gross) and the advance recovered:
// { gross, retention, ait, vat, advance, net }; each deduction rounded to whole taka.
// The gross is kept to the paisa, so that fractional quantities leave no binary residue (0.1 × 3).
export function billAmounts({ lines = [], retentionRate = 0, aitRate = 0, vatRate = 0, advance = 0 }) {
  const gross = Math.round(lines.reduce((sum, line) => sum + lineAmount(line), 0) * 100) / 100;
  const retention = deduction(gross, retentionRate);
  const ait = deduction(gross, aitRate);
  const vat = deduction(gross, vatRate);
  const recovered = Math.round(num(advance));
  const net = Math.round((gross - retention - recovered - ait - vat) * 100) / 100;
  return { gross, retention, ait, vat, advance: recovered, net };
}

// What the client keeps back of the bill's gross: retention, advance recovered, AIT and VAT.
export function billDeductions(bill) {
  return num(bill.retention) + num(bill.advance) + num(bill.ait) + num(bill.vat);
}

// 'open' while received < net; 'retention' while only the retention is outstanding; then 'settled'.
// `got` is what was paid against the bill: a running bill's `received` unless another figure is given.
export function billStatus(bill, got = bill.received) {
  const received = num(got);
  if (received < num(bill.net)) return 'open';
  if (received < num(bill.net) + num(bill.retention)) return 'retention';
  return 'settled';
}

// What is still owed of the bill's net, never below 0 (`got` as billStatus takes it).
export function billOutstanding(bill, got = bill.received) {
  return Math.max(0, num(bill.net) - num(got));
}

// What of the bill's retention is not yet paid (`got` as billStatus takes it).
export function retentionHeld(bill, got = bill.received) {
  const retention = num(bill.retention);
  return Math.min(retention, Math.max(0, retention - Math.max(0, num(got) - num(bill.net))));
}

// True when `bill` names `project` (a project record) by its Bengali or English name.
export function billOfProject(bill, project) {
  const key = nameKey(bill.project);
  return key !== '' && (key === nameKey(project.nameBn) || key === nameKey(project.nameEn));
}

// The bills of a project, by running number.
export function projectBills(books, project) {
  return billList(books).filter(b => billOfProject(b, project)).sort((a, b) => num(a.no) - num(b.no));
}

// The bills of the project named `projectText` whose number is below `no` (all when `no` is not given).
export function earlierBills(books, projectText, no = Infinity) {
  const project = projectNamed(books, projectText);
  const key = nameKey(projectText);
  return billList(books).filter(b => (project ? billOfProject(b, project) : nameKey(b.project) === key) && num(b.no) < no);
}

// The quantity billed in `bills` of each line `keyOf` names: key → quantity. A running bill's lines are
// keyed by their estimate line's id (lines of their own, without one, are left out); a measured bill's
// by the index of its work order's line.
export const byEstimate = line => line.estimate || undefined;

export function billedQuantities(bills, keyOf = byEstimate) {
  const sums = new Map();
  for (const bill of bills) {
    for (const line of Array.isArray(bill.lines) ? bill.lines : []) {
      const key = line && typeof line === 'object' ? keyOf(line) : undefined;
      if (key !== undefined) sums.set(key, (sums.get(key) || 0) + num(line.qty));
    }
  }
  return sums;
}

// The running number of the next bill of the project named `projectText`.
export function nextBillNo(books, projectText) {
  return earlierBills(books, projectText).reduce((max, b) => Math.max(max, num(b.no)), 0) + 1;
}

// The client record each bill is owed by (its `client` name, the one of the bill's project when
// several share it): bill → client record or undefined.
export function billClients(books) {
  const find = partyFinder(books, 'clients');
  return new Map(billList(books).map(b => [b, find(b.client, b.project)]));
}

// Bills by date (YYYY-MM-DD texts compare as dates), then running number.
export function oldestFirst(a, b) {
  const x = String(a.date ?? '');
  const y = String(b.date ?? '');
  return (x < y ? -1 : x > y ? 1 : 0) || num(a.no) - num(b.no);
}

// The bills owed by the client record `client`, oldest first.
export function clientBills(books, client) {
  const owners = billClients(books);
  return billList(books).filter(b => owners.get(b) === client)
    .sort(oldestFirst);
}

// Sums over `bills`: gross, net, received, outstanding and retention held.
export function billTotals(bills) {
  const totals = { gross: 0, net: 0, received: 0, outstanding: 0, retentionHeld: 0, ait: 0, vat: 0 };
  for (const b of bills) {
    totals.gross += num(b.gross);
    totals.net += num(b.net);
    totals.received += num(b.received);
    totals.outstanding += billOutstanding(b);
    totals.retentionHeld += retentionHeld(b);
    totals.ait += num(b.ait);
    totals.vat += num(b.vat);
  }
  return totals;
}

// The outstanding of every bill in the books: the dashboard's open bills.
export function openBillsTotal(books) {
  return billTotals(billList(books)).outstanding;
}

// The bills of each client record, oldest first, with their sums: client → { bills, outstanding,
// retentionHeld, gross }. One pass over the bills.
export function clientBillFigures(books) {
  const owners = billClients(books);
  const byClient = new Map();
  for (const [bill, client] of owners) {
    if (!client) continue;
    if (!byClient.has(client)) byClient.set(client, []);
    byClient.get(client).push(bill);
  }
  const figures = new Map();
  for (const [client, bills] of byClient) {
    bills.sort(oldestFirst);
    const t = billTotals(bills);
    figures.set(client, { bills, outstanding: t.outstanding, retentionHeld: t.retentionHeld, gross: t.gross });
  }
  return figures;
}

// The client's bills that are not settled, oldest first: what a receipt of the client may settle.
export function unsettledBills(books, client) {
  return client ? clientBills(books, client).filter(b => billStatus(b) !== 'settled') : [];
}

// The bill a new receipt of `client` for the project named `projectText` settles unless the user
// chooses another: the oldest open bill of that client and project; undefined when there is none.
export function defaultBill(books, client, projectText) {
  const project = projectNamed(books, projectText);
  const key = nameKey(projectText);
  if (!key) return undefined;
  return unsettledBills(books, client).find(b => billStatus(b) === 'open' &&
    (project ? billOfProject(b, project) : nameKey(b.project) === key));
}

// The receipts that posted to the bill `bill` (by its id), in stored order.
export function settlingReceipts(books, bill) {
  return (Array.isArray(books.payments) ? books.payments : []).filter(p => p && p.type === RECEIPT &&
    postedBy(p).some(x => x.member === 'bills' && x.id === bill.id));
}

// Sums of `bills` per project text: project → { gross, tax } (tax: AIT + VAT deducted at source).
export function billSumsByProject(bills) {
  const sums = new Map();
  for (const b of bills) {
    const key = nameKey(b.project);
    const sum = sums.get(key) || { gross: 0, tax: 0 };
    sum.gross += num(b.gross);
    sum.tax += num(b.ait) + num(b.vat);
    sums.set(key, sum);
  }
  return sums;
}
