// Words of the project's account, its budget and its warnings.

export default {
  bn: {
    acctProjectAccount: 'প্রজেক্টের হিসাব', acctAccountSub: 'বাজেটের তুলনায় খরচ, কাজের তুলনায় বিল',
    acctAllProjectsBack: 'সব প্রজেক্ট', acctAccountOf: 'প্রজেক্ট', acctEstimateTotal: 'এস্টিমেট মোট', acctBilled: 'বিল করা',
    acctOutstanding: 'খোলা বিলের বাকি', acctRetentionHeld: 'আটকে থাকা রিটেনশন', acctCostToDate: 'এ পর্যন্ত খরচ',
    acctBudget: 'বাজেট', acctUsedShare: 'ব্যবহৃত', acctCostKind: 'খরচের ধরন', acctMaterialsCost: 'ম্যাটেরিয়াল',
    acctLabourCost: 'শ্রমিক', acctOtherCost: 'অন্যান্য', acctTotalCost: 'মোট খরচ', acctBuilt: 'কাজ হয়েছে',
    acctCostUsed: 'বাজেটের খরচ হয়েছে', acctBilledShare: 'চুক্তির বিল হয়েছে',
    acctCostAhead: 'খরচ কাজের চেয়ে এগিয়ে', acctBillingBehind: 'বিল কাজের চেয়ে পিছিয়ে',
    acctCostAheadWhy: 'বাজেটের {used} খরচ হয়েছে, কিন্তু কাজ হয়েছে {built}।',
    acctBillingBehindWhy: 'কাজ হয়েছে {built}, কিন্তু চুক্তির বিল হয়েছে {billed}।',
    acctOnPace: 'খরচ ও বিল কাজের সাথে তাল রেখে চলছে', acctNoBudget: 'বাজেট দেওয়া নেই', acctNoContract: 'চুক্তিমূল্য নেই',
    acctMargin: 'সম্ভাব্য লাভ', acctMarginWhy: 'চুক্তিমূল্য − এ পর্যন্ত খরচ − বাজেটে বাকি খরচ',
    acctToDateNote: 'শতাংশ, সতর্কতা ও সম্ভাব্য লাভ সব তারিখের হিসাবে',
    acctDelivered: 'সাইটে আসা মালামাল', acctNoDeliveries: 'এই সময়ে কোনো ক্রয় নেই', acctNoExpenses: 'এই সময়ে কোনো খরচ নেই',
    acctAccountChart: 'মাসভিত্তিক মোট খরচ, বিল ও প্রাপ্তি', acctMonth: 'মাস', acctCumulativeCost: 'মোট খরচ',
    acctBudgetMaterials: 'ম্যাটেরিয়াল বাজেট', acctBudgetLabour: 'শ্রমিক বাজেট', acctBudgetOther: 'অন্যান্য বাজেট',
    acctCostBar: 'বাজেটের খরচ', acctWarnedProjects: 'সতর্কতা থাকা প্রজেক্ট', acctNoWarnedProjects: 'কোনো প্রজেক্টে সতর্কতা নেই',
    acctNoProject: 'প্রজেক্টটি আর নেই', acctAccountSection: 'অংশ', acctFigure: 'বিষয়', acctMaterial: 'ম্যাটেরিয়াল'
  },
  en: {
    acctProjectAccount: 'Project account', acctAccountSub: 'Cost against budget, billing against the work',
    acctAllProjectsBack: 'All projects', acctAccountOf: 'Project', acctEstimateTotal: 'Estimate total', acctBilled: 'Billed',
    acctOutstanding: 'Open bills outstanding', acctRetentionHeld: 'Retention held', acctCostToDate: 'Cost to date',
    acctBudget: 'Budget', acctUsedShare: 'Used', acctCostKind: 'Cost', acctMaterialsCost: 'Materials',
    acctLabourCost: 'Labour', acctOtherCost: 'Other', acctTotalCost: 'Total cost', acctBuilt: 'Built',
    acctCostUsed: 'Budget spent', acctBilledShare: 'Contract billed',
    acctCostAhead: 'Cost is running ahead of the work', acctBillingBehind: 'Billing is behind the work',
    acctCostAheadWhy: '{used} of the budget is spent while {built} is built.',
    acctBillingBehindWhy: '{built} is built but {billed} of the contract is billed.',
    acctOnPace: 'Cost and billing keep pace with the work', acctNoBudget: 'No budget set', acctNoContract: 'No contract value',
    acctMargin: 'Expected margin', acctMarginWhy: 'Contract − cost to date − what the budget still holds',
    acctToDateNote: 'Percentages, warnings and margin are to date, whatever the period',
    acctDelivered: 'Materials delivered to the site', acctNoDeliveries: 'No purchases in this period', acctNoExpenses: 'No expenses in this period',
    acctAccountChart: 'Cost, billed and received to date, month by month', acctMonth: 'Month', acctCumulativeCost: 'Total cost',
    acctBudgetMaterials: 'Materials budget', acctBudgetLabour: 'Labour budget', acctBudgetOther: 'Other budget',
    acctCostBar: 'Budget spent', acctWarnedProjects: 'Projects with a warning', acctNoWarnedProjects: 'No project has a warning',
    acctNoProject: 'The project is no longer there', acctAccountSection: 'Section', acctFigure: 'Item', acctMaterial: 'Material'
  }
};
