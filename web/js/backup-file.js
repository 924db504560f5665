// The backup file: the whole database as an indented JSON file named with the date, pictures of the
// store put inline.

import { STORED_PICTURE } from './config.js';
import { tr } from './i18n.js';
import { pictured } from './local-store.js';
import { backupTimes, noteBackup } from './prefs.js';
import { db } from './state.js';
import { $, clone, localStamp, today } from './util.js';

// Saves the whole database as an indented JSON file named with the date, pictures of the store put
// inline as data URLs so that the file restores anywhere. The file is built from parts, so pictures
// together larger than the browser's longest text still fit.
export async function downloadBackup() {
  const mark = 'movra-picture-' + Math.random().toString(36).slice(2) + '-';
  const inline = [];
  const copy = clone(db);
  for (const r of pictured(copy)) {
    if (typeof r.image !== 'string' || !STORED_PICTURE.test(r.image)) continue;
    inline.push(r.image);
    r.image = mark + (inline.length - 1);
  }
  const pieces = JSON.stringify(copy, null, 2).split(new RegExp(`"${mark}(\\d+)"`));
  let missing = 0;
  for (let i = 1; i < pieces.length; i += 2) {
    const path = inline[Number(pieces[i])];
    const url = await pictureDataUrl(path);
    if (url === null) missing++;
    pieces[i] = JSON.stringify(url === null ? path : url);
  }
  const file = new Blob(pieces, { type: 'application/json' });
  const url = URL.createObjectURL(file);
  const link = document.createElement('a');
  link.href = url;
  link.download = 'Movra-Contractor-Backup-' + today() + '.json';
  link.click();
  URL.revokeObjectURL(url);
  noteBackup('download');
  const shown = $('#lastDownload');
  if (shown) shown.textContent = `${tr('lastDownload')}: ${localStamp(backupTimes().download)}`;
  if (missing) alert(`Backup saved without ${missing} picture(s) missing from the data folder`);
}

// The stored picture at `path` as a data URL, or null when it cannot be read.
async function pictureDataUrl(path) {
  try {
    const res = await fetch(path);
    if (!res.ok) return null;
    const blob = await res.blob();
    return await new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.onerror = reject;
      reader.readAsDataURL(blob);
    });
  } catch (e) {
    return null;
  }
}
