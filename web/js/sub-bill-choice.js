// The measured bill a payment made to a subcontractor settles, in the quick-add form of payments: the
// field `subBill` (a choice of the subcontractor's unsettled bills, or none: an advance), shown for a
// payment made whose party names a subcontractor, following the party and project typed.

import { orderById, subBillList, subBillOutstanding, defaultSubBill, unsettledSubBills } from './figures/subcontracts.js';
import { tr } from './i18n.js';
import { RECEIPT, subcontractorNamed } from './posting.js';
import { db } from './state.js';
import { $, esc, money, own } from './util.js';

export function subBillSelect() {
  return '<select id="f_subBill"></select>';
}

// A bill as the choice names it: order and bill numbers, date and what is left to pay of its net.
function billLabel(b) {
  const order = orderById(db, b.order);
  return `${esc(tr('orderNo'))} ${esc(order ? order.no : '–')} • ${esc(tr('subBillNo'))} ${esc(b.no)} • ${esc(b.date)} • ${money(subBillOutstanding(b))}`;
}

// Fills the field now and whenever the form changes: for a payment made to a subcontractor, its
// unsettled bills (and the bill `rec` or `preset` named, settled or not), the oldest open one chosen for
// a new payment until the user chooses; hidden otherwise. The form's other input handler keeps running.
export function followSubBillChoice(rec, preset) {
  const select = $('#f_subBill');
  if (!select) return;
  const given = rec ? rec.subBill ?? '' : preset && own(preset, 'subBill') ? preset.subBill ?? '' : null;
  const original = given === null ? null : String(given);
  let chosen = original;
  select.onchange = () => { chosen = select.value; };
  const fill = () => {
    const party = $('#f_type').value !== RECEIPT ? subcontractorNamed(db, $('#f_party').value, $('#f_project').value) : undefined;
    select.closest('.field').classList.toggle('hidden', !party);
    const bills = unsettledSubBills(db, party);
    let kept = chosen ? subBillList(db).find(b => b.id === chosen) : undefined;
    if (kept && !bills.includes(kept) && chosen !== original) {
      chosen = original;
      kept = chosen ? subBillList(db).find(b => b.id === chosen) : undefined;
    }
    if (kept && !bills.includes(kept)) bills.unshift(kept);
    const value = chosen !== null ? chosen : (defaultSubBill(db, party) || {}).id || '';
    const options = [`<option value="">${esc(tr('subBillNone'))}</option>`].concat(bills.map(b =>
      `<option value="${esc(b.id)}">${billLabel(b)}</option>`));
    if (chosen && !kept) options.push(`<option value="${esc(chosen)}">${esc(chosen)}</option>`);
    select.innerHTML = options.join('');
    select.value = value;
  };
  const form = $('#simpleForm');
  const before = form.oninput;
  form.oninput = e => {
    if (before) before(e);
    if (e.target !== select) fill();
  };
  fill();
}

// The record with the chosen bill: `subBill` set for a payment made to a subcontractor that settles
// one, else left out.
export function withSubBill(record) {
  const select = $('#f_subBill');
  const result = Object.assign({}, record);
  const shown = select && !select.closest('.field').classList.contains('hidden');
  if (shown && record.type !== RECEIPT && select.value) result.subBill = select.value;
  else delete result.subBill;
  return result;
}
