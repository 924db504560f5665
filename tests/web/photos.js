'use strict';
// Real phone-sized JPEG photos for the picture tests and benchmarks, made with ImageMagick once and kept
// in a folder of the system's temporary directory (never committed).
//
//   photo(n)          a 2000 x 1500 JPEG of about 3.2 MB (plasma fractal with noise); every n gives
//                     different bytes (a trailer after the image's end marker, which decoders ignore),
//                     so each has a name of its own in the store
//   photo(n, 'small') the same at 800 x 600, about 0.5 MB

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const CACHE = path.join(os.tmpdir(), 'movra-photos');
const SIZES = { large: '2000x1500', small: '800x600' };
const bases = {};

function base(size) {
  if (bases[size]) return bases[size];
  const file = path.join(CACHE, `plasma-${SIZES[size]}.jpg`);
  if (!fs.existsSync(file)) {
    fs.mkdirSync(CACHE, { recursive: true });
    const tmp = `${file}.${process.pid}.tmp.jpg`;
    execFileSync('convert', ['-size', SIZES[size], 'plasma:fractal', '+noise', 'Gaussian', '-quality', '92', tmp]);
    fs.renameSync(tmp, file);
  }
  bases[size] = fs.readFileSync(file);
  return bases[size];
}

function photo(n, size = 'large') {
  return Buffer.concat([base(size), Buffer.from(`movra-test-photo-${n}`)]);
}

const sha256 = bytes => require('node:crypto').createHash('sha256').update(bytes).digest('hex');

module.exports = { photo, sha256 };
