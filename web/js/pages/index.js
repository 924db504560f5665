// The pages of the application: what draws each one and the handlers of their elements.

import { deleteEntry, editEntry, simpleModal } from '../entry-form.js';
import { exportCsv } from '../export.js';
import { showHistory } from '../history-view.js';
import { printEstimate, printReport } from '../print.js';
import { db } from '../state.js';
import { backup, backupDrawn, downloadBackup, restoreAutoBackup, restoreBackup } from './backup.js';
import { dash } from './dashboard.js';
import { choosePeriod, clients, estimates, expenses, filterLedger, payments, purchase, suppliers, workers } from './ledgers.js';
import { deleteMaterial, filterMaterials, materialModal, materials } from './materials.js';
import { deleteProject, filterProjects, projectModal, projects } from './projects.js';
import { reports } from './reports.js';
import { saveSettings, settings } from './settings.js';

// Element selector, event, handler; each handler is the element's single one for that event.; each handler is the element's single one for that event.
const BINDINGS = [
  ['#addProject', 'click', () => projectModal()],
  ['.editproject', 'click', e => projectModal(db.projects.find(p => p.id === e.currentTarget.dataset.id))],
  ['.delproject', 'click', e => deleteProject(e.currentTarget.dataset.id)],
  ['#projectSearch', 'input', () => filterProjects()],
  ['#addMaterial', 'click', () => materialModal()],
  ['.editmaterial', 'click', e => materialModal(db.materials.find(m => m.id === e.currentTarget.dataset.id))],
  ['.delmaterial', 'click', e => deleteMaterial(e.currentTarget.dataset.id)],
  ['#materialSearch', 'input', () => filterMaterials()],
  ['#catFilter', 'change', () => filterMaterials()],
  ['[data-addsimple]', 'click', e => simpleModal(e.currentTarget.dataset.addsimple)],
  ['#backupBtn', 'click', () => downloadBackup()],
  ['#restoreFile', 'change', e => restoreBackup(e)],
  ['.autorestore', 'click', e => restoreAutoBackup(e.currentTarget.dataset.name)],
  ['#saveSettings', 'click', () => saveSettings()],
  ['#printEstimate', 'click', () => printEstimate()],
  ['.editentry', 'click', e => editEntry(e.currentTarget)],
  ['.delentry', 'click', e => deleteEntry(e.currentTarget)],
  ['#ledgerSearch', 'input', () => filterLedger()],
  ['#ledgerPeriod', 'change', () => choosePeriod()],
  ['#ledgerMonth', 'input', () => filterLedger()],
  ['#ledgerFrom', 'input', () => filterLedger()],
  ['#ledgerTo', 'input', () => filterLedger()],
  ['#exportCsv', 'click', () => exportCsv()],
  ['#showHistory', 'click', () => showHistory()],
  ['#printReport', 'click', () => printReport()]
];

// Page id → the function that draws it.
const PAGES = {
  dashboard: dash, projects, clients, estimates, materials, purchase, workers,
  suppliers, payments, expenses, reports, backup, settings
};

// Page id → what runs once the page is drawn: the backup page then shows the storage figures and
// lists the automatic backups.
const AFTER_DRAW = { backup: backupDrawn };

export const PAGE_DEFINITION = { pages: PAGES, afterDraw: AFTER_DRAW, bindings: BINDINGS };
