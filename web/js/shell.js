// The shell: navigation, drawing the current page, handler binding, modal, theme, clock, and
// following another window of the same books.

import { DBKEY, LANGKEY, THEMEKEY } from './config.js';
import { booksPlace, load, lowMaterials, reloadBooks } from './db.js';
import { bx, tr } from './i18n.js';
import { listsPending, whenListsRead } from './later-lists.js';
import { storePref } from './prefs.js';
import { signInTexts } from './signin.js';
import { startWindows } from './row-window.js';
import { lang, page, setCurrentLang, setDb, setPage } from './state.js';
import { fitColumns } from './tables.js';
import { $, $$, esc } from './util.js';

const navs = [
  ['dashboard', '▦'], ['projects', '▧'], ['clients', '♙'], ['estimates', '▤'], ['bills', '▨'], ['materials', '◫'], ['siteStock', '◩'],
  ['purchase', '⇩'], ['workers', '♟'], ['attendance', '✓'], ['subcontracts', '⚒'], ['suppliers', '♜'], ['payments', '৳'], ['dues', '⚖'], ['cheques', '▭'], ['expenses', '−'],
  ['reports', '▥'], ['backup', '↻'], ['settings', '⚙']
];

// The pages and their handlers, given once at start: page id → function drawing its markup, page id →
// function run after it is drawn, and [selector, event, handler] bindings.
let pages = {};
let afterDraw = {};
let bindings = [];

export function definePages(definition) {
  ({ pages, afterDraw, bindings } = definition);
}

export function setLang(l) {
  setCurrentLang(l);
  storePref(LANGKEY, l);
  $$('[data-lang]').forEach(b => b.classList.toggle('active', b.dataset.lang === l));
  $('#logoutBtn').textContent = tr('logout');
  $('#navTitle').textContent = tr('menu');
  signInTexts();
  renderNav();
  render();
}

export function renderNav() {
  const low = lowMaterials().length;
  $('#nav').innerHTML = navs.map(([id, glyph]) =>
    `<button type="button" class="navbtn${id === page ? ' active' : ''}" data-page="${id}">` +
    `<span class="ico">${glyph}</span><span>${esc(tr(id))}</span>` +
    (id === 'materials' && low ? `<span class="badge">${low}</span>` : '') +
    '</button>').join('');
  $$('#nav .navbtn').forEach(b => {
    b.onclick = () => {
      showPage(b.dataset.page);
      $('#sidebar').classList.remove('show');
    };
  });
}

// Makes `id` the current page and draws it.
export function showPage(id) {
  setPage(id);
  renderNav();
  render();
}

// Pages drawn from the short lists alone, while the long ones are still being read.
const FIRST_PAGES = ['dashboard', 'settings'];

export function render() {
  if (listsPending() && !FIRST_PAGES.includes(page)) return drawWaiting();
  $('#main').innerHTML = pages[page]();
  startWindows($('#main'), bindPage);
  fitColumns($('#main'));
  bindPage();
  if (afterDraw[page]) afterDraw[page]();
}

// A page opened before the long lists are read: its title and a busy notice, then the page itself as
// soon as they are read (when it is still the page on view).
function drawWaiting() {
  const waiting = page;
  $('#main').innerHTML = pageHead(esc(tr(waiting)), '') +
    `<div class="notice" aria-busy="true">${esc(bx('খাতা পড়া হচ্ছে…', 'Reading the books…'))}</div>`;
  whenListsRead().then(() => { if (page === waiting) render(); });
}

// Gives the page's elements (those inside `root`) their handlers; each handler is the element's single
// one for that event. While the long lists are being read, a handler runs once they are read (the page
// shows it is busy meanwhile), so that nothing works on a list not yet read.
export function bindPage(root = document) {
  bindings.forEach(([sel, event, handler]) => root.querySelectorAll(sel).forEach(el => {
    el['on' + event] = e => (listsPending() ? later(e, handler) : handler(e));
  }));
}

function later(e, handler) {
  const held = { type: e.type, target: e.target, currentTarget: e.currentTarget, key: e.key, preventDefault() {}, stopPropagation() {} };
  $('#main').setAttribute('aria-busy', 'true');
  whenListsRead().then(() => {
    $('#main').removeAttribute('aria-busy');
    handler(held);
  });
}

export function pageHead(title, sub, actions = '') {
  return `<div class="pagehead"><div><h2>${title}</h2><p>${sub}</p></div><div class="toolbar">${actions}</div></div>`;
}

export function stat(label, value, sub = '') {
  return `<div class="stat"><div class="label">${label}</div><div class="value">${value}</div><div class="sub">${sub}</div></div>`;
}

// Shows one modal at a time; it closes only through its own buttons.
export function modal(html) {
  $('#modalRoot').innerHTML = `<div class="modalback"><div class="modal">${html}</div></div>`;
  const close = $('#modalRoot .close');
  if (close) close.onclick = closeModal;
}

export function closeModal() {
  $('#modalRoot').innerHTML = '';
}

// Another window of this origin stored the database, the language or the theme: this window follows.
export function followOtherWindow(e) {
  if (e.storageArea !== localStorage) return;
  if ((e.key === DBKEY || e.key === null) && booksPlace() === 'local') {
    setDb(load());
    redrawKeepingInput();
  }
  if ((e.key === LANGKEY || e.key === null) && (e.newValue === 'bn' || e.newValue === 'en') && e.newValue !== lang) setLang(e.newValue);
  if (e.key === THEMEKEY || e.key === null) document.body.classList.toggle('light', localStorage.getItem(THEMEKEY) === 'light');
}

// Another window stored a change of the books in IndexedDB: this window loads them again and follows.
// Loads that overlap draw once, from the last.
let following = 0;

export async function followOtherBooks() {
  const mine = ++following;
  const books = await reloadBooks();
  if (mine !== following || books === null) return;
  setDb(books);
  redrawKeepingInput();
}

// Draws the navigation and the current page again; fields of the page that the user has changed keep
// their text (and run their input handlers again, so a search narrows the fresh list), and the focus
// stays. Editors and forms in the modal host are not touched.
function redrawKeepingInput() {
  const changed = el => (el.tagName === 'SELECT'
    ? Array.from(el.options).some(o => o.selected !== o.defaultSelected)
    : el.value !== el.defaultValue);
  const typed = $$('#main input:not([type=file]), #main select, #main textarea')
    .filter(el => el.id && changed(el)).map(el => [el.id, el.value]);
  const focused = document.activeElement;
  const focusId = focused && $('#main').contains(focused) ? focused.id : '';
  const caret = focusId && typeof focused.selectionStart === 'number' ? [focused.selectionStart, focused.selectionEnd] : null;
  renderNav();
  render();
  for (const [id, value] of typed) {
    const el = document.getElementById(id);
    if (!el) continue;
    el.value = value;
    el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input'));
  }
  const again = focusId && document.getElementById(focusId);
  if (again) {
    again.focus();
    if (caret) try { again.setSelectionRange(caret[0], caret[1]); } catch (err) { /* a field without a caret */ }
  }
}

export function toggleTheme() {
  const light = document.body.classList.toggle('light');
  storePref(THEMEKEY, light ? 'light' : 'dark');
}

export function tick() {
  $('#clock').textContent = new Date().toLocaleTimeString(lang === 'bn' ? 'bn-BD' : 'en-US',
    { hour: '2-digit', minute: '2-digit', second: '2-digit' });
}

// An alert row: an optional picture, then the bold title and the small line (both markup).
export function alertRow(title, line, image) {
  return '<div class="alert">' + (image === undefined ? '' : `<img src="${esc(image)}" alt="">`) +
    `<div><b>${title}</b><small>${line}</small></div></div>`;
}
