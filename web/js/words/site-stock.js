// Words of the site stock: the page, the movement form and its refusals, and what the stock by place
// adds to the project account, the dashboard and the settings.

export default {
  bn: {
    siteStock: 'সাইটের মালামাল', siteStockSub: 'প্রতিটি সাইট ও স্টোরে পরিকল্পনা, প্রাপ্তি, ব্যবহার, স্থানান্তর ও মজুদ',
    stockPlace: 'স্থান', store: 'স্টোর (নিজস্ব গুদাম)', movements: 'মালামাল চলাচল', movement: 'চলাচল',
    addMovement: 'চলাচল যোগ করুন', editMovement: 'চলাচল সংশোধন', stockMaterial: 'ম্যাটেরিয়াল',
    kind: 'ধরন', mvFrom: 'কোথা থেকে', mvTo: 'কোথায়', kind_use: 'ব্যবহার', kind_transfer: 'স্থানান্তর',
    kind_return: 'স্টোরে ফেরত', kind_count: 'গণনা', planned: 'পরিকল্পনা', delivered: 'প্রাপ্ত (ক্রয়)',
    movedIn: 'এসেছে', movedOut: 'গেছে', used: 'ব্যবহৃত', inStock: 'মজুদ', planUsed: 'পরিকল্পনার ব্যবহার',
    stockValue: 'মজুদের মূল্য', movedCost: 'সরানো মূল্য', over: 'পরিকল্পনার বেশি', low: 'কম মজুদ',
    planTolerance: 'পরিকল্পনার সহনসীমা (%)', countNote: 'গণনা', addPlan: 'পরিকল্পনায় যোগ',
    planQty: 'পরিকল্পিত পরিমাণ', noStockRows: 'এই স্থানে এখনো কোনো মালামাল, পরিকল্পনা বা চলাচল নেই',
    noMovementsHere: 'এই স্থানে এখনো কোনো চলাচল নেই', movedInCost: 'অন্য সাইট থেকে এসেছে', movedOutCost: 'অন্য সাইটে/স্টোরে গেছে',
    purchasedCost: 'ক্রয়', siteMaterials: 'সাইটের মালামাল', stockedSites: 'পরিকল্পনার বেশি বা কম মজুদের সাইট',
    noFlaggedSites: 'কোনো সাইটে পরিকল্পনার বেশি ব্যবহার বা কম মজুদ নেই',
    storeShort: 'হাতে লেখা পরিমাণ সাইটগুলোর মজুদের চেয়ে {short} কম: স্টোরে ০ দেখানো হচ্ছে। সাইটগুলোতে গণনা করুন।',
    siteShort: 'হিসাবে মজুদ ০ এর নিচে ({stock}): এই সাইটে গণনা করুন।',
    countHint: 'গণনায় পাওয়া পরিমাণ লিখুন; দেখানো মজুদের সাথে পার্থক্য ব্যবহার হিসাবে লেখা হবে। এখন দেখানো: {holds}',
    holdsNow: 'এখন আছে: {holds}',
    mvBadKind: 'চলাচলের ধরন বেছে নিন।', mvBadQty: 'পরিমাণ ০ এর বেশি একটি সংখ্যা হতে হবে (গণনায় ০ চলে)।',
    mvNoMaterial: 'এই ম্যাটেরিয়ালটি আর নেই।', mvNoPlace: 'এই স্থানটি (প্রজেক্ট) আর নেই।',
    mvSamePlace: 'যেখান থেকে যাচ্ছে সেখানেই স্থানান্তর করা যায় না।',
    mvTooMuch: 'এই স্থানে আছে মাত্র {holds} {unit}; এর বেশি ব্যবহার, স্থানান্তর বা ফেরত দেওয়া যায় না।',
    planBad: 'পরিকল্পনার পরিমাণ ০ বা তার বেশি সংখ্যা হতে হবে।', planToleranceBad: 'সহনসীমা ০ বা তার বেশি সংখ্যা হতে হবে',
    movementCsv: 'চলাচল CSV'
  },
  en: {
    siteStock: 'Site stock', siteStockSub: 'Planned, received, used, moved and in stock at every site and the store',
    stockPlace: 'Place', store: 'Store (own godown)', movements: 'Material movements', movement: 'Movement',
    addMovement: 'Add movement', editMovement: 'Correct movement', stockMaterial: 'Material',
    kind: 'Kind', mvFrom: 'From', mvTo: 'To', kind_use: 'Use', kind_transfer: 'Transfer',
    kind_return: 'Return to store', kind_count: 'Count', planned: 'Planned', delivered: 'Delivered',
    movedIn: 'Moved in', movedOut: 'Moved out', used: 'Used', inStock: 'In stock', planUsed: 'Plan used',
    stockValue: 'Stock value', movedCost: 'Cost moved', over: 'Over plan', low: 'Low stock',
    planTolerance: 'Plan tolerance (%)', countNote: 'count', addPlan: 'Add to plan',
    planQty: 'Planned quantity', noStockRows: 'No material, plan or movement at this place yet',
    noMovementsHere: 'No movements at this place yet', movedInCost: 'Moved in from other sites', movedOutCost: 'Moved out to sites or the store',
    purchasedCost: 'Purchases', siteMaterials: "Site's materials", stockedSites: 'Sites over plan or low on stock',
    noFlaggedSites: 'No site is over plan or low on stock',
    storeShort: 'The quantity typed is {short} below what the sites hold: the store shows 0. Count at its sites.',
    siteShort: 'The books put the stock below 0 ({stock}): count at this site.',
    countHint: 'Type the quantity counted; the difference from the stock shown is recorded as used. Shown now: {holds}',
    holdsNow: 'Holds now: {holds}',
    mvBadKind: 'Choose the kind of movement.', mvBadQty: 'The quantity must be a number above 0 (a count may be 0).',
    mvNoMaterial: 'This material no longer exists.', mvNoPlace: 'This place (project) no longer exists.',
    mvSamePlace: 'A transfer cannot go to the place it comes from.',
    mvTooMuch: 'This place holds only {holds} {unit}; no more can be used, transferred or returned.',
    planBad: 'A planned quantity must be a number of 0 or more.', planToleranceBad: 'The tolerance must be a number of 0 or more',
    movementCsv: 'Movements CSV'
  }
};
