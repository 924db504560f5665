// The projects page: cards, search and the project editor.

import { csvNumber } from '../csv.js';
import { dropRecords } from '../db.js';
import { editorButtons, editorField, editorHead, pictureChooser, pictureField } from '../editor.js';
import { projectStandings } from '../figures/project-account.js';
import { bx, projectName, tr } from '../i18n.js';
import { bindPage, closeModal, modal, pageHead, render, renderNav } from '../shell.js';
import { db } from '../state.js';
import { tableTools } from '../tables.js';
import { chunkedList } from '../chunked.js';
import { emptyState } from '../empty-state.js';
import { percent } from './project-account.js';
import { deleteQuestion, namingCount, projectNameTaken, projectsSharingNames } from '../rename.js';
import { followNote, storeRenamed } from '../rename-editor.js';
import { nameKey } from '../posting.js';
import { $, esc, money, newId, num, shown, today } from '../util.js';

// The cost-used bar of a project's standing `s`: the cost as a share of the budget beside the progress
// bar, red when a warning is on; an empty track without a budget.
function costBar(s) {
  const width = s && s.costUsed !== null ? Math.min(Math.max(s.costUsed, 0), 100) : 0;
  const text = s && s.costUsed !== null ? `${tr('acctCostBar')} ${percent(s.costUsed)}` : tr('acctNoBudget');
  const warn = s && (s.costAhead || s.billingBehind) ? ' warn' : '';
  return `<div class="cardbar"><small>${esc(text)}</small><div class="progress costbar${warn}"><i style="width:${width}%"></i></div></div>`;
}

// The card grid of `list` (all projects when not given), in list order; without `costs` (while the
// entries are being read) the cost bars show that they are not known yet. Projects that share a name
// with another are marked.
export function projectCards(list = db.projects, costs = true) {
  return chunkedList('project-grid', list, cardOf(costs ? standingsOf(db) : null, projectsSharingNames(db)));
}

// The projects' standings by project, made once for the books as they are (a save replaces the lists it
// changes).
let standingsMade = null;

export function standingsOf(books) {
  const lists = Object.values(books);
  if (standingsMade && standingsMade.books === books && standingsMade.lists.length === lists.length &&
    standingsMade.lists.every((v, i) => v === lists[i])) return standingsMade.standings;
  const standings = new Map(projectStandings(books).map(s => [s.project, s]));
  standingsMade = { books, lists, standings };
  return standings;
}

// The markup of one project's card.
const cardOf = (standings, sharing) => p => {
    const bar = Math.min(Math.max(num(p.progress), 0), 100);
    const id = esc(p.id);
    const same = sharing.has(p);
    return `<div class="project-card${same ? ' samename' : ''}">` +
      `<img src="${esc(p.image)}" alt="">` +
      '<div class="body">' +
      `<h4>${esc(projectName(p))}</h4>` +
      (same ? `<p class="samenamemark">⚠ ${esc(tr('sameNameMark'))}</p>` : '') +
      `<p>${shown(p.client)} • ${shown(p.location)}</p>` +
      '<div class="cardbars">' +
      `<div class="cardbar"><small>${esc(tr('acctBuilt'))} ${percent(num(p.progress))}</small><div class="progress"><i style="width:${bar}%"></i></div></div>` +
      (standings ? costBar(standings.get(p)) : '<div class="cardbar" aria-busy="true"><small>…</small></div>') + '</div>' +
      `<p><b>${esc(tr('progress'))}:</b> ${shown(p.progress)}% • <b>${esc(tr('contract'))}:</b> ${money(p.contract)}</p>` +
      `<p><b>${esc(tr('due'))}:</b> ${money(num(p.contract) - num(p.received))}</p>` +
      '<div class="toolbar" style="margin:8px 0 0">' +
      `<button type="button" class="ghost projectAccount" data-id="${id}">${esc(tr('acctProjectAccount'))}</button>` +
      `<button type="button" class="ghost editproject" data-id="${id}">${esc(tr('edit'))}</button>` +
      `<button type="button" class="danger delproject" data-id="${id}">${esc(tr('delete'))}</button>` +
      '</div></div></div>';
};

export function projects() {
  return pageHead(esc(tr('projects')), bx('প্রজেক্ট ছবি, চুক্তি, অগ্রগতি ও পেমেন্ট ট্র্যাক করুন', 'Track project image, contract, progress and payments'),
    `<button type="button" id="addProject" class="primary">＋ ${esc(tr('addProject'))}</button>` + tableTools()) +
    '<div class="panel"><div class="toolbar">' +
    `<input id="projectSearch" class="search" type="text" placeholder="${esc(tr('search'))}">` +
    `</div>${projectCards()}${db.projects.length ? '' : emptyState('projects')}</div>`;
}

// Narrows the card grid beside the search field; the field keeps its text and focus.
export function filterProjects() {
  const field = $('#projectSearch');
  field.closest('.panel').querySelector('.project-grid').outerHTML = projectCards(shownProjects());
  bindPage();
}

// The projects that the search field lets through, in stored order.
export function shownProjects() {
  const q = $('#projectSearch').value.toLowerCase();
  return db.projects.filter(p => [p.nameBn, p.nameEn, p.client, p.location].join(' ').toLowerCase().includes(q));
}

export function projectModal(p) {
  const rec = p || {
    id: newId('PRJ-'), nameBn: '', nameEn: '', client: '', phone: '', location: '',
    contract: 0, received: 0, start: today(), end: '', progress: 0, status: 'চলমান',
    image: 'assets/project-house.svg', note: '', budgetMaterials: 0, budgetLabour: 0, budgetOther: 0, budgetSubcontract: 0
  };
  modal(editorHead(rec.nameBn ? tr('edit') : tr('addProject')) +
    '<form id="projectForm"><div class="formgrid">' +
    editorField('বাংলা নাম', 'prbn', 'text', rec.nameBn, ' required') +
    editorField('English Name', 'pren', 'text', rec.nameEn, ' required') +
    editorField(tr('client'), 'prclient', 'text', rec.client, ' required') +
    editorField(tr('phone'), 'prphone', 'text', rec.phone) +
    editorField(tr('location'), 'prloc', 'text', rec.location) +
    editorField(tr('contract'), 'prcontract', 'number', rec.contract) +
    editorField(tr('received'), 'prreceived', 'number', rec.received) +
    editorField(tr('start'), 'prstart', 'date', rec.start) +
    editorField(tr('end'), 'prend', 'date', rec.end) +
    editorField(tr('progress') + ' %', 'prprogress', 'number', rec.progress, ' min="0" max="100"') +
    editorField(tr('status'), 'prstatus', 'text', rec.status) +
    editorField(tr('note'), 'prnote', 'text', rec.note) +
    editorField(tr('acctBudgetMaterials'), 'prbudgetMaterials', 'number', num(rec.budgetMaterials), ' min="0"') +
    editorField(tr('acctBudgetLabour'), 'prbudgetLabour', 'number', num(rec.budgetLabour), ' min="0"') +
    editorField(tr('acctBudgetOther'), 'prbudgetOther', 'number', num(rec.budgetOther), ' min="0"') +
    editorField(tr('acctBudgetSubcontract'), 'budgetSubcontract', 'number', num(rec.budgetSubcontract), ' min="0"') +
    pictureField(tr('image'), 'primg', 'prprev', rec.image) +
    '</div><div id="projectNameNote" aria-live="polite"></div><div id="renameNote" class="notice hidden" aria-live="polite"></div>' +
    editorButtons() + '</form>');
  const pic = pictureChooser($('#primg'), $('#prprev'), rec.image);
  $('#projectForm .close2').onclick = closeModal;
  const renaming = () => Object.assign({}, rec, { nameBn: $('#prbn').value, nameEn: $('#pren').value });
  if (p) followNote('projects', p, renaming);
  $('#projectForm').onsubmit = async e => {
    e.preventDefault();
    const text = id => $('#' + id).value;
    const saved = Object.assign({}, rec, {
      nameBn: text('prbn'), nameEn: text('pren'), client: text('prclient'), phone: text('prphone'),
      location: text('prloc'), contract: num(text('prcontract')), received: num(text('prreceived')),
      start: text('prstart'), end: text('prend'), progress: num(text('prprogress')),
      status: text('prstatus'), note: text('prnote'), image: pic.image,
      budgetMaterials: num(text('prbudgetMaterials')), budgetLabour: num(text('prbudgetLabour')), budgetOther: num(text('prbudgetOther')),
      budgetSubcontract: num(text('budgetSubcontract'))
    });
    // A pair stored before names were checked may still be corrected, as long as its names stay.
    const stored = db.projects.find(x => x.id === saved.id);
    const renamed = !stored || ['nameBn', 'nameEn'].some(f => nameKey(stored[f]) !== nameKey(saved[f]));
    const taken = renamed && projectNameTaken(db, saved);
    if (taken) {
      const name = [saved.nameBn, saved.nameEn].find(n => [taken.nameBn, taken.nameEn].some(t => nameKey(t) === nameKey(n)));
      $('#projectNameNote').innerHTML = `<div class="notice warn">${esc(tr('projectNameTaken').replace('{name}', String(name ?? '').trim()))}</div>`;
      return;
    }
    if (!(await storeRenamed('projects', saved))) return;
    closeModal();
    renderNav();
    render();
  };
}

export async function deleteProject(id) {
  const rec = db.projects.find(p => p.id === id);
  if (!confirm(deleteQuestion(rec ? projectName(rec) || rec.nameBn : '', namingCount(db, 'projects', db.projects.filter(p => p.id === id)), 'Delete project?'))) return;
  if (await dropRecords('projects', id)) render();
}

// The projects' CSV columns: [header, value] pairs.
const PROJECT_CSV = () => [
  ['ID', p => p.id], ['বাংলা নাম', p => p.nameBn], ['English Name', p => p.nameEn], [tr('client'), p => p.client],
  [tr('phone'), p => p.phone], [tr('location'), p => p.location], [tr('contract'), p => num(p.contract)],
  [tr('received'), p => num(p.received)], [tr('due'), p => num(p.contract) - num(p.received)],
  [tr('start'), p => p.start], [tr('end'), p => p.end], [tr('progress'), p => csvNumber(p.progress)],
  [tr('status'), p => p.status], [tr('note'), p => p.note]
];

// The CSV columns and the projects the search lets through.
export function projectCsv() {
  return [PROJECT_CSV(), shownProjects()];
}
