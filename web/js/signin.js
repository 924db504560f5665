// The sign-in page: demo entry, login and registration with the account service, logout.

import { AUTHKEY, CFG, DEVICEKEY } from './config.js';
import { bx, tr } from './i18n.js';
import { storePref } from './prefs.js';
import { $ } from './util.js';

// What entering does after the sign-in page is hidden: draws the application.
let entered = () => {};

const FAILED_ANSWER = Object.freeze({ ok: false, offline: true, message: 'Server unavailable' });

// Sets the sign-in page's texts for the current language. The notice line, the download link and
// the install button keep theirs.
export function signInTexts() {
  $('#heroTitle').replaceChildren(bx('বিল্ডিং কন্ট্রাকটার', 'Building Contractor'), document.createElement('br'),
    bx('ম্যানেজমেন্ট ডেস্কটপ অ্যাপ', 'Management Desktop App'));
  const texts = {
    heroText: bx('প্রজেক্ট, এস্টিমেট, ম্যাটেরিয়াল, শ্রমিক, পেমেন্ট, খরচ ও লাভ—সব এক জায়গায়।',
      'Projects, estimates, materials, workers, payments, expenses and profit in one place.'),
    privacyText: bx('শুধু লগইন/ডিভাইস কন্ট্রোল সার্ভারে যেতে পারে। প্রজেক্ট ও হিসাবের তথ্য লোকাল ডিভাইসেই থাকে।',
      'Only login/device-control data may reach the server. Project and accounts data stays on this device.'),
    authTitle: bx('অ্যাকাউন্টে লগইন', 'Login to account'),
    authSub: bx('আপনার মোবাইল নম্বর ও পাসওয়ার্ড দিন', 'Enter mobile number and password'),
    showLogin: bx('লগইন', 'Login'),
    showRegister: bx('রেজিস্টার', 'Register'),
    loginPhoneLabel: tr('phone'),
    loginPassLabel: bx('পাসওয়ার্ড', 'Password'),
    loginBtn: bx('লগইন করুন', 'Login'),
    demoBtn: bx('ডেমো প্রবেশ', 'Enter Demo'),
    regNameLabel: tr('name'),
    regPhoneLabel: tr('phone'),
    regPassLabel: bx('পাসওয়ার্ড', 'Password'),
    regBtn: bx('রেজিস্টার করুন', 'Register')
  };
  Object.entries(texts).forEach(([id, text]) => { $('#' + id).textContent = text; });
}

// Points the download link at its address, prefills the demo account and attaches the sign-in
// page's and logout handlers; `entered` runs once the sign-in page is hidden.
export function bindSignIn(onEnter) {
  entered = onEnter;
  $('#desktopDownloadLogin').setAttribute('href', CFG.desktopDownload);
  $('#loginPhone').value = CFG.demoPhone;
  $('#loginPass').value = CFG.demoPassword;
  authNotice('ডেমো: ' + CFG.demoPhone + ' / ' + CFG.demoPassword);
  $('#showLogin').onclick = () => showAuth('login');
  $('#showRegister').onclick = () => showAuth('register');
  $('#demoBtn').onclick = () => enter();
  $('#loginForm').onsubmit = login;
  $('#registerForm').onsubmit = registerAccount;
  $('#logoutBtn').onclick = logout;
}

// Account texts reach the page as plain text only.
function authNotice(text) {
  $('#authNotice').textContent = text;
}

function showAuth(mode) {
  $('#loginForm').classList.toggle('hidden', mode !== 'login');
  $('#registerForm').classList.toggle('hidden', mode !== 'register');
  $('#showLogin').className = mode === 'login' ? 'primary' : 'ghost';
  $('#showRegister').className = mode === 'register' ? 'primary' : 'ghost';
}

// The demo account typed exactly (phone trimmed) enters without a request; anything else asks the
// account service. The password is only ever sent in the request body.
async function login(e) {
  e.preventDefault();
  const phone = $('#loginPhone').value.trim();
  const password = $('#loginPass').value;
  if (phone === CFG.demoPhone && password === CFG.demoPassword) {
    enter();
    return;
  }
  authNotice('Checking account...');
  const answer = await remoteAuth('login', { phone, password, device_id: deviceId() });
  if (answer.ok === true) enter(answer.user, false);
  else authNotice(answer.offline === true ? 'ইন্টারনেট/সার্ভার সংযোগ নেই।' : 'Login failed');
}

// Registers with the account service; success turns to the login form without entering.
async function registerAccount(e) {
  e.preventDefault();
  const answer = await remoteAuth('register', {
    name: $('#regName').value,
    phone: $('#regPhone').value,
    password: $('#regPass').value,
    device_id: deviceId()
  });
  if (answer.ok === true) {
    authNotice('Registration complete. Login now.');
    showAuth('login');
    $('#loginPhone').value = $('#regPhone').value;
  } else if (answer.offline === true) {
    authNotice('Server unavailable');
  } else {
    authNotice(typeof answer.message === 'string' && answer.message !== '' ? answer.message : 'Registration failed');
  }
}

// One POST to the account service; resolves to its answer or to the local failure answer and never
// rejects. A 2xx body that is JSON but no object (null, a number, a text) reads as an empty answer,
// that is a refusal.
async function remoteAuth(action, payload) {
  try {
    const res = await fetch(CFG.apiUrl, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      credentials: 'omit',
      body: JSON.stringify(Object.assign({ action }, payload))
    });
    if (!res.ok) return { ...FAILED_ANSWER };
    const answer = JSON.parse(await res.text());
    return answer !== null && typeof answer === 'object' ? answer : {};
  } catch (e) {
    return { ...FAILED_ANSWER };
  }
}

// "DEV-" and up to eight base-36 capitals, made once per browser profile.
function deviceId() {
  const stored = localStorage.getItem(DEVICEKEY);
  if (stored) return stored;
  const id = 'DEV-' + Math.random().toString(36).slice(2, 10).toUpperCase();
  storePref(DEVICEKEY, id);
  return id;
}

function demoUser() {
  return { name: 'Demo User', phone: CFG.demoPhone };
}

// Stores the session record, hides the sign-in page and redraws. An absent user is the demo user;
// null is kept as null.
function enter(user = demoUser(), offline = true) {
  const record = { user, deviceId: deviceId(), offline, last: new Date().toISOString() };
  storePref(AUTHKEY, JSON.stringify(record));
  $('#loginPage').classList.add('hidden');
  entered();
}

// Shows the sign-in page as it was left; database, language, theme and device id stay.
function logout() {
  localStorage.removeItem(AUTHKEY);
  $('#loginPage').classList.remove('hidden');
}
