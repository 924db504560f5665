// The empty state of a page's list: what is missing and what to add first (a project, then its client,
// workers and materials), with a button for that next step.

import { tr } from './i18n.js';
import { db } from './state.js';
import { esc } from './util.js';

// The first steps of new books, in order: the list to fill and its word.
const STEPS = [['projects', 'stepProject'], ['clients', 'stepClient'], ['workers', 'stepWorkers'], ['materials', 'stepMaterials']];

// The add button's word per step.
const ADD = { projects: 'addProject', clients: 'emptyAdd_clients', workers: 'emptyAdd_workers', materials: 'addMaterial' };

const filled = member => Array.isArray(db[member]) && db[member].length > 0;

// The first step whose list is still empty, or undefined when all are filled.
export function nextStep() {
  const step = STEPS.find(([member]) => !filled(member));
  return step && step[0];
}

// The markup of the empty list `member` (a list of db, or 'dues'): its title, the next step in words,
// the steps with those done marked, and a button (class `emptynext`, data-member) that opens the next
// step's form.
export function emptyState(member) {
  const next = nextStep();
  const steps = STEPS.map(([m, word]) => `<li class="${filled(m) ? 'done' : ''}">${esc(tr(word))}</li>`).join('');
  return `<div class="emptystate" data-empty="${esc(member)}"><b>${esc(tr('emptyNone_' + member))}</b>` +
    `<p>${esc(tr(next ? 'emptyNext_' + next : 'emptyNext_done'))}</p><ol class="emptysteps">${steps}</ol>` +
    (next ? `<button type="button" class="primary emptynext" data-member="${next}">＋ ${esc(tr(ADD[next]))}</button>` : '') +
    '</div>';
}
