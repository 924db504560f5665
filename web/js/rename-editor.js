// Renames in the editors: the note that tells how many entries a rename carries to, and the save of
// the record with them.

import { saveWithHistory, storeRecord } from './db.js';
import { followRename, followText, renamePlan } from './rename.js';
import { db } from './state.js';
import { $ } from './util.js';

// Under a record's editor: how many entries its rename will carry to, as the names are typed.
export function followNote(member, rec, edited) {
  const note = $('#renameNote');
  const show = () => {
    const n = renamePlan(db, member, db[member].find(r => r.id === rec.id) || rec, edited()).length;
    note.textContent = followText(n);
    note.classList.toggle('hidden', !n);
  };
  note.closest('form').oninput = show;
  show();
}

// Stores the edited record `saved` of db[member] with every entry its rename carries to, in one save
// (all or nothing) with each changed entry in the history; a record without a rename as before.
export async function storeRenamed(member, saved) {
  const list = db[member];
  const before = list.find(r => r.id === saved.id);
  const plan = before ? renamePlan(db, member, before, saved) : [];
  if (!plan.length) return storeRecord(member, saved);
  const follow = followRename(db, plan);
  const mine = db[member];
  db[member] = mine.map(r => (r === before ? saved : r));
  return saveWithHistory([{ member, before, after: saved }].concat(follow.changes), follow.entries, () => {
    db[member] = mine;
    follow.undo();
  });
}
