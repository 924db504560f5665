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

  const LIMITKEY = 'movra_contractor_storage_limit';
  const BACKUPTIMESKEY = 'movra_contractor_backup_times';

  const SAVE_FAILED = 'Not saved: browser storage is full';

  // The Launcher's local store: pictures and automatic backups in the user's data folder.
  const LOCAL = '/local/';
  const PICTURE_TYPES = { 'image/jpeg': 'jpg', 'image/png': 'png', 'image/webp': 'webp', 'image/gif': 'gif', 'image/bmp': 'bmp' };
  const STORED_PICTURE = /^\/local\/pictures\/[0-9a-f]{64}\.(jpg|jpeg|png|webp|gif|bmp)$/;
  const INLINE_PICTURE = /^data:(image\/[a-z+.-]+);base64,([A-Za-z0-9+/=]*)$/;
  // Without the store, a chosen picture whose data URL is longer is re-encoded as a JPEG this size at most.
  const DATA_URL_MAX = 1000000;
  const SHRUNK_SIDE = 1600;
  const AUTO_BACKUP_DELAY = 3000;
  const NEARLY_FULL = 0.8;
  const MEASURE_FROM = 2000000;

  let db;
  let lang = 'bn';
  let page = 'dashboard';
  // The Launcher's answer to GET /local/status; { store: false } while unknown or without a Launcher.
  let local = { store: false };
  let localAsked = Promise.resolve(local);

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

  // The local calendar date of `when` (now when not given) as YYYY-MM-DD.
  function today(when = new Date()) {
    const two = n => String(n).padStart(2, '0');
    return when.getFullYear() + '-' + two(when.getMonth() + 1) + '-' + two(when.getDate());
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
  // is false: a caller keeps its form open then. A stored database is handed to the automatic backup,
  // and, unless `quiet`, one over NEARLY_FULL of the limit is told once.
  function saveDB(quiet) {
    let text;
    try {
      text = JSON.stringify(db);
      localStorage.setItem(DBKEY, text);
    } catch (e) {
      if (!quiet) alert(SAVE_FAILED);
      return false;
    }
    if (!quiet) warnWhenNearlyFull(text.length);
    scheduleAutoBackup();
    return true;
  }

  // The number of characters that local storage holds for this origin (keys and values), measured once
  // by filling a scratch entry and kept under LIMITKEY; null when it cannot be measured.
  function storageLimit() {
    const kept = Number(localStorage.getItem(LIMITKEY));
    if (kept > 0) return kept;
    const scratch = 'movra_contractor_probe';
    const used = storageUsed() + scratch.length + LIMITKEY.length + 8;
    const fits = n => {
      try {
        localStorage.setItem(scratch, 'x'.repeat(n));
        return true;
      } catch (e) {
        return false;
      }
    };
    let room = 0;
    // Chromium's usual limit first, then a binary search for any other.
    const usual = 5242880 - used;
    if (usual > 0 && fits(usual) && !fits(usual + 1)) room = usual;
    else for (let step = 1 << 24; step >= 1; step >>= 1) if (fits(room + step)) room += step;
    localStorage.removeItem(scratch);
    if (room <= 0) return null;
    const limit = used + room;
    storePref(LIMITKEY, String(limit));
    return limit;
  }

  // Characters held in local storage now, keys and values.
  function storageUsed() {
    let n = 0;
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      n += key.length + (localStorage.getItem(key) || '').length;
    }
    return n;
  }

  // The first save of a page's life that leaves the database over NEARLY_FULL of the limit tells the user.
  let warnedFull = false;

  function warnWhenNearlyFull(length) {
    if (warnedFull) return;
    // Measured only once a database is large enough to come near any browser's limit.
    const limit = Number(localStorage.getItem(LIMITKEY)) || (length > MEASURE_FROM ? storageLimit() : 0);
    if (!(limit > 0) || length + DBKEY.length <= NEARLY_FULL * limit) return;
    warnedFull = true;
    alert(`Browser storage is ${Math.round(100 * (length + DBKEY.length) / limit)}% full. Download a backup; ` +
      'large pictures may no longer fit.');
  }

  // When the last automatic and downloaded backups were made: { auto, download } as ISO times.
  function backupTimes() {
    try {
      const times = JSON.parse(localStorage.getItem(BACKUPTIMESKEY));
      return times !== null && typeof times === 'object' ? times : {};
    } catch (e) {
      return {};
    }
  }

  function noteBackup(kind) {
    storePref(BACKUPTIMESKEY, JSON.stringify(Object.assign(backupTimes(), { [kind]: new Date().toISOString() })));
  }

  // ---- Storage: the Launcher's local store ----

  // Asks the Launcher whether its store works; any failure means the page runs without it.
  async function askLocal() {
    try {
      const res = await fetch(LOCAL + 'status', { cache: 'no-store' });
      const status = res.ok ? await res.json() : null;
      local = status !== null && typeof status === 'object' && status.store === true ? status : { store: false };
    } catch (e) {
      local = { store: false };
    }
    return local;
  }

  function localWrite(path, body, type) {
    return fetch(LOCAL + path, {
      method: 'PUT',
      headers: { 'X-Movra-Local': '1', 'Content-Type': type },
      body
    });
  }

  // Error texts for the store's refusals of a picture.
  function pictureRefusal(status) {
    if (status === 507) return 'Picture not saved: the disk is full';
    if (status === 413) return 'Picture not saved: it is larger than 25 MB';
    return 'Picture not saved: the data folder did not accept it';
  }

  const TYPE_REFUSED = 'Picture not saved: choose a JPEG, PNG, WebP, GIF or BMP picture';

  // Writes the picture's bytes to the store under their SHA-256 name and resolves with the path that
  // shows it; rejects with an Error whose message tells the user why not.
  async function storePicture(bytes, type) {
    const ext = own(PICTURE_TYPES, type) ? PICTURE_TYPES[type] : null;
    if (!ext) throw new Error(TYPE_REFUSED);
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    const name = Array.from(digest, b => b.toString(16).padStart(2, '0')).join('') + '.' + ext;
    let res;
    try {
      res = await localWrite('pictures/' + name, bytes, type);
    } catch (e) {
      throw new Error('Picture not saved: the application is not answering');
    }
    if (!res.ok) throw new Error(pictureRefusal(res.status));
    return LOCAL + 'pictures/' + name;
  }

  // The bytes and type of an inline picture (a base64 data URL), or null for any other text.
  function inlineBytes(image) {
    const m = typeof image === 'string' && image.length > 5 && image.startsWith('data:') ? INLINE_PICTURE.exec(image) : null;
    if (!m) return null;
    try {
      const raw = atob(m[2]);
      const bytes = new Uint8Array(raw.length);
      for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
      return { bytes, type: m[1] };
    } catch (e) {
      return null;
    }
  }

  // The records that carry a picture: projects and materials.
  function pictured(value) {
    return ['projects', 'materials'].flatMap(key => (Array.isArray(value[key]) ? value[key] : []))
      .filter(r => r !== null && typeof r === 'object');
  }

  // Moves the inline pictures of `value` into the store: each record's picture becomes the stored path
  // only after its file was written; a picture the store refuses stays inline. Resolves with the number
  // moved.
  async function moveInlinePictures(value) {
    const paths = new Map();
    for (const r of pictured(value)) {
      const inline = inlineBytes(r.image);
      if (!inline || paths.has(r.image) || !own(PICTURE_TYPES, inline.type)) continue;
      try {
        paths.set(r.image, await storePicture(inline.bytes, inline.type));
      } catch (e) { /* stays inline */ }
    }
    let moved = 0;
    for (const r of pictured(value)) {
      if (paths.has(r.image)) {
        r.image = paths.get(r.image);
        moved++;
      }
    }
    return moved;
  }

  // At start, a stored database with inline pictures moves them into the store once. The database may
  // change meanwhile (this or another window), so the paths are laid over the current one.
  async function migrateInlinePictures() {
    const found = pictured(db).filter(r => inlineBytes(r.image));
    if (!found.length) return;
    const copy = { projects: found.map(r => ({ image: r.image })) };
    await moveInlinePictures(copy);
    const paths = new Map(found.map((r, i) => [r.image, copy.projects[i].image]));
    let moved = 0;
    for (const r of pictured(db)) {
      const path = paths.get(r.image);
      if (path && path !== r.image) {
        r.image = path;
        moved++;
      }
    }
    if (moved && saveDB(true)) render();
  }

  // Hands the stored database to the Launcher a few seconds after the last save of a burst.
  let autoBackupTimer = 0;

  function scheduleAutoBackup() {
    if (!local.store) return;
    clearTimeout(autoBackupTimer);
    autoBackupTimer = setTimeout(autoBackup, AUTO_BACKUP_DELAY);
  }

  async function autoBackup() {
    const text = localStorage.getItem(DBKEY);
    if (text === null || !local.store) return;
    try {
      const res = await localWrite('backups/auto', text, 'application/json');
      if (res.ok) noteBackup('auto');
    } catch (e) { /* the next save tries again */ }
  }

  // The Launcher's automatic backups, newest date first: [{ name, size, modified }]; empty when unavailable.
  async function autoBackups() {
    if (!local.store) return [];
    try {
      const res = await fetch(LOCAL + 'backups/', { cache: 'no-store' });
      const list = res.ok ? await res.json() : [];
      if (!Array.isArray(list)) return [];
      return list.filter(b => b && typeof b.name === 'string' && /^auto-\d{4}-\d{2}-\d{2}\.json$/.test(b.name))
        .sort((a, b) => (a.name < b.name ? 1 : a.name > b.name ? -1 : 0));
    } catch (e) {
      return [];
    }
  }

  // The date of an automatic backup, from its name auto-YYYY-MM-DD.json.
  function backupDate(name) {
    return name.slice(5, 15);
  }

  // Stores a preference; a refusal leaves the preference unsaved and the page running.
  function storePref(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (e) { /* storage full: the setting holds for this page only */ }
  }

  // The history of corrections: a member beyond the ten, a list of entries, oldest first. Each entry holds
  // the moment (ISO time), the action ("edit" or "delete"), the collection, the record's id, the record
  // before and, for an edit, the record after. A database without it has an empty history.
  function historyEntries() {
    return Array.isArray(db.history) ? db.history : [];
  }

  function historyEntry(action, collection, before, after) {
    const entry = { time: new Date().toISOString(), action, collection, id: before.id, before: clone(before) };
    if (after) entry.after = clone(after);
    return entry;
  }

  // Appends `entries` to the history and saves. When storage refuses, `undo` puts the records back, the
  // history is put back as it was and the result is false.
  function saveWithHistory(entries, undo) {
    const had = own(db, 'history');
    const history = db.history;
    if (entries.length) db.history = historyEntries().concat(entries);
    if (saveDB()) return true;
    undo();
    if (had) db.history = history; else delete db.history;
    return false;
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
      laborCost: 'শ্রমিক ব্যয়', expenseCost: 'অন্যান্য খরচ', print: 'প্রিন্ট',
      history: 'সংশোধনের ইতিহাস', exportCsv: 'CSV ডাউনলোড', periodAll: 'সব তারিখ', periodThis: 'এই মাস',
      periodLast: 'গত মাস', periodMonth: 'নির্দিষ্ট মাস', periodRange: 'তারিখ থেকে তারিখ', from: 'শুরুর তারিখ',
      to: 'শেষ তারিখ', edited: 'সংশোধন', deleted: 'মুছে ফেলা', noHistory: 'এখনও কোনো সংশোধন বা মুছে ফেলা হয়নি',
      field: 'তথ্য', before: 'আগে', after: 'পরে', receipts: 'গ্রহণ', payouts: 'প্রদান',
      inventoryValue: 'স্টক মূল্য',
      browserStorage: 'ব্রাউজারের স্টোরেজ', database: 'ডেটাবেস', lastAutoBackup: 'শেষ স্বয়ংক্রিয় ব্যাকআপ',
      lastDownload: 'শেষ ডাউনলোড করা ব্যাকআপ', never: 'এখনো হয়নি', autoBackups: 'স্বয়ংক্রিয় ব্যাকআপ',
      dataFolder: 'ডেটা ফোল্ডার', size: 'আকার', restoreThis: 'রিস্টোর', loading: 'লোড হচ্ছে...',
      autoBackupsNone: 'স্বয়ংক্রিয় ব্যাকআপ শুধু ডেস্কটপ অ্যাপে হয়; এখানে নিয়মিত ব্যাকআপ ডাউনলোড করুন।',
      autoBackupsEmpty: 'এখনো কোনো স্বয়ংক্রিয় ব্যাকআপ নেই; প্রথম পরিবর্তন সেইভ করার কয়েক সেকেন্ড পরে তৈরি হবে।'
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
      browserStorage: 'Browser Storage', database: 'Database', lastAutoBackup: 'Last automatic backup',
      lastDownload: 'Last downloaded backup', never: 'Not yet', autoBackups: 'Automatic Backups',
      dataFolder: 'Data folder', size: 'Size', restoreThis: 'Restore', loading: 'Loading...',
      autoBackupsNone: 'Automatic backups are made by the desktop app only; download a backup here regularly.',
      autoBackupsEmpty: 'No automatic backup yet; one is made a few seconds after the first saved change.'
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
    fitColumns($('#main'));
    bindPage();
    if (page === 'backup') showAutoBackups();
  }

  // Rows of a record table taken as its sample: enough for typical widths, few enough to lay out at once.
  const SAMPLE_ROWS = 40;

  // Rows per row group (tbody) of a record table. A group outside the window is skipped whole: neither
  // styled, laid out nor painted until scrolled near.
  const GROUP_ROWS = 40;

  // The row groups of a record table from the markup of its rows; a group short of GROUP_ROWS names its
  // row count for its placeholder height. No rows give one empty group.
  function rowGroups(rows) {
    let html = '';
    for (let i = 0; i < rows.length || i === 0; i += GROUP_ROWS) {
      const group = rows.slice(i, i + GROUP_ROWS);
      html += (group.length < GROUP_ROWS ? `<tbody style="--rows:${group.length}">` : '<tbody>') + group.join('') + '</tbody>';
    }
    return html;
  }

  // Puts the row elements `rows` into fresh row groups of `table` in place of its groups.
  function regroupRows(table, rows) {
    const groups = [];
    for (let i = 0; i < rows.length || i === 0; i += GROUP_ROWS) {
      const group = document.createElement('tbody');
      group.append(...rows.slice(i, i + GROUP_ROWS));
      if (group.rows.length < GROUP_ROWS) group.style.setProperty('--rows', group.rows.length);
      groups.push(group);
    }
    Array.from(table.tBodies).forEach(b => b.remove());
    table.append(...groups);
  }

  // Sets the column widths of the record tables (class `rows`) in `root`, whose rows are laid out each on
  // its own. A copy of the header and the first rows is laid out as a real table, once as narrow as it
  // goes and once as wide as the table: a column's width there is its share of the width, its narrowest
  // its least width. Drawn again at another window width, the columns follow.
  function fitColumns(root) {
    root.querySelectorAll('table.rows').forEach(table => {
      const width = table.getBoundingClientRect().width;
      const sizer = document.createElement('table');
      sizer.className = 'rows sizer';
      const body = document.createElement('tbody');
      body.append(...Array.prototype.slice.call(table.querySelectorAll('tbody > tr'), 0, SAMPLE_ROWS).map(r => r.cloneNode(true)));
      sizer.append(table.tHead.cloneNode(true), body);
      if (table.tFoot) sizer.append(table.tFoot.cloneNode(true));
      table.after(sizer);
      const widths = () => Array.from(sizer.tHead.rows[0].cells, c => c.getBoundingClientRect().width);
      sizer.style.width = 'min-content';
      const least = widths().map(Math.ceil);
      sizer.style.width = width + 'px';
      const used = widths();
      sizer.remove();
      if (!used.some(w => w > 0)) return;
      table.style.setProperty('--cols', least.map((w, i) => `minmax(${w}px, ${Math.max(used[i], 1).toFixed(1)}fr)`).join(' '));
      table.style.setProperty('--min', least.reduce((a, b) => a + b, 0) + 'px');
    });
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

  // Another window of this origin stored the database, the language or the theme: this window follows.
  function followOtherWindow(e) {
    if (e.storageArea !== localStorage) return;
    if (e.key === DBKEY || e.key === null) {
      db = load();
      redrawKeepingInput();
    }
    if ((e.key === LANGKEY || e.key === null) && (e.newValue === 'bn' || e.newValue === 'en') && e.newValue !== lang) setLang(e.newValue);
    if (e.key === THEMEKEY || e.key === null) document.body.classList.toggle('light', localStorage.getItem(THEMEKEY) === 'light');
  }

  // Draws the navigation and the current page again; fields of the page that the user has changed keep
  // their text (and run their input handlers again, so a search narrows the fresh list), and the focus
  // stays. Editors and forms in the modal host are not touched.
  function redrawKeepingInput() {
    const changed = el => (el.tagName === 'SELECT'
      ? Array.from(el.options).some(o => o.selected !== o.defaultSelected)
      : el.value !== el.defaultValue);
    const typed = $$('#main input:not([type=file]), #main select, #main textarea')
      .filter(el => el.id && changed(el)).map(el => [el.id, el.value]);
    const focused = document.activeElement;
    const focusId = focused && $('#main').contains(focused) ? focused.id : '';
    const caret = focusId && typeof focused.selectionStart === 'number' ? [focused.selectionStart, focused.selectionEnd] : null;
    renderNav();
    render();
    for (const [id, value] of typed) {
      const el = document.getElementById(id);
      if (!el) continue;
      el.value = value;
      el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input'));
    }
    const again = focusId && document.getElementById(focusId);
    if (again) {
      again.focus();
      if (caret) try { again.setSelectionRange(caret[0], caret[1]); } catch (err) { /* a field without a caret */ }
    }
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

  // The sum of the numeric values that `f` gives for each record, in stored order.
  function sumOf(list, f) {
    return list.reduce((s, r) => s + num(f(r)), 0);
  }

  // A field shown as stored, escaped: texts as they are, numbers in plain decimal form, a missing field empty.
  function shown(v) {
    if (typeof v !== 'number') return esc(v);
    const s = String(v);
    return s.includes('e') ? v.toLocaleString('en-US', { useGrouping: false, maximumFractionDigits: 20 }) : s;
  }

  // An alert row: an optional picture, then the bold title and the small line (both markup).
  function alertRow(title, line, image) {
    return '<div class="alert">' + (image === undefined ? '' : `<img src="${esc(image)}" alt="">`) +
      `<div><b>${title}</b><small>${line}</small></div></div>`;
  }

  function dash() {
    const contract = sumOf(db.projects, p => p.contract);
    const received = sumOf(db.projects, p => p.received);
    const due = contract - received;
    const day = today();
    const spent = sumOf(db.expenses.filter(e => e.date === day), e => e.amount);
    const active = activeProjects().length;

    const low = lowMaterials().slice(0, 6).map(m =>
      alertRow(esc(bx(m.nameBn, m.nameEn)), `${shown(m.qty)} ${shown(m.unit)} • ${esc(tr('minStock'))}: ${shown(m.min)}`, m.image));
    const recent = db.payments.slice(-4).reverse().map(p =>
      alertRow(esc(p.party), `${shown(p.type)} • ${money(p.amount)} • ${shown(p.project)}`));

    return pageHead(esc(tr('dashboard')), bx('কন্ট্রাকশন ব্যবসার আজকের সারসংক্ষেপ', 'Construction business overview')) +
      '<div class="cards">' +
      stat(esc(tr('activeProjects')), active, bx('চলমান সাইট', 'running sites')) +
      stat(esc(tr('totalContract')), money(contract), db.projects.length + ' ' + bx('প্রজেক্ট', 'projects')) +
      stat(esc(tr('totalReceived')), money(received), bx('ক্লায়েন্ট পেমেন্ট', 'client payments')) +
      stat(esc(tr('clientDue')), money(due), bx('আদায়যোগ্য', 'receivable')) +
      stat(esc(tr('todayExpense')), money(spent), esc(day)) +
      '</div><div class="grid2">' +
      `<div class="panel"><h3>${esc(tr('projects'))}</h3>${projectCards(db.projects.slice(0, 3))}</div>` +
      `<div class="panel"><h3>${esc(tr('lowStock'))}</h3><div class="alerts">` +
      (low.length ? low.join('') : `<div class="notice">${bx('কম স্টক নেই', 'No low stock')}</div>`) +
      `</div><h3 style="margin-top:15px">${esc(tr('recentPayments'))}</h3>` +
      `<div class="alerts">${recent.join('')}</div></div>` +
      '</div>';
  }

  // The card grid of `list` (all projects when not given), in list order.
  function projectCards(list = db.projects) {
    return '<div class="project-grid">' + list.map(p => {
      const bar = Math.min(Math.max(num(p.progress), 0), 100);
      const id = esc(p.id);
      return '<div class="project-card">' +
        `<img src="${esc(p.image)}" alt="">` +
        '<div class="body">' +
        `<h4>${esc(projectName(p))}</h4>` +
        `<p>${shown(p.client)} • ${shown(p.location)}</p>` +
        `<div class="progress"><i style="width:${bar}%"></i></div>` +
        `<p><b>${esc(tr('progress'))}:</b> ${shown(p.progress)}% • <b>${esc(tr('contract'))}:</b> ${money(p.contract)}</p>` +
        `<p><b>${esc(tr('due'))}:</b> ${money(num(p.contract) - num(p.received))}</p>` +
        '<div class="toolbar" style="margin:8px 0 0">' +
        `<button type="button" class="ghost editproject" data-id="${id}">${esc(tr('edit'))}</button>` +
        `<button type="button" class="danger delproject" data-id="${id}">${esc(tr('delete'))}</button>` +
        '</div></div></div>';
    }).join('') + '</div>';
  }

  function projects() {
    return pageHead(esc(tr('projects')), bx('প্রজেক্ট ছবি, চুক্তি, অগ্রগতি ও পেমেন্ট ট্র্যাক করুন', 'Track project image, contract, progress and payments'),
      `<button type="button" id="addProject" class="primary">＋ ${esc(tr('addProject'))}</button>` + tableTools()) +
      '<div class="panel"><div class="toolbar">' +
      `<input id="projectSearch" class="search" type="text" placeholder="${esc(tr('search'))}">` +
      `</div>${projectCards()}</div>`;
  }

  // Narrows the card grid beside the search field; the field keeps its text and focus.
  function filterProjects() {
    const field = $('#projectSearch');
    field.closest('.panel').querySelector('.project-grid').outerHTML = projectCards(shownProjects());
    bindPage();
  }

  // The projects that the search field lets through, in stored order.
  function shownProjects() {
    const q = $('#projectSearch').value.toLowerCase();
    return db.projects.filter(p => [p.nameBn, p.nameEn, p.client, p.location].join(' ').toLowerCase().includes(q));
  }

  // Editor parts shared by the project and material editors.
  function editorHead(title) {
    return `<div class="modalhead"><h3>${esc(title)}</h3><button type="button" class="close">×</button></div>`;
  }

  function editorField(label, id, type, value, attrs = '') {
    return `<div class="field"><label for="${id}">${esc(label)}</label>` +
      `<input id="${id}" type="${type}" value="${type === 'number' ? shown(value) : esc(value)}"${attrs}></div>`;
  }

  function pictureField(label, inputId, previewId, image) {
    return `<div class="field"><label for="${inputId}">${esc(label)}</label>` +
      `<input id="${inputId}" type="file" accept="image/*">` +
      `<img id="${previewId}" class="previewimg" src="${esc(image)}" alt=""></div>`;
  }

  function editorButtons() {
    return '<div class="toolbar" style="margin-top:14px">' +
      `<button type="submit" class="primary">${esc(tr('save'))}</button>` +
      `<button type="button" class="ghost close2">${esc(tr('cancel'))}</button></div>`;
  }

  // The editor's working copy of its picture, first `image`. A file chosen in `input` becomes the picture
  // value (pictureValue); once it is ready it becomes the copy and shows in `preview`. A result that ends
  // after the editor has closed, or after a later choice, is dropped; a Save before it keeps the old copy.
  function pictureChooser(input, preview, image) {
    const pic = { image };
    let reads = 0;
    input.onchange = async () => {
      const file = input.files[0];
      if (!file) return;
      const mine = ++reads;
      const current = () => mine === reads && input.isConnected;
      try {
        const value = await pictureValue(file);
        if (!current()) return;
        pic.image = value;
        preview.src = value;
      } catch (e) {
        if (current()) alert(e.message);
      }
    };
    return pic;
  }

  const UNREADABLE = 'Picture could not be read';

  // The value a chosen picture file is stored as: with the Launcher's store, the path of its bytes in the
  // store; without it, its data URL, or a JPEG of at most SHRUNK_SIDE pixels when that is too long.
  async function pictureValue(file) {
    if ((await localAsked).store) {
      if (!own(PICTURE_TYPES, file.type)) throw new Error(TYPE_REFUSED);
      let bytes;
      try {
        bytes = await file.arrayBuffer();
      } catch (e) {
        throw new Error(UNREADABLE);
      }
      return storePicture(bytes, file.type);
    }
    const url = await new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.onerror = () => reject(new Error(UNREADABLE));
      reader.readAsDataURL(file);
    });
    if (url.length <= DATA_URL_MAX) return url;
    return (await shrunkPicture(file)) || url;
  }

  // The picture redrawn as a JPEG whose longer side is at most SHRUNK_SIDE pixels and whose data URL fits
  // DATA_URL_MAX, lowering the quality as needed; null when the browser cannot draw the file.
  async function shrunkPicture(file) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(file);
    } catch (e) {
      return null;
    }
    const scale = Math.min(1, SHRUNK_SIDE / Math.max(bitmap.width, bitmap.height));
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(bitmap.width * scale));
    canvas.height = Math.max(1, Math.round(bitmap.height * scale));
    const ctx = canvas.getContext('2d');
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.drawImage(bitmap, 0, 0, canvas.width, canvas.height);
    bitmap.close();
    let url = '';
    for (const quality of [0.85, 0.7, 0.5, 0.3]) {
      url = canvas.toDataURL('image/jpeg', quality);
      if (url.length <= DATA_URL_MAX) break;
    }
    return url;
  }

  // Puts `rec` in place of the first record of db[member] with its id, or appends it, then saves. When
  // storage refuses, the list is put back as it was and the result is false: the editor stays open.
  function storeRecord(member, rec) {
    const before = db[member];
    const list = before.slice();
    const at = list.findIndex(r => r.id === rec.id);
    if (at < 0) list.push(rec); else list[at] = rec;
    db[member] = list;
    if (saveDB()) return true;
    db[member] = before;
    return false;
  }

  // Removes every record of db[member] with the id, writes one history entry per removed record, then
  // saves; a refused save puts the records and the history back.
  function dropRecords(member, id) {
    const before = db[member];
    const gone = before.filter(r => r.id === id);
    db[member] = before.filter(r => r.id !== id);
    return saveWithHistory(gone.map(r => historyEntry('delete', member, r)), () => { db[member] = before; });
  }

  function projectModal(p) {
    const rec = p || {
      id: 'PRJ-' + Date.now(), nameBn: '', nameEn: '', client: '', phone: '', location: '',
      contract: 0, received: 0, start: today(), end: '', progress: 0, status: 'চলমান',
      image: 'assets/project-house.svg', note: ''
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
      pictureField(tr('image'), 'primg', 'prprev', rec.image) +
      '</div>' + editorButtons() + '</form>');
    const pic = pictureChooser($('#primg'), $('#prprev'), rec.image);
    $('#projectForm .close2').onclick = closeModal;
    $('#projectForm').onsubmit = e => {
      e.preventDefault();
      const text = id => $('#' + id).value;
      const saved = Object.assign({}, rec, {
        nameBn: text('prbn'), nameEn: text('pren'), client: text('prclient'), phone: text('prphone'),
        location: text('prloc'), contract: num(text('prcontract')), received: num(text('prreceived')),
        start: text('prstart'), end: text('prend'), progress: num(text('prprogress')),
        status: text('prstatus'), note: text('prnote'), image: pic.image
      });
      if (!storeRecord('projects', saved)) return;
      closeModal();
      renderNav();
      render();
    };
  }

  function deleteProject(id) {
    if (!confirm('Delete project?')) return;
    if (dropRecords('projects', id)) render();
  }

  // Material categories: key → [Bengali, English], in list order.
  const cats = {
    structure: ['স্ট্রাকচার', 'Structure'],
    finish: ['ফিনিশিং', 'Finishing'],
    electric: ['ইলেক্ট্রিক', 'Electrical'],
    plumbing: ['প্লাম্বিং', 'Plumbing'],
    other: ['অন্যান্য', 'Other']
  };

  // The category's name in the current language; an unknown key is shown as itself.
  function catName(k) {
    return own(cats, k) ? bx(cats[k][0], cats[k][1]) : k;
  }

  function catOptions() {
    return Object.keys(cats).map(k => `<option value="${k}">${esc(catName(k))}</option>`).join('');
  }

  // The material table of `list` (all materials when not given). Its mark reads the rule as it stands:
  // a missing `min` gives no number, so it never marks low.
  function materialTable(list = db.materials) {
    const heads = ['image', 'name', 'category', 'supplier', 'qty', 'buy', 'rate', 'action'];
    return '<div class="tablewrap"><table class="rows"><thead><tr>' +
      heads.map(h => `<th>${esc(tr(h))}</th>`).join('') + '</tr></thead>' +
      rowGroups(list.map(m => {
        const id = esc(m.id);
        const low = toNum(m.qty) <= toNum(m.min);
        return '<tr>' +
          `<td><img class="material-photo" src="${esc(m.image)}" alt=""></td>` +
          `<td><b>${esc(bx(m.nameBn, m.nameEn))}</b><br><small>${shown(m.note)}</small></td>` +
          `<td>${esc(catName(m.category))}</td>` +
          `<td>${shown(m.supplier)}</td>` +
          `<td><span class="status ${low ? 'low' : 'ok'}">${shown(m.qty)} ${shown(m.unit)}</span></td>` +
          `<td>${money(m.buy)}</td>` +
          `<td>${money(m.rate)}</td>` +
          `<td><button type="button" class="ghost editmaterial" data-id="${id}">${esc(tr('edit'))}</button> ` +
          `<button type="button" class="danger delmaterial" data-id="${id}">${esc(tr('delete'))}</button></td>` +
          '</tr>';
      })) + '</table></div>';
  }

  function materials() {
    return pageHead(esc(tr('materials')), bx('নির্মাণসামগ্রীর ছবি, স্টক, দর ও সরবরাহকারী', 'Material images, stock, rates and suppliers'),
      `<button type="button" id="addMaterial" class="primary">＋ ${esc(tr('addMaterial'))}</button>` + tableTools()) +
      '<div class="panel"><div class="toolbar">' +
      `<input id="materialSearch" class="search" type="text" placeholder="${esc(tr('search'))}">` +
      `<select id="catFilter" class="search" style="max-width:180px"><option value="">${bx('সব ক্যাটাগরি', 'All Categories')}</option>${catOptions()}</select>` +
      `</div><div id="materialTable">${materialTable()}</div></div>`;
  }

  // The rows of the material table as the page drew them, one per material in list order, and the table
  // that held them: narrowing takes rows out of that table, widening puts the same rows back.
  let materialRows = { table: null, rows: [] };

  // Narrows the table by the search text and the category together; both controls keep their values.
  // The rows keep their buttons' handlers, so nothing is drawn or bound again.
  function filterMaterials() {
    const kept = new Set(shownMaterials());
    const table = $('#materialTable table');
    if (materialRows.table !== table) materialRows = { table, rows: Array.from(table.querySelectorAll('tbody > tr')) };
    regroupRows(table, materialRows.rows.filter((r, i) => kept.has(db.materials[i])));
  }

  // The materials that the search text and the category let through, in stored order.
  function shownMaterials() {
    const q = $('#materialSearch').value.toLowerCase();
    const cat = $('#catFilter').value;
    return db.materials.filter(m => (!cat || m.category === cat) &&
      [m.nameBn, m.nameEn, m.supplier, m.note].join(' ').toLowerCase().includes(q));
  }

  function materialModal(m) {
    const rec = m || {
      id: 'M' + Date.now(), category: 'structure', nameBn: '', nameEn: '', unit: 'পিস', qty: 0, min: 5,
      buy: 0, rate: 0, supplier: '', image: 'assets/cement.svg', note: ''
    };
    modal(editorHead(rec.nameBn ? tr('edit') : tr('addMaterial')) +
      '<form id="materialForm"><div class="formgrid">' +
      editorField('বাংলা নাম', 'mbn', 'text', rec.nameBn, ' required') +
      editorField('English Name', 'men', 'text', rec.nameEn, ' required') +
      `<div class="field"><label for="mcat">${esc(tr('category'))}</label><select id="mcat">${catOptions()}</select></div>` +
      editorField(tr('supplier'), 'msupplier', 'text', rec.supplier) +
      editorField(tr('unit'), 'munit', 'text', rec.unit) +
      editorField(tr('qty'), 'mqty', 'number', rec.qty) +
      editorField(tr('minStock'), 'mmin', 'number', rec.min) +
      editorField(tr('buy'), 'mbuy', 'number', rec.buy) +
      editorField(tr('rate'), 'mrate', 'number', rec.rate) +
      editorField(tr('note'), 'mnote', 'text', rec.note) +
      pictureField(tr('image'), 'mimg', 'mprev', rec.image) +
      '</div>' + editorButtons() + '</form>');
    // An unknown key leaves the list without a choice, so saving stores an empty category.
    $('#mcat').value = own(cats, rec.category) ? rec.category : '';
    const pic = pictureChooser($('#mimg'), $('#mprev'), rec.image);
    $('#materialForm .close2').onclick = closeModal;
    $('#materialForm').onsubmit = e => {
      e.preventDefault();
      const text = id => $('#' + id).value;
      const saved = Object.assign({}, rec, {
        nameBn: text('mbn'), nameEn: text('men'), category: text('mcat'), supplier: text('msupplier'),
        unit: text('munit'), qty: num(text('mqty')), min: num(text('mmin')), buy: num(text('mbuy')),
        rate: num(text('mrate')), note: text('mnote'), image: pic.image
      });
      if (!storeRecord('materials', saved)) return;
      closeModal();
      renderNav();
      render();
    };
  }

  function deleteMaterial(id) {
    if (!confirm('Delete material?')) return;
    if (!dropRecords('materials', id)) return;
    renderNav();
    render();
  }

  // Field definitions of the quick-add form, per collection: field key and input type, in form order.
  const defs = {
    clients: [['name', 'text'], ['phone', 'text'], ['address', 'text'], ['project', 'text'],
      ['contract', 'number'], ['paid', 'number'], ['due', 'number']],
    estimates: [['project', 'text'], ['item', 'text'], ['unit', 'text'], ['qty', 'number'], ['rate', 'number']],
    purchases: [['project', 'text'], ['supplier', 'text'], ['material', 'text'], ['qty', 'number'],
      ['unit', 'text'], ['rate', 'number'], ['paid', 'number']],
    workers: [['name', 'text'], ['phone', 'text'], ['role', 'text'], ['project', 'text'],
      ['daily', 'number'], ['present', 'number'], ['paid', 'number'], ['due', 'number']],
    suppliers: [['name', 'text'], ['phone', 'text'], ['category', 'text'], ['due', 'number']],
    payments: [['project', 'text'], ['type', 'text'], ['party', 'text'], ['amount', 'number'],
      ['method', 'text'], ['note', 'text']],
    expenses: [['project', 'text'], ['category', 'text'], ['note', 'text'], ['amount', 'number']]
  };

  // Collections whose form-made records carry `total`, the product of `qty` and `rate`.
  const TOTALLED = ['estimates', 'purchases'];

  // The payment type that marks a receipt; any other text is a payment made.
  const RECEIPT = 'গ্রহণ';

  // Ledger columns: the header, the cell's markup, the CSV cells as [header, value] pairs and, for money
  // columns, the markup of the totals cell over a list of records.
  function textColumn(head, key) {
    return { head, cell: r => shown(r[key]), csv: [[head, r => r[key]]] };
  }

  function numberColumn(head, key) {
    return { head, cell: r => shown(r[key]), csv: [[head, r => csvNumber(r[key])]] };
  }

  function moneyColumn(head, key, value = r => num(r[key])) {
    return { head, cell: r => money(value(r)), csv: [[head, value]], total: list => money(sumOf(list, value)) };
  }

  // The seven ledger pages: page id → collection, sub-title (Bengali, English) and columns.
  const LEDGERS = {
    clients: {
      type: 'clients', sub: ['ক্লায়েন্ট ও প্রজেক্টভিত্তিক বকেয়া', 'Clients and project dues'],
      columns: () => [
        textColumn(tr('name'), 'name'), textColumn(tr('phone'), 'phone'), textColumn(tr('project'), 'project'),
        moneyColumn(tr('contract'), 'contract'), moneyColumn(tr('paid'), 'paid'), moneyColumn(tr('due'), 'due')
      ]
    },
    estimates: {
      type: 'estimates', sub: ['কাজের পরিমাণ, দর ও মোট এস্টিমেট', 'Quantity, rate and estimate'],
      columns: () => [
        textColumn('ID', 'id'), textColumn(tr('project'), 'project'), textColumn(tr('item'), 'item'),
        numberColumn(tr('qty'), 'qty'), textColumn(tr('unit'), 'unit'), rateColumn(tr('rate'), 'rate'),
        moneyColumn(tr('total'), 'total')
      ]
    },
    purchase: {
      type: 'purchases', sub: ['প্রজেক্টভিত্তিক মালামাল ক্রয়', 'Project material purchases'],
      columns: () => [
        textColumn(tr('date'), 'date'), textColumn(tr('project'), 'project'), textColumn(tr('supplier'), 'supplier'),
        textColumn(tr('item'), 'material'),
        {
          head: tr('qty'), cell: r => shown(r.qty) + ' ' + shown(r.unit),
          csv: [[tr('qty'), r => csvNumber(r.qty)], [tr('unit'), r => r.unit]]
        },
        rateColumn(tr('rate'), 'rate'), moneyColumn(tr('total'), 'total'), moneyColumn(tr('paid'), 'paid'),
        moneyColumn(tr('due'), 'due', r => num(r.total) - num(r.paid))
      ]
    },
    workers: {
      type: 'workers', sub: ['শ্রমিক, উপস্থিতি, দৈনিক মজুরি ও বকেয়া', 'Workers, attendance, daily wages and dues'],
      columns: () => [
        textColumn(tr('date'), 'date'), textColumn(tr('name'), 'name'), textColumn(tr('phone'), 'phone'),
        textColumn(tr('role'), 'role'), textColumn(tr('project'), 'project'), moneyColumn(tr('daily'), 'daily'),
        numberColumn(tr('present'), 'present'), moneyColumn(tr('paid'), 'paid'), moneyColumn(tr('due'), 'due')
      ]
    },
    suppliers: {
      type: 'suppliers', sub: ['সরবরাহকারী ও পাওনা', 'Suppliers and payable'],
      columns: () => [
        textColumn(tr('name'), 'name'), textColumn(tr('phone'), 'phone'), textColumn(tr('category'), 'category'),
        moneyColumn(tr('due'), 'due')
      ]
    },
    payments: {
      type: 'payments', sub: ['ক্লায়েন্ট কিস্তি ও সরবরাহকারী/শ্রমিক পেমেন্ট', 'Client receipts and supplier/worker payments'],
      columns: () => [
        textColumn(tr('date'), 'date'), textColumn(tr('project'), 'project'),
        {
          head: tr('type'), cell: r => `<span class="status ${r.type === RECEIPT ? 'ok' : 'low'}">${esc(r.type)}</span>`,
          csv: [[tr('type'), r => r.type]]
        },
        textColumn(tr('party'), 'party'), paymentAmountColumn(), textColumn(tr('method'), 'method'),
        textColumn(tr('note'), 'note')
      ]
    },
    expenses: {
      type: 'expenses', sub: ['সাইটভিত্তিক দৈনিক খরচ', 'Daily project expenses'],
      columns: () => [
        textColumn(tr('date'), 'date'), textColumn(tr('project'), 'project'), textColumn(tr('category'), 'category'),
        textColumn(tr('note'), 'note'), moneyColumn(tr('amount'), 'amount')
      ]
    }
  };

  // A rate is money per unit: shown as money, exported as a number, never added into a total.
  function rateColumn(head, key) {
    return { head, cell: r => money(r[key]), csv: [[head, r => num(r[key])]] };
  }

  // Payments mix money received and money paid out, so their total shows the two apart.
  function paymentAmountColumn() {
    return Object.assign(moneyColumn(tr('amount'), 'amount'), {
      total: list => `${esc(tr('receipts'))}: ${money(sumOf(list.filter(r => r.type === RECEIPT), r => r.amount))}<br>` +
        `${esc(tr('payouts'))}: ${money(sumOf(list.filter(r => r.type !== RECEIPT), r => r.amount))}`
    });
  }

  function addButton(type) {
    return `<button type="button" class="primary" data-addsimple="${type}">＋ ${esc(tr('add'))}</button>`;
  }

  // The export and history buttons of a table page's head.
  function tableTools() {
    return `<button type="button" id="exportCsv" class="ghost">⇩ ${esc(tr('exportCsv'))}</button>` +
      `<button type="button" id="showHistory" class="ghost">↺ ${esc(tr('history'))}</button>`;
  }

  // A ledger table in stored order. Each row carries its record's place in the list (data-at) and its date
  // (data-date) and ends with the edit and delete buttons; the totals row sums the money columns.
  function recordTable(columns, records) {
    return '<table class="rows"><thead><tr>' + columns.map(c => `<th>${esc(c.head)}</th>`).join('') +
      `<th>${esc(tr('action'))}</th></tr></thead>` +
      rowGroups(records.map((r, at) => `<tr data-at="${at}" data-date="${esc(r.date)}">` +
        columns.map(c => `<td>${c.cell(r)}</td>`).join('') + entryButtons(r) + '</tr>')) +
      `<tfoot>${totalsRow(columns, records)}</tfoot></table>`;
  }

  function entryButtons(r) {
    const id = esc(r.id);
    return '<td class="actions">' +
      `<button type="button" class="ghost editentry" data-id="${id}">${esc(tr('edit'))}</button> ` +
      `<button type="button" class="danger delentry" data-id="${id}">${esc(tr('delete'))}</button></td>`;
  }

  // The totals row over `records`: the word "total" in the first cell, a sum under each money column.
  function totalsRow(columns, records) {
    return '<tr class="totals">' +
      columns.map((c, i) => `<td>${c.total ? c.total(records) : i === 0 ? esc(tr('total')) : ''}</td>`).join('') +
      '<td class="actions"></td></tr>';
  }

  // The search field and the period choice above a ledger table.
  function ledgerFilters() {
    const periods = ['all', 'this', 'last', 'month', 'range'];
    const label = p => tr('period' + p[0].toUpperCase() + p.slice(1));
    return '<div class="toolbar ledgerfilters">' +
      `<input id="ledgerSearch" class="search" type="text" placeholder="${esc(tr('search'))}">` +
      `<select id="ledgerPeriod" class="search period">${periods.map(p => `<option value="${p}">${esc(label(p))}</option>`).join('')}</select>` +
      `<input id="ledgerMonth" class="search period hidden" type="month" aria-label="${esc(tr('periodMonth'))}">` +
      '<span id="ledgerRange" class="daterange hidden">' +
      `<label>${esc(tr('from'))} <input id="ledgerFrom" class="search" type="date"></label>` +
      `<label>${esc(tr('to'))} <input id="ledgerTo" class="search" type="date"></label></span></div>`;
  }

  // A ledger page: head with the add, export and history buttons (and `actions`), the filters, the table
  // and, when given, `foot` under the table inside its panel.
  function ledgerPage(pageId, actions = '', foot = '') {
    const { type, sub } = LEDGERS[pageId];
    const table = recordTable(LEDGERS[pageId].columns(), db[type]);
    return pageHead(esc(tr(pageId)), bx(sub[0], sub[1]), addButton(type) + actions + tableTools()) +
      ledgerFilters() +
      (foot ? `<div class="panel"><div class="tablewrap">${table}</div>${foot}</div>` : `<div class="panel tablewrap">${table}</div>`);
  }

  function clients() {
    return ledgerPage('clients');
  }

  // The sum of the estimate lines' totals: the estimates page's notice and the quotation's grand total.
  function estimateTotal() {
    return db.estimates.reduce((sum, e) => sum + num(e.total), 0);
  }

  function estimates() {
    const print = `<button type="button" id="printEstimate" class="ghost">🖨 ${esc(tr('print'))}</button>`;
    return ledgerPage('estimates', print, `<div class="notice">${esc(tr('total'))}: <b>${money(estimateTotal())}</b></div>`);
  }

  function purchase() {
    return ledgerPage('purchase');
  }

  function workers() {
    return ledgerPage('workers');
  }

  function suppliers() {
    return ledgerPage('suppliers');
  }

  function payments() {
    return ledgerPage('payments');
  }

  function expenses() {
    return ledgerPage('expenses');
  }

  // The rows of the ledger table on the page, in stored order.
  function ledgerRows() {
    return $$('#main tbody tr[data-at]');
  }

  // Each row's search text: the texts of its cells but the buttons, lower-cased, made on first use.
  const rowTexts = new WeakMap();

  function rowText(row) {
    let text = rowTexts.get(row);
    if (text === undefined) {
      text = Array.from(row.cells, c => (c.classList.contains('actions') ? '' : c.textContent)).join('\n').toLowerCase();
      rowTexts.set(row, text);
    }
    return text;
  }

  const DATE_TEXT = /^\d{4}-\d{2}-\d{2}$/;

  // The test that a record's date passes for the chosen period. "all" lets every record through; the
  // others only records dated inside the period. An empty month or range end does not narrow.
  function periodTest() {
    const period = $('#ledgerPeriod').value;
    const now = new Date();
    const inMonth = m => d => DATE_TEXT.test(d) && (!m || d.slice(0, 7) === m);
    if (period === 'this') return inMonth(today(now).slice(0, 7));
    if (period === 'last') return inMonth(today(new Date(now.getFullYear(), now.getMonth() - 1, 1)).slice(0, 7));
    if (period === 'month') return inMonth($('#ledgerMonth').value);
    if (period === 'range') {
      const from = $('#ledgerFrom').value;
      const to = $('#ledgerTo').value;
      return d => DATE_TEXT.test(d) && (!from || d >= from) && (!to || d <= to);
    }
    return () => true;
  }

  // Shows the month field or the two date fields that the period needs, then narrows the table.
  function choosePeriod() {
    const period = $('#ledgerPeriod').value;
    const month = $('#ledgerMonth');
    if (period === 'month' && !month.value) month.value = today().slice(0, 7);
    month.classList.toggle('hidden', period !== 'month');
    $('#ledgerRange').classList.toggle('hidden', period !== 'range');
    filterLedger();
  }

  // Narrows the ledger table by the search text and the period together, hiding rows in place (nothing is
  // drawn again, so the fields keep their text and focus); the totals row follows the rows shown.
  function filterLedger() {
    const q = $('#ledgerSearch').value.toLowerCase();
    const inPeriod = periodTest();
    ledgerRows().forEach(row => row.classList.toggle('hidden', !(rowText(row).includes(q) && inPeriod(row.dataset.date))));
    const foot = $('#main tfoot');
    if (foot) foot.innerHTML = totalsRow(LEDGERS[page].columns(), shownEntries());
  }

  // The records of the rows shown on the ledger page, in stored order.
  function shownEntries() {
    const list = db[LEDGERS[page].type];
    return ledgerRows().filter(row => !row.classList.contains('hidden')).map(row => list[Number(row.dataset.at)]);
  }

  // The record of the ledger row that holds `button`.
  function rowEntry(button) {
    return db[LEDGERS[page].type][Number(button.closest('tr').dataset.at)];
  }

  function editEntry(button) {
    const rec = rowEntry(button);
    if (rec) simpleModal(LEDGERS[page].type, rec);
  }

  // Asks, then removes the record of the row and keeps it in the history.
  function deleteEntry(button) {
    if (!confirm('Delete entry?')) return;
    const type = LEDGERS[page].type;
    const before = db[type];
    const rec = rowEntry(button);
    if (!rec) return;
    db[type] = before.filter(r => r !== rec);
    if (saveWithHistory([historyEntry('delete', type, rec)], () => { db[type] = before; })) render();
  }

  // Opens the quick-add form for the collection `type`, empty with today's date, or filled with `rec` to
  // edit it; a name without definitions gives a form with the date alone. A record without a date may stay
  // without one.
  function simpleModal(type, rec) {
    const fields = own(defs, type) ? defs[type] : [];
    const date = rec ? rec.date : today();
    const dateRequired = !rec || (date != null && date !== '');
    const value = key => (rec ? ` value="${shown(rec[key])}"` : '');
    modal(`<div class="modalhead"><h3>${esc(tr(rec ? 'edit' : 'add'))}</h3><button type="button" class="close">×</button></div>` +
      '<form id="simpleForm"><div class="formgrid">' +
      `<div class="field"><label for="f_date">${esc(tr('date'))}</label>` +
      `<input id="f_date" type="date" value="${esc(date)}"${dateRequired ? ' required' : ''}></div>` +
      fields.map(([key, kind]) => `<div class="field"><label for="f_${key}">${esc(tr(key))}</label>` +
        `<input id="f_${key}" type="${kind}"${value(key)} required></div>`).join('') +
      `</div><button type="submit" class="primary" style="margin-top:12px">${esc(tr('save'))}</button></form>`);
    $('#simpleForm').onsubmit = e => {
      e.preventDefault();
      if (rec) replaceEntry(type, fields, rec); else addRecord(type, fields);
    };
  }

  // The record that the quick-add form describes: `id`, `date`, the form's fields in list order and
  // `total` for estimates and purchases. An edited record `rec` keeps its id, the order of its fields and
  // any fields the form does not hold.
  function formRecord(type, fields, rec) {
    const record = { id: rec ? rec.id : type.slice(0, 3).toUpperCase() + '-' + Date.now() };
    const date = $('#f_date').value;
    if (date || !rec) record.date = date;
    fields.forEach(([key, kind]) => {
      const text = $('#f_' + key).value;
      record[key] = kind === 'number' ? toNum(text) : text;
    });
    if (TOTALLED.includes(type)) record.total = num(record.qty) * num(record.rate);
    return rec ? Object.assign({}, rec, record) : record;
  }

  // Appends the record the quick-add form describes and saves. When storage refuses, the record is taken
  // out again and the form stays open, so a second press of Save adds it once.
  function addRecord(type, fields) {
    const record = formRecord(type, fields);
    const list = db[type];
    list.push(record);
    if (!saveDB()) {
      list.splice(list.lastIndexOf(record), 1);
      return;
    }
    closeModal();
    render();
  }

  // Puts the edited record in place of `rec` (same id, same position) and keeps both in the history. An
  // unchanged record stores nothing; when storage refuses, the form stays open.
  function replaceEntry(type, fields, rec) {
    const before = db[type];
    const at = entryPlace(before, rec);
    const record = formRecord(type, fields, rec);
    if (JSON.stringify(record) !== JSON.stringify(rec)) {
      const list = before.slice();
      if (at >= 0) list[at] = record; else list.push(record);
      db[type] = list;
      if (!saveWithHistory([historyEntry('edit', type, rec, record)], () => { db[type] = before; })) return;
    }
    closeModal();
    render();
  }

  // The place of the edited record `rec` in `list`: the same object, else (the database was taken over from
  // another window while the form was open) the record with its id; -1 when the other window removed it,
  // and the edited record is then added again rather than lost.
  function entryPlace(list, rec) {
    const at = list.indexOf(rec);
    return at >= 0 ? at : list.findIndex(r => isObject(r) && r.id === rec.id);
  }

  // Shows the history of corrections, newest first, each with the fields of the record and, for an edit,
  // the values before and after with the changed fields marked.
  function showHistory() {
    const entries = historyEntries().filter(isObject).reverse();
    modal(editorHead(tr('history')) + '<div id="historyList" class="historylist">' +
      (entries.length ? entries.map(historyItem).join('') : `<div class="notice">${esc(tr('noHistory'))}</div>`) +
      '</div>');
  }

  // Field labels of the history view: the translation of the key where the table has one.
  function fieldLabel(key) {
    const special = {
      id: 'ID', nameBn: 'বাংলা নাম', nameEn: 'English Name', min: tr('minStock'), material: bx('ম্যাটেরিয়াল', 'Material')
    };
    return own(special, key) ? special[key] : tr(key);
  }

  // The page title of a collection: the purchases page is "purchase".
  function collectionLabel(collection) {
    return tr(collection === 'purchases' ? 'purchase' : String(collection));
  }

  // A history moment as the local date and time; a value that is no time is given back as text.
  function momentText(time) {
    const when = new Date(time);
    if (typeof time !== 'string' || Number.isNaN(when.getTime())) return time == null ? '' : String(time);
    return today(when) + ' ' + when.toLocaleTimeString(lang === 'bn' ? 'bn-BD' : 'en-US', { hour: '2-digit', minute: '2-digit' });
  }

  function historyItem(entry) {
    const edit = entry.action === 'edit';
    const before = isObject(entry.before) ? entry.before : {};
    const after = edit && isObject(entry.after) ? entry.after : null;
    const keys = Array.from(new Set(Object.keys(after || {}).concat(Object.keys(before)))).filter(k => k !== 'image');
    const changed = k => after !== null && JSON.stringify(before[k]) !== JSON.stringify(after[k]);
    const heads = after ? [tr('field'), tr('before'), tr('after')] : [tr('field'), tr('before')];
    const cells = list => list.map(v => `<span>${v}</span>`).join('');
    return `<div class="historyentry"><div class="historyhead"><span class="status ${edit ? 'ok' : 'low'}">` +
      `${esc(tr(edit ? 'edited' : 'deleted'))}</span> <b>${esc(collectionLabel(entry.collection))}</b> • ` +
      `${shown(entry.id)} • <small>${esc(momentText(entry.time))}</small></div>` +
      `<div class="diff${after ? ' three' : ''}"><div class="diffrow diffhead">${cells(heads.map(esc))}</div>` +
      keys.map(k => `<div class="diffrow${changed(k) ? ' changed' : ''}">` +
        cells([esc(fieldLabel(k)), shown(before[k])].concat(after ? [shown(after[k])] : [])) + '</div>').join('') +
      '</div></div>';
  }

  // The sums of the numeric values that `f` gives, per `project` text, each added in stored order: one
  // pass over the records instead of one per project.
  function sumsByProject(list, f) {
    const sums = new Map();
    for (const r of list) sums.set(r.project, (sums.get(r.project) || 0) + num(f(r)));
    return sums;
  }

  // Income, costs, profit and stock value; a line per project with its purchases and expenses, matched by
  // the project's exact `nameBn`. The report page and the printed report both show these.
  function reportFigures() {
    const purchaseCost = sumOf(db.purchases, p => p.total);
    const labour = db.workers.reduce((s, w) => s + num(w.daily) * num(w.present), 0);
    const other = sumOf(db.expenses, e => e.amount);
    const received = sumOf(db.projects, p => p.received);
    const profit = received - purchaseCost - labour - other;
    const stock = db.materials.reduce((s, m) => s + num(m.qty) * num(m.buy), 0);
    const bought = sumsByProject(db.purchases, r => r.total);
    const spent = sumsByProject(db.expenses, r => r.amount);
    const lines = db.projects.map(p => {
      const of = sums => (p.nameBn == null ? 0 : sums.get(p.nameBn) || 0);
      return { project: p, bought: of(bought), spent: of(spent) };
    });
    return { purchaseCost, labour, other, received, profit, stock, lines };
  }

  function reports() {
    const { purchaseCost, labour, other, received, profit, stock, lines } = reportFigures();
    const projectLines = lines.map(({ project: p, bought, spent }) =>
      '<div class="alert"><div style="flex:1">' +
      `<b>${esc(projectName(p))}</b><small>${esc(tr('received'))}: ${money(p.received)} • ` +
      `${esc(tr('purchase'))}: ${money(bought)} • ${esc(tr('expenses'))}: ${money(spent)}</small></div>` +
      `<span class="pill">${shown(p.progress)}%</span></div>`);
    const dues = db.clients.map(c => alertRow(esc(c.name), `${shown(c.project)} • ${money(c.due)}`));

    return pageHead(esc(tr('reports')), bx('প্রজেক্ট, খরচ ও লাভের সারাংশ', 'Project, cost and profit summary'),
      `<button type="button" id="printReport" class="ghost">🖨 ${esc(tr('print'))}</button>`) +
      '<div class="cards">' +
      stat(esc(tr('totalReceived')), money(received)) +
      stat(esc(tr('purchaseCost')), money(purchaseCost)) +
      stat(esc(tr('laborCost')), money(labour)) +
      stat(esc(tr('expenseCost')), money(other)) +
      stat(esc(tr('profit')), money(profit)) +
      '</div><div class="grid2">' +
      `<div class="panel"><h3>${bx('প্রজেক্ট লাভ/ব্যয় চিত্র', 'Project financial view')}</h3>` +
      `<div class="alerts">${projectLines.join('')}</div></div>` +
      `<div class="panel"><h3>${esc(tr('materialStock'))}</h3>` +
      `<div class="notice">${bx('বর্তমান ক্রয়মূল্যে স্টক মূল্য', 'Inventory value at purchase rate')}: <b>${money(stock)}</b></div>` +
      `<h3 style="margin-top:15px">${esc(tr('clientDue'))}</h3>` +
      `<div class="alerts">${dues.join('')}</div></div>` +
      '</div>';
  }

  const INVALID_BACKUP = 'Invalid backup file';

  // The nine members that hold lists of records; the tenth, `settings`, is one object.
  const RECORD_LISTS = ['projects', 'materials', 'clients', 'estimates', 'purchases', 'workers', 'suppliers',
    'payments', 'expenses'];

  const isObject = v => v !== null && typeof v === 'object' && !Array.isArray(v);

  function backup() {
    return pageHead(esc(tr('backup')), bx('লোকাল ব্যবসার ডেটার নিরাপত্তা কপি', 'Backup local business data')) +
      '<div class="panel"><div class="toolbar">' +
      `<button type="button" id="backupBtn" class="primary">${esc(tr('downloadBackup'))}</button>` +
      `<label class="ghost filelabel">${esc(tr('restore'))} <input id="restoreFile" type="file" accept="application/json"></label>` +
      '</div><div class="notice">' +
      bx('ব্যাকআপে প্রজেক্ট, ছবি, ম্যাটেরিয়াল, শ্রমিক ও হিসাব থাকবে।', 'Backup includes projects, images, materials, workers and accounts.') +
      '</div></div>' + storagePanel() +
      `<div class="panel stack" id="autoBackups"><h3>${esc(tr('autoBackups'))}</h3>` +
      `<div class="notice">${esc(tr(local.store ? 'loading' : 'autoBackupsNone'))}</div></div>`;
  }

  // How full the browser's store is, and when the last backups were made.
  function storagePanel() {
    const size = (localStorage.getItem(DBKEY) || JSON.stringify(db)).length + DBKEY.length;
    const limit = storageLimit();
    const share = limit ? Math.min(100, Math.round(100 * size / limit)) : 0;
    // Chromium counts two bytes a character.
    const bytes = chars => fileSize(chars * 2);
    const times = backupTimes();
    const when = iso => (iso ? esc(localStamp(iso)) : esc(tr('never')));
    return `<div class="panel stack" id="storageInfo"><h3>${esc(tr('browserStorage'))}</h3>` +
      `<div class="progress${share > NEARLY_FULL * 100 ? ' full' : ''}"><i style="width:${share}%"></i></div>` +
      `<p class="facts" id="storageUse">${esc(tr('database'))}: ${bytes(size)} / ${limit ? bytes(limit) : '?'} (${share}%)</p>` +
      `<p class="facts" id="lastAuto">${esc(tr('lastAutoBackup'))}: ${when(times.auto)}</p>` +
      `<p class="facts" id="lastDownload">${esc(tr('lastDownload'))}: ${when(times.download)}</p></div>`;
  }

  // A size in bytes as KB (whole, rounded up) below one MB, else MB with one decimal.
  function fileSize(n) {
    return num(n) >= 1048576 ? (num(n) / 1048576).toFixed(1) + ' MB' : Math.ceil(num(n) / 1024) + ' KB';
  }

  // Local date and time as YYYY-MM-DD HH:MM.
  function localStamp(iso) {
    const d = new Date(iso);
    if (Number.isNaN(d.getTime())) return '';
    const two = n => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
  }

  // Fills the automatic-backups panel of the backup page: the data folder and the daily files.
  async function showAutoBackups() {
    if (!local.store) return;
    const list = await autoBackups();
    const panel = $('#autoBackups');
    if (!panel) return;
    const rows = list.map(b => `<tr><td>${esc(backupDate(b.name))}</td><td>${esc(fileSize(b.size))}</td>` +
      `<td><button type="button" class="ghost autorestore" data-name="${esc(b.name)}">${esc(tr('restoreThis'))}</button></td></tr>`);
    panel.innerHTML = `<h3>${esc(tr('autoBackups'))}</h3>` +
      `<p class="facts">${esc(tr('dataFolder'))}: <b id="dataFolder">${esc(local.folder)}</b></p>` +
      (rows.length
        ? '<div class="tablewrap"><table><thead><tr>' +
          `<th>${esc(tr('date'))}</th><th>${esc(tr('size'))}</th><th>${esc(tr('action'))}</th></tr></thead>` +
          `<tbody>${rows.join('')}</tbody></table></div>`
        : `<div class="notice">${esc(tr('autoBackupsEmpty'))}</div>`);
    // The folder may hold newer backups than this browser made (another profile, another window).
    const newest = list.map(b => b.modified).filter(m => !Number.isNaN(new Date(m).getTime())).sort().at(-1);
    const mine = backupTimes().auto;
    if (newest && (!mine || new Date(newest) > new Date(mine))) {
      $('#lastAuto').textContent = `${tr('lastAutoBackup')}: ${localStamp(newest)}`;
    }
    bindPage();
  }

  // Restores one automatic backup after the user confirms, checked like a chosen file.
  async function restoreAutoBackup(name, question = 'The data now shown will be replaced.') {
    if (!confirm(`Restore the automatic backup of ${backupDate(name)}? ${question}`)) return;
    let text;
    try {
      const res = await fetch(LOCAL + 'backups/' + encodeURIComponent(name), { cache: 'no-store' });
      if (!res.ok) throw new Error(String(res.status));
      text = await res.text();
    } catch (e) {
      alert(INVALID_BACKUP);
      return;
    }
    await restoreText(text);
  }

  // With no database in this browser and automatic backups in the data folder, offers the newest.
  async function offerRecovery() {
    if (localStorage.getItem(DBKEY) !== null) return;
    const [newest] = await autoBackups();
    if (!newest || localStorage.getItem(DBKEY) !== null) return;
    await restoreAutoBackup(newest.name, 'This browser holds no business data yet.');
  }
  function settings() {
    const s = db.settings;
    const field = (id, key, value) => `<div class="field"><label for="${id}">${esc(tr(key))}</label>` +
      `<input id="${id}" type="text" value="${esc(value)}"></div>`;
    return pageHead(esc(tr('settings')), bx('কন্ট্রাকটার প্রতিষ্ঠানের তথ্য', 'Contractor business information')) +
      '<div class="panel"><div class="formgrid">' +
      field('setCompany', 'company', s.company) + field('setPhone', 'phone', s.phone) +
      field('setAddress', 'address', s.address) + field('setLicense', 'license', s.license) +
      '</div><div class="toolbar" style="margin-top:12px">' +
      `<button type="button" id="saveSettings" class="primary">${esc(tr('save'))}</button>` +
      `<a class="ghost" style="text-decoration:none" href="${esc(CFG.desktopDownload)}">${esc(tr('downloadDesktop'))}</a>` +
      '</div><div class="notice">' +
      bx('প্রজেক্ট/হিসাবের ডেটা localStorage-এ থাকে; api.php শুধু লগইন/ডিভাইস কন্ট্রোলের জন্য।',
        'Project/accounting data stays in localStorage; api.php is only for login/device control.') +
      '</div></div>';
  }

  // Replaces the business settings with the four fields as typed.
  function saveSettings() {
    db.settings = {
      company: $('#setCompany').value,
      phone: $('#setPhone').value,
      address: $('#setAddress').value,
      license: $('#setLicense').value
    };
    if (saveDB()) alert('Saved');
  }

  // Saves the whole database as an indented JSON file named with the date, pictures of the store put
  // inline as data URLs so that the file restores anywhere. The file is built from parts, so pictures
  // together larger than the browser's longest text still fit.
  async function downloadBackup() {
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

  // A field that the editors can show too: it converts to a text and to a number without an error.
  function readable(v) {
    if (v === null || typeof v !== 'object') return true;
    try {
      String(v);
      Number(v);
      return true;
    } catch (e) {
      return false;
    }
  }

  // True when every number in `value` is finite; JSON writes any other as null, so the stored copy
  // would differ from the file. Walks without recursion, as a file may nest deeply.
  function finiteNumbers(value) {
    const work = [value];
    while (work.length) {
      const v = work.pop();
      if (typeof v === 'number' && !Number.isFinite(v)) return false;
      if (v !== null && typeof v === 'object') for (const member of Object.values(v)) work.push(member);
    }
    return true;
  }

  // True when `value` can serve as the business database: an object whose nine lists hold records (objects)
  // with readable fields, whose settings are one object with readable fields, whose history, when present,
  // is a list of entries (objects), and whose numbers are all finite. Pages and editors read records only through those conversions, so every page draws from such
  // a value in either language; restoreBackup draws the navigation and the current page before it stores.
  function restorable(value) {
    if (!isObject(value) || !isObject(value.settings)) return false;
    if (!RECORD_LISTS.every(key => Array.isArray(value[key]) && value[key].every(isObject))) return false;
    if (own(value, 'history') && !(Array.isArray(value.history) && value.history.every(isObject))) return false;
    const records = RECORD_LISTS.flatMap(key => value[key]).concat([value.settings]);
    return records.every(r => Object.values(r).every(readable)) && finiteNumbers(value);
  }

  // Replaces the database with the chosen backup file. A file that is refused, or that storage will not
  // hold, leaves the previous database in memory, in storage and on the page.
  function restoreBackup(e) {
    const input = e.target;
    const file = input.files && input.files[0];
    if (!file) return;
    input.value = '';
    const reader = new FileReader();
    reader.onerror = () => alert(INVALID_BACKUP);
    reader.onload = () => restoreText(reader.result);
    reader.readAsText(file);
  }

  // Restores a backup text: parsed, checked, its inline pictures moved into the store when there is one,
  // drawn, then stored; anything refused puts the previous database back.
  async function restoreText(text) {
    let value;
    try {
      value = JSON.parse(text);
    } catch (err) {
      value = undefined;
    }
    if (!restorable(value)) {
      alert(INVALID_BACKUP);
      return;
    }
    if ((await localAsked).store) await moveInlinePictures(value);
    const previous = db;
    db = value;
    try {
      renderNav();
      render();
      if (saveDB(true)) {
        alert('Backup restored');
        warnWhenNearlyFull(localStorage.getItem(DBKEY).length);
        return;
      }
    } catch (err) { /* drawn again from the previous database below */ }
    db = previous;
    renderNav();
    render();
    alert(INVALID_BACKUP);
  }

  const PAGES = {
    dashboard: dash, projects, clients, estimates, materials, purchase, workers,
    suppliers, payments, expenses, reports, backup, settings
  };

  // ---- Export ----

  // A number column's CSV value: a number, or a text holding one, as that number; an empty or missing
  // field empty; any other text as it is.
  function csvNumber(v) {
    if (v == null || v === '') return '';
    const n = toNum(v);
    return Number.isFinite(n) ? n : v;
  }

  // Text that a spreadsheet would run as a formula.
  const CSV_FORMULA = /^[=+\-@\t\r]/;

  // One CSV cell (RFC 4180): a number in plain decimal form; a text made inert with a leading apostrophe
  // when it looks like a formula, and quoted when it holds a quote, a comma or a line break.
  function csvCell(v) {
    if (typeof v === 'number') return Number.isFinite(v) ? shown(v) : '';
    let text = v == null ? '' : String(v);
    if (CSV_FORMULA.test(text)) text = "'" + text;
    return /[",\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
  }

  // UTF-8 text with a byte-order mark, CRLF line ends, a header row and one row per record.
  function csvText(columns, records) {
    const lines = [columns.map(([head]) => csvCell(head))]
      .concat(records.map(r => columns.map(([, value]) => csvCell(value(r)))));
    return '\uFEFF' + lines.map(cells => cells.join(',') + '\r\n').join('');
  }

  const PROJECT_CSV = () => [
    ['ID', p => p.id], ['বাংলা নাম', p => p.nameBn], ['English Name', p => p.nameEn], [tr('client'), p => p.client],
    [tr('phone'), p => p.phone], [tr('location'), p => p.location], [tr('contract'), p => num(p.contract)],
    [tr('received'), p => num(p.received)], [tr('due'), p => num(p.contract) - num(p.received)],
    [tr('start'), p => p.start], [tr('end'), p => p.end], [tr('progress'), p => csvNumber(p.progress)],
    [tr('status'), p => p.status], [tr('note'), p => p.note]
  ];

  const MATERIAL_CSV = () => [
    ['ID', m => m.id], [tr('name'), m => bx(m.nameBn, m.nameEn)], [tr('category'), m => catName(m.category)],
    [tr('supplier'), m => m.supplier], [tr('qty'), m => csvNumber(m.qty)], [tr('unit'), m => m.unit],
    [tr('minStock'), m => csvNumber(m.min)], [tr('buy'), m => num(m.buy)], [tr('rate'), m => num(m.rate)],
    [tr('note'), m => m.note]
  ];

  // The CSV columns ([header, value] pairs) and the records of the rows the current page shows.
  function shownTable() {
    if (own(LEDGERS, page)) return [LEDGERS[page].columns().flatMap(c => c.csv), shownEntries()];
    if (page === 'projects') return [PROJECT_CSV(), shownProjects()];
    if (page === 'materials') return [MATERIAL_CSV(), shownMaterials()];
    return null;
  }

  // Saves the rows the page shows as "Movra-<page id>-<date>.csv".
  function exportCsv() {
    const table = shownTable();
    if (table) saveFile('Movra-' + page + '-' + today() + '.csv', csvText(...table), 'text/csv;charset=utf-8');
  }

  // Hands a text to the browser as a downloaded file.
  function saveFile(name, text, type) {
    const url = URL.createObjectURL(new Blob([text], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.click();
    URL.revokeObjectURL(url);
  }

  // ---- Printing ----

  const QUOTATION_STYLE =
    'body{font-family:Arial,"Noto Sans Bengali";padding:30px;color:#111}' +
    'table{width:100%;border-collapse:collapse}' +
    'th,td{border:1px solid #aaa;padding:8px;text-align:left}' +
    'h2{margin:0}' +
    '.head{display:flex;justify-content:space-between;border-bottom:2px solid #111;padding-bottom:15px;margin-bottom:20px}' +
    '.sig{margin-top:60px;display:flex;justify-content:space-between}' +
    '.sig span{width:180px;border-top:1px solid #111;text-align:center;padding-top:6px}';

  // Opens the quotation of all estimate lines in a new window and starts printing there. A blocked
  // pop-up does nothing.
  function printEstimate() {
    const grand = estimateTotal();
    const win = window.open('', '_blank', 'width=900,height=700');
    if (!win) return;
    const s = db.settings;
    const rows = db.estimates.map(e => `<tr><td>${esc(e.project)}</td><td>${esc(e.item)}</td><td>${shown(e.qty)}</td>` +
      `<td>${esc(e.unit)}</td><td>${money(e.rate)}</td><td>${money(e.total)}</td></tr>`).join('');
    win.document.write('<html><head><meta charset="UTF-8"><title>Quotation</title>' +
      `<style>${QUOTATION_STYLE}</style></head><body>` +
      `<div class="head"><div><h2>${esc(s.company)}</h2><p>${esc(s.address)}<br>${esc(s.phone)}</p></div>` +
      `<div><b>ESTIMATE / QUOTATION</b><br>${today()}</div></div>` +
      '<table><tr><th>Project</th><th>Work / Item</th><th>Qty</th><th>Unit</th><th>Rate</th><th>Total</th></tr>' +
      rows + `<tr><td colspan="5"><b>Grand Total</b></td><td><b>${money(grand)}</b></td></tr></table>` +
      '<div class="sig"><span>Client Signature</span><span>Contractor Signature</span></div>' +
      '<script>window.print()<\/script></body></html>');
    win.document.close();
  }

  const REPORT_STYLE =
    'body{font-family:Arial,"Noto Sans Bengali";padding:30px;color:#111;font-size:13px}' +
    'table{width:100%;border-collapse:collapse;margin-bottom:18px}' +
    'th,td{border:1px solid #aaa;padding:7px;text-align:left}' +
    'th{background:#f1f1f1}' +
    'td.num{text-align:right;white-space:nowrap}' +
    'h2{margin:0}' +
    'h3{margin:20px 0 8px;font-size:15px}' +
    '.head{display:flex;justify-content:space-between;border-bottom:2px solid #111;padding-bottom:15px;margin-bottom:20px}' +
    '.head div:last-child{text-align:right}' +
    '@media print{body{padding:0}tr{break-inside:avoid}}';

  // Opens the report (figures, project lines, client dues) in the current language in a new window and
  // starts printing there. A blocked pop-up does nothing.
  function printReport() {
    const f = reportFigures();
    const win = window.open('', '_blank', 'width=900,height=700');
    if (!win) return;
    const s = db.settings;
    const table = (heads, rows) => '<table>' + (heads ? '<tr>' + heads.map(h => `<th>${esc(h)}</th>`).join('') + '</tr>' : '') +
      rows.map(cells => '<tr>' + cells.map(([text, cls]) => `<td${cls ? ' class="num"' : ''}>${text}</td>`).join('') + '</tr>').join('') +
      '</table>';
    const amount = n => [money(n), true];
    const figures = [
      ['totalReceived', f.received], ['purchaseCost', f.purchaseCost], ['laborCost', f.labour],
      ['expenseCost', f.other], ['profit', f.profit], ['inventoryValue', f.stock]
    ].map(([key, n]) => [[esc(tr(key))], amount(n)]);
    const lines = f.lines.map(({ project: p, bought, spent }) =>
      [[esc(projectName(p))], amount(p.received), amount(bought), amount(spent), [shown(p.progress) + '%', true]]);
    const dues = db.clients.map(c => [[esc(c.name)], [shown(c.project)], amount(c.due)]);
    win.document.write(`<html><head><meta charset="UTF-8"><title>${esc(tr('reports'))}</title>` +
      `<style>${REPORT_STYLE}</style></head><body>` +
      `<div class="head"><div><h2>${esc(s.company)}</h2><p>${esc(s.address)}<br>${esc(s.phone)}</p></div>` +
      `<div><b>${esc(tr('reports'))}</b><br>${esc(bx('প্রজেক্ট, খরচ ও লাভের সারাংশ', 'Project, cost and profit summary'))}` +
      `<br>${today()}</div></div>` +
      table(null, figures) +
      `<h3>${esc(bx('প্রজেক্ট লাভ/ব্যয় চিত্র', 'Project financial view'))}</h3>` +
      table([tr('project'), tr('received'), tr('purchase'), tr('expenses'), tr('progress')], lines) +
      `<h3>${esc(tr('clientDue'))}</h3>` +
      table([tr('client'), tr('project'), tr('due')], dues) +
      '<script>window.print()<\/script></body></html>');
    win.document.close();
  }

  // ---- Sign-in ----

  const FAILED_ANSWER = Object.freeze({ ok: false, offline: true, message: 'Server unavailable' });

  // Sets the sign-in page's texts for the current language. The notice line, the download link and
  // the install button keep theirs.
  function signInTexts() {
    $('#heroTitle').replaceChildren(bx('বিল্ডিং কন্ট্রাকটার', 'Building Contractor'), document.createElement('br'),
      bx('ম্যানেজমেন্ট ডেস্কটপ অ্যাপ', 'Management Desktop App'));
    const texts = {
      heroText: bx('প্রজেক্ট, এস্টিমেট, ম্যাটেরিয়াল, শ্রমিক, পেমেন্ট, খরচ ও লাভ—সব এক জায়গায়।',
        'Projects, estimates, materials, workers, payments, expenses and profit in one place.'),
      privacyText: bx('শুধু লগইন/ডিভাইস কন্ট্রোল সার্ভারে যেতে পারে। প্রজেক্ট ও হিসাবের তথ্য লোকাল ডিভাইসেই থাকে।',
        'Only login/device-control data may reach the server. Project and accounts data stays on this device.'),
      authTitle: bx('অ্যাকাউন্টে লগইন', 'Login to account'),
      authSub: bx('আপনার মোবাইল নম্বর ও পাসওয়ার্ড দিন', 'Enter mobile number and password'),
      showLogin: bx('লগইন', 'Login'),
      showRegister: bx('রেজিস্টার', 'Register'),
      loginPhoneLabel: tr('phone'),
      loginPassLabel: bx('পাসওয়ার্ড', 'Password'),
      loginBtn: bx('লগইন করুন', 'Login'),
      demoBtn: bx('ডেমো প্রবেশ', 'Enter Demo'),
      regNameLabel: tr('name'),
      regPhoneLabel: tr('phone'),
      regPassLabel: bx('পাসওয়ার্ড', 'Password'),
      regBtn: bx('রেজিস্টার করুন', 'Register')
    };
    Object.entries(texts).forEach(([id, text]) => { $('#' + id).textContent = text; });
  }

  // Points the download link at its address, prefills the demo account and attaches the sign-in
  // page's and logout handlers.
  function bindSignIn() {
    $('#desktopDownloadLogin').setAttribute('href', CFG.desktopDownload);
    $('#loginPhone').value = CFG.demoPhone;
    $('#loginPass').value = CFG.demoPassword;
    authNotice('ডেমো: ' + CFG.demoPhone + ' / ' + CFG.demoPassword);
    $('#showLogin').onclick = () => showAuth('login');
    $('#showRegister').onclick = () => showAuth('register');
    $('#demoBtn').onclick = () => enter();
    $('#loginForm').onsubmit = login;
    $('#registerForm').onsubmit = registerAccount;
    $('#logoutBtn').onclick = logout;
  }

  // Account texts reach the page as plain text only.
  function authNotice(text) {
    $('#authNotice').textContent = text;
  }

  function showAuth(mode) {
    $('#loginForm').classList.toggle('hidden', mode !== 'login');
    $('#registerForm').classList.toggle('hidden', mode !== 'register');
    $('#showLogin').className = mode === 'login' ? 'primary' : 'ghost';
    $('#showRegister').className = mode === 'register' ? 'primary' : 'ghost';
  }

  // The demo account typed exactly (phone trimmed) enters without a request; anything else asks the
  // account service. The password is only ever sent in the request body.
  async function login(e) {
    e.preventDefault();
    const phone = $('#loginPhone').value.trim();
    const password = $('#loginPass').value;
    if (phone === CFG.demoPhone && password === CFG.demoPassword) {
      enter();
      return;
    }
    authNotice('Checking account...');
    const answer = await remoteAuth('login', { phone, password, device_id: deviceId() });
    if (answer.ok === true) enter(answer.user, false);
    else authNotice(answer.offline === true ? 'ইন্টারনেট/সার্ভার সংযোগ নেই।' : 'Login failed');
  }

  // Registers with the account service; success turns to the login form without entering.
  async function registerAccount(e) {
    e.preventDefault();
    const answer = await remoteAuth('register', {
      name: $('#regName').value,
      phone: $('#regPhone').value,
      password: $('#regPass').value,
      device_id: deviceId()
    });
    if (answer.ok === true) {
      authNotice('Registration complete. Login now.');
      showAuth('login');
      $('#loginPhone').value = $('#regPhone').value;
    } else if (answer.offline === true) {
      authNotice('Server unavailable');
    } else {
      authNotice(typeof answer.message === 'string' && answer.message !== '' ? answer.message : 'Registration failed');
    }
  }

  // One POST to the account service; resolves to its answer or to the local failure answer and never
  // rejects. A 2xx body that is JSON but no object (null, a number, a text) reads as an empty answer,
  // that is a refusal.
  async function remoteAuth(action, payload) {
    try {
      const res = await fetch(CFG.apiUrl, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        credentials: 'omit',
        body: JSON.stringify(Object.assign({ action }, payload))
      });
      if (!res.ok) return { ...FAILED_ANSWER };
      const answer = JSON.parse(await res.text());
      return answer !== null && typeof answer === 'object' ? answer : {};
    } catch (e) {
      return { ...FAILED_ANSWER };
    }
  }

  // "DEV-" and up to eight base-36 capitals, made once per browser profile.
  function deviceId() {
    const stored = localStorage.getItem(DEVICEKEY);
    if (stored) return stored;
    const id = 'DEV-' + Math.random().toString(36).slice(2, 10).toUpperCase();
    storePref(DEVICEKEY, id);
    return id;
  }

  function demoUser() {
    return { name: 'Demo User', phone: CFG.demoPhone };
  }

  // Stores the session record, hides the sign-in page and redraws. An absent user is the demo user;
  // null is kept as null.
  function enter(user = demoUser(), offline = true) {
    const record = { user, deviceId: deviceId(), offline, last: new Date().toISOString() };
    storePref(AUTHKEY, JSON.stringify(record));
    $('#loginPage').classList.add('hidden');
    renderNav();
    render();
  }

  // Shows the sign-in page as it was left; database, language, theme and device id stay.
  function logout() {
    localStorage.removeItem(AUTHKEY);
    $('#loginPage').classList.remove('hidden');
  }

  // ---- Offline app ----

  // The browser's deferred install offer, kept until the install button is used.
  let deferredInstall = null;

  // Attaches the install-prompt handling and the install button.
  function bindInstall() {
    deferredInstall = null;
    const button = $('#pwaInstallBtn');
    window.onbeforeinstallprompt = e => {
      e.preventDefault();
      deferredInstall = e;
      button.classList.remove('hidden');
    };
    button.onclick = async () => {
      const offer = deferredInstall;
      if (!offer) return;
      try {
        await offer.prompt();
        await offer.userChoice;
      } catch (e) { /* a prompt the browser refuses ends the offer as well */ }
      deferredInstall = null;
      button.classList.add('hidden');
    };
  }

  // Registers the service worker where the browser offers one and the page came from a web server.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !location.protocol.startsWith('http')) return;
    navigator.serviceWorker.register('sw.js').catch(() => { /* the page runs from the server alone */ });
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
    window.onresize = () => requestAnimationFrame(() => fitColumns($('#main')));
    $$('[data-lang]').forEach(b => { b.onclick = () => setLang(b.dataset.lang); });
    setInterval(tick, 1000);
    if (localStorage.getItem(THEMEKEY) === 'light') document.body.classList.add('light');
    if (localStorage.getItem(AUTHKEY)) $('#loginPage').classList.add('hidden');
    setLang(lang);
    window.onstorage = followOtherWindow;
    registerWorker();
    localAsked = askLocal();
    localAsked.then(startLocal);
  }

  // With the Launcher's store: an empty browser is offered the newest automatic backup, a stored
  // database moves its inline pictures into the store and is backed up, and the backup page shows the
  // folder.
  async function startLocal() {
    if (!local.store) return;
    if (page === 'backup') render();
    if (localStorage.getItem(DBKEY) === null) {
      await offerRecovery();
      return;
    }
    await migrateInlinePictures();
    scheduleAutoBackup();
  }

  start();
})();
