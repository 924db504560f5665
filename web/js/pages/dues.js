// The dues page: who owes us (clients), whom we owe (suppliers and workers), each side's total, a
// statement for every row and a payment reminder for every client.

import { billOutstanding, billStatus, clientBillFigures } from '../figures/bills.js';
import { subcontractDues } from '../figures/subcontracts.js';
import { bx, tr } from '../i18n.js';
import { RECEIPT, partyFinder } from '../posting.js';
import { modal, pageHead, stat } from '../shell.js';
import { db, lang } from '../state.js';
import { windowTable } from '../row-window.js';
import { $, esc, money, num, shown, today, daysBetween } from '../util.js';
import { emptyState } from '../empty-state.js';

const DATE_TEXT = /^\d{4}-\d{2}-\d{2}$/;

// The date of each client's last receipt: receipts are matched to clients as posting matches them
// (by name, the one for the entry's project when several share it), whether they posted or not.
export function lastReceipts(books) {
  const find = partyFinder(books, 'clients');
  const last = new Map();
  for (const p of books.payments) {
    if (!p || p.type !== RECEIPT || !DATE_TEXT.test(p.date)) continue;
    const c = find(p.party, p.project);
    if (c && !(last.get(c) >= p.date)) last.set(c, p.date);
  }
  return last;
}

// The records of books[member] with a due above 0, largest first, each with its place in the list.
export function owing(books, member) {
  return books[member].map((r, at) => ({ r, at, member })).filter(x => num(x.r.due) > 0)
    .sort((a, b) => num(b.r.due) - num(a.r.due));
}

function statementButton(member, at) {
  return `<button type="button" class="ghost statement" data-member="${member}" data-at="${at}">${esc(tr('statement'))}</button>`;
}

// A dues table of `items` drawn in windows (row-window.js), each row by `row`: the name, then the due
// (in view on a narrow window), then the rest; the totals (markup, one or more, of every item) under the
// due and the columns after it.
function duesTable(heads, items, row, total) {
  const totals = [].concat(total);
  return windowTable({
    className: 'rows duestable',
    head: '<tr>' + heads.map(h => `<th>${esc(h)}</th>`).join('') + `<th>${esc(tr('action'))}</th></tr>`,
    items, row,
    foot: `<tr class="totals"><td>${esc(tr('total'))}</td>${heads.slice(1).map((h, i) => `<td>${totals[i] ?? ''}</td>`).join('')}` +
      '<td class="actions"></td></tr>'
  });
}

// What each client owes us, largest first, each with its place in db.clients: a client with bills
// owes its bills' outstanding (net − received of each, never below 0) and holds back the retention not
// yet received, apart from the rest of its contract (contract − gross billed); a client without bills
// owes its due. Clients owing nothing and holding no retention are left out.
export function clientDues(books) {
  const billed = clientBillFigures(books);
  return books.clients.map((r, at) => {
    const f = billed.get(r);
    return f
      ? { r, at, f, due: f.outstanding, retention: f.retentionHeld, unbilled: Math.max(0, num(r.contract) - f.gross) }
      : { r, at, f: null, due: num(r.due), retention: 0, unbilled: null };
  }).filter(x => x.due > 0 || x.retention > 0).sort((a, b) => b.due - a.due);
}


// A count in Bengali digits.
function bnCount(n) {
  return new Intl.NumberFormat('bn-BD').format(n);
}

export function dues() {
  const day = today();
  const last = lastReceipts(db);
  const clients = clientDues(db);
  const ours = owing(db, 'suppliers').concat(owing(db, 'workers')).sort((a, b) => num(b.r.due) - num(a.r.due));
  const owedUs = clients.reduce((s, x) => s + x.due, 0);
  // The bill columns show when any client has bills.
  const billing = clients.some(x => x.f);
  const held = clients.reduce((s, x) => s + x.retention, 0);
  const rest = clients.reduce((s, x) => s + num(x.unbilled), 0);
  const weOwe = ours.reduce((s, x) => s + num(x.r.due), 0);
  const clientRow = ({ r, at, f, due, retention, unbilled }) => {
    const date = last.get(r);
    const since = date ? daysBetween(date, day) : null;
    const billCells = billing ? `<td>${f ? money(retention) : ''}</td><td>${f ? money(unbilled) : ''}</td>` : '';
    return `<tr data-at="${at}"><td>${shown(r.name)}</td><td>${money(due)}</td>${billCells}<td>${shown(r.phone)}</td><td>${shown(r.project)}</td>` +
      `<td>${date ? esc(date) : esc(tr('noPayment'))}</td><td>${since === null ? '' : since}</td>` +
      `<td class="actions">${statementButton('clients', at)} ` +
      `<button type="button" class="ghost reminder" data-at="${at}">${esc(tr('reminder'))}</button></td></tr>`;
  };
  const ourRow = ({ r, at, member }) =>
    `<tr data-at="${at}"><td>${shown(r.name)}</td><td>${money(r.due)}</td><td>${esc(tr(member === 'suppliers' ? 'supplier' : 'worker'))}</td>` +
    `<td>${shown(r.phone)}</td><td class="actions">${statementButton(member, at)}</td></tr>`;
  const none = `<div class="notice">${esc(tr('noDues'))}</div>`;
  const subs = subcontractDues(db);
  const subSum = key => subs.reduce((s, x) => s + x[key], 0);
  const subRow = ({ r, at, outstanding, retention, advance }) =>
    `<tr class="subDueRow" data-at="${at}" data-party="${esc(r.id)}" data-outstanding="${outstanding}" data-retention="${retention}" data-advance="${advance}">` +
    `<td>${shown(r.name)}</td><td>${money(outstanding)}</td><td>${money(retention)}</td><td>${money(advance)}</td>` +
    `<td>${shown(r.trade)}</td><td>${shown(r.phone)}</td><td class="actions">${statementButton('subcontractors', at)}</td></tr>`;
  return pageHead(esc(tr('dues')), bx('কে কত টাকা দেবে, কাকে কত দিতে হবে', 'Who owes us and whom we owe')) +
    '<div class="cards">' +
    stat(esc(tr('oweUs')), money(owedUs), esc(bx(`${bnCount(clients.length)} ক্লায়েন্ট`,
      `${clients.length} ${clients.length === 1 ? 'client' : 'clients'}`))) +
    stat(esc(tr('weOwe')), money(weOwe), esc(bx(`${bnCount(ours.length)} সরবরাহকারী ও শ্রমিক`,
      `${ours.length} ${ours.length === 1 ? 'supplier or worker' : 'suppliers and workers'}`))) +
    (billing ? stat(esc(tr('retentionHeld')), money(held), esc(tr('bills'))) : '') +
    (subs.length ? stat(esc(tr('subDues')), money(subSum('outstanding')), `${esc(tr('retentionHeld'))}: ${money(subSum('retention'))}`) : '') +
    '</div>' + (db.clients.length || db.suppliers.length || db.workers.length || subs.length ? '' : emptyState('dues')) +
    `<div class="panel" id="owedUs"><h3>${esc(tr('oweUs'))}</h3><div class="tablewrap">` +
    (clients.length ? duesTable([tr('name'), tr('due')].concat(billing ? [tr('retentionHeld'), tr('unbilled')] : [])
      .concat([tr('phone'), tr('project'), tr('lastPayment'), tr('daysSince')]), clients, clientRow,
    [money(owedUs)].concat(billing ? [money(held), money(rest)] : [])) : none) +
    '</div></div>' +
    `<div class="panel" id="weOwe" style="margin-top:15px"><h3>${esc(tr('weOwe'))}</h3><div class="tablewrap">` +
    (ours.length ? duesTable([tr('name'), tr('due'), tr('type'), tr('phone')], ours, ourRow, money(weOwe)) : none) +
    '</div></div>' +
    (subs.length || (Array.isArray(db.subcontractors) && db.subcontractors.length)
      ? `<div class="panel" id="subDues" style="margin-top:15px"><h3>${esc(tr('subDues'))}</h3><div class="tablewrap">` +
      (subs.length ? duesTable([tr('name'), tr('billsOutstandingSub'), tr('retentionHeld'), tr('advanceOpen'), tr('trade'), tr('phone')], subs, subRow,
        [money(subSum('outstanding')), money(subSum('retention')), money(subSum('advance'))]) : none) + '</div></div>' : '');
}

// The reminder to the client: a short, polite text in the current language with the amount in its
// digits and the business name and phone from the settings. With `bills` (the client's bills, oldest
// first) it asks for their outstanding and names the open bills by number and date; when none is open,
// for the retention they hold.
export function reminderText(client, settings, language, bills = []) {
  if (bills.length) return billReminderText(client, settings, language, bills);
  const amount = money(client.due, language === 'en' ? 'en' : 'bn');
  const name = String(client.name ?? '').trim();
  const company = String(settings.company ?? '').trim();
  const phone = String(settings.phone ?? '').trim();
  return language === 'en'
    ? `Dear ${name}, a gentle reminder that ${amount} is due to ${company}. We would be grateful if you could pay at your convenience. Thank you. ${company}${phone ? ', ' + phone : ''}`
    : `প্রিয় ${name}, ${company}-এর কাছে আপনার বকেয়া ${amount}। সুবিধামতো সময়ে পরিশোধ করার বিনীত অনুরোধ রইল। ধন্যবাদ। ${company}${phone ? ', ' + phone : ''}`;
}

function billReminderText(client, settings, language, bills) {
  const en = language === 'en';
  const open = bills.filter(b => billStatus(b) === 'open');
  const named = open.length ? open : bills.filter(b => billStatus(b) === 'retention');
  const sum = open.length ? open.reduce((s, b) => s + billOutstanding(b), 0)
    : named.reduce((s, b) => s + Math.max(0, num(b.net) + num(b.retention) - num(b.received)), 0);
  const amount = money(sum, en ? 'en' : 'bn');
  const digits = n => (en ? String(n) : new Intl.NumberFormat('bn-BD', { useGrouping: false }).format(num(n)));
  const list = named.map(b => (en ? `No. ${digits(b.no)} of ${b.date}` : `নং ${digits(b.no)} (${b.date})`)).join(', ');
  const name = String(client.name ?? '').trim();
  const company = String(settings.company ?? '').trim();
  const phone = String(settings.phone ?? '').trim();
  const sign = `${company}${phone ? ', ' + phone : ''}`;
  if (open.length) {
    return en
      ? `Dear ${name}, a gentle reminder that ${amount} is due to ${company} on running bill${open.length > 1 ? 's' : ''} ${list}. We would be grateful if you could pay at your convenience. Thank you. ${sign}`
      : `প্রিয় ${name}, ${company}-এর চলতি বিল ${list} বাবদ আপনার বকেয়া ${amount}। সুবিধামতো সময়ে পরিশোধ করার বিনীত অনুরোধ রইল। ধন্যবাদ। ${sign}`;
  }
  return en
    ? `Dear ${name}, a gentle reminder that the retention of ${amount} on bill${named.length > 1 ? 's' : ''} ${list} is held with you for ${company}. We would be grateful if you could release it once the work is handed over. Thank you. ${sign}`
    : `প্রিয় ${name}, ${company}-এর বিল ${list} বাবদ আপনার কাছে জামানত ${amount} রয়েছে। কাজ হস্তান্তরের পর তা পরিশোধ করার বিনীত অনুরোধ রইল। ধন্যবাদ। ${sign}`;
}

// A phone number for sms: and tel: links: digits with an optional leading +; '' when none.
export function dialable(phone) {
  const text = String(phone ?? '').trim();
  const digits = text.replace(/[^\d]/g, '');
  return digits.length >= 3 ? (text.startsWith('+') ? '+' : '') + digits : '';
}

// Shows the reminder of the client at `at`, copies it and offers SMS and call links for its phone.
export function showReminder(at) {
  const client = db.clients[Number(at)];
  if (!client) return;
  const billed = clientBillFigures(db).get(client);
  const text = reminderText(client, db.settings, lang, billed ? billed.bills : []);
  const phone = dialable(client.phone);
  modal(`<div class="modalhead"><h3>${esc(tr('reminder'))}: ${esc(client.name)}</h3><button type="button" class="close">×</button></div>` +
    `<textarea id="reminderText" class="remindertext" rows="5" readonly>${esc(text)}</textarea>` +
    '<div class="toolbar reminderlinks">' +
    `<button type="button" id="reminderCopy" class="primary">${esc(tr('copy'))}</button>` +
    (phone ? `<a class="ghost linkbtn" id="reminderSms" href="sms:${phone}?body=${encodeURIComponent(text)}">✉ ${esc(tr('sendSms'))}</a>` +
      `<a class="ghost linkbtn" id="reminderCall" href="tel:${phone}">☎ ${esc(tr('call'))}</a>` : `<span class="notice">${esc(tr('noPhone'))}</span>`) +
    '<span id="reminderCopied" class="copied" aria-live="polite"></span></div>');
  $('#reminderCopy').onclick = () => copyReminder();
  copyReminder();
}

// Copies the reminder text: the clipboard where the browser allows it, else the selected text.
async function copyReminder() {
  const area = $('#reminderText');
  if (!area) return;
  let done = false;
  try {
    await navigator.clipboard.writeText(area.value);
    done = true;
  } catch (e) {
    area.select();
    try { done = document.execCommand('copy'); } catch (err) { done = false; }
  }
  const note = $('#reminderCopied');
  if (note) note.textContent = tr(done ? 'copied' : 'copyByHand');
}
