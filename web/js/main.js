// Start: loads the books, draws the page and asks the Launcher for its store.

import { AUTHKEY, DBKEY, LANGKEY, THEMEKEY } from './config.js';
import { load, saveDB } from './db.js';
import { askLocal, migrateInlinePictures, scheduleAutoBackup } from './local-store.js';
import { bindInstall, registerWorker } from './offline.js';
import { offerRecovery } from './pages/backup.js';
import { PAGE_DEFINITION } from './pages/index.js';
import { definePages, followOtherWindow, render, renderNav, setLang, tick, toggleTheme } from './shell.js';
import { bindSignIn } from './signin.js';
import { local, localAsked, page, setDb, setLocalAsked, setPage } from './state.js';
import { fitColumns } from './tables.js';
import { $, $$ } from './util.js';

function start() {
  setDb(load());
  setPage('dashboard');
  definePages(PAGE_DEFINITION);
  bindInstall();
  bindSignIn(() => {
    renderNav();
    render();
  });
  $('#menuBtn').onclick = () => $('#sidebar').classList.toggle('show');
  $('#themeBtn').onclick = toggleTheme;
  window.onresize = () => requestAnimationFrame(() => fitColumns($('#main')));
  $$('[data-lang]').forEach(b => { b.onclick = () => setLang(b.dataset.lang); });
  setInterval(tick, 1000);
  if (localStorage.getItem(THEMEKEY) === 'light') document.body.classList.add('light');
  if (localStorage.getItem(AUTHKEY)) $('#loginPage').classList.add('hidden');
  setLang(localStorage.getItem(LANGKEY) ?? 'bn');
  window.onstorage = followOtherWindow;
  registerWorker();
  setLocalAsked(askLocal());
  localAsked.then(startLocal);
}

// With the Launcher's store: an empty browser is offered the newest automatic backup, a stored
// database moves its inline pictures into the store and is backed up, and the backup page shows the
// folder.
async function startLocal() {
  if (!local.store) return;
  if (page === 'backup') render();
  if (localStorage.getItem(DBKEY) === null) {
    await offerRecovery();
    return;
  }
  if (await migrateInlinePictures() && saveDB(true)) render();
  scheduleAutoBackup();
}

start();
