(function () {
  'use strict';

  // ---- Configuration and constants ----

  const CFG = Object.assign({
    appName: 'Movra Contractor Management',
    siteUrl: 'https://movra.example/',
    apiUrl: 'https://movra.example/api.php',
    desktopDownload: 'downloads/MOVRA-CONTRACTOR-MANAGEMENT-Setup.exe',
    demoPhone: '01598327614',
    demoPassword: '907158'
  }, window.MOVRA_CONFIG);

  const DBKEY = 'movra_contractor_db_v1';
  const AUTHKEY = 'movra_contractor_auth';
  const LANGKEY = 'movra_contractor_lang';
  const THEMEKEY = 'movra_contractor_theme';
  const DEVICEKEY = 'movra_contractor_device_id';

  const SAVE_FAILED = 'Not saved: browser storage is full';

  let db;
  let lang = 'bn';
  let page = 'dashboard';

  // ---- Helpers: elements, escaping, numbers, money, dates ----

  const $ = sel => document.querySelector(sel);
  const $$ = sel => Array.from(document.querySelectorAll(sel));

  const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

  // Escapes any value for element text and attribute values; null and undefined give "".
  function esc(v) {
    return String(v == null ? '' : v).replace(/[&<>"']/g, c => ESCAPES[c]);
  }

  // Text-to-number conversion: "" and blanks give 0, null 0, a missing value or non-number text NaN.
  function toNum(v) {
    return Number(v);
  }

  // Numeric value: the conversion with NaN taken as 0.
  function num(v) {
    return toNum(v) || 0;
  }

  const MONEY_FORMAT = new Intl.NumberFormat('bn-BD');

  function money(n) {
    return '৳ ' + MONEY_FORMAT.format(num(n));
  }

  // The current UTC date as YYYY-MM-DD.
  function today() {
    return new Date().toISOString().slice(0, 10);
  }

  function clone(o) {
    return JSON.parse(JSON.stringify(o));
  }

  function deepFreeze(o) {
    Object.values(o).forEach(v => { if (v && typeof v === 'object') deepFreeze(v); });
    return Object.freeze(o);
  }

  // ---- Demo data ----

  const NAMES = {
    talukder: 'তালুকদার',
    harunTalukder: 'হারুন তালুকদার',
    shafiq: 'শফিক',
    shafiqulAlam: 'শফিকুল আলম',
    monirHossain: 'মনির হোসেন',
    rubelSheikh: 'রুবেল শেখ',
    farukAhmed: 'ফারুক আহমেদ',
    padma: 'পদ্মা',
    jamuna: 'যমুনা',
    bijoy: 'বিজয়',
    kestrel: 'কেস্ট্রেল',
    glazeno: 'গ্লেজেনো'
  };

  const SAMPLE = deepFreeze((function demoSet() {
    const d = today();
    const P1 = NAMES.talukder + ' আবাসিক ভবন';
    const P2 = 'সিটি মার্কেট কমপ্লেক্স';
    const P3 = NAMES.shafiq + ' ডুপ্লেক্স হাউস';
    const CLIENT1 = 'মো. ' + NAMES.harunTalukder;
    const CLIENT2 = 'সিটি ডেভেলপারস';
    const CLIENT3 = NAMES.shafiqulAlam;
    const CEMENT = NAMES.kestrel + ' সিমেন্ট';
    const ROD = 'Ferrovan রড ১৬ মিমি';
    const SUP1 = NAMES.kestrel + ' সিমেন্ট ডিলার';
    const SUP2 = 'Ferrovan ডিলার';
    const SUP3 = 'মেসার্স ' + NAMES.padma + ' ব্রিকস';
    const TILE_DEALER = NAMES.glazeno + ' ডিলার';
    return {
      projects: [
        { id: 'PRJ-001', nameBn: P1, nameEn: 'Talukder Residential Building', client: CLIENT1, phone: '01711000001', location: 'মৌলভীবাজার', contract: 6500000, received: 2800000, start: '2026-07-01', end: '2027-03-30', progress: 42, status: 'চলমান', image: 'assets/project-house.svg', note: '৬ তলা আবাসিক ভবন' },
        { id: 'PRJ-002', nameBn: P2, nameEn: 'City Market Complex', client: CLIENT2, phone: '01811000002', location: 'সিলেট', contract: 9800000, received: 5100000, start: '2026-05-15', end: '2027-01-31', progress: 68, status: 'চলমান', image: 'assets/project-market.svg', note: 'কমার্শিয়াল ভবন' },
        { id: 'PRJ-003', nameBn: P3, nameEn: 'Shafiq Duplex House', client: CLIENT3, phone: '01911000003', location: 'শ্রীমঙ্গল', contract: 4200000, received: 3950000, start: '2026-02-01', end: '2026-10-20', progress: 91, status: 'শেষ পর্যায়', image: 'assets/project-villa.svg', note: 'ডুপ্লেক্স বাড়ি' }
      ],
      materials: [
        { id: 'M001', category: 'structure', nameBn: CEMENT, nameEn: 'Kestrel Cement', unit: 'ব্যাগ', qty: 840, min: 200, buy: 520, rate: 550, supplier: SUP1, image: 'assets/cement.svg', note: '৫০ কেজি' },
        { id: 'M002', category: 'structure', nameBn: ROD, nameEn: 'Ferrovan Rod 16mm', unit: 'টন', qty: 12, min: 5, buy: 86000, rate: 88000, supplier: SUP2, image: 'assets/rod.svg', note: 'গ্রেড ৬০' },
        { id: 'M003', category: 'structure', nameBn: '১ম শ্রেণির ইট', nameEn: 'First Class Brick', unit: 'হাজার', qty: 36, min: 10, buy: 12500, rate: 13200, supplier: SUP3, image: 'assets/brick.svg', note: '' },
        { id: 'M004', category: 'structure', nameBn: 'লোকাল বালু', nameEn: 'Local Sand', unit: 'ট্রাক', qty: 8, min: 4, buy: 14500, rate: 15500, supplier: NAMES.jamuna + ' সাপ্লাই', image: 'assets/sand.svg', note: '' },
        { id: 'M005', category: 'structure', nameBn: 'স্টোন চিপস', nameEn: 'Stone Chips', unit: 'সিএফটি', qty: 720, min: 300, buy: 175, rate: 190, supplier: 'সিলেট স্টোন', image: 'assets/stone.svg', note: '' },
        { id: 'M006', category: 'finish', nameBn: 'ফ্লোর টাইলস', nameEn: 'Floor Tiles', unit: 'বর্গফুট', qty: 1100, min: 400, buy: 92, rate: 105, supplier: TILE_DEALER, image: 'assets/tiles.svg', note: '২৪x২৪' },
        { id: 'M007', category: 'finish', nameBn: 'ইন্টেরিয়র পেইন্ট', nameEn: 'Interior Paint', unit: 'বালতি', qty: 18, min: 10, buy: 4100, rate: 4350, supplier: 'Chromela Paints', image: 'assets/paint.svg', note: '১৮ লিটার' },
        { id: 'M008', category: 'electric', nameBn: 'ইলেক্ট্রিক মালামাল', nameEn: 'Electrical Materials', unit: 'লট', qty: 5, min: 3, buy: 18000, rate: 19500, supplier: NAMES.bijoy + ' ইলেক্ট্রিক', image: 'assets/electric.svg', note: 'তার, সুইচ, বোর্ড' },
        { id: 'M009', category: 'plumbing', nameBn: 'প্লাম্বিং মালামাল', nameEn: 'Plumbing Materials', unit: 'লট', qty: 4, min: 3, buy: 22000, rate: 23800, supplier: 'স্যানিটারি হাউস', image: 'assets/plumbing.svg', note: 'পাইপ ও ফিটিংস' },
        { id: 'M010', category: 'finish', nameBn: 'দরজার কাঠ', nameEn: 'Door Wood', unit: 'সিএফটি', qty: 90, min: 40, buy: 2600, rate: 2850, supplier: 'টিম্বার হাউস', image: 'assets/wood.svg', note: 'গর্জন কাঠ' }
      ],
      clients: [
        { id: 'C01', name: CLIENT1, phone: '01711000001', address: 'মৌলভীবাজার', project: P1, contract: 6500000, paid: 2800000, due: 3700000 },
        { id: 'C02', name: CLIENT2, phone: '01811000002', address: 'সিলেট', project: P2, contract: 9800000, paid: 5100000, due: 4700000 },
        { id: 'C03', name: CLIENT3, phone: '01911000003', address: 'শ্রীমঙ্গল', project: P3, contract: 4200000, paid: 3950000, due: 250000 }
      ],
      estimates: [
        { id: 'EST-001', date: d, project: P1, item: 'RCC কাজ', unit: 'বর্গফুট', qty: 4200, rate: 420, total: 1764000 },
        { id: 'EST-002', date: d, project: P2, item: 'ইটের গাঁথুনি', unit: 'বর্গফুট', qty: 6500, rate: 145, total: 942500 },
        { id: 'EST-003', date: d, project: P3, item: 'টাইলস ফিটিং', unit: 'বর্গফুট', qty: 1850, rate: 190, total: 351500 }
      ],
      purchases: [
        { id: 'PUR-101', date: d, project: P1, supplier: SUP1, material: CEMENT, qty: 500, unit: 'ব্যাগ', rate: 520, total: 260000, paid: 220000 },
        { id: 'PUR-102', date: d, project: P2, supplier: SUP2, material: ROD, qty: 5, unit: 'টন', rate: 86000, total: 430000, paid: 350000 },
        { id: 'PUR-103', date: d, project: P3, supplier: TILE_DEALER, material: 'ফ্লোর টাইলস', qty: 1000, unit: 'বর্গফুট', rate: 92, total: 92000, paid: 92000 }
      ],
      workers: [
        { id: 'W01', name: NAMES.monirHossain, phone: '01713000001', role: 'রাজমিস্ত্রি', project: P1, daily: 1200, present: 24, paid: 24000, due: 4800 },
        { id: 'W02', name: NAMES.rubelSheikh, phone: '01813000002', role: 'হেলপার', project: P2, daily: 750, present: 26, paid: 17000, due: 2500 },
        { id: 'W03', name: NAMES.farukAhmed, phone: '01913000003', role: 'ইলেক্ট্রিশিয়ান', project: P3, daily: 1400, present: 18, paid: 22000, due: 3200 }
      ],
      suppliers: [
        { id: 'S01', name: SUP1, phone: '01714000001', category: 'সিমেন্ট', due: 40000 },
        { id: 'S02', name: SUP2, phone: '01814000002', category: 'রড', due: 80000 },
        { id: 'S03', name: SUP3, phone: '01914000003', category: 'ইট', due: 62500 }
      ],
      payments: [
        { id: 'PAY-001', date: d, project: P1, type: 'গ্রহণ', party: CLIENT1, amount: 500000, method: 'ব্যাংক', note: '২য় কিস্তি' },
        { id: 'PAY-002', date: d, project: P2, type: 'প্রদান', party: SUP2, amount: 350000, method: 'চেক', note: 'রড বিল' },
        { id: 'PAY-003', date: d, project: P3, type: 'গ্রহণ', party: CLIENT3, amount: 250000, method: 'নগদ', note: 'ফিনিশিং কিস্তি' }
      ],
      expenses: [
        { id: 'E01', date: d, project: P1, category: 'পরিবহন', note: 'সিমেন্ট ট্রাক ভাড়া', amount: 12000 },
        { id: 'E02', date: d, project: P2, category: 'শ্রমিক খাবার', note: 'সাইট খাবার', amount: 6500 },
        { id: 'E03', date: d, project: P3, category: 'যন্ত্রপাতি', note: 'ড্রিল মেরামত', amount: 3500 }
      ],
      settings: { company: 'Movra Building Contractor', phone: '01XXXXXXXXX', address: 'Bangladesh', license: 'Contractor License No.' }
    };
  })());

  // ---- Storage: business database and preferences ----

  // The stored database laid member by member over a copy of the demo set; unreadable storage gives the demo set.
  function load() {
    try {
      const stored = JSON.parse(localStorage.getItem(DBKEY) ?? '{}');
      return Object.assign(clone(SAMPLE), stored);
    } catch (e) {
      return clone(SAMPLE);
    }
  }

  // Writes the whole database as compact JSON. When the browser refuses (storage full), db keeps the
  // change in memory, the stored copy stays as it was, the user is told unless `quiet`, and the result
  // is false: a caller keeps its form open then.
  function saveDB(quiet) {
    try {
      localStorage.setItem(DBKEY, JSON.stringify(db));
      return true;
    } catch (e) {
      if (!quiet) alert(SAVE_FAILED);
      return false;
    }
  }

  // Stores a preference; a refusal leaves the preference unsaved and the page running.
  function storePref(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (e) { /* storage full: the setting holds for this page only */ }
  }

  function projectName(p) {
    return lang === 'bn' ? p.nameBn : p.nameEn;
  }

  function activeProjects() {
    return db.projects.filter(p => toNum(p.progress) < 100);
  }

  function lowMaterials() {
    return db.materials.filter(m => toNum(m.qty) <= num(m.min));
  }

  // ---- Translation ----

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
      laborCost: 'শ্রমিক ব্যয়', expenseCost: 'অন্যান্য খরচ', print: 'প্রিন্ট'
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
      laborCost: 'Labor Cost', expenseCost: 'Other Expense', print: 'Print'
    }
  };

  const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);

  function tr(key) {
    const table = own(T, lang) ? T[lang] : T.bn;
    return own(table, key) ? table[key] : key;
  }

  function bx(bn, en) {
    return lang === 'bn' ? bn : en;
  }

  // ---- Shell: navigation, drawing, handler binding, modal, theme, clock ----

  const navs = [
    ['dashboard', '▦'], ['projects', '▧'], ['clients', '♙'], ['estimates', '▤'], ['materials', '◫'],
    ['purchase', '⇩'], ['workers', '♟'], ['suppliers', '♜'], ['payments', '৳'], ['expenses', '−'],
    ['reports', '▥'], ['backup', '↻'], ['settings', '⚙']
  ];

  function setLang(l) {
    lang = l;
    storePref(LANGKEY, l);
    $$('[data-lang]').forEach(b => b.classList.toggle('active', b.dataset.lang === l));
    $('#logoutBtn').textContent = tr('logout');
    $('#navTitle').textContent = tr('menu');
    signInTexts();
    renderNav();
    render();
  }

  function renderNav() {
    const low = lowMaterials().length;
    $('#nav').innerHTML = navs.map(([id, glyph]) =>
      `<button type="button" class="navbtn${id === page ? ' active' : ''}" data-page="${id}">` +
      `<span class="ico">${glyph}</span><span>${esc(tr(id))}</span>` +
      (id === 'materials' && low ? `<span class="badge">${low}</span>` : '') +
      '</button>').join('');
    $$('#nav .navbtn').forEach(b => {
      b.onclick = () => {
        page = b.dataset.page;
        renderNav();
        render();
        $('#sidebar').classList.remove('show');
      };
    });
  }

  function render() {
    $('#main').innerHTML = PAGES[page]();
    bindPage();
  }

  // Element selector, event, handler; each handler is the element's single one for that event.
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
    ['#saveSettings', 'click', () => saveSettings()],
    ['#printEstimate', 'click', () => printEstimate()]
  ];

  function bindPage() {
    BINDINGS.forEach(([sel, event, handler]) => $$(sel).forEach(el => { el['on' + event] = handler; }));
  }

  function pageHead(title, sub, actions = '') {
    return `<div class="pagehead"><div><h2>${title}</h2><p>${sub}</p></div><div class="toolbar">${actions}</div></div>`;
  }

  function stat(label, value, sub = '') {
    return `<div class="stat"><div class="label">${label}</div><div class="value">${value}</div><div class="sub">${sub}</div></div>`;
  }

  // Shows one modal at a time; it closes only through its own buttons.
  function modal(html) {
    $('#modalRoot').innerHTML = `<div class="modalback"><div class="modal">${html}</div></div>`;
    const close = $('#modalRoot .close');
    if (close) close.onclick = closeModal;
  }

  function closeModal() {
    $('#modalRoot').innerHTML = '';
  }

  function toggleTheme() {
    const light = document.body.classList.toggle('light');
    storePref(THEMEKEY, light ? 'light' : 'dark');
  }

  function tick() {
    $('#clock').textContent = new Date().toLocaleTimeString(lang === 'bn' ? 'bn-BD' : 'en-US',
      { hour: '2-digit', minute: '2-digit', second: '2-digit' });
  }

  // ---- Pages ----

  function dash() {
    return pageHead(tr('dashboard'), bx('কন্ট্রাকশন ব্যবসার আজকের সারসংক্ষেপ', 'Construction business overview'));
  }

  function projects() {
    return pageHead(tr('projects'), bx('প্রজেক্ট ছবি, চুক্তি, অগ্রগতি ও পেমেন্ট ট্র্যাক করুন', 'Track project image, contract, progress and payments'));
  }

  function materials() {
    return pageHead(tr('materials'), bx('নির্মাণসামগ্রীর ছবি, স্টক, দর ও সরবরাহকারী', 'Material images, stock, rates and suppliers'));
  }

  function clients() {
    return pageHead(tr('clients'), bx('ক্লায়েন্ট ও প্রজেক্টভিত্তিক বকেয়া', 'Clients and project dues'));
  }

  function estimates() {
    return pageHead(tr('estimates'), bx('কাজের পরিমাণ, দর ও মোট এস্টিমেট', 'Quantity, rate and estimate'));
  }

  function purchase() {
    return pageHead(tr('purchase'), bx('প্রজেক্টভিত্তিক মালামাল ক্রয়', 'Project material purchases'));
  }

  function workers() {
    return pageHead(tr('workers'), bx('শ্রমিক, উপস্থিতি, দৈনিক মজুরি ও বকেয়া', 'Workers, attendance, daily wages and dues'));
  }

  function suppliers() {
    return pageHead(tr('suppliers'), bx('সরবরাহকারী ও পাওনা', 'Suppliers and payable'));
  }

  function payments() {
    return pageHead(tr('payments'), bx('ক্লায়েন্ট কিস্তি ও সরবরাহকারী/শ্রমিক পেমেন্ট', 'Client receipts and supplier/worker payments'));
  }

  function expenses() {
    return pageHead(tr('expenses'), bx('সাইটভিত্তিক দৈনিক খরচ', 'Daily project expenses'));
  }

  function reports() {
    return pageHead(tr('reports'), bx('প্রজেক্ট, খরচ ও লাভের সারাংশ', 'Project, cost and profit summary'));
  }

  function backup() {
    return pageHead(tr('backup'), bx('লোকাল ব্যবসার ডেটার নিরাপত্তা কপি', 'Backup local business data'));
  }

  function settings() {
    return pageHead(tr('settings'), bx('কন্ট্রাকটার প্রতিষ্ঠানের তথ্য', 'Contractor business information'));
  }

  const PAGES = {
    dashboard: dash, projects, clients, estimates, materials, purchase, workers,
    suppliers, payments, expenses, reports, backup, settings
  };

  // ---- Printing ----

  // ---- Sign-in ----

  // Sets the sign-in page's texts for the current language.
  function signInTexts() {
  }

  // Points the download link at its address and attaches the sign-in page's and logout handlers.
  function bindSignIn() {
  }

  // ---- Offline app ----

  // Attaches the install-prompt handling and the install button.
  function bindInstall() {
  }

  // Registers the service worker where the browser offers one and the page came from a web server.
  function registerWorker() {
  }

  // ---- Start ----

  function start() {
    db = load();
    lang = localStorage.getItem(LANGKEY) ?? 'bn';
    page = 'dashboard';
    bindInstall();
    bindSignIn();
    $('#menuBtn').onclick = () => $('#sidebar').classList.toggle('show');
    $('#themeBtn').onclick = toggleTheme;
    $$('[data-lang]').forEach(b => { b.onclick = () => setLang(b.dataset.lang); });
    setInterval(tick, 1000);
    if (localStorage.getItem(THEMEKEY) === 'light') document.body.classList.add('light');
    if (localStorage.getItem(AUTHKEY)) $('#loginPage').classList.add('hidden');
    setLang(lang);
    registerWorker();
  }

  start();
})();
