// Amounts of taka written out in words, in the lakh and crore counting: Bengali ("এক লক্ষ পাঁচ হাজার
// টাকা মাত্র") and English ("One Lakh Five Thousand Taka only"). Paisa, when any, follow the taka.

// Bengali words for 0 to 99: each is a word of its own.
const BN_UNITS = ('শূন্য এক দুই তিন চার পাঁচ ছয় সাত আট নয় দশ এগারো বারো তেরো চৌদ্দ পনেরো ষোলো সতেরো আঠারো উনিশ ' +
  'বিশ একুশ বাইশ তেইশ চব্বিশ পঁচিশ ছাব্বিশ সাতাশ আটাশ ঊনত্রিশ ত্রিশ একত্রিশ বত্রিশ তেত্রিশ চৌত্রিশ পঁয়ত্রিশ ' +
  'ছত্রিশ সাঁইত্রিশ আটত্রিশ ঊনচল্লিশ চল্লিশ একচল্লিশ বিয়াল্লিশ তেতাল্লিশ চুয়াল্লিশ পঁয়তাল্লিশ ছেচল্লিশ সাতচল্লিশ ' +
  'আটচল্লিশ ঊনপঞ্চাশ পঞ্চাশ একান্ন বাহান্ন তিপ্পান্ন চুয়ান্ন পঞ্চান্ন ছাপ্পান্ন সাতান্ন আটান্ন ঊনষাট ষাট একষট্টি ' +
  'বাষট্টি তেষট্টি চৌষট্টি পঁয়ষট্টি ছেষট্টি সাতষট্টি আটষট্টি ঊনসত্তর সত্তর একাত্তর বাহাত্তর তিয়াত্তর চুয়াত্তর ' +
  'পঁচাত্তর ছিয়াত্তর সাতাত্তর আটাত্তর ঊনআশি আশি একাশি বিরাশি তিরাশি চুরাশি পঁচাশি ছিয়াশি সাতাশি অষ্টাশি ' +
  'ঊননব্বই নব্বই একানব্বই বিরানব্বই তিরানব্বই চুরানব্বই পঁচানব্বই ছিয়ানব্বই সাতানব্বই আটানব্বই নিরানব্বই').split(' ');

const EN_UNITS = ['Zero', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten', 'Eleven', 'Twelve',
  'Thirteen', 'Fourteen', 'Fifteen', 'Sixteen', 'Seventeen', 'Eighteen', 'Nineteen'];
const EN_TENS = ['', '', 'Twenty', 'Thirty', 'Forty', 'Fifty', 'Sixty', 'Seventy', 'Eighty', 'Ninety'];

const WORDS = {
  bn: {
    below100: n => BN_UNITS[n],
    hundred: n => BN_UNITS[n] + 'শত',
    thousand: 'হাজার', lakh: 'লক্ষ', crore: 'কোটি', minus: 'ঋণাত্মক'
  },
  en: {
    below100: n => (n < 20 ? EN_UNITS[n] : EN_TENS[Math.floor(n / 10)] + (n % 10 ? '-' + EN_UNITS[n % 10] : '')),
    hundred: n => EN_UNITS[n] + ' Hundred',
    thousand: 'Thousand', lakh: 'Lakh', crore: 'Crore', minus: 'Minus'
  }
};

// A whole number from 1 on in words: crores (themselves counted again for 100 crore and more), lakhs,
// thousands, hundreds and the rest below a hundred.
function wholeWords(n, w) {
  const parts = [];
  const crores = Math.floor(n / 1e7);
  let rest = n % 1e7;
  if (crores) parts.push(wholeWords(crores, w), w.crore);
  const lakhs = Math.floor(rest / 1e5);
  rest %= 1e5;
  if (lakhs) parts.push(w.below100(lakhs), w.lakh);
  const thousands = Math.floor(rest / 1000);
  rest %= 1000;
  if (thousands) parts.push(w.below100(thousands), w.thousand);
  const hundreds = Math.floor(rest / 100);
  rest %= 100;
  if (hundreds) parts.push(w.hundred(hundreds));
  if (rest) parts.push(w.below100(rest));
  return parts.join(' ');
}

// A number in words in the language `lang` ('bn' or 'en'), its whole part only; 0 is "শূন্য" / "Zero".
export function numberInWords(n, lang = 'bn') {
  const w = lang === 'en' ? WORDS.en : WORDS.bn;
  const whole = Math.floor(Math.abs(Number(n) || 0));
  const text = whole === 0 ? w.below100(0) : wholeWords(whole, w);
  return Number(n) <= -1 ? w.minus + ' ' + text : text;
}

// An amount of taka in words, rounded to the paisa: "… টাকা মাত্র" / "… Taka only", with "… পয়সা" /
// "and … Paisa" when there are paisa.
export function takaInWords(amount, lang = 'bn') {
  const value = Math.round(Math.abs(Number(amount) || 0) * 100);
  const taka = Math.floor(value / 100);
  const paisa = value % 100;
  const sign = Number(amount) < 0 && value > 0 ? -1 : 1;
  const takaText = numberInWords(sign * taka, lang);
  const minus = sign < 0 && taka === 0 ? (lang === 'en' ? 'Minus ' : 'ঋণাত্মক ') : '';
  if (lang === 'en') return `${minus}${takaText} Taka${paisa ? ' and ' + numberInWords(paisa, 'en') + ' Paisa' : ''} only`;
  return `${minus}${takaText} টাকা${paisa ? ' ' + numberInWords(paisa, 'bn') + ' পয়সা' : ''} মাত্র`;
}
