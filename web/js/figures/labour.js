// Wages earned: a worker's typed days at the daily wage.

import { num } from '../util.js';

// A worker's wages earned: the daily wage times the days present.
export function wagesEarned(w) {
  return num(w.daily) * num(w.present);
}
