// The offline app: the service worker and the install offer.

import { $ } from './util.js';

// The browser's deferred install offer, kept until the install button is used.
let deferredInstall = null;

// Attaches the install-prompt handling and the install button.
export function bindInstall() {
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
export function registerWorker() {
  if (!('serviceWorker' in navigator) || !location.protocol.startsWith('http')) return;
  navigator.serviceWorker.register('sw.js').catch(() => { /* the page runs from the server alone */ });
}
