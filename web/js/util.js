// Small helpers: elements, escaping, numbers, money, dates.

export const $ = sel => document.querySelector(sel);

export const $$ = sel => Array.from(document.querySelectorAll(sel));

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Escapes any value for element text and attribute values; null and undefined give "".
export function esc(v) {
  return String(v == null ? '' : v).replace(/[&<>"']/g, c => ESCAPES[c]);
}

// Text-to-number conversion: "" and blanks give 0, null 0, a missing value or non-number text NaN.
export function toNum(v) {
  return Number(v);
}

// Numeric value: the conversion with NaN taken as 0.
export function num(v) {
  return toNum(v) || 0;
}

const MONEY_FORMAT = new Intl.NumberFormat('bn-BD');
const MONEY_FORMAT_EN = new Intl.NumberFormat('en-IN');

// Money in Bengali digits, or with `digits` 'en' in English digits (lakh grouping both).
export function money(n, digits = 'bn') {
  return '৳ ' + (digits === 'en' ? MONEY_FORMAT_EN : MONEY_FORMAT).format(num(n));
}

// The local calendar date of `when` (now when not given) as YYYY-MM-DD.
export function today(when = new Date()) {
  const two = n => String(n).padStart(2, '0');
  return when.getFullYear() + '-' + two(when.getMonth() + 1) + '-' + two(when.getDate());
}

// Whole days from the date `date` (YYYY-MM-DD) to the date `to`.
export function daysBetween(date, to) {
  const day = d => Date.UTC(Number(d.slice(0, 4)), Number(d.slice(5, 7)) - 1, Number(d.slice(8, 10)));
  return Math.round((day(to) - day(date)) / 86400000);
}

export function clone(o) {
  return JSON.parse(JSON.stringify(o));
}

export function deepFreeze(o) {
  Object.values(o).forEach(v => { if (v && typeof v === 'object') deepFreeze(v); });
  return Object.freeze(o);
}

export const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);

// The sum of the numeric values that `f` gives for each record, in stored order.
export function sumOf(list, f) {
  return list.reduce((s, r) => s + num(f(r)), 0);
}

// A field shown as stored, escaped: texts as they are, numbers in plain decimal form, a missing field empty.
export function shown(v) {
  if (typeof v !== 'number') return esc(v);
  const s = String(v);
  return s.includes('e') ? v.toLocaleString('en-US', { useGrouping: false, maximumFractionDigits: 20 }) : s;
}

export const isObject = v => v !== null && typeof v === 'object' && !Array.isArray(v);

// A size in bytes as KB (whole, rounded up) below one MB, else MB with one decimal.
export function fileSize(n) {
  return num(n) >= 1048576 ? (num(n) / 1048576).toFixed(1) + ' MB' : Math.ceil(num(n) / 1024) + ' KB';
}

// Local date and time as YYYY-MM-DD HH:MM.
export function localStamp(iso) {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  const two = n => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

const ID_LETTERS = '0123456789abcdefghijklmnopqrstuvwxyz';

// A new record id: `prefix`, the creation time and a random part, e.g. PAY-1766123456789-k3f9q2, so two
// saves in one millisecond, in two windows or on two devices never share one.
export function newId(prefix) {
  const bytes = crypto.getRandomValues(new Uint8Array(6));
  return prefix + Date.now() + '-' + Array.from(bytes, b => ID_LETTERS[b % 36]).join('');
}
