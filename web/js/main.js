// Start: loads the books, draws the page and asks the Launcher for its store.

import { AUTHKEY, LANGKEY, THEMEKEY } from './config.js';
import { booksPlace, holdsBooks, loadBooks, onBooksChanged, saveDB } from './db.js';
import { askLocal, migrateInlinePictures, scheduleAutoBackup } from './local-store.js';
import { listsPending, readLaterLists } from './later-lists.js';
import { bindInstall, registerWorker } from './offline.js';
import { offerRecovery } from './pages/backup.js';
import { PAGE_DEFINITION } from './pages/index.js';
import { definePages, followOtherBooks, followOtherWindow, render, renderNav, setLang, tick, toggleTheme } from './shell.js';
import { bindSignIn } from './signin.js';
import { local, localAsked, page, setDb, setLocalAsked, setPage } from './state.js';
import { fitColumns } from './tables.js';
import { $, $$ } from './util.js';

// The books load while the rest of the page is set up; the first draw waits for them.
async function start() {
  const books = loadBooks();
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
  setDb(await books);
  // Asks the browser to keep the books when space runs short; it may decline.
  if (booksPlace() === 'idb' && navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  setLang(localStorage.getItem(LANGKEY) ?? 'bn');
  // Marks that the books are loaded and drawn, and where they live: idb or local.
  document.documentElement.dataset.books = booksPlace();
  // The long lists are read after the first frame; the dashboard shows its figures from them once read.
  if (listsPending()) requestAnimationFrame(() => setTimeout(() => readLaterLists().then(() => { if (page === 'dashboard') render(); })));
  window.onstorage = followOtherWindow;
  onBooksChanged(followOtherBooks);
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
  if (!(await holdsBooks())) {
    await offerRecovery();
    return;
  }
  if (await migrateInlinePictures() && await saveDB(true)) render();
  scheduleAutoBackup();
}

start();
