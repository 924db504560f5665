// The backup page: download and restore, the storage panel and the automatic backups.

import { LOCAL, NEARLY_FULL } from '../config.js';
import { holdsBooks, restorable, saveDB, storageFigures, warnWhenNearlyFull } from '../db.js';
import { showsDemo } from '../demo.js';
import { bx, tr } from '../i18n.js';
import { NAMED_BACKUP, autoBackups, backupDate, deleteNamedBackup, keepNamedBackup, moveInlinePictures, namedBackups } from '../local-store.js';
import { backupTimes } from '../prefs.js';
import { bindPage, pageHead, render, renderNav } from '../shell.js';
import { db, local, localAsked, setDb } from '../state.js';
import { $, esc, fileSize, localStamp, today } from '../util.js';

const INVALID_BACKUP = 'Invalid backup file';

export function backup() {
  return pageHead(esc(tr('backup')), bx('লোকাল ব্যবসার ডেটার নিরাপত্তা কপি', 'Backup local business data')) +
    '<div class="panel"><div class="toolbar">' +
    `<button type="button" id="backupBtn" class="primary">${esc(tr('downloadBackup'))}</button>` +
    `<label class="ghost filelabel">${esc(tr('restore'))} <input id="restoreFile" type="file" accept="application/json"></label>` +
    '</div><div class="notice">' +
    bx('ব্যাকআপে প্রজেক্ট, ছবি, ম্যাটেরিয়াল, শ্রমিক ও হিসাব থাকবে।', 'Backup includes projects, images, materials, workers and accounts.') +
    '</div></div>' + startAgainPanel() + storagePanel() +
    `<div class="panel stack" id="autoBackups"><h3>${esc(tr('autoBackups'))}</h3>` +
    `<div class="notice">${esc(tr(local.store ? 'loading' : 'autoBackupsNone'))}</div></div>` +
    (local.store ? `<div class="panel stack" id="namedBackups"><h3>${esc(tr('namedBackups'))}</h3>` +
      `<div class="notice">${esc(tr('loading'))}</div></div>` : '');
}

// Starting one's own books: on the demo set the dashboard's button, on other books (with records)
// "Empty the books", which asks more firmly.
function startAgainPanel() {
  const demo = showsDemo(db);
  if (!demo && !Object.entries(db).some(([member, v]) => Array.isArray(v) && v.length && member !== 'history')) return '';
  return `<div class="panel stack" id="startAgain"><h3>${esc(tr(demo ? 'startOwnBooks' : 'emptyBooks'))}</h3>` +
    `<p class="facts">${esc(tr(demo ? 'demoShown' : 'emptyBooksLine'))}</p><div class="toolbar">` +
    (demo ? `<button type="button" id="startOwnBooks" class="primary">${esc(tr('startOwnBooks'))}</button>`
      : `<button type="button" id="emptyBooks" class="danger">${esc(tr('emptyBooks'))}</button>`) + '</div></div>';
}

// How full the browser's store is, and when the last backups were made. The figures follow once the
// browser has given them (showStorage).
function storagePanel() {
  const times = backupTimes();
  const when = iso => (iso ? esc(localStamp(iso)) : esc(tr('never')));
  return `<div class="panel stack" id="storageInfo"><h3>${esc(tr('browserStorage'))}</h3>` +
    '<div class="progress"><i style="width:0%"></i></div>' +
    `<p class="facts" id="storageUse">${esc(tr('database'))}: …</p>` +
    '<p class="facts hidden" id="storagePlace"></p>' +
    `<p class="facts" id="lastAuto">${esc(tr('lastAutoBackup'))}: ${when(times.auto)}</p>` +
    `<p class="facts" id="lastDownload">${esc(tr('lastDownload'))}: ${when(times.download)}</p></div>`;
}

// Fills the storage panel: the space used of the space available, and where the books live.
async function showStorage() {
  const { where, used, available } = await storageFigures();
  const use = $('#storageUse');
  if (!use) return;
  const known = used !== null && available > 0;
  const share = known ? Math.min(100, Math.round(100 * used / available)) : 0;
  $('#storageInfo .progress').classList.toggle('full', share > NEARLY_FULL * 100);
  $('#storageInfo .progress i').style.width = share + '%';
  use.textContent = `${tr('database')}: ${used === null ? '?' : fileSize(used)} / ` +
    `${available > 0 ? fileSize(available) : '?'} (${share}%)`;
  const place = $('#storagePlace');
  place.textContent = tr('localStorageOnly');
  place.classList.toggle('hidden', where !== 'local');
}

// Runs once the backup page is drawn: the storage figures, the automatic and the named backups.
export function backupDrawn() {
  showStorage();
  return Promise.all([showAutoBackups(), showNamedBackups()]);
}

// Fills the named-backups panel: a name to keep the books under now, and the named backups, newest
// first, with their date and size, each restored or deleted by its buttons.
export async function showNamedBackups() {
  if (!local.store) return;
  const list = await namedBackups();
  const panel = $('#namedBackups');
  if (!panel) return;
  const rows = list.map(b => `<tr data-name="${esc(b.name)}"><td>${esc(b.name)}</td><td>${esc(localStamp(b.modified))}</td>` +
    `<td>${esc(fileSize(b.size))}</td><td class="actions">` +
    `<button type="button" class="ghost namedrestore" data-name="${esc(b.name)}">${esc(tr('restoreThis'))}</button> ` +
    `<button type="button" class="danger nameddelete" data-name="${esc(b.name)}">${esc(tr('delete'))}</button></td></tr>`);
  panel.innerHTML = `<h3>${esc(tr('namedBackups'))}</h3><p class="facts">${esc(tr('namedBackupsLine'))}</p>` +
    '<div class="toolbar">' +
    `<input id="namedBackupName" class="search" type="text" aria-label="${esc(tr('namedBackupName'))}" value="backup-${today()}">` +
    `<button type="button" id="keepNamedBackup" class="primary">${esc(tr('keepNamedBackup'))}</button></div>` +
    (rows.length
      ? '<div class="tablewrap"><table id="namedBackupList"><thead><tr>' +
        `<th>${esc(tr('name'))}</th><th>${esc(tr('savedAt'))}</th><th>${esc(tr('size'))}</th><th>${esc(tr('action'))}</th></tr></thead>` +
        `<tbody>${rows.join('')}</tbody></table></div>`
      : `<div class="notice">${esc(tr('namedBackupsEmpty'))}</div>`);
  bindPage();
}

// Keeps the books as they are now under the name typed (".json" added when missing).
export async function keepNamedBackupNow() {
  const typed = $('#namedBackupName').value.trim();
  const name = /\.json$/i.test(typed) ? typed.slice(0, -5) + '.json' : typed + '.json';
  if (!NAMED_BACKUP.test(name)) {
    alert(tr('namedBackupBadName'));
    return;
  }
  alert(tr((await keepNamedBackup(name)) ? 'namedBackupKept' : 'namedBackupNotKept').replace('{name}', name));
  await showNamedBackups();
}

// Restores the named backup `name` after the user confirms, checked like a chosen file.
export async function restoreNamedBackup(name) {
  if (!confirm(tr('namedBackupRestoreAsk').replace('{name}', name))) return;
  let text;
  try {
    const res = await fetch(LOCAL + 'named-backups/' + encodeURIComponent(name), { cache: 'no-store' });
    if (!res.ok) throw new Error(String(res.status));
    text = await res.text();
  } catch (e) {
    alert(INVALID_BACKUP);
    return;
  }
  await restoreText(text);
}

// Deletes the named backup `name` after the user confirms.
export async function removeNamedBackup(name) {
  if (!confirm(tr('namedBackupDeleteAsk').replace('{name}', name))) return;
  if (!(await deleteNamedBackup(name))) alert(tr('namedBackupNotDeleted'));
  await showNamedBackups();
}

// Fills the automatic-backups panel of the backup page: the data folder and the daily files.
export async function showAutoBackups() {
  if (!local.store) return;
  const list = await autoBackups();
  const panel = $('#autoBackups');
  if (!panel) return;
  const rows = list.map(b => `<tr><td>${esc(backupDate(b.name))}</td><td>${esc(fileSize(b.size))}</td>` +
    `<td><button type="button" class="ghost autorestore" data-name="${esc(b.name)}">${esc(tr('restoreThis'))}</button></td></tr>`);
  panel.innerHTML = `<h3>${esc(tr('autoBackups'))}</h3>` +
    `<p class="facts">${esc(tr('dataFolder'))}: <b id="dataFolder">${esc(local.folder)}</b></p>` +
    (rows.length
      ? '<div class="tablewrap"><table><thead><tr>' +
        `<th>${esc(tr('date'))}</th><th>${esc(tr('size'))}</th><th>${esc(tr('action'))}</th></tr></thead>` +
        `<tbody>${rows.join('')}</tbody></table></div>`
      : `<div class="notice">${esc(tr('autoBackupsEmpty'))}</div>`);
  // The folder may hold newer backups than this browser made (another profile, another window).
  const newest = list.map(b => b.modified).filter(m => !Number.isNaN(new Date(m).getTime())).sort().at(-1);
  const mine = backupTimes().auto;
  if (newest && (!mine || new Date(newest) > new Date(mine))) {
    $('#lastAuto').textContent = `${tr('lastAutoBackup')}: ${localStamp(newest)}`;
  }
  bindPage();
}

// Restores one automatic backup after the user confirms, checked like a chosen file.
export async function restoreAutoBackup(name, question = 'The data now shown will be replaced.') {
  if (!confirm(`Restore the automatic backup of ${backupDate(name)}? ${question}`)) return;
  let text;
  try {
    const res = await fetch(LOCAL + 'backups/' + encodeURIComponent(name), { cache: 'no-store' });
    if (!res.ok) throw new Error(String(res.status));
    text = await res.text();
  } catch (e) {
    alert(INVALID_BACKUP);
    return;
  }
  await restoreText(text);
}

// With no database in this browser and automatic backups in the data folder, offers the newest.
export async function offerRecovery() {
  if (await holdsBooks()) return;
  const [newest] = await autoBackups();
  if (!newest || await holdsBooks()) return;
  await restoreAutoBackup(newest.name, 'This browser holds no business data yet.');
}


// Replaces the database with the chosen backup file, stored in one transaction. A file that is refused,
// or that storage will not hold, leaves the previous database in memory, in storage and on the page.
export function restoreBackup(e) {
  const input = e.target;
  const file = input.files && input.files[0];
  if (!file) return;
  input.value = '';
  const reader = new FileReader();
  reader.onerror = () => alert(INVALID_BACKUP);
  reader.onload = () => restoreText(reader.result);
  reader.readAsText(file);
}

// Restores a backup text: parsed, checked, its inline pictures moved into the store when there is one,
// drawn, then stored; anything refused puts the previous database back.
async function restoreText(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch (err) {
    value = undefined;
  }
  if (!restorable(value)) {
    alert(INVALID_BACKUP);
    return;
  }
  if ((await localAsked).store) await moveInlinePictures(value);
  const previous = db;
  setDb(value);
  try {
    renderNav();
    render();
    if (await saveDB(true)) {
      alert('Backup restored');
      await warnWhenNearlyFull();
      return;
    }
  } catch (err) { /* drawn again from the previous database below */ }
  setDb(previous);
  renderNav();
  render();
  alert(INVALID_BACKUP);
}
