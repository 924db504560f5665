// Words of the running bills: the bills page, the bill form and print, and what bills add to the
// receipt form, dues, report, dashboard and settings.

export const BILL_WORDS = {
  bn: {
    bills: 'বিল', bill: 'বিল', newBill: 'নতুন বিল', editBill: 'বিল সংশোধন', billNo: 'বিল নং',
    runningBillNo: 'চলতি বিল নং {no}', finalBillNo: 'চূড়ান্ত বিল (বিল নং {no})', finalBill: 'চূড়ান্ত বিল',
    isFinal: 'এটি চূড়ান্ত বিল', gross: 'মোট বিল', deductions: 'কর্তন', net: 'নিট প্রাপ্য',
    retention: 'জামানত', ait: 'উৎসে আয়কর (AIT)', vat: 'উৎসে ভ্যাট (VAT)', advance: 'অগ্রিম সমন্বয়',
    retentionRate: 'জামানত (%)', aitRate: 'উৎসে আয়কর (%)', vatRate: 'উৎসে ভ্যাট (%)',
    estQty: 'এস্টিমেটের পরিমাণ', prevQty: 'আগের বিলে', thisQty: 'এই বিলে', toDateQty: 'এ পর্যন্ত মোট',
    thisAmount: 'এই বিলের টাকা', addBillLine: 'এস্টিমেটের বাইরের কাজ', removeLine: 'বাদ দিন',
    overEstimate: 'এস্টিমেটের বেশি', status_open: 'বকেয়া', status_retention: 'জামানত বাকি',
    status_settled: 'পরিশোধিত', inWords: 'কথায়', contractorSign: 'ঠিকাদারের স্বাক্ষর',
    engineerSign: 'ক্লায়েন্টের প্রকৌশলীর স্বাক্ষর', billNone: 'কোনো বিল নয়', openBills: 'অপরিশোধিত বিল',
    billed: 'বিল করা হয়েছে', taxAtSource: 'উৎসে কর্তিত কর', billsOutstanding: 'বিলের বকেয়া',
    retentionHeld: 'আটকে থাকা জামানত', unbilled: 'চুক্তির বাকি (বিল হয়নি)', noBills: 'এখনো কোনো বিল নেই',
    noEstimateLines: 'এই প্রজেক্টের কোনো এস্টিমেট লাইন নেই; এস্টিমেটের বাইরের কাজ যোগ করুন।',
    billDeleteRefused: 'বিল নং {no} মোছা যাবে না: গ্রহণ {list} এটি পরিশোধ করেছে। আগে ওই গ্রহণ সংশোধন বা মুছুন।',
    billDeleteReceived: 'বিল নং {no} মোছা যাবে না: এর বিপরীতে {amount} গ্রহণ করা হয়েছে।',
    billNeedsProject: 'একটি প্রজেক্ট বেছে নিন।', billNeedsDate: 'বিলের তারিখ দিন।',
    billNeedsLine: 'অন্তত একটি লাইনে পরিমাণ দিন।', billBadNumber: 'পরিমাণ, দর ও অগ্রিম ০ বা তার বেশি সংখ্যা হতে হবে।',
    billBadRate: 'হার ০ থেকে ১০০ এর মধ্যে হতে হবে।', billNegativeNet: 'কর্তন মোট বিলের চেয়ে বেশি: নিট প্রাপ্য ০ এর নিচে।',
    billLineItem: 'কাজের নাম দিন।', billFinalExists: 'এই প্রজেক্টের চূড়ান্ত বিল আগেই হয়েছে (বিল নং {no})।',
    billsSub: 'এস্টিমেটের বিপরীতে চলতি বিল, উৎসে কর্তন ও আদায়', billPrint: 'বিল প্রিন্ট',
    ratesSaved: 'হার ০ থেকে ১০০ এর মধ্যে হতে হবে', billOf: 'বিল নং {no}, {date}'
  },
  en: {
    bills: 'Bills', bill: 'Bill', newBill: 'New Bill', editBill: 'Correct Bill', billNo: 'Bill No.',
    runningBillNo: 'Running Bill No. {no}', finalBillNo: 'Final Bill (Bill No. {no})', finalBill: 'Final bill',
    isFinal: 'This is the final bill', gross: 'Gross', deductions: 'Deductions', net: 'Net payable',
    retention: 'Retention', ait: 'Income tax at source (AIT)', vat: 'VAT at source', advance: 'Advance recovered',
    retentionRate: 'Retention (%)', aitRate: 'AIT at source (%)', vatRate: 'VAT at source (%)',
    estQty: 'Estimate qty', prevQty: 'Previous bills', thisQty: 'This bill', toDateQty: 'Up to date',
    thisAmount: 'Amount this bill', addBillLine: 'Work outside the estimate', removeLine: 'Remove',
    overEstimate: 'Over the estimate', status_open: 'Open', status_retention: 'Retention held',
    status_settled: 'Settled', inWords: 'In words', contractorSign: "Contractor's signature",
    engineerSign: "Client's engineer's signature", billNone: 'No bill', openBills: 'Open bills',
    billed: 'Billed', taxAtSource: 'Tax deducted at source', billsOutstanding: 'Bills outstanding',
    retentionHeld: 'Retention held', unbilled: 'Rest of contract (not billed)', noBills: 'No bills yet',
    noEstimateLines: 'This project has no estimate lines; add work outside the estimate.',
    billDeleteRefused: 'Bill No. {no} cannot be deleted: receipts {list} settled it. Correct or delete those receipts first.',
    billDeleteReceived: 'Bill No. {no} cannot be deleted: {amount} has been received against it.',
    billNeedsProject: 'Choose a project.', billNeedsDate: 'Give the bill a date.',
    billNeedsLine: 'Give at least one line a quantity.', billBadNumber: 'Quantities, rates and the advance must be numbers of 0 or more.',
    billBadRate: 'Rates must be from 0 to 100.', billNegativeNet: 'The deductions exceed the gross: the net would be below 0.',
    billLineItem: 'Name the work of each line of your own.', billFinalExists: 'This project already has its final bill (Bill No. {no}).',
    billsSub: 'Running bills against the estimate, deductions at source and receipts', billPrint: 'Print bill',
    ratesSaved: 'Rates must be from 0 to 100', billOf: 'Bill No. {no}, {date}'
  }
};
