// Long record tables drawn in windows: the rows near the view are in the document, the others wait as
// empty groups of the height they will take, and everything else about the table reads the records in
// memory, never the rows drawn.
//
// How a page adopts it:
//   1. Its page function returns windowTable({ head, items, row, foot }): `head` the markup of the
//      header rows (inside <thead>), `items` the records (or any distinct values) in the order shown,
//      `row(item)` the markup of one <tr>, `foot` the markup inside <tfoot> (the totals, summed by the
//      page over `items`, not over the rows drawn). `id` and `className` are optional.
//   2. Whoever places the markup calls startWindows(root, bind) once it is in the document (`render` in
//      shell.js does for every page; bind(el) gives the row buttons inside el their handlers).
//   3. A search or filter computes the new list of items from the records and calls showItems(table,
//      items); the rows already drawn for an item are kept (their handlers too), the others follow.
//   4. A save shows its record with appendItem, replaceItem or removeItem: only that row is drawn or
//      taken out. itemsOf(table) gives the items shown (for totals, CSV, print); rowItem(tr) the item of
//      a drawn row; drawnRows(table) the rows made so far by item (also those a search hides now).
//   5. Printing draws every row first (fillAll, run on the browser's beforeprint for every window).
//
// Up to WHOLE items are drawn at once, as before. Longer lists draw their first FIRST rows at once; the
// other groups of GROUP_ROWS rows are drawn when they come within a screen of the view (an
// IntersectionObserver), and, while the list holds at most FILL_ALL items, the rest are drawn in short
// tasks after the first frame so that the browser's find and copy reach every row. No task draws rows
// for longer than SLICE_MS. The table carries aria-busy while rows are still to be drawn.

const GROUP_ROWS = 40;
const WHOLE = 400;
const FIRST = 80;
const FILL_ALL = 3000;
const SLICE_MS = 12;

// Windows made but not yet in the document, by id; taken up by startWindows.
const made = new Map();
let lastId = 0;

// A drawn row → its item.
const rowItems = new WeakMap();

// A drawn table → its state: { items, row, groups: [{ el, start, count, filled }], rows: Map item → tr,
// observer, bind, filling }.
const states = new WeakMap();

// The markup of a windowed table; the rows of the first groups are in it.
export function windowTable({ head, items, row, foot = '', id = '', className = 'rows' }) {
  const key = String(++lastId);
  const first = items.length <= WHOLE ? items.length : FIRST;
  made.set(key, { items, row, first });
  let body = '';
  for (let start = 0; start < items.length || start === 0; start += GROUP_ROWS) {
    const count = Math.min(GROUP_ROWS, items.length - start);
    body += start < first || count === 0
      ? `<tbody style="--rows:${count}">${items.slice(start, start + count).map(row).join('')}</tbody>`
      : `<tbody class="unfilled" style="--rows:${count}"></tbody>`;
  }
  return `<table class="${className}" data-window="${key}"${id ? ` id="${id}"` : ''}` +
    `${items.length > first ? ' aria-busy="true"' : ''}><thead>${head}</thead>${body}<tfoot>${foot}</tfoot></table>`;
}

// Takes up the windowed tables placed in `root`: remembers their drawn rows, measures a row's height for
// the groups still empty, and starts drawing the rest. `bind(el)` gives handlers to the rows inside el.
export function startWindows(root, bind = () => {}) {
  root.querySelectorAll('table[data-window]').forEach(table => {
    const pending = made.get(table.dataset.window);
    if (!pending || states.has(table)) return;
    made.delete(table.dataset.window);
    const state = { items: pending.items, row: pending.row, groups: [], rows: new Map(), observer: null, bind, filling: 0 };
    states.set(table, state);
    Array.from(table.tBodies).forEach((el, g) => {
      const start = g * GROUP_ROWS;
      const group = { el, start, count: Math.min(GROUP_ROWS, Math.max(0, state.items.length - start)), filled: !el.classList.contains('unfilled') };
      if (group.filled) {
        Array.from(el.rows).forEach((tr, i) => {
          state.rows.set(state.items[start + i], tr);
          rowItems.set(tr, state.items[start + i]);
        });
      }
      state.groups.push(group);
    });
    follow(table, state);
  });
  // Windows made for markup that never reached the document are let go.
  made.clear();
}

// The rows a table shows now become those of `items`.
export function showItems(table, items) {
  const state = states.get(table);
  if (!state) return;
  const kept = new Map();
  const groups = [];
  const near = [];
  for (let start = 0; start < items.length || start === 0; start += GROUP_ROWS) {
    const count = Math.min(GROUP_ROWS, items.length - start);
    const el = document.createElement('tbody');
    el.style.setProperty('--rows', count);
    groups.push({ el, start, count, filled: false });
    if (start < FIRST) near.push(groups.at(-1));
  }
  // Rows drawn before are kept for when a wider search shows their items again, up to FILL_ALL rows.
  if (state.rows.size > FILL_ALL) {
    for (const item of items) if (state.rows.has(item)) kept.set(item, state.rows.get(item));
    state.rows = kept;
  }
  state.items = items;
  state.groups = groups;
  near.forEach(g => fill(state, g));
  groups.forEach(g => { if (!g.filled) g.el.classList.add('unfilled'); });
  Array.from(table.tBodies).forEach(b => b.remove());
  if (table.tFoot) table.tFoot.before(...groups.map(g => g.el)); else table.append(...groups.map(g => g.el));
  follow(table, state);
}

// The items a table shows, in order: all of them, drawn or not.
export function itemsOf(table) {
  const state = table && states.get(table);
  return state ? state.items : [];
}

// The item of a drawn row.
export function rowItem(tr) {
  return tr ? rowItems.get(tr) : undefined;
}

// The rows drawn so far, by item.
export function drawnRows(table) {
  const state = states.get(table);
  return state ? state.rows : new Map();
}

// Adds `item` at the end of the table; its row is drawn when its group is.
export function appendItem(table, item) {
  const state = states.get(table);
  if (!state) return;
  state.items = state.items.concat([item]);
  let last = state.groups.at(-1);
  if (!last || last.count >= GROUP_ROWS) {
    const el = document.createElement('tbody');
    last = { el, start: state.items.length - 1, count: 0, filled: false };
    el.classList.add('unfilled');
    (table.tFoot ? table.tFoot.before(el) : table.append(el));
    state.groups.push(last);
    if (state.observer) state.observer.observe(el);
  }
  last.count++;
  last.el.style.setProperty('--rows', last.count);
  if (last.filled) {
    const tr = parseRows(state, [item])[0];
    last.el.append(tr);
    state.bind(tr);
  }
}

// Draws the row of `item` (its group, when not drawn yet) and scrolls it into view; false when the
// table does not show the item.
export function bringIntoView(table, item) {
  const state = states.get(table);
  const at = state ? state.items.indexOf(item) : -1;
  if (at < 0) return false;
  const group = state.groups.find(g => at >= g.start && at < g.start + g.count);
  if (group) fill(state, group);
  const tr = state.rows.get(item);
  if (!tr) return false;
  tr.scrollIntoView({ block: 'nearest' });
  return true;
}

// Puts `after` in place of `before` and draws its row again when it is drawn.
export function replaceItem(table, before, after) {
  const state = states.get(table);
  const at = state ? state.items.indexOf(before) : -1;
  if (at < 0) return false;
  state.items = state.items.slice();
  state.items[at] = after;
  const old = state.rows.get(before);
  state.rows.delete(before);
  if (old) {
    const tr = parseRows(state, [after])[0];
    old.replaceWith(tr);
    state.bind(tr);
  }
  return true;
}

// Takes `item` and its row out of the table.
export function removeItem(table, item) {
  const state = states.get(table);
  const at = state ? state.items.indexOf(item) : -1;
  if (at < 0) return false;
  state.items = state.items.slice(0, at).concat(state.items.slice(at + 1));
  const row = state.rows.get(item);
  state.rows.delete(item);
  if (row) row.remove();
  const g = state.groups.findIndex(x => at >= x.start && at < x.start + x.count);
  const group = state.groups[g];
  group.count--;
  group.el.style.setProperty('--rows', group.count);
  for (const later of state.groups.slice(g + 1)) later.start--;
  return true;
}

// Draws every row of every windowed table in `root` now.
export function fillAll(root = document) {
  root.querySelectorAll('table[data-window]').forEach(table => {
    const state = states.get(table);
    if (state) state.groups.forEach(g => fill(state, g));
    if (state) settle(table, state);
  });
}

// Printing shows every row of the period, not the window.
if (typeof window !== 'undefined') window.addEventListener('beforeprint', () => fillAll());

// ---- Drawing ----

// Makes the row elements of `items`: kept ones as they are, the others from their markup, parsed at once.
function parseRows(state, items) {
  const missing = items.filter(item => !state.rows.has(item));
  if (missing.length) {
    const holder = document.createElement('tbody');
    holder.innerHTML = missing.map(state.row).join('');
    Array.from(holder.rows).forEach((tr, i) => {
      state.rows.set(missing[i], tr);
      rowItems.set(tr, missing[i]);
    });
  }
  return items.map(item => state.rows.get(item));
}

function fill(state, group) {
  if (group.filled) return;
  group.filled = true;
  const fresh = state.items.slice(group.start, group.start + group.count).filter(item => !state.rows.has(item));
  const rows = parseRows(state, state.items.slice(group.start, group.start + group.count));
  group.el.classList.remove('unfilled');
  group.el.append(...rows);
  if (state.observer) state.observer.unobserve(group.el);
  if (fresh.length) state.bind(group.el);
}

// The element whose scrolling brings the table's rows into view.
function scroller(table) {
  for (let el = table.parentElement; el && el !== document.body; el = el.parentElement) {
    const { overflowY } = getComputedStyle(el);
    if ((overflowY === 'auto' || overflowY === 'scroll') && (el.scrollHeight > el.clientHeight + 1 || el.id === 'main')) return el;
  }
  return null;
}

// Sets the height of the groups still empty from the rows drawn, watches them come near the view, and,
// for lists of at most FILL_ALL items, draws them all in short tasks.
function follow(table, state) {
  if (state.observer) state.observer.disconnect();
  state.observer = null;
  const drawn = state.groups.find(g => g.filled && g.count);
  if (drawn) {
    const height = drawn.el.getBoundingClientRect().height / drawn.count;
    if (height > 0) table.style.setProperty('--rowh', height.toFixed(1) + 'px');
  }
  const waiting = state.groups.filter(g => !g.filled);
  settle(table, state);
  if (!waiting.length) return;
  state.observer = new IntersectionObserver(entries => {
    for (const e of entries) {
      const group = e.isIntersecting && state.groups.find(g => g.el === e.target);
      if (group) fill(state, group);
    }
    settle(table, state);
  }, { root: scroller(table), rootMargin: '100% 0px' });
  waiting.forEach(g => state.observer.observe(g.el));
  const run = ++state.filling;
  if (state.items.length > FILL_ALL) return;
  const slice = () => {
    if (run !== state.filling || !table.isConnected) return;
    const until = performance.now() + SLICE_MS;
    for (const g of state.groups) {
      if (performance.now() > until) break;
      fill(state, g);
    }
    if (settle(table, state)) setTimeout(slice, 0);
  };
  setTimeout(slice, 0);
}

// Marks the table busy while groups are still empty; true while they are.
function settle(table, state) {
  const busy = state.groups.some(g => !g.filled);
  if (busy) table.setAttribute('aria-busy', 'true'); else table.removeAttribute('aria-busy');
  if (!busy && state.observer) {
    state.observer.disconnect();
    state.observer = null;
  }
  return busy;
}
