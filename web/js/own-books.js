// Starting one's own books: the demo set is cleared, or any books emptied, after a backup of them is
// kept; the settings stay, every list and the history are emptied, and that is stored at once.

import { saveDB } from './db.js';
import { showsDemo } from './demo.js';
import { tr } from './i18n.js';
import { emptiedBackupName, keepNamedBackup } from './local-store.js';
import { downloadBackup } from './backup-file.js';
import { render, renderNav } from './shell.js';
import { db, lang, localAsked, setDb } from './state.js';
import { esc } from './util.js';

// The records of every list of `books` (the history of corrections not counted).
export function recordCount(books) {
  return Object.entries(books).reduce((n, [member, v]) => n + (Array.isArray(v) && member !== 'history' ? v.length : 0), 0);
}

// The dashboard's notice while the demo set is shown, with the button that starts one's own books.
export function demoNotice() {
  if (!showsDemo(db)) return '';
  return `<div class="notice demonotice"><span>${esc(tr('demoShown'))}</span>` +
    `<button type="button" id="startOwnBooks" class="primary">${esc(tr('startOwnBooks'))}</button></div>`;
}

// Keeps a backup of the books as they are: with the Launcher's store as a named backup (kept until the
// user deletes it; the automatic backups go on), else as a downloaded backup file. Resolves with the
// words for where it is, or null when it could not be kept.
async function keepBackup() {
  if ((await localAsked).store) {
    const name = emptiedBackupName();
    return (await keepNamedBackup(name)) ? tr('backupKeptNamed').replace('{name}', name) : null;
  }
  await downloadBackup();
  return tr('backupKeptDownload');
}

// Asks (`emptying`: the stronger question for books that are not the demo set, naming how many records
// go), keeps a backup, then empties every list and the history, keeps every other member (the settings),
// and stores the whole database. A backup that cannot be kept, or storage that refuses, leaves the books
// as they were.
export async function startOwnBooks(emptying) {
  const question = emptying ? tr('emptyBooksAsk').replace('{count}', new Intl.NumberFormat(lang === 'bn' ? 'bn-BD' : 'en-US').format(recordCount(db))) : tr('startOwnBooksAsk');
  if (!confirm(question)) return;
  const kept = await keepBackup();
  if (kept === null) {
    alert(tr('backupNotKept'));
    return;
  }
  const previous = db;
  setDb(Object.fromEntries(Object.entries(previous).map(([member, v]) => [member, Array.isArray(v) ? [] : v])));
  if (!(await saveDB())) {
    setDb(previous);
    return;
  }
  renderNav();
  render();
  alert(tr('booksEmptied').replace('{where}', kept));
}
