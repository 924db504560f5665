'use strict';
// Generated variations of a valid backup file: members and fields removed or of the wrong type, deep
// nesting, huge numbers, broken encodings, broken syntax and seeded random damage. Each entry is
// { name, bytes }. The same base always gives the same corpus.

const LIST_MEMBERS = ['projects', 'materials', 'clients', 'estimates', 'purchases', 'workers', 'suppliers',
  'payments', 'expenses'];

// Values that stand in for a whole member.
const MEMBER_VALUES = {
  null: null, true: true, zero: 0, 'minus one': -1, 'a large number': 1e308, 'an empty text': '', 'a text': 'text',
  'an empty list': [], 'an empty object': {}, 'a list holding null': [null], 'a list holding a number': [1],
  'a list holding a text': ['x'], 'a list holding a list': [[]], 'a list holding an empty record': [{}],
  'an object with index keys': { 0: {} }, 'an object with a length': { length: 1 }
};

const deepList = depth => JSON.parse('['.repeat(depth) + ']'.repeat(depth));
const deepObject = depth => JSON.parse('{"a":'.repeat(depth) + '1' + '}'.repeat(depth));

// Values that stand in for one field of a record or of the settings.
const FIELD_VALUES = {
  null: null, true: true, false: false, zero: 0, 'minus one': -1, 'a large number': 1e308,
  'a tiny number': 1e-300, 'a long integer': 123456789012345678901234567890, 'an empty text': '',
  'a blank text': ' ', 'a padded number text': ' 12 ', 'a hexadecimal text': '0x1F', 'Bengali digits': '১২৩',
  'a list': [1, 2], 'a list of markup': ['<b>x</b>'], 'an empty object': {}, 'an object': { a: 1 },
  'an object whose toString is no function': { toString: 1 },
  'an object whose valueOf is no function': { valueOf: 1 },
  'an object with neither': { toString: 1, valueOf: 1 },
  'a list holding such an object': [{ toString: 1 }],
  'a list nested 3,000 deep': deepList(3000), 'an object nested 3,000 deep': deepObject(3000)
};

const utf8 = s => Buffer.from(s, 'utf8');

// A small deterministic generator (mulberry32).
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// `base` is the text of a valid backup file.
function corpus(base) {
  const db = JSON.parse(base);
  const out = [];
  const add = (name, content) => out.push({ name, bytes: Buffer.isBuffer(content) ? content : utf8(content) });
  const json = value => JSON.stringify(value, null, 2);
  const copy = () => JSON.parse(base);

  // Members removed or replaced.
  for (const member of Object.keys(db)) {
    const v = copy();
    delete v[member];
    add(`${member} removed`, json(v));
    for (const [label, value] of Object.entries(MEMBER_VALUES)) add(`${member} is ${label}`, json({ ...copy(), [member]: value }));
  }
  // Records replaced by things that are no records.
  for (const member of LIST_MEMBERS) {
    for (const [label, value] of Object.entries({ null: null, 'a number': 1, 'a text': 'x', true: true, 'a list': [1, 2] })) {
      const v = copy();
      v[member][v[member].length - 1] = value;
      add(`last of ${member} is ${label}`, json(v));
    }
  }
  // Fields removed or of the wrong type, in the first record of each list and in the settings; written
  // compact, as indenting a value nested thousands deep would make a file of megabytes of blanks.
  const holders = [...LIST_MEMBERS.map(m => [m, v => v[m][0]]), ['settings', v => v.settings]];
  for (const [member, first] of holders) {
    if (!first(db)) continue;
    for (const field of Object.keys(first(db))) {
      const removed = copy();
      delete first(removed)[field];
      add(`${member}.${field} removed`, JSON.stringify(removed));
      for (const [label, value] of Object.entries(FIELD_VALUES)) {
        const v = copy();
        first(v)[field] = value;
        add(`${member}.${field} is ${label}`, JSON.stringify(v));
      }
    }
  }
  // Odd member names and many members.
  add('a member named __proto__', base.replace(/^\{/, '{\n  "__proto__": {"projects": []},'));
  add('a record holding __proto__ and constructor',
    base.replace('"projects": [\n    {', '"projects": [\n    {\n      "__proto__": {"nameBn": "x"},\n      "constructor": 1,\n      "hasOwnProperty": 2,'));
  add('members named toString, valueOf and hasOwnProperty', json({ ...copy(), toString: 1, valueOf: {}, hasOwnProperty: [] }));
  add('a member with an empty name and one with a long name', json({ ...copy(), '': 1, ['n'.repeat(10000)]: 2 }));
  add('a thousand extra members', json({ ...copy(), ...Object.fromEntries(Array.from({ length: 1000 }, (_, i) => ['extra' + i, i])) }));
  add('a member given twice, the later an empty list', base.replace(/\n\}$/, ',\n  "projects": []\n}'));

  // Deep nesting.
  add('the whole file a list nested 100,000 deep', '['.repeat(100000) + ']'.repeat(100000));
  add('an extra member nested 100,000 deep', base.replace(/\n\}$/, ',\n  "deep": ' + '['.repeat(100000) + ']'.repeat(100000) + '\n}'));
  add('an extra member nested 1,000 deep', base.replace(/\n\}$/, ',\n  "deep": ' + '{"a":'.repeat(1000) + '1' + '}'.repeat(1000) + '\n}'));

  // Numbers beyond what a double holds.
  const numberAt = (label, literal) => add(label, base.replace(/("contract": )\d+/, `$1${literal}`));
  numberAt('a contract of 1e400', '1e400');
  numberAt('a contract of -1e400', '-1e400');
  numberAt('a contract of 1e-400', '1e-400');
  numberAt('a contract of 400 digits', '9'.repeat(400));
  numberAt('a contract of minus zero', '-0');
  add('an extra member of 1e999', base.replace(/\n\}$/, ',\n  "huge": 1e999\n}'));

  // Encodings.
  const at = base.indexOf('"nameBn": "') + 11;
  const inString = bytes => Buffer.concat([utf8(base.slice(0, at)), Buffer.from(bytes), utf8(base.slice(at))]);
  add('invalid UTF-8 inside a text: 0xFF 0xFE', inString([0xff, 0xfe]));
  add('invalid UTF-8 inside a text: an overlong slash', inString([0xc0, 0xaf]));
  add('invalid UTF-8 inside a text: a lone continuation byte', inString([0x80]));
  add('invalid UTF-8 inside a text: a cut Bengali letter', inString([0xe0, 0xa6]));
  add('invalid UTF-8 inside a text: an encoded surrogate', inString([0xed, 0xa0, 0x80]));
  add('invalid UTF-8 between tokens', Buffer.concat([utf8('{'), Buffer.from([0xff]), utf8(base.slice(1))]));
  add('a raw NUL byte inside a text', inString([0x00]));
  add('raw control characters inside a text', inString([0x01, 0x1b, 0x7f]));
  add('escaped NUL and lone surrogates inside a text', base.replace('"nameBn": "', '"nameBn": "\\u0000\\ud800\\udfff'));
  add('UTF-16LE with a byte order mark', Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(base, 'utf16le')]));
  add('UTF-16LE without a byte order mark', Buffer.from(base, 'utf16le'));
  add('UTF-16BE with a byte order mark', Buffer.concat([Buffer.from([0xfe, 0xff]), Buffer.from(base, 'utf16le').swap16()]));
  add('a byte order mark alone', Buffer.from([0xef, 0xbb, 0xbf]));

  // Broken syntax.
  for (let i = 1; i <= 20; i++) add(`cut at ${i * 5}%`, utf8(base).subarray(0, Math.floor(utf8(base).length * i / 20) - (i === 20 ? 1 : 0)));
  add('an empty file', '');
  add('white space only', ' \n\t\r ');
  add('trailing garbage', base + ' x');
  add('two objects', base + base);
  add('a comment', '// backup\n' + base);
  add('a trailing comma', base.replace(/\n\}$/, ',\n}'));
  add('single quotes', base.replace(/"settings"/, "'settings'"));
  add('a NaN literal', base.replace(/("contract": )\d+/, '$1NaN'));
  add('an Infinity literal', base.replace(/("contract": )\d+/, '$1Infinity'));
  add('a hexadecimal literal', base.replace(/("contract": )\d+/, '$10x10'));
  add('an unquoted key', base.replace('"settings"', 'settings'));
  add('JSON inside a text', JSON.stringify(base));
  add('a data URL of the file', 'data:application/json;base64,' + Buffer.from(base).toString('base64'));

  // Seeded random damage: flipped bytes, cut or doubled spans, inserted punctuation.
  const next = random(9);
  const bytes = utf8(base);
  for (let i = 0; i < 150; i++) {
    const b = Buffer.from(bytes);
    const pos = Math.floor(next() * b.length);
    const kind = i % 4;
    let result;
    if (kind === 0) {
      b[pos] ^= 1 << Math.floor(next() * 8);
      result = b;
    } else if (kind === 1) {
      result = Buffer.concat([b.subarray(0, pos), b.subarray(Math.min(b.length, pos + 1 + Math.floor(next() * 40)))]);
    } else if (kind === 2) {
      const end = Math.min(b.length, pos + 1 + Math.floor(next() * 40));
      result = Buffer.concat([b.subarray(0, end), b.subarray(pos, end), b.subarray(end)]);
    } else {
      const c = '{}[],:"\\0-e.'[Math.floor(next() * 12)];
      result = Buffer.concat([b.subarray(0, pos), utf8(c), b.subarray(pos)]);
    }
    add(`random damage ${i}`, result);
  }
  return out;
}

module.exports = { corpus, random };
