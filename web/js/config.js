// The deployment's configuration over its defaults, the storage keys and the fixed limits.

export const CFG = Object.assign({
  appName: 'Movra Contractor Management',
  siteUrl: 'https://movra.example/',
  apiUrl: 'https://movra.example/api.php',
  desktopDownload: 'downloads/MOVRA-CONTRACTOR-MANAGEMENT-Setup.exe',
  demoPhone: '01598327614',
  demoPassword: '907158'
}, window.MOVRA_CONFIG);

export const DBKEY = 'movra_contractor_db_v1';

export const AUTHKEY = 'movra_contractor_auth';

export const LANGKEY = 'movra_contractor_lang';

export const THEMEKEY = 'movra_contractor_theme';

export const DEVICEKEY = 'movra_contractor_device_id';


export const BACKUPTIMESKEY = 'movra_contractor_backup_times';

export const SAVE_FAILED = 'Not saved: browser storage is full';

export const MOVE_FAILED = 'The business data could not be moved into the browser database; it stays in local storage ' +
  'and this window keeps working there. Download a backup.';


// The characters Chromium's local storage holds for an origin, keys and values.
export const LOCAL_LIMIT = 5242880;

// The Launcher's local store: pictures and automatic backups in the user's data folder.
export const LOCAL = '/local/';

export const PICTURE_TYPES = { 'image/jpeg': 'jpg', 'image/png': 'png', 'image/webp': 'webp', 'image/gif': 'gif', 'image/bmp': 'bmp' };

export const STORED_PICTURE = /^\/local\/pictures\/[0-9a-f]{64}\.(jpg|jpeg|png|webp|gif|bmp)$/;

export const INLINE_PICTURE = /^data:(image\/[a-z+.-]+);base64,([A-Za-z0-9+/=]*)$/;

// Without the store, a chosen picture whose data URL is longer is re-encoded as a JPEG this size at most.
export const DATA_URL_MAX = 1000000;

export const SHRUNK_SIDE = 1600;

export const AUTO_BACKUP_DELAY = 3000;

export const NEARLY_FULL = 0.8;
