// The pages of the application: what draws each one and the handlers of their elements.

import { billModal } from '../bill-form.js';
import { printBill } from '../bill-print.js';
import { deleteEntry, editEntry, simpleModal } from '../entry-form.js';
import { downloadBackup } from '../backup-file.js';
import { exportCsv } from '../export.js';
import { showHistory } from '../history-view.js';
import { ledgerCsv } from '../ledger-table.js';
import { printEstimate, printReport, printStatement } from '../print.js';
import { chooseStatementPeriod, openStatement, statementCsv } from '../statement.js';
import { startOwnBooks } from '../own-books.js';
import { showPage } from '../shell.js';
import { db, page } from '../state.js';
import { openWageSheet } from '../wage-sheet.js';
import { attendance, chooseCrew, chooseDay, markAllPresent, markButton, registerKey } from './attendance.js';
import { chequeModal } from '../cheque-form.js';
import { chequeClick, cheques, chequesCsv, chequesDrawn, chooseChequePeriod, filterCheques, openCheque } from './cheques.js';
import { backup, backupDrawn, keepNamedBackupNow, removeNamedBackup, restoreAutoBackup, restoreBackup, restoreNamedBackup } from './backup.js';
import { dash, drawDashboardCharts, openPaymentsMonth } from './dashboard.js';
import { billById, billCsv, bills, chooseBillsPeriod, deleteBill, filterBills } from './bills.js';
import { dues, showReminder } from './dues.js';
import { choosePeriod, clients, estimates, expenses, filterLedger, payments, purchase, suppliers, workers } from './ledgers.js';
import { deleteMaterial, filterMaterials, materialCsv, materialModal, materials } from './materials.js';
import {
  chooseAccountPeriod, drawAccountCharts, leaveProjectAccount, openProjectAccount, printProjectAccount, projectAccountCsv,
  projectAccountPage
} from './project-account.js';
import { deleteProject, filterProjects, projectCsv, projectModal, projects } from './projects.js';
import { chooseReportPeriod, drawReportCharts, reportPeriod, reports } from './reports.js';
import { saveSettings, settings } from './settings.js';
import {
  addMovement, addPlanLine, openSiteStock, changePlan, chooseStockPeriod, chooseStockPlace, filterStock, movementsCsv, printSiteStock, siteStock,
  siteStockCsv
} from './site-stock.js';
import { deleteMovement, movementById, movementModal } from '../movement-form.js';
import { deleteOrder, deleteSubBill, orderOfId, subBillOfId, subcontracts } from './subcontracts.js';
import { workOrderModal } from '../work-order-form.js';
import { subBillModal } from '../sub-bill-form.js';
import { printSubBill } from '../sub-bill-print.js';

// The CSV columns and records of the rows the page on view shows, or null for a page without a table.
function csvTable() {
  if (page === 'projects') return projectCsv();
  if (page === 'materials') return materialCsv();
  if (page === 'bills') return billCsv();
  if (page === 'siteStock') return siteStockCsv();
  return ledgerCsv();
}

// Element selector, event, handler; each handler is the element's single one for that event.
const BINDINGS = [
  ['#addProject', 'click', () => projectModal()],
  ['.editproject', 'click', e => projectModal(db.projects.find(p => p.id === e.currentTarget.dataset.id))],
  ['.delproject', 'click', e => deleteProject(e.currentTarget.dataset.id)],
  ['#projectSearch', 'input', () => filterProjects()],
  ['.projectAccount', 'click', e => openProjectAccount(e.currentTarget.dataset.id)],
  ['#accountBack', 'click', () => leaveProjectAccount()],
  ['#accountPeriod', 'change', e => chooseAccountPeriod(e)],
  ['#accountMonth', 'change', e => chooseAccountPeriod(e)],
  ['#accountFrom', 'change', e => chooseAccountPeriod(e)],
  ['#accountTo', 'change', e => chooseAccountPeriod(e)],
  ['#projectAccountPrint', 'click', () => printProjectAccount()],
  ['#projectAccountCsv', 'click', () => projectAccountCsv()],
  ['#addMaterial', 'click', () => materialModal()],
  ['.editmaterial', 'click', e => materialModal(db.materials.find(m => m.id === e.currentTarget.dataset.id))],
  ['.delmaterial', 'click', e => deleteMaterial(e.currentTarget.dataset.id)],
  ['#materialSearch', 'input', () => filterMaterials()],
  ['#catFilter', 'change', () => filterMaterials()],
  ['[data-addsimple]', 'click', e => simpleModal(e.currentTarget.dataset.addsimple)],
  ['#backupBtn', 'click', () => downloadBackup()],
  ['#restoreFile', 'change', e => restoreBackup(e)],
  ['.autorestore', 'click', e => restoreAutoBackup(e.currentTarget.dataset.name)],
  ['.namedrestore', 'click', e => restoreNamedBackup(e.currentTarget.dataset.name)],
  ['.nameddelete', 'click', e => removeNamedBackup(e.currentTarget.dataset.name)],
  ['#keepNamedBackup', 'click', () => keepNamedBackupNow()],
  ['#saveSettings', 'click', () => saveSettings()],
  ['#printEstimate', 'click', () => printEstimate()],
  ['.editentry', 'click', e => editEntry(e.currentTarget)],
  ['.delentry', 'click', e => deleteEntry(e.currentTarget)],
  ['#ledgerSearch', 'input', () => filterLedger()],
  ['#ledgerPeriod', 'change', () => choosePeriod()],
  ['#ledgerMonth', 'input', () => filterLedger()],
  ['#ledgerFrom', 'input', () => filterLedger()],
  ['#ledgerTo', 'input', () => filterLedger()],
  ['#exportCsv', 'click', () => exportCsv(csvTable())],
  ['#showHistory', 'click', () => showHistory()],
  ['#printReport', 'click', () => printReport(reportPeriod())],
  ['.monthpick', 'click', e => openPaymentsMonth(e.currentTarget.dataset.month)],
  ['#reportPeriod', 'change', e => chooseReportPeriod(e)],
  ['#reportMonth', 'change', e => chooseReportPeriod(e)],
  ['#reportFrom', 'change', e => chooseReportPeriod(e)],
  ['#reportTo', 'change', e => chooseReportPeriod(e)],
  ['.statement', 'click', e => openStatement(e.currentTarget.dataset.member, e.currentTarget.dataset.at)],
  ['#statementPeriod', 'change', () => chooseStatementPeriod()],
  ['#statementMonth', 'input', () => chooseStatementPeriod()],
  ['#statementFrom', 'input', () => chooseStatementPeriod()],
  ['#statementTo', 'input', () => chooseStatementPeriod()],
  ['#statementPrint', 'click', () => printStatement()],
  ['#statementCsv', 'click', () => statementCsv()],
  ['.reminder', 'click', e => showReminder(e.currentTarget.dataset.at)],
  ['#attDate', 'change', () => chooseDay()],
  ['#attProject', 'change', () => chooseCrew()],
  ['.mark', 'click', e => markButton(e.currentTarget)],
  ['#attRows', 'keydown', e => registerKey(e)],
  ['#markAll', 'click', () => markAllPresent()],
  ['#wageSheet', 'click', () => openWageSheet()],
  ['#addCheque', 'click', () => chequeModal()],
  ['#chequeLists', 'click', e => chequeClick(e)],
  ['#chequesCsv', 'click', () => exportCsv(chequesCsv())],
  ['#chequeSearch', 'input', () => filterCheques()],
  ['#chequePeriod', 'change', () => chooseChequePeriod()],
  ['#chequeMonth', 'input', () => filterCheques()],
  ['#chequeFrom', 'input', () => filterCheques()],
  ['#chequeTo', 'input', () => filterCheques()],
  ['.chequeopen', 'click', e => openCheque(e.currentTarget.dataset.id)],
  ['#newBill', 'click', () => billModal()],
  ['.editBill', 'click', e => billModal(billById(e.currentTarget.dataset.id))],
  ['.delBill', 'click', e => deleteBill(e.currentTarget.dataset.id)],
  ['.billPrint', 'click', e => printBill(billById(e.currentTarget.dataset.id))],
  ['#billSearch', 'input', () => filterBills()],
  ['#billsPeriod', 'change', () => chooseBillsPeriod()],
  ['#billsMonth', 'input', () => filterBills()],
  ['#billsFrom', 'input', () => filterBills()],
  ['#billsTo', 'input', () => filterBills()],
  ['#stockPlace', 'change', () => chooseStockPlace()],
  ['#stockSearch', 'input', () => filterStock()],
  ['#stockPeriod', 'change', () => chooseStockPeriod()],
  ['#stockMonth', 'input', () => filterStock()],
  ['#stockFrom', 'input', () => filterStock()],
  ['#stockTo', 'input', () => filterStock()],
  ['#addMovement', 'click', () => addMovement()],
  ['.siteStockOpen', 'click', e => openSiteStock(e.currentTarget.dataset.place)],
  ['.editMovement', 'click', e => movementModal(movementById(e.currentTarget.dataset.id))],
  ['.delMovement', 'click', e => deleteMovement(e.currentTarget.dataset.id)],
  ['.planQty', 'change', e => changePlan(e.currentTarget)],
  ['#addPlan', 'click', () => addPlanLine()],
  ['#siteStockPrint', 'click', () => printSiteStock()],
  ['#movementCsv', 'click', () => movementsCsv()],
  ['#newWorkOrder', 'click', () => workOrderModal()],
  ['.editOrder', 'click', e => workOrderModal(orderOfId(e.currentTarget.dataset.id))],
  ['.delOrder', 'click', e => deleteOrder(e.currentTarget.dataset.id)],
  ['.newSubBill', 'click', e => subBillModal(e.currentTarget.dataset.id)],
  ['.editSubBill', 'click', e => { const b = subBillOfId(e.currentTarget.dataset.id); if (b) subBillModal(b.order, b); }],
  ['.delSubBill', 'click', e => deleteSubBill(e.currentTarget.dataset.id)],
  ['.subBillPrint', 'click', e => printSubBill(subBillOfId(e.currentTarget.dataset.id))],
  ['#startOwnBooks', 'click', () => startOwnBooks(false)],
  ['#emptyBooks', 'click', () => startOwnBooks(true)],
  ['.emptynext', 'click', e => addFirst(e.currentTarget.dataset.member)]
];

// The next step of an empty state: its page, with its form open (a client or worker for the newest project).
function addFirst(member) {
  showPage(member);
  if (member === 'projects') projectModal();
  else if (member === 'materials') materialModal();
  else simpleModal(member, null, db.projects.length ? { project: db.projects[db.projects.length - 1].nameBn } : undefined);
}

// Page id → the function that draws it.
const PAGES = {
  dashboard: dash, projects, clients, estimates, bills, materials, siteStock, purchase, workers, attendance, subcontracts,
  suppliers, payments, dues, cheques, expenses, reports, backup, settings,
  projectAccount: projectAccountPage
};

// Page id → what runs once the page is drawn: the backup page then shows the storage figures and
// lists the automatic backups; the dashboard, the report and a project's account draw their charts; the cheques page adds
// the rows of its lists beyond the first.
const AFTER_DRAW = { backup: backupDrawn, dashboard: drawDashboardCharts, reports: drawReportCharts, cheques: chequesDrawn,
  projectAccount: drawAccountCharts };

export const PAGE_DEFINITION = { pages: PAGES, afterDraw: AFTER_DRAW, bindings: BINDINGS };
