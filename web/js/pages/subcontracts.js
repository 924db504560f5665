// The subcontracts page: the subcontractors as a ledger (search, period, totals, CSV, corrections with
// history, statements), then the work orders given to them and the measured bills against the orders,
// newest first, each with its figures and status.

import { historyEntry, saveWithHistory } from '../db.js';
import {
  orderAmount, orderBills, orderList, settlingPayments, subBillList, subBillStatus, subcontractorList
} from '../figures/subcontracts.js';
import { tr } from '../i18n.js';
import { postEntry } from '../posting.js';
import { windowTable } from '../row-window.js';
import { render } from '../shell.js';
import { db, lang } from '../state.js';
import { esc, money, num, shown } from '../util.js';
import { ledgerPage } from './ledgers.js';

// The lists of the page; books written before subcontracts have none, and the page and its forms work on
// empty ones.
const LISTS = ['subcontractors', 'workOrders', 'subBills'];

const STATUS_CLASS = { open: 'low', retention: 'hold', settled: 'ok' };

export function subStatusMark(bill) {
  const status = subBillStatus(bill);
  return `<span class="status ${STATUS_CLASS[status]}">${esc(tr('status_' + status))}</span>`;
}

// Records newest first: by date (YYYY-MM-DD texts compare as dates), then number, as oldestFirst
// orders them; each record's key is made once.
function newestFirst(list) {
  const keyed = list.map(r => [String(r.date ?? ''), num(r.no), r]);
  keyed.sort((x, y) => (x[0] < y[0] ? 1 : x[0] > y[0] ? -1 : y[1] - x[1]));
  return keyed.map(k => k[2]);
}

const head = keys => '<tr>' + keys.map(k => `<th>${esc(tr(k))}</th>`).join('') + `<th>${esc(tr('action'))}</th></tr>`;

// The orders, newest first, each with its subcontractor's name, its value and the gross billed of it.
function ordersTable(names, orders) {
  const billed = new Map();
  for (const b of subBillList(db)) billed.set(b.order, (billed.get(b.order) || 0) + num(b.gross));
  const items = newestFirst(orders);
  return windowTable({
    className: 'rows ordertable',
    head: head(['orderNo', 'date', 'subcontractor', 'project', 'orderValue', 'billed']),
    items,
    row: o => {
      const id = esc(o.id);
      return `<tr data-id="${id}"><td>${shown(o.no)}</td><td>${shown(o.date)}</td><td>${shown(names.get(o.party))}</td>` +
        `<td>${shown(o.project)}</td><td>${money(orderAmount(o))}</td><td>${money(billed.get(o.id) || 0)}</td>` +
        `<td class="actions"><button type="button" class="primary newSubBill" data-id="${id}">＋ ${esc(tr('newSubBill'))}</button> ` +
        `<button type="button" class="ghost editOrder" data-id="${id}">${esc(tr('edit'))}</button> ` +
        `<button type="button" class="danger delOrder" data-id="${id}">${esc(tr('delete'))}</button></td></tr>`;
    }
  });
}

// The measured bills, newest first (by date, then number), with their order, subcontractor and figures.
function billsTable(names, orders, bills) {
  const items = newestFirst(bills);
  const totals = { gross: 0, retention: 0, advance: 0, net: 0, paid: 0 };
  for (const b of bills) for (const k of Object.keys(totals)) totals[k] += num(b[k]);
  const keys = Object.keys(totals);
  return windowTable({
    className: 'rows subbilltable',
    head: head(['project', 'orderNo', 'subBillNo', 'date', 'subcontractor', 'gross', 'retention', 'advance', 'net', 'paid', 'status']),
    items,
    row: b => {
      const o = orders.get(b.order) || {};
      const id = esc(b.id);
      return `<tr data-id="${id}"><td>${shown(o.project)}</td><td>${shown(o.no)}</td><td>${shown(b.no)}</td><td>${shown(b.date)}</td>` +
        `<td>${shown(names.get(o.party))}</td>` + keys.map(k => `<td>${money(b[k])}</td>`).join('') + `<td>${subStatusMark(b)}</td>` +
        `<td class="actions"><button type="button" class="ghost subBillPrint" data-id="${id}">🖨 ${esc(tr('print'))}</button> ` +
        `<button type="button" class="ghost editSubBill" data-id="${id}">${esc(tr('edit'))}</button> ` +
        `<button type="button" class="danger delSubBill" data-id="${id}">${esc(tr('delete'))}</button></td></tr>`;
    },
    foot: `<tr class="totals"><td>${esc(tr('total'))}</td><td></td><td></td><td></td><td></td>` +
      keys.map(k => `<td>${money(totals[k])}</td>`).join('') + '<td></td><td class="actions"></td></tr>'
  });
}

export function subcontracts() {
  for (const m of LISTS) if (!Array.isArray(db[m])) db[m] = [];
  const names = new Map();
  for (const s of subcontractorList(db)) if (!names.has(s.id)) names.set(s.id, s.name);
  const orders = orderList(db);
  const byId = new Map();
  for (const o of orders) if (!byId.has(o.id)) byId.set(o.id, o);
  const bills = subBillList(db);
  const none = key => `<div class="notice">${esc(tr(key))}</div>`;
  return ledgerPage('subcontracts', `<button type="button" id="newWorkOrder" class="primary">＋ ${esc(tr('newWorkOrder'))}</button>`) +
    `<section class="panel" id="workOrders" style="margin-top:15px"><h3>${esc(tr('workOrders'))}</h3>` +
    `<div class="tablewrap">${orders.length ? ordersTable(names, orders) : none('noOrders')}</div></section>` +
    `<section class="panel" id="subBills" style="margin-top:15px"><h3>${esc(tr('subBills'))}</h3>` +
    `<div class="tablewrap">${bills.length ? billsTable(names, byId, bills) : none('noSubBills')}</div></section>`;
}

export const orderOfId = id => orderList(db).find(o => o.id === id);
export const subBillOfId = id => subBillList(db).find(b => b.id === id);

// Deletes the order after asking; an order with measured bills is refused, naming them.
export async function deleteOrder(id) {
  const order = orderOfId(id);
  if (!order) return;
  const bills = orderBills(db, order.id);
  if (bills.length) {
    alert(tr('orderDeleteRefused').replace('{no}', order.no).replace('{list}', bills.map(b => `${b.no} (${b.date ?? ''})`).join(', ')));
    return;
  }
  if (!confirm('Delete entry?')) return;
  const list = db.workOrders;
  db.workOrders = list.filter(o => o !== order);
  if (await saveWithHistory([{ member: 'workOrders', before: order, after: null }], [historyEntry('delete', 'workOrders', order)],
    () => { db.workOrders = list; })) render();
}

// Deletes the measured bill after asking and takes back what it posted; a bill that payments settled
// (or that holds money paid) is refused with a message naming those payments, and nothing changes.
export async function deleteSubBill(id) {
  const bill = subBillOfId(id);
  if (!bill) return;
  const payments = settlingPayments(db, bill);
  if (payments.length) {
    const list = payments.map(p => `${p.id} (${p.date ?? ''}, ${money(p.amount, lang)})`).join(', ');
    alert(tr('subBillDeleteRefused').replace('{no}', bill.no).replace('{list}', list));
    return;
  }
  if (num(bill.paid) !== 0) {
    alert(tr('subBillDeletePaid').replace('{no}', bill.no).replace('{amount}', money(bill.paid, lang)));
    return;
  }
  if (!confirm('Delete entry?')) return;
  const { changes, undo } = postEntry(db, 'subBills', bill, null);
  if (await saveWithHistory(changes, [historyEntry('delete', 'subBills', bill)], undo)) render();
}
