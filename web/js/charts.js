// Charts drawn by the vendored Chart.js: the library loaded on first use, the theme's colours, the
// chart and its text alternative (a table of the same figures), redrawing when the theme changes, and
// the black-and-white pictures of the printed report.
//
// A chart is given as a definition: { id (of its canvas), labels, series: [{ label, data, colour, negative,
// stack }], horizontal, narrowHorizontal (horizontal when its box is narrow), current (the index of the
// category marked as now), onPick (index => ...) }.
// Colours are names of the theme's variables `--chart-<name>`.

import { lang } from './state.js';
import { esc, money } from './util.js';

const FONT = '"Noto Sans Bengali", "Segoe UI", Arial, sans-serif';

// The promise of the registered Chart class, and the class once it has come.
let library = null;
let Chart = null;

export function loadCharts() {
  if (!library) {
    library = import('../vendor/chart.js/chart.js').then(m => {
      m.Chart.register(m.BarController, m.BarElement, m.CategoryScale, m.LinearScale, m.Tooltip, m.Legend);
      m.Chart.defaults.font.family = FONT;
      Chart = m.Chart;
      return Chart;
    }, err => {
      library = null;
      throw err;
    });
  }
  return library;
}

export const locale = () => (lang === 'bn' ? 'bn-BD' : 'en-US');

// A month 'YYYY-MM' as its short name and year in the current language ("ডিসে ২৬", "Dec 26").
export function monthName(month, style = { month: 'short', year: '2-digit' }) {
  const [y, m] = month.split('-').map(Number);
  return new Intl.DateTimeFormat(locale(), style).format(new Date(y, m - 1, 1));
}

// An axis amount, short, in the current language's digits ("১২ লা", "1.2M").
function axisAmount(n) {
  return new Intl.NumberFormat(locale(), { notation: 'compact', maximumFractionDigits: 1 }).format(n);
}

const shortLabel = text => (text.length > 18 ? text.slice(0, 17) + '…' : text);

// The markup of a chart: its heading, the canvas and the table of its figures, visually hidden but read
// by screen readers and copied with the page. `rows` are arrays of cell markup, the first a row head.
// `look` holds the panel's classes: wide (the whole row), tall (taller when narrow).
export function chartBlock(id, title, heads, rows, look = '') {
  return `<section class="panel chartpanel ${look}" aria-labelledby="${id}Title">` +
    `<h3 id="${id}Title">${esc(title)}</h3>` +
    `<div class="chartbox"><canvas id="${id}" role="img" aria-label="${esc(title)}"></canvas></div>` +
    `<div class="charttext"><table class="charttable" id="${id}Table"><caption>${esc(title)}</caption>` +
    '<thead><tr>' + heads.map(h => `<th scope="col">${esc(h)}</th>`).join('') + '</tr></thead><tbody>' +
    rows.map(([head, ...cells]) => `<tr><th scope="row">${head}</th>` + cells.map(c => `<td>${c}</td>`).join('') + '</tr>').join('') +
    '</tbody></table></div></section>';
}

// The theme's chart colours, read from the variables on the page's body.
function themePalette() {
  const style = getComputedStyle(document.body);
  const read = name => style.getPropertyValue(name).trim();
  const colour = name => read('--chart-' + name) || read('--text');
  // Axis labels take the theme's chart text colour, darker than the muted text: thin glyphs drawn on a
  // canvas lose contrast to smoothing.
  return { fill: colour, text: read('--text'), muted: read('--chart-text') || read('--muted'), grid: colour('grid'), mark: read('--text') };
}

// Fills that survive a black-and-white printer: solid greys and hatchings, each bar outlined in black.
const PRINT_FILLS = {
  in: '#333', contract: '#fff', materials: 'hatch', labour: 'dots', other: 'cross', profit: '#999', loss: 'hatch'
};

function printPattern(kind) {
  const tile = document.createElement('canvas');
  tile.width = tile.height = 8;
  const c = tile.getContext('2d');
  c.fillStyle = '#fff';
  c.fillRect(0, 0, 8, 8);
  c.fillStyle = c.strokeStyle = '#000';
  c.lineWidth = 1.4;
  if (kind === 'dots') c.fillRect(3, 3, 2.4, 2.4);
  else {
    c.beginPath();
    c.moveTo(0, 8); c.lineTo(8, 0);
    if (kind === 'cross') { c.moveTo(0, 0); c.lineTo(8, 8); }
    c.stroke();
  }
  return c.createPattern(tile, 'repeat');
}

function printPalette() {
  const fills = {};
  const fill = name => {
    const kind = PRINT_FILLS[name] || '#666';
    if (kind.startsWith('#')) return kind;
    return (fills[kind] ||= printPattern(kind));
  };
  return { fill, text: '#000', muted: '#000', grid: '#ccc', mark: '#000', print: true };
}

// Boxes narrower than this draw a narrowHorizontal chart with horizontal bars.
const NARROW = 520;

// The Chart.js configuration of `def` in `palette`, for a box `width` pixels wide.
function config(def, palette, width) {
  const print = palette.print === true;
  const narrow = width < NARROW;
  const horizontal = def.horizontal || (def.narrowHorizontal && narrow);
  const current = i => def.current !== undefined && i === def.current;
  const datasets = def.series.map(s => ({
    label: s.label,
    data: s.data,
    stack: s.stack || s.label,
    backgroundColor: s.negative ? ctx => palette.fill(ctx.raw < 0 ? s.negative : s.colour) : palette.fill(s.colour),
    borderColor: print ? '#000' : ctx => (current(ctx.dataIndex) ? palette.mark : 'transparent'),
    borderWidth: print ? 1 : ctx => (current(ctx.dataIndex) ? 2 : 0),
    maxBarThickness: 42
  }));
  const category = {
    stacked: true,
    grid: { display: false },
    ticks: {
      color: ctx => (current(ctx.index) ? palette.mark : palette.muted),
      font: ctx => ({ weight: current(ctx.index) ? 'bold' : 'normal' }),
      callback(value) { return shortLabel(String(this.getLabelForValue(value))); }
    }
  };
  const amount = {
    stacked: true,
    grid: { color: palette.grid },
    border: { display: false },
    ticks: { color: palette.muted, callback: v => axisAmount(v) }
  };
  return {
    type: 'bar',
    data: { labels: def.labels, datasets },
    options: {
      indexAxis: horizontal ? 'y' : 'x',
      locale: locale(),
      animation: false,
      responsive: !print,
      maintainAspectRatio: false,
      devicePixelRatio: print ? 2 : undefined,
      interaction: { mode: 'index', intersect: false },
      scales: horizontal ? { x: amount, y: category } : { x: category, y: amount },
      plugins: {
        legend: { display: def.series.length > 1, labels: { color: palette.text, boxWidth: 14, boxHeight: 10 } },
        tooltip: { callbacks: { label: c => `${c.dataset.label}: ${money(c.raw)}` } }
      },
      onClick: def.onPick ? (e, els, chart) => {
        const at = chart.getElementsAtEventForMode(e, 'index', { intersect: false }, true);
        if (at.length) def.onPick(at[0].index);
      } : undefined,
      onResize: def.narrowHorizontal ? (chart, size) => {
        if ((size.width < NARROW) !== narrow) requestAnimationFrame(() => { if (chart.canvas.isConnected) drawShown(); });
      } : undefined,
      onHover: def.onPick ? (e, els, chart) => { chart.canvas.style.cursor = els.length ? 'pointer' : ''; } : undefined
    }
  };
}

// The charts on the page and the definitions they were drawn from.
let shown = [];
let live = [];
let watching = false;

function destroyLive() {
  live.forEach(c => c.destroy());
  live = [];
}

function drawShown() {
  destroyLive();
  const palette = themePalette();
  for (const def of shown) {
    const canvas = document.getElementById(def.id);
    if (!canvas) continue;
    live.push(new Chart(canvas, config(def, palette, canvas.parentElement.clientWidth)));
    canvas.dataset.drawn = 'true';
  }
}

// Draws the charts of `defs` into their canvases once the library has come, in place of the charts
// drawn before; they are drawn again in the other theme's colours when the theme changes. Without the
// library the page keeps its figures and tables.
export function drawCharts(defs) {
  shown = defs;
  destroyLive();
  if (!watching) {
    watching = true;
    new MutationObserver(() => {
      if (live.some(c => c.canvas.isConnected)) drawShown();
    }).observe(document.body, { attributes: true, attributeFilter: ['class'] });
  }
  return loadCharts().then(() => {
    if (shown === defs) drawShown();
  }, () => {});
}

// The charts of `defs` as PNG data URLs in print fills, or null while the library has not come.
export function printPictures(defs, width = 900, height = 340) {
  if (!Chart) return null;
  const box = document.createElement('div');
  box.style.cssText = `position:fixed;left:-${width * 3}px;top:0;width:${width}px;height:${height}px`;
  document.body.append(box);
  try {
    return defs.map(def => {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      box.replaceChildren(canvas);
      const chart = new Chart(canvas, config(def, printPalette(), width));
      const url = chart.toBase64Image('image/png');
      chart.destroy();
      return url;
    });
  } finally {
    box.remove();
  }
}
