// Words of the correction of an entry saved before entries posted.
export default {
  bn: {
    postThisEntry: 'এই এন্ট্রি পোস্ট করুন',
    postOldWhy: 'এই এন্ট্রি পোস্টিং চালুর আগে সেভ করা: এর টাকা আগেই প্রজেক্ট, পার্টি ও স্টকের টাইপ করা হিসাবে আছে, তাই টিক ছাড়া সংশোধন আর কিছু বদলাবে না। টিক দিলে এখন থেকে পুরো এন্ট্রি পোস্ট হবে।'
  },
  en: {
    postThisEntry: 'Post this entry',
    postOldWhy: 'This entry was saved before entries posted: its amount is already in the figures typed into the project, party and stock, so unticked the correction changes nothing else. Ticked, the whole entry posts from now on.'
  }
};
