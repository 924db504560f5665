// The history of corrections as the table pages show it.

import { historyEntries } from './db.js';
import { editorHead } from './editor.js';
import { bx, tr } from './i18n.js';
import { modal } from './shell.js';
import { lang } from './state.js';
import { esc, isObject, num, own, shown, today } from './util.js';

// Shows the history of corrections, newest first, each with the fields of the record and, for an edit,
// the values before and after with the changed fields marked.
export function showHistory() {
  const entries = historyEntries().filter(isObject).reverse();
  modal(editorHead(tr('history')) + '<div id="historyList" class="historylist">' +
    (entries.length ? entries.map(historyItem).join('') : `<div class="notice">${esc(tr('noHistory'))}</div>`) +
    '</div>');
}

// Field labels of the history view: the translation of the key where the table has one.
function fieldLabel(key) {
  const special = {
    id: 'ID', nameBn: 'বাংলা নাম', nameEn: 'English Name', min: tr('minStock'), material: bx('ম্যাটেরিয়াল', 'Material'),
    posted: bx('হিসাবে যোগ', 'Posted to'), from: tr('mvFrom'), to: tr('mvTo')
  };
  return own(special, key) ? special[key] : tr(key);
}

// The page title of a collection: the purchases page is "purchase".
function collectionLabel(collection) {
  return tr(collection === 'purchases' ? 'purchase' : String(collection));
}

// A history moment as the local date and time; a value that is no time is given back as text.
function momentText(time) {
  const when = new Date(time);
  if (typeof time !== 'string' || Number.isNaN(when.getTime())) return time == null ? '' : String(time);
  return today(when) + ' ' + when.toLocaleTimeString(lang === 'bn' ? 'bn-BD' : 'en-US', { hour: '2-digit', minute: '2-digit' });
}

// A field's value in the history: what an entry posted as one line per record and field (collection,
// record id, field, amount with its sign); a list of records (a cheque's steps) one line each; any other
// value as stored.
function valueText(key, v) {
  if (key === 'lines' && Array.isArray(v)) {
    // A measured bill's line names its order line by place: "line 2: 1500.5".
    return v.filter(isObject).map(l => (own(l, 'line') && !own(l, 'item') ? `${esc(tr('line'))} ${shown(num(l.line) + 1)}: ${shown(l.qty)}`
      : `${shown(l.item)}: ${shown(l.qty)} ${shown(l.unit)} × ${shown(l.rate)}`)).join('<br>');
  }
  if (key !== 'posted' && Array.isArray(v) && v.length && v.every(isObject)) return v.map(o => Object.values(o).map(shown).join(' ')).join('<br>');
  if (key !== 'posted' || !Array.isArray(v)) return shown(v);
  if (!v.length) return esc(tr('postedNothing'));
  return v.filter(isObject).map(p => `${esc(collectionLabel(p.member))} ${shown(p.id)} ${esc(fieldLabel(p.field))} ` +
    `${typeof p.amount === 'number' && p.amount > 0 ? '+' : ''}${shown(p.amount)}`).join('<br>');
}

function historyItem(entry) {
  const edit = entry.action === 'edit';
  const before = isObject(entry.before) ? entry.before : {};
  const after = edit && isObject(entry.after) ? entry.after : null;
  const postedSome = v => Array.isArray(v) && v.length > 0;
  const keys = Array.from(new Set(Object.keys(after || {}).concat(Object.keys(before))))
    .filter(k => k !== 'image' && (k !== 'posted' || postedSome(before.posted) || postedSome(after && after.posted)));
  const changed = k => after !== null && JSON.stringify(before[k]) !== JSON.stringify(after[k]);
  const heads = after ? [tr('field'), tr('before'), tr('after')] : [tr('field'), tr('before')];
  const cells = list => list.map(v => `<span>${v}</span>`).join('');
  return `<div class="historyentry"><div class="historyhead"><span class="status ${edit ? 'ok' : 'low'}">` +
    `${esc(tr(edit ? 'edited' : 'deleted'))}</span> <b>${esc(collectionLabel(entry.collection))}</b> • ` +
    `${shown(entry.id)} • <small>${esc(momentText(entry.time))}</small></div>` +
    `<div class="diff${after ? ' three' : ''}"><div class="diffrow diffhead">${cells(heads.map(esc))}</div>` +
    keys.map(k => `<div class="diffrow${changed(k) ? ' changed' : ''}">` +
      cells([esc(fieldLabel(k)), valueText(k, before[k])].concat(after ? [valueText(k, after[k])] : [])) + '</div>').join('') +
    '</div></div>';
}
