// A party's cheques in hand under its statement, and a cheque's status in words.

import { STATUSES, directionOf, partyCheques, stepDate } from './cheque-book.js';
import { tr } from './i18n.js';
import { db } from './state.js';
import { esc, money, num } from './util.js';

// A cheque's status in words, with the date of its step after any step but the first.
export function statusText(c) {
  const word = c.status === 'hand' && directionOf(c) === 'out' ? tr('status_hand_out')
    : STATUSES.includes(c.status) ? tr('status_' + c.status) : String(c.status ?? '');
  return c.status === 'hand' || !STATUSES.includes(c.status) ? word : `${word} ${stepDate(c)}`;
}

// The uncleared cheques of a party, for its statement: listed under the closing balance, not in it.
export function partyChequesBlock(member, rec) {
  const list = partyCheques(db, member, rec);
  if (!list.length) return '';
  const total = list.reduce((s, c) => s + num(c.amount), 0);
  return `<div id="statementCheques" class="statementcheques"><h3>${esc(tr('chequesInHand'))}: ${money(total)}</h3>` +
    '<table class="chequehand"><thead><tr>' + [tr('chequeNo'), tr('chequeBank'), tr('chequeDate'), tr('amount'), tr('status')]
    .map(h => `<th>${esc(h)}</th>`).join('') + '</tr></thead><tbody>' +
    list.map(c => `<tr><td>${esc(c.no)}</td><td>${esc(c.bank)}</td><td>${esc(c.date)}</td><td>${money(c.amount)}</td>` +
      `<td>${esc(statusText(c))}</td></tr>`).join('') + '</tbody></table></div>';
}
