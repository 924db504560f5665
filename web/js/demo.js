// The demo books: what a new browser shows until the contractor records their own.

import { deepFreeze, today } from './util.js';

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

export const SAMPLE = deepFreeze((function demoSet() {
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

// True while `books` are the demo set: every list the demo has holds its records (their dates aside,
// which the demo sets to the day it is first shown) and every other list is empty. Books never stored
// are the demo set; books where anything was added, changed or removed are the user's, and so are
// emptied ones. Settings and the history do not count: a business name typed over the demo's still
// leaves the demo records to clear.
export function showsDemo(books) {
  const undated = r => JSON.stringify(r, (k, v) => (k === 'date' ? undefined : v));
  return Object.entries(books).every(([member, v]) => {
    if (!Array.isArray(v) || member === 'history') return true;
    const demo = Array.isArray(SAMPLE[member]) ? SAMPLE[member] : [];
    return v.length === demo.length && v.every((r, i) => undated(r) === undated(demo[i]));
  }) && Object.entries(SAMPLE).every(([member, v]) => !Array.isArray(v) || Array.isArray(books[member]));
}
