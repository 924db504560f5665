// Parts of the project and material editors: fields, buttons and the picture chooser.

import { DATA_URL_MAX, PICTURE_TYPES, SHRUNK_SIDE } from './config.js';
import { tr } from './i18n.js';
import { TYPE_REFUSED, storePicture } from './local-store.js';
import { localAsked } from './state.js';
import { esc, own, shown } from './util.js';

// Editor parts shared by the project and material editors.
export function editorHead(title) {
  return `<div class="modalhead"><h3>${esc(title)}</h3><button type="button" class="close">×</button></div>`;
}

export function editorField(label, id, type, value, attrs = '') {
  return `<div class="field"><label for="${id}">${esc(label)}</label>` +
    `<input id="${id}" type="${type}" value="${type === 'number' ? shown(value) : esc(value)}"${attrs}></div>`;
}

export function pictureField(label, inputId, previewId, image) {
  return `<div class="field"><label for="${inputId}">${esc(label)}</label>` +
    `<input id="${inputId}" type="file" accept="image/*">` +
    `<img id="${previewId}" class="previewimg" src="${esc(image)}" alt=""></div>`;
}

export function editorButtons() {
  return '<div class="toolbar" style="margin-top:14px">' +
    `<button type="submit" class="primary">${esc(tr('save'))}</button>` +
    `<button type="button" class="ghost close2">${esc(tr('cancel'))}</button></div>`;
}

// The editor's working copy of its picture, first `image`. A file chosen in `input` becomes the picture
// value (pictureValue); once it is ready it becomes the copy and shows in `preview`. A result that ends
// after the editor has closed, or after a later choice, is dropped; a Save before it keeps the old copy.
export function pictureChooser(input, preview, image) {
  const pic = { image };
  let reads = 0;
  input.onchange = async () => {
    const file = input.files[0];
    if (!file) return;
    const mine = ++reads;
    const current = () => mine === reads && input.isConnected;
    try {
      const value = await pictureValue(file);
      if (!current()) return;
      pic.image = value;
      preview.src = value;
    } catch (e) {
      if (current()) alert(e.message);
    }
  };
  return pic;
}

const UNREADABLE = 'Picture could not be read';

// The value a chosen picture file is stored as: with the Launcher's store, the path of its bytes in the
// store; without it, its data URL, or a JPEG of at most SHRUNK_SIDE pixels when that is too long.
export async function pictureValue(file) {
  if ((await localAsked).store) {
    if (!own(PICTURE_TYPES, file.type)) throw new Error(TYPE_REFUSED);
    let bytes;
    try {
      bytes = await file.arrayBuffer();
    } catch (e) {
      throw new Error(UNREADABLE);
    }
    return storePicture(bytes, file.type);
  }
  const url = await new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(new Error(UNREADABLE));
    reader.readAsDataURL(file);
  });
  if (url.length <= DATA_URL_MAX) return url;
  return (await shrunkPicture(file)) || url;
}

// The picture redrawn as a JPEG whose longer side is at most SHRUNK_SIDE pixels and whose data URL fits
// DATA_URL_MAX, lowering the quality as needed; null when the browser cannot draw the file.
async function shrunkPicture(file) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch (e) {
    return null;
  }
  const scale = Math.min(1, SHRUNK_SIDE / Math.max(bitmap.width, bitmap.height));
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.round(bitmap.width * scale));
  canvas.height = Math.max(1, Math.round(bitmap.height * scale));
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(bitmap, 0, 0, canvas.width, canvas.height);
  bitmap.close();
  let url = '';
  for (const quality of [0.85, 0.7, 0.5, 0.3]) {
    url = canvas.toDataURL('image/jpeg', quality);
    if (url.length <= DATA_URL_MAX) break;
  }
  return url;
}
