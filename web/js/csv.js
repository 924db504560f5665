// CSV text (RFC 4180, spreadsheet-safe) and saving a text as a downloaded file.

import { shown, toNum } from './util.js';

// A number column's CSV value: a number, or a text holding one, as that number; an empty or missing
// field empty; any other text as it is.
export function csvNumber(v) {
  if (v == null || v === '') return '';
  const n = toNum(v);
  return Number.isFinite(n) ? n : v;
}

// Text that a spreadsheet would run as a formula.
const CSV_FORMULA = /^[=+\-@\t\r]/;

// One CSV cell (RFC 4180): a number in plain decimal form; a text made inert with a leading apostrophe
// when it looks like a formula, and quoted when it holds a quote, a comma or a line break.
function csvCell(v) {
  if (typeof v === 'number') return Number.isFinite(v) ? shown(v) : '';
  let text = v == null ? '' : String(v);
  if (CSV_FORMULA.test(text)) text = "'" + text;
  return /[",\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}

// UTF-8 text with a byte-order mark, CRLF line ends, a header row and one row per record.
export function csvText(columns, records) {
  const lines = [columns.map(([head]) => csvCell(head))]
    .concat(records.map(r => columns.map(([, value]) => csvCell(value(r)))));
  return '\uFEFF' + lines.map(cells => cells.join(',') + '\r\n').join('');
}

// Hands a text to the browser as a downloaded file.
export function saveFile(name, text, type) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.click();
  URL.revokeObjectURL(url);
}
