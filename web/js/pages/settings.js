// The settings page: the business details that head the printed papers.

import { CFG } from '../config.js';
import { saveChanges } from '../db.js';
import { bx, tr } from '../i18n.js';
import { planTolerance } from '../figures/site-stock.js';
import { pageHead } from '../shell.js';
import { db } from '../state.js';
import { $, esc, num, shown, toNum } from '../util.js';

// The rates that bills deduct at source by default, in percent of the gross: field id and setting.
const RATES = [['setRetentionRate', 'retentionRate'], ['setAitRate', 'aitRate'], ['setVatRate', 'vatRate'],
  ['subRetentionRate', 'subRetentionRate']];

export function settings() {
  const s = db.settings;
  const field = (id, key, value) => `<div class="field"><label for="${id}">${esc(tr(key))}</label>` +
    `<input id="${id}" type="text" value="${esc(value)}"></div>`;
  return pageHead(esc(tr('settings')), bx('কন্ট্রাকটার প্রতিষ্ঠানের তথ্য', 'Contractor business information')) +
    '<div class="panel"><div class="formgrid">' +
    field('setCompany', 'company', s.company) + field('setPhone', 'phone', s.phone) +
    field('setAddress', 'address', s.address) + field('setLicense', 'license', s.license) +
    RATES.map(([id, key]) => `<div class="field"><label for="${id}">${esc(tr(key))}</label>` +
      `<input id="${id}" type="number" min="0" max="100" step="any" value="${shown(num(s[key]))}"></div>`).join('') +
    `<div class="field"><label for="setPlanTolerance">${esc(tr('planTolerance'))}</label>` +
    `<input id="setPlanTolerance" type="number" min="0" step="any" value="${shown(planTolerance(s))}"></div>` +
    '</div><div class="toolbar" style="margin-top:12px">' +
    `<button type="button" id="saveSettings" class="primary">${esc(tr('save'))}</button>` +
    `<a class="ghost" style="text-decoration:none" href="${esc(CFG.desktopDownload)}">${esc(tr('downloadDesktop'))}</a>` +
    '</div><div class="notice">' +
    bx('প্রজেক্ট/হিসাবের ডেটা localStorage-এ থাকে; api.php শুধু লগইন/ডিভাইস কন্ট্রোলের জন্য।',
      'Project/accounting data stays in localStorage; api.php is only for login/device control.') +
    '</div></div>';
}

// Replaces the business settings with the four fields as typed, the three rates (empty is 0) and the
// plan's tolerance (empty is 5). A rate that is no number from 0 to 100, or a tolerance below 0, is
// refused with a message and nothing is saved.
export async function saveSettings() {
  const before = db.settings;
  const rates = RATES.map(([id, key]) => [key, $('#' + id).value.trim() === '' ? 0 : toNum($('#' + id).value)]);
  if (rates.some(([, r]) => !(r >= 0 && r <= 100))) {
    alert(tr('ratesSaved'));
    return;
  }
  const toleranceText = $('#setPlanTolerance').value.trim();
  const tolerance = toleranceText === '' ? planTolerance({}) : toNum(toleranceText);
  if (!(tolerance >= 0 && Number.isFinite(tolerance))) {
    alert(tr('planToleranceBad'));
    return;
  }
  db.settings = {
    company: $('#setCompany').value,
    phone: $('#setPhone').value,
    address: $('#setAddress').value,
    license: $('#setLicense').value,
    ...Object.fromEntries(rates),
    planTolerance: tolerance
  };
  if (await saveChanges([{ member: 'settings', before, after: db.settings }])) alert('Saved');
}
