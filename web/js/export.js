// Export of the rows a table page shows as CSV.

import { csvNumber, csvText, saveFile } from './csv.js';
import { bx, tr } from './i18n.js';
import { LEDGERS, shownEntries } from './pages/ledgers.js';
import { billCsv } from './pages/bills.js';
import { catName, shownMaterials } from './pages/materials.js';
import { shownProjects } from './pages/projects.js';
import { page } from './state.js';
import { num, own, today } from './util.js';

const PROJECT_CSV = () => [
  ['ID', p => p.id], ['বাংলা নাম', p => p.nameBn], ['English Name', p => p.nameEn], [tr('client'), p => p.client],
  [tr('phone'), p => p.phone], [tr('location'), p => p.location], [tr('contract'), p => num(p.contract)],
  [tr('received'), p => num(p.received)], [tr('due'), p => num(p.contract) - num(p.received)],
  [tr('start'), p => p.start], [tr('end'), p => p.end], [tr('progress'), p => csvNumber(p.progress)],
  [tr('status'), p => p.status], [tr('note'), p => p.note]
];

const MATERIAL_CSV = () => [
  ['ID', m => m.id], [tr('name'), m => bx(m.nameBn, m.nameEn)], [tr('category'), m => catName(m.category)],
  [tr('supplier'), m => m.supplier], [tr('qty'), m => csvNumber(m.qty)], [tr('unit'), m => m.unit],
  [tr('minStock'), m => csvNumber(m.min)], [tr('buy'), m => num(m.buy)], [tr('rate'), m => num(m.rate)],
  [tr('note'), m => m.note]
];

// The CSV columns ([header, value] pairs) and the records of the rows the current page shows.
function shownTable() {
  if (own(LEDGERS, page)) return [LEDGERS[page].columns().flatMap(c => c.csv), shownEntries()];
  if (page === 'projects') return [PROJECT_CSV(), shownProjects()];
  if (page === 'materials') return [MATERIAL_CSV(), shownMaterials()];
  if (page === 'bills') return billCsv();
  return null;
}

// Saves the rows the page shows as "Movra-<page id>-<date>.csv".
export function exportCsv() {
  const table = shownTable();
  if (table) saveFile('Movra-' + page + '-' + today() + '.csv', csvText(...table), 'text/csv;charset=utf-8');
}
