// Offline copy of the web tree: filled once at install, then answered cache-first.
const CACHE_NAME = 'movra-contractor-v1';

const PRECACHE = [
  './',
  'index.html',
  'styles.css',
  'js/attendance.js',
  'js/backup-file.js',
  'js/backup-worker.js',
  'js/bill-choice.js',
  'js/bill-form.js',
  'js/bill-print.js',
  'js/books-store.js',
  'js/charts.js',
  'js/cheque-book.js',
  'js/cheque-form.js',
  'js/cheque-lock.js',
  'js/cheques-in-hand.js',
  'js/chunked.js',
  'js/config.js',
  'js/csv.js',
  'js/db.js',
  'js/demo.js',
  'js/editor.js',
  'js/empty-state.js',
  'js/entry-form.js',
  'js/export.js',
  'js/history-view.js',
  'js/i18n.js',
  'js/later-lists.js',
  'js/ledger-table.js',
  'js/local-store.js',
  'js/main.js',
  'js/movement-form.js',
  'js/offline.js',
  'js/own-books.js',
  'js/period.js',
  'js/posting.js',
  'js/prefs.js',
  'js/print.js',
  'js/rename-editor.js',
  'js/rename.js',
  'js/report-charts.js',
  'js/row-window.js',
  'js/shell.js',
  'js/signin.js',
  'js/state.js',
  'js/statement.js',
  'js/sub-bill-choice.js',
  'js/sub-bill-form.js',
  'js/sub-bill-print.js',
  'js/tables.js',
  'js/taka-in-words.js',
  'js/util.js',
  'js/wage-sheet.js',
  'js/work-order-form.js',
  'js/figures/bills.js',
  'js/figures/estimates.js',
  'js/figures/labour.js',
  'js/figures/project-account.js',
  'js/figures/report.js',
  'js/figures/site-stock.js',
  'js/figures/subcontracts.js',
  'js/pages/attendance.js',
  'js/pages/backup.js',
  'js/pages/bills.js',
  'js/pages/cheques.js',
  'js/pages/dashboard.js',
  'js/pages/dues.js',
  'js/pages/index.js',
  'js/pages/ledgers.js',
  'js/pages/materials.js',
  'js/pages/project-account.js',
  'js/pages/projects.js',
  'js/pages/reports.js',
  'js/pages/settings.js',
  'js/pages/site-stock.js',
  'js/pages/subcontracts.js',
  'js/words/bills.js',
  'js/words/cheques.js',
  'js/words/mends.js',
  'js/words/old-entries.js',
  'js/words/own-books.js',
  'js/words/project-account.js',
  'js/words/row-window.js',
  'js/words/site-stock.js',
  'js/words/subcontracts.js',
  'vendor/chart.js/chart.js',
  'vendor/chart.js/chunks/helpers.dataset.js',
  'vendor/kurkle-color/color.esm.js',
  'config.js',
  'manifest.json',
  'assets/icon.svg',
  'assets/project-house.svg',
  'assets/project-market.svg',
  'assets/project-villa.svg',
  'assets/cement.svg',
  'assets/rod.svg',
  'assets/brick.svg',
  'assets/sand.svg',
  'assets/stone.svg',
  'assets/tiles.svg',
  'assets/paint.svg',
  'assets/electric.svg',
  'assets/plumbing.svg',
  'assets/wood.svg'
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.addAll(PRECACHE)));
});

// A stored answer that was reached through a redirect (index.html) is refused by the
// browser for navigations, so it is handed out as a fresh copy of the same answer.
function unredirected(response) {
  return new Response(response.body, {
    status: response.status,
    statusText: response.statusText,
    headers: response.headers
  });
}

self.addEventListener('fetch', (event) => {
  // The Launcher's local store is never cached: the browser asks it directly.
  if (new URL(event.request.url).pathname.startsWith('/local/')) return;
  event.respondWith(
    caches.match(event.request).then((stored) => {
      if (!stored) return fetch(event.request);
      if (stored.redirected && event.request.redirect !== 'follow') return unredirected(stored);
      return stored;
    })
  );
});
