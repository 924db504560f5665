// Words of renames that carry to the entries, project names, entries a cheque recorded and named
// backups, Bengali first.

export default {
  bn: {
    renameFollow: '{n}টি এন্ট্রিও বদলাবে',
    renameFollowOne: '{n}টি এন্ট্রিও বদলাবে',
    deleteNamedBy: '{what} মুছবেন? {n}টি এন্ট্রিতে এর নাম আছে; সেগুলো যেমন আছে তেমনই থাকবে।',
    projectNameTaken: 'এই নামে আরেকটি প্রজেক্ট আছে ("{name}")। অন্য নাম দিন।',
    sameNameMark: 'একই নামে আরেকটি প্রজেক্ট আছে',
    chequeLocked: 'এই লেনদেন চেক নং {no} ক্লিয়ার হয়ে যোগ হয়েছে: এখানে মোছা যাবে না, টাকা, পক্ষ বা প্রজেক্টও বদলানো যাবে না। চেক পাতায় চেকটি বাউন্স করুন বা আগের ধাপে ফেরান; এখানে শুধু নোট ও তারিখ ঠিক করা যায়।',
    backupKeptNamed: 'ডেটা ফোল্ডারের নামযুক্ত ব্যাকআপ "{name}"-এ (ব্যাকআপ পাতায় আছে; আপনি না মোছা পর্যন্ত থাকবে)',
    namedBackups: 'নামযুক্ত ব্যাকআপ',
    namedBackupsEmpty: 'এখনো কোনো নামযুক্ত ব্যাকআপ নেই।',
    namedBackupsLine: 'স্বয়ংক্রিয় ব্যাকআপের পাশে রাখা ব্যাকআপ; আপনি না মোছা পর্যন্ত থাকে।',
    keepNamedBackup: 'নামযুক্ত ব্যাকআপ রাখুন',
    namedBackupName: 'ব্যাকআপের নাম',
    namedBackupBadName: 'নামে শুধু ইংরেজি অক্ষর, অঙ্ক, "-" ও "_" দিন (১২০টির মধ্যে)।',
    namedBackupKept: 'নামযুক্ত ব্যাকআপ "{name}" রাখা হয়েছে।',
    namedBackupNotKept: 'নামযুক্ত ব্যাকআপ রাখা গেল না।',
    namedBackupRestoreAsk: 'নামযুক্ত ব্যাকআপ "{name}" রিস্টোর করবেন? এখনকার ডেটা এর বদলে যাবে।',
    namedBackupDeleteAsk: 'নামযুক্ত ব্যাকআপ "{name}" মুছবেন? এটি আর ফেরানো যাবে না।',
    namedBackupNotDeleted: 'নামযুক্ত ব্যাকআপ মোছা গেল না।',
    savedAt: 'রাখার সময়'
  },
  en: {
    renameFollow: '{n} entries will follow',
    renameFollowOne: '{n} entry will follow',
    deleteNamedBy: 'Delete {what}? {n} entries name it; they stay as they are.',
    projectNameTaken: 'Another project already has the name "{name}". Choose another name.',
    sameNameMark: 'Another project has this name',
    chequeLocked: 'This entry was recorded by clearing cheque no. {no}: it cannot be deleted here, nor its amount, party or project changed. Bounce the cheque or step it back on the cheques page; only its note and date can be corrected here.',
    backupKeptNamed: 'the data folder\'s named backup "{name}" (on the backup page; kept until you delete it)',
    namedBackups: 'Named Backups',
    namedBackupsEmpty: 'No named backup yet.',
    namedBackupsLine: 'Backups kept beside the automatic ones until you delete them.',
    keepNamedBackup: 'Keep a named backup',
    namedBackupName: 'Backup name',
    namedBackupBadName: 'Use English letters, digits, "-" and "_" in the name (at most 120).',
    namedBackupKept: 'The named backup "{name}" is kept.',
    namedBackupNotKept: 'The named backup could not be kept.',
    namedBackupRestoreAsk: 'Restore the named backup "{name}"? The data now shown will be replaced.',
    namedBackupDeleteAsk: 'Delete the named backup "{name}"? It cannot be brought back.',
    namedBackupNotDeleted: 'The named backup could not be deleted.',
    savedAt: 'Saved'
  }
};
