'use strict';
// A business database of N records per collection with realistic Bengali and English texts, the way a
// contractor's books look after some years: projects across Sylhet division and beyond, materials of
// every category, and ledgers naming those projects. Deterministic for a given N and seed.

const BN_DIGITS = '০১২৩৪৫৬৭৮৯';
const bnNum = n => String(n).replace(/[0-9]/g, d => BN_DIGITS[d]);

const FIRST = [['রহিম', 'Rahim'], ['করিম', 'Karim'], ['হাসান', 'Hasan'], ['জামাল', 'Jamal'], ['সাকিব', 'Sakib'],
  ['নাসির', 'Nasir'], ['মাহমুদ', 'Mahmud'], ['আরিফ', 'Arif'], ['ফারুক', 'Faruk'], ['রুবেল', 'Rubel'], ['মনির', 'Monir'],
  ['শফিক', 'Shafiq'], ['আনোয়ার', 'Anwar'], ['কামাল', 'Kamal'], ['সুমন', 'Sumon'], ['তানভীর', 'Tanvir'],
  ['রাশেদ', 'Rashed'], ['ইমরান', 'Imran'], ['জাহিদ', 'Zahid'], ['নূর', 'Nur']];
const LAST = [['আহমেদ', 'Ahmed'], ['হোসেন', 'Hossain'], ['চৌধুরী', 'Chowdhury'], ['রহমান', 'Rahman'], ['ইসলাম', 'Islam'],
  ['তালুকদার', 'Talukder'], ['মিয়া', 'Mia'], ['শেখ', 'Sheikh'], ['খান', 'Khan'], ['সরকার', 'Sarkar'], ['উদ্দিন', 'Uddin']];
const PLACES = [['সিলেট', 'Sylhet'], ['মৌলভীবাজার', 'Moulvibazar'], ['শ্রীমঙ্গল', 'Sreemangal'], ['হবিগঞ্জ', 'Habiganj'],
  ['সুনামগঞ্জ', 'Sunamganj'], ['ঢাকা', 'Dhaka'], ['চট্টগ্রাম', 'Chattogram'], ['কুমিল্লা', 'Cumilla'], ['নরসিংদী', 'Narsingdi'],
  ['গাজীপুর', 'Gazipur'], ['কুলাউড়া', 'Kulaura'], ['বিয়ানীবাজার', 'Beanibazar']];
const KINDS = [['আবাসিক ভবন', 'Residential Building'], ['ডুপ্লেক্স হাউস', 'Duplex House'], ['মার্কেট কমপ্লেক্স', 'Market Complex'],
  ['স্কুল ভবন', 'School Building'], ['জামে মসজিদ', 'Mosque'], ['অফিস ভবন', 'Office Building'], ['গোডাউন', 'Warehouse'],
  ['কালভার্ট', 'Culvert'], ['গ্রামীণ সড়ক', 'Village Road'], ['ক্লিনিক ভবন', 'Clinic Building']];
const STATUS = ['চলমান', 'চলমান', 'চলমান', 'শেষ পর্যায়', 'সম্পন্ন', 'স্থগিত'];
const PROJECT_PICTURES = ['assets/project-house.svg', 'assets/project-market.svg', 'assets/project-villa.svg'];
const MATERIALS = [
  ['structure', 'সিমেন্ট', 'Cement', 'ব্যাগ', 520, 'assets/cement.svg'], ['structure', 'রড ১৬ মিমি', 'Rod 16mm', 'টন', 86000, 'assets/rod.svg'],
  ['structure', '১ম শ্রেণির ইট', 'First Class Brick', 'হাজার', 12500, 'assets/brick.svg'], ['structure', 'সিলেট বালু', 'Sylhet Sand', 'ট্রাক', 14500, 'assets/sand.svg'],
  ['structure', 'স্টোন চিপস', 'Stone Chips', 'সিএফটি', 175, 'assets/stone.svg'], ['finish', 'ফ্লোর টাইলস', 'Floor Tiles', 'বর্গফুট', 92, 'assets/tiles.svg'],
  ['finish', 'ইন্টেরিয়র পেইন্ট', 'Interior Paint', 'বালতি', 4100, 'assets/paint.svg'], ['electric', 'ইলেক্ট্রিক তার', 'Electric Wire', 'কয়েল', 3200, 'assets/electric.svg'],
  ['plumbing', 'পিভিসি পাইপ', 'PVC Pipe', 'পিস', 650, 'assets/plumbing.svg'], ['finish', 'দরজার কাঠ', 'Door Wood', 'সিএফটি', 2600, 'assets/wood.svg'],
  ['other', 'বাঁশ', 'Bamboo', 'পিস', 180, 'assets/wood.svg'], ['electric', 'সুইচ বোর্ড', 'Switch Board', 'পিস', 450, 'assets/electric.svg']
];
const SHOPS = ['এন্টারপ্রাইজ', 'ট্রেডার্স', 'ডিলার', 'হার্ডওয়্যার', 'সাপ্লাই', 'স্টোর'];
const ROLES = ['রাজমিস্ত্রি', 'হেলপার', 'ইলেক্ট্রিশিয়ান', 'প্লাম্বার', 'রড মিস্ত্রি', 'কাঠমিস্ত্রি', 'রং মিস্ত্রি', 'টাইলস মিস্ত্রি'];
const ITEMS = [['RCC কাজ', 'বর্গফুট', 420], ['ইটের গাঁথুনি', 'বর্গফুট', 145], ['টাইলস ফিটিং', 'বর্গফুট', 190], ['প্লাস্টার', 'বর্গফুট', 38],
  ['রং করা', 'বর্গফুট', 22], ['মাটি ভরাট', 'সিএফটি', 12], ['ইলেক্ট্রিক ওয়্যারিং', 'পয়েন্ট', 950], ['স্যানিটারি ফিটিং', 'সেট', 6500]];
const CATEGORIES = ['পরিবহন', 'শ্রমিক খাবার', 'যন্ত্রপাতি', 'বিদ্যুৎ বিল', 'অফিস ভাড়া', 'মেরামত', 'চা-নাস্তা'];
const METHODS = ['নগদ', 'ব্যাংক', 'চেক', 'বিকাশ', 'নগদ'];
const NOTES = ['কিস্তি', 'অগ্রিম', 'বিল পরিশোধ', 'চূড়ান্ত বিল', 'সাইট খরচ', 'মাসিক বিল', 'জরুরি কেনা', 'partial payment'];

// A small deterministic generator (mulberry32).
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function generate(n, seed = 1) {
  const rnd = random(seed);
  const pick = list => list[Math.floor(rnd() * list.length)];
  const int = (lo, hi) => lo + Math.floor(rnd() * (hi - lo + 1));
  const date = () => `20${int(23, 26)}-${String(int(1, 12)).padStart(2, '0')}-${String(int(1, 28)).padStart(2, '0')}`;
  const phone = () => '01' + pick(['3', '5', '6', '7', '8', '9']) + String(int(10000000, 99999999));
  const person = () => {
    const [fb, fe] = pick(FIRST);
    const [lb, le] = pick(LAST);
    return [`${fb} ${lb}`, `${fe} ${le}`];
  };

  const projects = Array.from({ length: n }, (_, i) => {
    const [pb, pe] = pick(PLACES);
    const [kb, ke] = pick(KINDS);
    const contract = int(20, 2000) * 10000;
    return {
      id: `PRJ-${1700000000000 + i}`, nameBn: `${pb} ${kb} ${bnNum(i + 1)}`, nameEn: `${pe} ${ke} ${i + 1}`,
      client: person()[0], phone: phone(), location: pb, contract, received: Math.round(contract * rnd() / 1000) * 1000,
      start: date(), end: rnd() < 0.3 ? '' : date(), progress: int(0, 100), status: pick(STATUS),
      image: pick(PROJECT_PICTURES), note: `${bnNum(int(2, 12))} তলা ${kb}`
    };
  });
  const projectName = () => pick(projects).nameBn;
  const supplier = () => `${pick(PLACES)[0]} ${pick(SHOPS)}`;
  const materials = Array.from({ length: n }, (_, i) => {
    const [category, nb, ne, unit, buy, image] = pick(MATERIALS);
    const min = int(2, 200);
    return {
      id: `M${1700000000000 + i}`, category, nameBn: `${nb} ${bnNum(i + 1)}`, nameEn: `${ne} ${i + 1}`, unit,
      qty: rnd() < 0.1 ? int(0, min) : int(min + 1, min * 5), min, buy, rate: Math.round(buy * 1.08),
      supplier: supplier(), image, note: rnd() < 0.5 ? '' : pick(['৫০ কেজি', 'গ্রেড ৬০', '২৪x২৪', '১৮ লিটার', 'পাইপ ও ফিটিংস'])
    };
  });
  const clients = Array.from({ length: n }, (_, i) => {
    const contract = int(20, 2000) * 10000;
    const paid = Math.round(contract * rnd() / 1000) * 1000;
    return { id: `CLI-${1700000000000 + i}`, date: date(), name: person()[0], phone: phone(), address: pick(PLACES)[0], project: projectName(), contract, paid, due: contract - paid };
  });
  const estimates = Array.from({ length: n }, (_, i) => {
    const [item, unit, rate] = pick(ITEMS);
    const qty = int(10, 8000);
    return { id: `EST-${1700000000000 + i}`, date: date(), project: projectName(), item, unit, qty, rate, total: qty * rate };
  });
  const purchases = Array.from({ length: n }, (_, i) => {
    const [, nb, , unit, rate] = pick(MATERIALS);
    const qty = int(1, 600);
    const total = qty * rate;
    return { id: `PUR-${1700000000000 + i}`, date: date(), project: projectName(), supplier: supplier(), material: nb, qty, unit, rate, total, paid: rnd() < 0.6 ? total : Math.round(total * rnd()) };
  });
  const workers = Array.from({ length: n }, (_, i) => {
    const daily = int(6, 16) * 100;
    const present = int(0, 30);
    const paid = Math.round(daily * present * rnd() / 100) * 100;
    return { id: `WOR-${1700000000000 + i}`, date: date(), name: person()[0], phone: phone(), role: pick(ROLES), project: projectName(), daily, present, paid, due: daily * present - paid };
  });
  const suppliers = Array.from({ length: n }, (_, i) => ({
    id: `SUP-${1700000000000 + i}`, date: date(), name: supplier(), phone: phone(), category: pick(MATERIALS)[1], due: int(0, 500) * 1000
  }));
  const payments = Array.from({ length: n }, (_, i) => {
    const income = rnd() < 0.5;
    return {
      id: `PAY-${1700000000000 + i}`, date: date(), project: projectName(), type: income ? 'গ্রহণ' : 'প্রদান',
      party: income ? person()[0] : supplier(), amount: int(1, 500) * 1000, method: pick(METHODS), note: pick(NOTES)
    };
  });
  const expenses = Array.from({ length: n }, (_, i) => ({
    id: `EXP-${1700000000000 + i}`, date: date(), project: projectName(), category: pick(CATEGORIES), note: pick(NOTES), amount: int(2, 400) * 50
  }));
  return {
    projects, materials, clients, estimates, purchases, workers, suppliers, payments, expenses,
    settings: { company: 'মেসার্স রহমান কনস্ট্রাকশন', phone: '01711000001', address: 'জিন্দাবাজার, সিলেট', license: 'CL-2021-0457' }
  };
}

module.exports = { generate };
