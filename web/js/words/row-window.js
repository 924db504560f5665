// Words of the long tables: the count of the rows a search or period lets through.
export default {
  bn: { rowsShown: 'মোট {total}টির মধ্যে {shown}টি দেখানো হচ্ছে' },
  en: { rowsShown: 'Showing {shown} of {total}' }
};
