// The bill a receipt settles, in the quick-add form of payments: the field `bill` (a choice of the
// party's unsettled bills, or none), shown for receipts only and following the party and project typed.

import { billList, billOutstanding, defaultBill, unsettledBills } from './figures/bills.js';
import { tr } from './i18n.js';
import { RECEIPT, clientNamed } from './posting.js';
import { db } from './state.js';
import { $, esc, money, own } from './util.js';

// The bill field's control; its choices are filled by followBillChoice.
export function billSelect() {
  return '<select id="f_bill"></select>';
}

// Fills the bill field now and again whenever the form changes: the unsettled bills of the client the
// party names (and the bill `rec` or `preset` named, settled or not); for a new receipt, until the user
// chooses, the oldest open bill of that client and project. Hidden unless the type is a receipt.
export function followBillChoice(rec, preset) {
  const select = $('#f_bill');
  if (!select) return;
  // A correction keeps the receipt's bill (or none); a new receipt follows the default until chosen.
  const given = rec ? rec.bill ?? '' : preset && own(preset, 'bill') ? preset.bill ?? '' : null;
  const original = given === null ? null : String(given);
  let chosen = original;
  select.onchange = () => { chosen = select.value; };
  const fill = () => {
    const receipt = $('#f_type').value === RECEIPT;
    select.closest('.field').classList.toggle('hidden', !receipt);
    const client = clientNamed(db, $('#f_party').value, $('#f_project').value);
    const bills = unsettledBills(db, client);
    // A bill chosen of another party is let go when the party changes; the receipt's own stays.
    let kept = chosen ? billList(db).find(b => b.id === chosen) : undefined;
    if (kept && !bills.includes(kept) && chosen !== original) {
      chosen = original;
      kept = chosen ? billList(db).find(b => b.id === chosen) : undefined;
    }
    if (kept && !bills.includes(kept)) bills.unshift(kept);
    const value = chosen !== null ? chosen : (defaultBill(db, client, $('#f_project').value) || {}).id || '';
    const options = [`<option value="">${esc(tr('billNone'))}</option>`].concat(bills.map(b =>
      `<option value="${esc(b.id)}">${esc(b.project)} • ${esc(tr('billNo'))} ${esc(b.no)} • ${esc(b.date)} • ${money(billOutstanding(b))}</option>`));
    if (chosen && !kept) options.push(`<option value="${esc(chosen)}">${esc(chosen)}</option>`);
    select.innerHTML = options.join('');
    select.value = value;
  };
  $('#simpleForm').oninput = e => { if (e.target !== select) fill(); };
  fill();
}

// The record with the chosen bill: `bill` set for a receipt that settles one, else left out.
export function withBill(record) {
  const select = $('#f_bill');
  const result = Object.assign({}, record);
  if (select && record.type === RECEIPT && select.value) result.bill = select.value;
  else delete result.bill;
  return result;
}
