// The two translation tables and the words of the current language.

import { lang } from './state.js';
import { own } from './util.js';
import { CHEQUE_WORDS } from './words/cheques.js';
import OLD_ENTRIES from './words/old-entries.js';
import OWN_BOOKS from './words/own-books.js';
import { BILL_WORDS } from './words/bills.js';
import ACCOUNT_WORDS from './words/project-account.js';
import ROW_WINDOW_WORDS from './words/row-window.js';
import MEND_WORDS from './words/mends.js';
import SITE_STOCK_WORDS from './words/site-stock.js';
import { SUBCONTRACT_WORDS } from './words/subcontracts.js';

export function projectName(p) {
  return lang === 'bn' ? p.nameBn : p.nameEn;
}

const T = {
  bn: {
    dashboard: 'ড্যাশবোর্ড', projects: 'প্রজেক্ট', clients: 'ক্লায়েন্ট', estimates: 'এস্টিমেট / কোটেশন',
    materials: 'ম্যাটেরিয়াল ও ছবি', purchase: 'ক্রয়', workers: 'শ্রমিক / মজুরি', suppliers: 'সরবরাহকারী',
    payments: 'পেমেন্ট / কিস্তি', expenses: 'খরচ', reports: 'রিপোর্ট', backup: 'ব্যাকআপ', settings: 'সেটিংস',
    logout: 'লগআউট', menu: 'মেইন মেনু', add: 'নতুন যোগ করুন', addProject: 'প্রজেক্ট যোগ করুন',
    addMaterial: 'ম্যাটেরিয়াল যোগ করুন', search: 'খুঁজুন...', save: 'সেইভ', cancel: 'বাতিল', edit: 'এডিট',
    delete: 'মুছুন', action: 'অ্যাকশন', name: 'নাম', phone: 'মোবাইল', address: 'ঠিকানা', project: 'প্রজেক্ট',
    client: 'ক্লায়েন্ট', location: 'লোকেশন', contract: 'চুক্তিমূল্য', received: 'প্রাপ্ত টাকা', due: 'বকেয়া',
    progress: 'অগ্রগতি', status: 'অবস্থা', start: 'শুরু', end: 'শেষ', image: 'ছবি', note: 'বিবরণ',
    category: 'ক্যাটাগরি', unit: 'ইউনিট', qty: 'পরিমাণ', minStock: 'সর্বনিম্ন স্টক', buy: 'ক্রয় দর', rate: 'দর',
    supplier: 'সরবরাহকারী', date: 'তারিখ', item: 'কাজ/আইটেম', total: 'মোট', paid: 'পরিশোধ', role: 'কাজের ধরন',
    daily: 'দৈনিক মজুরি', present: 'উপস্থিত দিন', type: 'ধরন', party: 'পার্টি', amount: 'টাকা', method: 'পদ্ধতি',
    todayExpense: 'আজকের খরচ', activeProjects: 'চলমান প্রজেক্ট', totalContract: 'মোট চুক্তিমূল্য',
    totalReceived: 'মোট প্রাপ্ত', clientDue: 'ক্লায়েন্ট বকেয়া', materialStock: 'ম্যাটেরিয়াল স্টক',
    recentPayments: 'সাম্প্রতিক পেমেন্ট', lowStock: 'কম স্টক', downloadBackup: 'ব্যাকআপ ডাউনলোড',
    restore: 'ব্যাকআপ রিস্টোর', company: 'কোম্পানির নাম', license: 'লাইসেন্স/নিবন্ধন',
    downloadDesktop: 'Windows App ডাউনলোড', profit: 'আনুমানিক লাভ', purchaseCost: 'মোট ক্রয়',
    laborCost: 'শ্রমিক ব্যয়', expenseCost: 'অন্যান্য খরচ', print: 'প্রিন্ট',
    history: 'সংশোধনের ইতিহাস', exportCsv: 'CSV ডাউনলোড', periodAll: 'সব তারিখ', periodThis: 'এই মাস',
    periodLast: 'গত মাস', periodMonth: 'নির্দিষ্ট মাস', periodRange: 'তারিখ থেকে তারিখ', from: 'শুরুর তারিখ',
    to: 'শেষ তারিখ', edited: 'সংশোধন', deleted: 'মুছে ফেলা', noHistory: 'এখনও কোনো সংশোধন বা মুছে ফেলা হয়নি',
    field: 'তথ্য', before: 'আগে', after: 'পরে', receipts: 'গ্রহণ', payouts: 'প্রদান',
    inventoryValue: 'স্টক মূল্য',
    postedNothing: 'কোথাও যোগ হয়নি', dues: 'বকেয়া', statement: 'হিসাব বিবরণী', details: 'বিবরণ', got: 'পেলাম', gave: 'দিলাম', balance: 'জের',
    openingBalance: 'প্রারম্ভিক জের', closingBalance: 'সমাপনী জের (বর্তমান বকেয়া)',
    laterMovements: 'এই সময়ের পরের লেনদেন', noMovements: 'এই সময়ে কোনো লেনদেন নেই', period: 'সময়কাল',
    earned: 'অর্জিত মজুরি', worker: 'শ্রমিক', oweUs: 'আমরা পাব', weOwe: 'আমরা দেব', lastPayment: 'শেষ পেমেন্ট',
    daysSince: 'কত দিন আগে', noPayment: 'এখনো পেমেন্ট নেই', noDues: 'কোনো বকেয়া নেই',
    reminder: 'তাগাদা', copy: 'কপি করুন', copied: 'কপি হয়েছে', copyByHand: 'লেখাটি বেছে নেওয়া হয়েছে; কপি করুন',
    sendSms: 'SMS পাঠান', call: 'কল করুন', noPhone: 'মোবাইল নম্বর নেই',
    noneNamed_projects: '"{name}" নামে কোনো প্রজেক্ট নেই; প্রজেক্টের প্রাপ্ত টাকায় যোগ হবে না',
    noneNamed_clients: '"{name}" নামে কোনো ক্লায়েন্ট নেই; কারও বকেয়া কমবে না',
    noneNamed_suppliers: '"{name}" নামে কোনো সরবরাহকারী নেই; কারও পাওনায় যোগ হবে না',
    noneNamed_materials: '"{name}" নামে কোনো ম্যাটেরিয়াল নেই; স্টক বাড়বে না',
    noneNamed_parties: '"{name}" নামে কোনো সরবরাহকারী বা শ্রমিক নেই; কারও বকেয়া কমবে না',
    browserStorage: 'ব্রাউজারের স্টোরেজ', database: 'ডেটাবেস',
    localStorageOnly: 'এই ব্রাউজার IndexedDB খুলতে দেয়নি: ডেটা localStorage-এ আছে, যেখানে প্রায় ৫ MB ধরে। নিয়মিত ব্যাকআপ নিন।', lastAutoBackup: 'শেষ স্বয়ংক্রিয় ব্যাকআপ',
    lastDownload: 'শেষ ডাউনলোড করা ব্যাকআপ', never: 'এখনো হয়নি', autoBackups: 'স্বয়ংক্রিয় ব্যাকআপ',
    dataFolder: 'ডেটা ফোল্ডার', size: 'আকার', restoreThis: 'রিস্টোর', loading: 'লোড হচ্ছে...',
    autoBackupsNone: 'স্বয়ংক্রিয় ব্যাকআপ শুধু ডেস্কটপ অ্যাপে হয়; এখানে নিয়মিত ব্যাকআপ ডাউনলোড করুন।',
    autoBackupsEmpty: 'এখনো কোনো স্বয়ংক্রিয় ব্যাকআপ নেই; প্রথম পরিবর্তন সেইভ করার কয়েক সেকেন্ড পরে তৈরি হবে।',
    attendance: 'হাজিরা', allProjects: 'সব প্রজেক্ট', markPresent: 'উপস্থিত', markHalf: 'অর্ধদিবস',
    markAbsent: 'অনুপস্থিত', notMarked: 'হাজিরা বাকি', markAllPresent: 'বাকি সবাই উপস্থিত',
    noWorkers: 'এই প্রজেক্টে কোনো শ্রমিক নেই', wageSheet: 'মজুরি শিট', thisWeek: 'এই সপ্তাহ', lastWeek: 'গত সপ্তাহ',
    fullDays: 'পূর্ণ দিন', halfDays: 'অর্ধদিবস', paidInPeriod: 'এই সময়ে পরিশোধ',
    balanceDue: 'বর্তমান বকেয়া', pay: 'পরিশোধ', wages: 'মজুরি', signature: 'গ্রহীতার স্বাক্ষর',
    noWages: 'এই সময়ে কোনো হাজিরা বা মজুরি পরিশোধ নেই'
  },
  en: {
    dashboard: 'Dashboard', projects: 'Projects', clients: 'Clients', estimates: 'Estimate / Quotation',
    materials: 'Materials & Images', purchase: 'Purchases', workers: 'Workers / Wages', suppliers: 'Suppliers',
    payments: 'Payments / Installments', expenses: 'Expenses', reports: 'Reports', backup: 'Backup', settings: 'Settings',
    logout: 'Logout', menu: 'Main Menu', add: 'Add New', addProject: 'Add Project',
    addMaterial: 'Add Material', search: 'Search...', save: 'Save', cancel: 'Cancel', edit: 'Edit',
    delete: 'Delete', action: 'Action', name: 'Name', phone: 'Phone', address: 'Address', project: 'Project',
    client: 'Client', location: 'Location', contract: 'Contract Value', received: 'Received', due: 'Due',
    progress: 'Progress', status: 'Status', start: 'Start', end: 'End', image: 'Image', note: 'Note',
    category: 'Category', unit: 'Unit', qty: 'Quantity', minStock: 'Minimum Stock', buy: 'Buy Rate', rate: 'Rate',
    supplier: 'Supplier', date: 'Date', item: 'Work / Item', total: 'Total', paid: 'Paid', role: 'Role',
    daily: 'Daily Wage', present: 'Present Days', type: 'Type', party: 'Party', amount: 'Amount', method: 'Method',
    todayExpense: "Today's Expense", activeProjects: 'Active Projects', totalContract: 'Total Contract',
    totalReceived: 'Total Received', clientDue: 'Client Due', materialStock: 'Material Stock',
    recentPayments: 'Recent Payments', lowStock: 'Low Stock', downloadBackup: 'Download Backup',
    restore: 'Restore Backup', company: 'Company Name', license: 'License / Registration',
    downloadDesktop: 'Download Windows App', profit: 'Estimated Profit', purchaseCost: 'Purchase Cost',
    laborCost: 'Labor Cost', expenseCost: 'Other Expense', print: 'Print',
    history: 'History', exportCsv: 'Export CSV', periodAll: 'All dates', periodThis: 'This month',
    periodLast: 'Last month', periodMonth: 'A chosen month', periodRange: 'From date to date', from: 'From',
    to: 'To', edited: 'Edited', deleted: 'Deleted', noHistory: 'Nothing has been corrected or deleted yet',
    field: 'Field', before: 'Before', after: 'After', receipts: 'Received', payouts: 'Paid out',
    inventoryValue: 'Inventory value',
    postedNothing: 'Nothing', dues: 'Dues', statement: 'Statement', details: 'Details', got: 'You got', gave: 'You gave', balance: 'Balance',
    openingBalance: 'Opening balance', closingBalance: 'Closing balance (due now)',
    laterMovements: 'Movements after this period', noMovements: 'No movements in this period', period: 'Period',
    earned: 'Wages Earned', worker: 'Worker', oweUs: 'Who owes us', weOwe: 'Whom we owe', lastPayment: 'Last payment',
    daysSince: 'Days since', noPayment: 'No payment yet', noDues: 'No dues',
    reminder: 'Reminder', copy: 'Copy', copied: 'Copied', copyByHand: 'The text is selected; copy it',
    sendSms: 'Send SMS', call: 'Call', noPhone: 'No phone number',
    noneNamed_projects: 'No project named "{name}": no project\'s received will change',
    noneNamed_clients: 'No client named "{name}": no client\'s due will change',
    noneNamed_suppliers: 'No supplier named "{name}": no supplier\'s due will change',
    noneNamed_materials: 'No material named "{name}": no stock will change',
    noneNamed_parties: 'No supplier or worker named "{name}": it stays a plain payment',
    browserStorage: 'Browser Storage', database: 'Database',
    localStorageOnly: 'This browser did not open IndexedDB: the data is kept in local storage, which holds about 5 MB. Download backups often.', lastAutoBackup: 'Last automatic backup',
    lastDownload: 'Last downloaded backup', never: 'Not yet', autoBackups: 'Automatic Backups',
    dataFolder: 'Data folder', size: 'Size', restoreThis: 'Restore', loading: 'Loading...',
    autoBackupsNone: 'Automatic backups are made by the desktop app only; download a backup here regularly.',
    autoBackupsEmpty: 'No automatic backup yet; one is made a few seconds after the first saved change.',
    attendance: 'Attendance', allProjects: 'All projects', markPresent: 'Present', markHalf: 'Half day',
    markAbsent: 'Absent', notMarked: 'Not marked', markAllPresent: 'Mark all present',
    noWorkers: 'No workers on this project', wageSheet: 'Wage Sheet', thisWeek: 'This week', lastWeek: 'Last week',
    fullDays: 'Full days', halfDays: 'Half days', paidInPeriod: 'Paid in period',
    balanceDue: 'Balance due', pay: 'Pay', wages: 'Wages', signature: "Receiver's signature",
    noWages: 'No attendance or wage payment in this period'
  }
};

for (const words of [BILL_WORDS, CHEQUE_WORDS, OLD_ENTRIES, OWN_BOOKS, ACCOUNT_WORDS, ROW_WINDOW_WORDS, MEND_WORDS, SITE_STOCK_WORDS, SUBCONTRACT_WORDS]) {
  Object.assign(T.bn, words.bn);
  Object.assign(T.en, words.en);
}

export function tr(key) {
  const table = own(T, lang) ? T[lang] : T.bn;
  return own(table, key) ? table[key] : key;
}

export function bx(bn, en) {
  return lang === 'bn' ? bn : en;
}
