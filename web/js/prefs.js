// Preferences kept in local storage beside the books: a refused write never stops the page.

import { BACKUPTIMESKEY } from './config.js';

// When the last automatic and downloaded backups were made: { auto, download } as ISO times.
export function backupTimes() {
  try {
    const times = JSON.parse(localStorage.getItem(BACKUPTIMESKEY));
    return times !== null && typeof times === 'object' ? times : {};
  } catch (e) {
    return {};
  }
}

export function noteBackup(kind) {
  storePref(BACKUPTIMESKEY, JSON.stringify(Object.assign(backupTimes(), { [kind]: new Date().toISOString() })));
}

// Stores a preference; a refusal leaves the preference unsaved and the page running.
export function storePref(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch (e) { /* storage full: the setting holds for this page only */ }
}
