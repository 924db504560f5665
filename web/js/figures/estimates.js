// Estimate lines' amounts.

import { num } from '../util.js';

// The sum of the estimate lines' totals: the estimates page's notice and the quotation's grand total.
export function estimateTotal(lines) {
  return lines.reduce((sum, e) => sum + num(e.total), 0);
}
