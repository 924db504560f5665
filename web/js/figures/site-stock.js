// Materials by place: what each site (a project) and the store planned, got, moved, used and still
// holds, the cost that moves with a transfer or a return, and the checks a movement must pass. Pure
// functions over the books given; the site stock page, the project account, the report and the
// dashboard all read these.

import { hasId, nameKey, postedBy } from '../posting.js';
import { num } from '../util.js';

// The store: the business's own godown, the place of a purchase that names no project.
export const STORE = '';

// The kinds of movement, in the order the form offers them.
export const KINDS = ['use', 'transfer', 'return', 'count'];

// Kinds that take stock out of `from` and may be refused for more than it holds.
const TAKES = ['use', 'transfer', 'return'];

// The tolerance of the plan in percent: the setting `planTolerance`, 5 until it is set.
export const PLAN_TOLERANCE = 5;

export function planTolerance(settings) {
  const v = settings && settings.planTolerance;
  const n = v === '' || v == null ? NaN : Number(v);
  return Number.isFinite(n) && n >= 0 ? n : PLAN_TOLERANCE;
}

// The movements of the books; books written before movements existed have none.
export function movementsOf(books) {
  return Array.isArray(books.movements) ? books.movements : [];
}

// A project's plan: material id → planned quantity (later lines of one material add up).
export function planOf(project) {
  const plan = new Map();
  if (!project || !Array.isArray(project.materialPlan)) return plan;
  for (const line of project.materialPlan) {
    if (!line || typeof line !== 'object' || typeof line.material !== 'string') continue;
    plan.set(line.material, (plan.get(line.material) || 0) + num(line.qty));
  }
  return plan;
}

// Finders by name, built once: the first record whose Bengali or English name is the text, as posting
// finds them (materialNamed, projectNamed).
function nameIndex(list) {
  const index = new Map();
  for (const r of list) {
    if (!hasId(r)) continue;
    for (const key of [nameKey(r.nameBn), nameKey(r.nameEn)]) if (key && !index.has(key)) index.set(key, r);
  }
  return text => index.get(nameKey(text));
}

// A place's figures of one material, each a quantity.
const blank = () => ({ delivered: 0, in: 0, out: 0, used: 0 });

// What a count records as used: the difference between the stock shown and the count, kept with it.
export function countUsed(entry) {
  return num(entry.used);
}

// The figures of every material at every place, from the purchases and movements of the books (the
// record `except` left out): `byMaterial`, material id → place → { delivered, in, out, used }; `bought`,
// material id → [quantity, amount] of its purchases; `sites`, the ids of the projects there are.
// The figures of the last call without `except`, with the lists they were made from: every change of
// the books replaces the lists it touches, so the same four lists give the same figures.
let last = null;

export function placeFigures(books, except = null) {
  const lists = [books.purchases, books.movements, books.materials, books.projects];
  if (!except && last && last.lists.every((l, i) => l === lists[i])) return last.figures;
  const figures = countPlaces(books, except);
  if (!except) last = { lists, figures };
  return figures;
}

function countPlaces(books, except) {
  const material = nameIndex(books.materials);
  const project = nameIndex(books.projects);
  const byMaterial = new Map();
  const bought = new Map();
  const at = (id, place) => {
    let places = byMaterial.get(id);
    if (!places) byMaterial.set(id, (places = new Map()));
    let f = places.get(place);
    if (!f) places.set(place, (f = blank()));
    return f;
  };
  for (const r of books.purchases) {
    if (!r || typeof r !== 'object' || r === except) continue;
    const m = material(r.material);
    if (!m) continue;
    const p = project(r.project);
    at(m.id, p ? p.id : STORE).delivered += num(r.qty);
    const b = bought.get(m.id) || [0, 0];
    b[0] += num(r.qty);
    b[1] += num(r.total);
    bought.set(m.id, b);
  }
  for (const v of movementsOf(books)) {
    if (!v || typeof v !== 'object' || v === except || typeof v.material !== 'string') continue;
    const from = typeof v.from === 'string' ? v.from : STORE;
    if (v.kind === 'use') at(v.material, from).used += num(v.qty);
    else if (v.kind === 'count') at(v.material, from).used += countUsed(v);
    else if (v.kind === 'transfer' || v.kind === 'return') {
      const to = v.kind === 'return' ? STORE : typeof v.to === 'string' ? v.to : STORE;
      at(v.material, from).out += num(v.qty);
      at(v.material, to).in += num(v.qty);
    }
  }
  const sites = new Set(books.projects.filter(hasId).map(p => p.id));
  return { byMaterial, bought, sites };
}

// The average purchase rate of material `m`: the total over the quantity of all its purchases, its
// buying rate `buy` when it has none.
export function averageRate(m, bought) {
  const b = bought.get(m.id);
  return b && b[0] > 0 ? b[1] / b[0] : num(m.buy);
}

// Money to the paisa.
const paisa = n => Math.round(n * 100) / 100;

// The stock of a site's figures.
const siteStock = f => f.delivered + f.in - f.out - f.used;

// The stock of material `m` at every site of `siteIds` (the projects there are): { sites: Map place →
// stock, store, short }. The store holds the material's `qty` less what the sites hold (so what a
// project no longer there held falls to the store); when that is below 0 (a `qty` typed lower by hand)
// the store shows 0 and `short` is the gap.
export function stockOf(m, places, siteIds) {
  const sites = new Map();
  let atSites = 0;
  if (places) {
    for (const [place, f] of places) {
      if (place === STORE || !siteIds.has(place)) continue;
      const s = siteStock(f);
      sites.set(place, s);
      atSites += s;
    }
  }
  const left = num(m.qty) - atSites;
  return { sites, store: Math.max(0, left), short: left < 0 ? -left : 0 };
}

// What `place` holds of the material with id `materialId`, the record `except` (a movement being
// corrected) left out, as if it had never been saved.
export function holding(books, materialId, place, except = null) {
  const m = books.materials.find(r => hasId(r) && r.id === materialId);
  if (!m) return 0;
  const { byMaterial, sites } = placeFigures(books, except);
  const places = byMaterial.get(materialId);
  if (place !== STORE) return places && places.has(place) ? siteStock(places.get(place)) : 0;
  // The store's share comes from `qty`, which holds what `except` posted: that is taken back first.
  const taken = postedBy(except).filter(p => p.member === 'materials' && p.id === materialId && p.field === 'qty')
    .reduce((s, p) => s + p.amount, 0);
  return stockOf(Object.assign({}, m, { qty: num(m.qty) - taken }), places, sites).store;
}

// The rows of `place` (a project's id, or STORE): one per material that the place planned, received
// or moved, and at the store every material it holds, in the materials' order. Each row:
// { material, place, planned, delivered, in, out, used, stock, rate, value, share, over, low, short }
// - share: used as a percentage of the plan (null without one);
// - over: used passes the plan by more than the tolerance (percent);
// - low: the stock at the place is below the material's `min`;
// - short: the quantity the books cannot place (the store's gap, or a site's stock below 0).
export function placeRows(books, place, figures = placeFigures(books)) {
  const project = place === STORE ? null : books.projects.find(p => hasId(p) && p.id === place);
  const plan = planOf(project);
  const tolerance = planTolerance(books.settings);
  const rows = [];
  for (const m of books.materials) {
    if (!hasId(m)) continue;
    const places = figures.byMaterial.get(m.id);
    const f = (places && places.get(place)) || null;
    if (place !== STORE && !f && !plan.has(m.id)) continue;
    const planned = plan.get(m.id) || 0;
    const stock = place === STORE ? stockOf(m, places, figures.sites) : null;
    const held = stock ? stock.store : f ? siteStock(f) : 0;
    if (stock && !f && !(held > 0 || stock.short > 0)) continue;
    const g = f || blank();
    const rate = averageRate(m, figures.bought);
    const short = stock ? stock.short : held < 0 ? -held : 0;
    rows.push({
      material: m, place, planned, delivered: g.delivered, in: g.in, out: g.out, used: g.used, stock: held,
      rate, value: paisa(held * rate), share: planned > 0 ? (100 * g.used) / planned : null,
      over: planned > 0 && g.used > planned * (1 + tolerance / 100),
      low: held < num(m.min), short
    });
  }
  return rows;
}

// The totals of rows: the value of the stock and the counts of flags.
export function rowTotals(rows) {
  return {
    value: rows.reduce((s, r) => s + r.value, 0),
    over: rows.filter(r => r.over).length,
    low: rows.filter(r => r.low).length,
    short: rows.filter(r => r.short > 0).length
  };
}

// The cost a transfer or a return moves: its quantity at the material's average purchase rate, out
// of the project it leaves and into the project it reaches (the store is no project). `cost(v)` gives
// a movement's amount; `byProject` maps a project id to { in, out } over the movements that `inPeriod`
// (a test of a date text; null for all) lets through. For all dates it is made once per set of lists.
let lastMoved = null;

export function movedCost(books, inPeriod = null) {
  const lists = [books.purchases, books.movements, books.materials, books.projects];
  if (!inPeriod && lastMoved && lastMoved.lists.every((l, i) => l === lists[i])) return lastMoved.moved;
  const moved = costsMoved(books, inPeriod);
  if (!inPeriod) lastMoved = { lists, moved };
  return moved;
}

function costsMoved(books, inPeriod) {
  const materials = new Map();
  for (const m of books.materials) if (hasId(m) && !materials.has(m.id)) materials.set(m.id, m);
  const { bought } = placeFigures(books);
  const cost = v => {
    if (!v || (v.kind !== 'transfer' && v.kind !== 'return')) return 0;
    const m = materials.get(v.material);
    return m ? paisa(num(v.qty) * averageRate(m, bought)) : 0;
  };
  const byProject = new Map();
  const add = (place, key, amount) => {
    if (place === STORE || typeof place !== 'string' || !amount) return;
    if (!byProject.has(place)) byProject.set(place, { in: 0, out: 0 });
    byProject.get(place)[key] += amount;
  };
  for (const v of movementsOf(books)) {
    if (!v || typeof v !== 'object' || (inPeriod && !inPeriod(v.date))) continue;
    const amount = cost(v);
    add(v.from, 'out', amount);
    if (v.kind === 'transfer') add(v.to, 'in', amount);
  }
  return { cost, byProject };
}

// The sites with a material over plan or low: [{ project, over: [material], low: [material] }], in the
// projects' order.
export function flaggedSites(books) {
  const figures = placeFigures(books);
  const out = [];
  for (const p of books.projects) {
    if (!hasId(p)) continue;
    const rows = placeRows(books, p.id, figures);
    const over = rows.filter(r => r.over).map(r => r.material);
    const low = rows.filter(r => r.low).map(r => r.material);
    if (over.length || low.length) out.push({ project: p, over, low });
  }
  return out;
}

// Why a movement cannot be saved, as { key, holds? } (the key names the words), or null when it can.
// `before` is the movement it corrects (null for a new one). The quantity must be a number above 0 (a
// count may find 0); the material and each place named must exist; a transfer goes to another place;
// a use, transfer or return takes no more than the place holds.
export function movementRefusal(books, v, before = null) {
  if (!KINDS.includes(v.kind)) return { key: 'mvBadKind' };
  const qty = typeof v.qty === 'number' ? v.qty : NaN;
  if (!Number.isFinite(qty) || qty < 0 || (qty === 0 && v.kind !== 'count')) return { key: 'mvBadQty' };
  if (!books.materials.some(m => hasId(m) && m.id === v.material)) return { key: 'mvNoMaterial' };
  const exists = place => place === STORE || books.projects.some(p => hasId(p) && p.id === place);
  if (typeof v.from !== 'string' || !exists(v.from)) return { key: 'mvNoPlace' };
  if (v.kind === 'transfer' && (typeof v.to !== 'string' || !exists(v.to))) return { key: 'mvNoPlace' };
  if (v.kind === 'return' && v.from === STORE) return { key: 'mvSamePlace' };
  if (v.kind === 'transfer' && v.to === v.from) return { key: 'mvSamePlace' };
  if (TAKES.includes(v.kind)) {
    const holds = holding(books, v.material, v.from, before);
    if (qty > holds + 1e-9) return { key: 'mvTooMuch', holds };
  }
  return null;
}
