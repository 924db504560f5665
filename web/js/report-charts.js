// The report's charts and their tables: contract, received and cost per project, profit per project
// and expenses by category; the same defs draw the page's charts and the printed pictures.

import { chartBlock, locale, monthName } from './charts.js';
import { bx, projectName, tr } from './i18n.js';
import { esc, money, today } from './util.js';

// Projects drawn one by one; the rest are drawn together as one more bar.
const PROJECTS_SHOWN = 12;
const CATEGORIES_SHOWN = 10;

// The report's lines as drawn: all of them when few, else the largest (by contract, received or cost),
// largest first.
const linesDrawn = new WeakMap();

export function chartLines(lines) {
  if (!linesDrawn.has(lines)) linesDrawn.set(lines, largestLines(lines));
  return linesDrawn.get(lines);
}

function largestLines(lines) {
  const named = l => ({ ...l, name: String(projectName(l.project) ?? ''), cost: l.bought + l.labour + l.spent + (l.sub || 0) });
  if (lines.length <= PROJECTS_SHOWN) return lines.map(named);
  const size = l => Math.max(Math.abs(l.contract), Math.abs(l.received), l.bought + l.labour + l.spent + (l.sub || 0));
  const ranked = lines.map((l, i) => [size(l), i]).sort((a, b) => b[0] - a[0] || a[1] - b[1]);
  return ranked.slice(0, PROJECTS_SHOWN).map(([, i]) => named(lines[i]));
}

// The expense categories as drawn: the largest first, the rest summed into one.
export function chartCategories(categories) {
  if (categories.length <= CATEGORIES_SHOWN) return categories;
  const rest = categories.slice(CATEGORIES_SHOWN - 1).reduce((s, [, v]) => s + v, 0);
  return [...categories.slice(0, CATEGORIES_SHOWN - 1), [bx('অন্যান্য ক্যাটাগরি', 'Other categories'), rest]];
}

// The chart titles; with more projects than drawn, the project charts say how many of them they show.
const titles = {
  projects: n => bx('প্রজেক্টভিত্তিক চুক্তিমূল্য, প্রাপ্ত ও ব্যয়', 'Contract, received and cost per project') + largest(n),
  profit: n => bx('প্রজেক্টভিত্তিক লাভ/ক্ষতি', 'Profit or loss per project') + largest(n),
  categories: () => bx('ক্যাটাগরিভিত্তিক খরচ', 'Expenses by category')
};

function largest(n) {
  if (n <= PROJECTS_SHOWN) return '';
  const digits = k => k.toLocaleString(locale());
  return bx(` (${digits(n)}টির মধ্যে বড় ${digits(PROJECTS_SHOWN)}টি)`, ` (largest ${PROJECTS_SHOWN} of ${digits(n)})`);
}

// Subcontract cost shows in the charts and their tables when the period has any.
const withSubcontracts = f => f.lines.some(l => l.sub);

const costWords = () => [bx('ম্যাটেরিয়াল', 'Materials'), bx('শ্রমিক', 'Labour'), bx('অন্যান্য', 'Other')];

// The chart defs of the report figures `f`.
export function reportChartDefs(f) {
  const lines = chartLines(f.lines);
  const cats = chartCategories(f.categories);
  const [materials, labour, other] = costWords();
  return [
    {
      id: 'projectChart',
      narrowHorizontal: true,
      title: titles.projects(f.lines.length),
      labels: lines.map(l => l.name),
      series: [
        { label: tr('contract'), data: lines.map(l => l.contract), colour: 'contract', stack: 'contract' },
        { label: tr('received'), data: lines.map(l => l.received), colour: 'in', stack: 'received' },
        { label: materials, data: lines.map(l => l.bought), colour: 'materials', stack: 'cost' },
        { label: labour, data: lines.map(l => l.labour), colour: 'labour', stack: 'cost' },
        { label: other, data: lines.map(l => l.spent), colour: 'other', stack: 'cost' }
      ].concat(withSubcontracts(f) ? [{ label: tr('acctSubcontractCost'), data: lines.map(l => l.sub), colour: 'subcontract', stack: 'cost' }] : [])
    },
    {
      id: 'profitChart',
      narrowHorizontal: true,
      title: titles.profit(f.lines.length),
      labels: lines.map(l => l.name),
      series: [{ label: bx('লাভ/ক্ষতি', 'Profit or loss'), data: lines.map(l => l.profit), colour: 'profit', negative: 'loss' }]
    },
    {
      id: 'categoryChart',
      title: titles.categories(),
      horizontal: true,
      labels: cats.map(([name]) => name),
      series: [{ label: tr('expenses'), data: cats.map(([, v]) => v), colour: 'other' }]
    }
  ];
}

// The three chart blocks of the report page, each with the table of its figures.
export function reportChartBlocks(f) {
  const lines = chartLines(f.lines);
  const [materials, labour, other] = costWords();
  const cost = bx('মোট ব্যয়', 'Total cost');
  const sub = withSubcontracts(f);
  const name = l => esc(l.name);
  const total = f.categories.reduce((s, [, v]) => s + v, 0);
  const share = v => (total ? (100 * v / total).toLocaleString(locale(), { maximumFractionDigits: 1 }) + '%' : '');
  return '<div class="chartgrid">' +
    chartBlock('projectChart', titles.projects(f.lines.length),
      [tr('project'), tr('contract'), tr('received'), materials, labour, other].concat(sub ? [tr('acctSubcontractCost')] : [], [cost]),
      lines.map(l => [name(l), money(l.contract), money(l.received), money(l.bought), money(l.labour), money(l.spent)]
        .concat(sub ? [money(l.sub)] : [], [money(l.cost)])), 'wide tall') +
    chartBlock('profitChart', titles.profit(f.lines.length), [tr('project'), tr('received'), cost, bx('লাভ/ক্ষতি', 'Profit or loss')],
      lines.map(l => [name(l), money(l.received), money(l.cost), money(l.profit)]), 'tall') +
    chartBlock('categoryChart', titles.categories(), [tr('category'), tr('amount'), bx('অংশ', 'Share')],
      chartCategories(f.categories).map(([c, v]) => [esc(c), money(v), share(v)])) +
    '</div>';
}

// The chosen period in words: "সব তারিখ", "This month (December 2026)", "2026-01-01 – 2026-03-31".
export function periodText(chosen, now = new Date()) {
  const long = { month: 'long', year: 'numeric' };
  const month = offset => today(new Date(now.getFullYear(), now.getMonth() + offset, 1)).slice(0, 7);
  if (chosen.period === 'this') return `${tr('periodThis')} (${monthName(month(0), long)})`;
  if (chosen.period === 'last') return `${tr('periodLast')} (${monthName(month(-1), long)})`;
  if (chosen.period === 'month' && chosen.month) return monthName(chosen.month, long);
  if (chosen.period === 'range' && (chosen.from || chosen.to)) return `${chosen.from || '…'} – ${chosen.to || '…'}`;
  return tr('periodAll');
}
