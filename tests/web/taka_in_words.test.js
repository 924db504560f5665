'use strict';
// Amounts in words in the lakh and crore counting, Bengali and English: the module on its own.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const MODULE = pathToFileURL(path.join(__dirname, '..', '..', 'web', 'js', 'taka-in-words.js')).href;

const CASES = [
  ['zero', 0, 'শূন্য টাকা মাত্র', 'Zero Taka only'],
  ['one', 1, 'এক টাকা মাত্র', 'One Taka only'],
  ['a teen', 15, 'পনেরো টাকা মাত্র', 'Fifteen Taka only'],
  ['the last below a hundred', 99, 'নিরানব্বই টাকা মাত্র', 'Ninety-Nine Taka only'],
  ['a hundred', 100, 'একশত টাকা মাত্র', 'One Hundred Taka only'],
  ['hundreds and ones', 101, 'একশত এক টাকা মাত্র', 'One Hundred One Taka only'],
  ['thousands', 1999, 'এক হাজার নয়শত নিরানব্বই টাকা মাত্র', 'One Thousand Nine Hundred Ninety-Nine Taka only'],
  ['a lakh and thousands', 105000, 'এক লক্ষ পাঁচ হাজার টাকা মাত্র', 'One Lakh Five Thousand Taka only'],
  ['lakhs alone', 3700000, 'সাঁইত্রিশ লক্ষ টাকা মাত্র', 'Thirty-Seven Lakh Taka only'],
  ['a crore', 10000000, 'এক কোটি টাকা মাত্র', 'One Crore Taka only'],
  ['every place', 123456789, 'বারো কোটি চৌত্রিশ লক্ষ ছাপ্পান্ন হাজার সাতশত ঊননব্বই টাকা মাত্র',
    'Twelve Crore Thirty-Four Lakh Fifty-Six Thousand Seven Hundred Eighty-Nine Taka only'],
  ['crores counted again', 1234500000, 'একশত তেইশ কোটি পঁয়তাল্লিশ লক্ষ টাকা মাত্র', 'One Hundred Twenty-Three Crore Forty-Five Lakh Taka only'],
  ['zero places skipped', 10000001, 'এক কোটি এক টাকা মাত্র', 'One Crore One Taka only'],
  ['paisa', 568810.5, 'পাঁচ লক্ষ আটষট্টি হাজার আটশত দশ টাকা পঞ্চাশ পয়সা মাত্র', 'Five Lakh Sixty-Eight Thousand Eight Hundred Ten Taka and Fifty Paisa only'],
  ['paisa rounded', 2.005, 'দুই টাকা এক পয়সা মাত্র', 'Two Taka and One Paisa only'],
  ['paisa alone', 0.75, 'শূন্য টাকা পঁচাত্তর পয়সা মাত্র', 'Zero Taka and Seventy-Five Paisa only'],
  ['below zero', -250, 'ঋণাত্মক দুইশত পঞ্চাশ টাকা মাত্র', 'Minus Two Hundred Fifty Taka only'],
  ['below zero, paisa alone', -0.5, 'ঋণাত্মক শূন্য টাকা পঞ্চাশ পয়সা মাত্র', 'Minus Zero Taka and Fifty Paisa only'],
  ['no number', 'abc', 'শূন্য টাকা মাত্র', 'Zero Taka only']
];

test('taka in words, Bengali and English', async t => {
  const { takaInWords } = await import(MODULE);
  for (const [name, amount, bn, en] of CASES) {
    await t.test(name, () => {
      assert.equal(takaInWords(amount, 'bn'), bn);
      assert.equal(takaInWords(amount, 'en'), en);
    });
  }
});

test('every Bengali number word below a hundred is one word of its own', async () => {
  const { numberInWords } = await import(MODULE);
  const words = Array.from({ length: 100 }, (_, n) => numberInWords(n, 'bn'));
  assert.equal(new Set(words).size, 100, 'no two alike');
  assert.ok(words.every(w => /^[\u0980-\u09FF]+$/.test(w)), 'Bengali letters, no blanks');
  assert.deepEqual([words[29], words[42], words[89], words[98]], ['ঊনত্রিশ', 'বিয়াল্লিশ', 'ঊননব্বই', 'আটানব্বই']);
});
