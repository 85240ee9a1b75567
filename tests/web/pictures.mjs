// What the canvas must show, from web_pictures (the game's own decoder on the
// page's own archive), and the test's own widening of 16-bit pixels to RGBA.
import {execFileSync} from 'node:child_process';
import {WIDTH} from './driver.mjs';

function words(hex) {
  const pixels = new Uint16Array(hex.length / 4);
  for (let i = 0; i < pixels.length; i++) pixels[i] = parseInt(hex.substr(4 * i, 4), 16);
  return pixels;
}

export function loadPictures(helper, site) {
  const text = execFileSync(helper, [site], {encoding: 'utf8', maxBuffer: 1 << 26});
  const json = JSON.parse(text);
  const pictures = {};
  for (const name of ['top', 'bottom', 'title', 'pause', 'ready']) {
    const {width, height, pixels} = json[name];
    pictures[name] = {width, height, pixels: words(pixels)};
  }
  const {cell, code, cells} = json.level;
  pictures.level = {cell, code, cells: {}};
  for (const [tile, hex] of Object.entries(cells)) pictures.level.cells[tile] = words(hex);
  return pictures;
}

// How a 16-bit pixel looks on a 24-bit screen: each component's top bits
// repeat below it, so white stays white.
export function widen(p) {
  return [((p >> 11) << 3) | (p >> 13), (((p >> 5) & 63) << 2) | ((p >> 9) & 3),
          ((p & 31) << 3) | ((p >> 2) & 7), 255];
}

// The pixels of a width x height area whose top-left corner is at (x, y), of
// the canvas's RGBA bytes.
export function area(rgba, x, y, width, height) {
  const out = [];
  for (let row = y; row < y + height; row++)
    for (let column = x; column < x + width; column++) {
      const i = 4 * (row * WIDTH + column);
      out.push([rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]]);
    }
  return out;
}

const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2] && a[3] === b[3];

// The pixels of the area that differ from what the expected 16-bit pixels look
// like; skip(i) leaves out the pixels nothing is said about.
export function differences(rgba, x, y, width, height, expected, pitch = width,
                            skip = () => false) {
  const seen = area(rgba, x, y, width, height);
  let wrong = 0;
  for (let row = 0; row < height; row++)
    for (let column = 0; column < width; column++) {
      const i = row * pitch + column;
      if (!skip(i) && !same(seen[row * width + column], widen(expected[i]))) wrong++;
    }
  return wrong;
}

// Where a board cell stands on the canvas: the board starts 24 device rows
// below the top strip's 24.
export function cellCorner(cell) {
  return [24 * (cell % 10), 48 + 24 * Math.floor(cell / 10)];
}

// Which of two drawings of a cell the canvas shows. A car may be driving over
// the cell, so only the pixels where the two drawings differ are looked at,
// and the canvas must agree with one of them on most of those and with the
// other on few.
export function cellShows(rgba, cell, drawings) {
  const [x, y] = cellCorner(cell);
  const seen = area(rgba, x, y, 24, 24);
  const [a, b] = drawings;
  let telling = 0, likeA = 0, likeB = 0;
  for (let i = 0; i < 24 * 24; i++) {
    if (a[i] === b[i]) continue;
    telling++;
    if (same(seen[i], widen(a[i]))) likeA++;
    if (same(seen[i], widen(b[i]))) likeB++;
  }
  if (telling === 0) return -1;
  if (likeA >= 0.8 * telling && likeB <= 0.1 * telling) return 0;
  if (likeB >= 0.8 * telling && likeA <= 0.1 * telling) return 1;
  return -1;
}
