// Record tables: row groups, column fitting, and the export and history buttons of a table page.

import { tr } from './i18n.js';
import { esc } from './util.js';

// Rows of a record table taken as its sample: enough for typical widths, few enough to lay out at once.
const SAMPLE_ROWS = 40;

// Rows per row group (tbody) of a record table. A group outside the window is skipped whole: neither
// styled, laid out nor painted until scrolled near.
const GROUP_ROWS = 40;

// The row groups of a record table from the markup of its rows; a group short of GROUP_ROWS names its
// row count for its placeholder height. No rows give one empty group.
export function rowGroups(rows) {
  let html = '';
  for (let i = 0; i < rows.length || i === 0; i += GROUP_ROWS) {
    const group = rows.slice(i, i + GROUP_ROWS);
    html += (group.length < GROUP_ROWS ? `<tbody style="--rows:${group.length}">` : '<tbody>') + group.join('') + '</tbody>';
  }
  return html;
}

// Puts the markup of one row at the end of `table`'s last row group, or of a new group when that one
// is full; a group short of GROUP_ROWS names its row count for its placeholder height.
export function appendRow(table, html) {
  let group = table.tBodies[table.tBodies.length - 1];
  if (!group || group.rows.length >= GROUP_ROWS) {
    group = document.createElement('tbody');
    (table.tFoot ? table.tFoot.before(group) : table.append(group));
  }
  group.insertAdjacentHTML('beforeend', html);
  if (group.rows.length < GROUP_ROWS) group.style.setProperty('--rows', group.rows.length);
  else group.style.removeProperty('--rows');
}

// Puts the row elements `rows` into fresh row groups of `table` in place of its groups.
export function regroupRows(table, rows) {
  const groups = [];
  for (let i = 0; i < rows.length || i === 0; i += GROUP_ROWS) {
    const group = document.createElement('tbody');
    group.append(...rows.slice(i, i + GROUP_ROWS));
    if (group.rows.length < GROUP_ROWS) group.style.setProperty('--rows', group.rows.length);
    groups.push(group);
  }
  Array.from(table.tBodies).forEach(b => b.remove());
  table.append(...groups);
}

// Sets the column widths of the record tables (class `rows`) in `root`, whose rows are laid out each on
// its own. A copy of the header and the first rows is laid out as a real table, once as narrow as it
// goes and once as wide as the table: a column's width there is its share of the width, its narrowest
// its least width. Drawn again at another window width, the columns follow.
export function fitColumns(root) {
  root.querySelectorAll('table.rows').forEach(table => {
    const width = table.getBoundingClientRect().width;
    const sizer = document.createElement('table');
    sizer.className = 'rows sizer';
    const body = document.createElement('tbody');
    body.append(...Array.prototype.slice.call(table.querySelectorAll('tbody > tr'), 0, SAMPLE_ROWS).map(r => r.cloneNode(true)));
    sizer.append(table.tHead.cloneNode(true), body);
    if (table.tFoot) sizer.append(table.tFoot.cloneNode(true));
    table.after(sizer);
    const widths = () => Array.from(sizer.tHead.rows[0].cells, c => c.getBoundingClientRect().width);
    sizer.style.width = 'min-content';
    const least = widths().map(Math.ceil);
    sizer.style.width = width + 'px';
    const used = widths();
    sizer.remove();
    if (!used.some(w => w > 0)) return;
    table.style.setProperty('--cols', least.map((w, i) => `minmax(${w}px, ${Math.max(used[i], 1).toFixed(1)}fr)`).join(' '));
    table.style.setProperty('--min', least.reduce((a, b) => a + b, 0) + 'px');
  });
}

// The export and history buttons of a table page's head.
export function tableTools() {
  return `<button type="button" id="exportCsv" class="ghost">⇩ ${esc(tr('exportCsv'))}</button>` +
    `<button type="button" id="showHistory" class="ghost">↺ ${esc(tr('history'))}</button>`;
}
