// Long lists that are no table (cards, alert rows): the first items are in the markup, the others are
// added after the first frame, a few at a time with the page free in between, so that the page is
// drawn at once and the browser's find still reaches every item. The list carries aria-busy until
// every item is in; a list taken out of the document (drawn again) stops filling.

import { bindPage } from './shell.js';

const FIRST = 48;
const SLICE_MS = 12;
let lastId = 0;

// The markup of `<div class="className">` holding item(x) for each of `items`.
export function chunkedList(className, items, item) {
  if (items.length <= FIRST) return `<div class="${className}">${items.map(item).join('')}</div>`;
  const id = String(++lastId);
  const rest = items.slice(FIRST);
  setTimeout(() => fill(id, rest, item));
  return `<div class="${className}" data-chunked="${id}" aria-busy="true">${items.slice(0, FIRST).map(item).join('')}</div>`;
}

function fill(id, rest, item) {
  const list = document.querySelector(`[data-chunked="${id}"]`);
  if (!list) return;
  let at = 0;
  const more = () => {
    if (!list.isConnected) return;
    const until = performance.now() + SLICE_MS;
    let html = '';
    while (at < rest.length && performance.now() < until) {
      const end = Math.min(rest.length, at + 10);
      for (; at < end; at++) html += item(rest[at]);
    }
    const part = document.createElement('div');
    part.innerHTML = html;
    bindPage(part);
    list.append(...part.children);
    if (at < rest.length) setTimeout(more);
    else list.removeAttribute('aria-busy');
  };
  more();
}
