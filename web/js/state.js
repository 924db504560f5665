// The page's shared state: the business database in memory, the language, the current page and what
// the Launcher's store answered. Other modules read the bindings and change them through the setters.

export let db;

export let lang = 'bn';

export let page = 'dashboard';

// The Launcher's answer to GET /local/status; { store: false } while unknown or without a Launcher.
export let local = { store: false };

// Settles with `local` once the Launcher has answered (or not).
export let localAsked = Promise.resolve(local);

export function setDb(value) {
  db = value;
}

export function setCurrentLang(value) {
  lang = value;
}

export function setPage(id) {
  page = id;
}

export function setLocal(status) {
  local = status;
}

export function setLocalAsked(promise) {
  localAsked = promise;
}
