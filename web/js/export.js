// Export of the rows a table page shows as CSV.

import { csvText, saveFile } from './csv.js';
import { page } from './state.js';
import { today } from './util.js';

// Saves `table` ([CSV columns as [header, value] pairs, records]), the rows the page shows, as
// "Movra-<page id>-<date>.csv"; nothing without a table.
export function exportCsv(table) {
  if (table) saveFile('Movra-' + page + '-' + today() + '.csv', csvText(...table), 'text/csv;charset=utf-8');
}
