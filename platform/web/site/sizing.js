// The canvas's size. With a mouse, the largest whole multiple of the game's
// screen in device pixels, when it fills at least 80 % of the stage's limiting
// side; on a touch screen, when it fills at least 95 %. Otherwise the canvas
// fills that side, and the browser draws each game pixel as a block of n or
// n + 1 device pixels, never smoothed (image-rendering: pixelated), so every
// block's inside is one flat colour.
import {HEIGHT, WIDTH} from './device.js';

const MOUSE_FILL = 0.8, TOUCH_FILL = 0.95;

// Device pixels for each game pixel.
export function chooseScale(roomWidth, roomHeight, touch) {
  const fill = Math.min(roomWidth / WIDTH, roomHeight / HEIGHT);
  const whole = Math.floor(fill);
  return whole >= 1 && whole >= (touch ? TOUCH_FILL : MOUSE_FILL) * fill ? whole : fill;
}

function fit(canvas, stage) {
  const ratio = window.devicePixelRatio || 1;
  const room = stage.getBoundingClientRect();
  const touch = window.matchMedia('(pointer: coarse)').matches;
  const scale = chooseScale(Math.floor(room.width * ratio), Math.floor(room.height * ratio), touch);
  canvas.style.width = Math.floor(WIDTH * scale) / ratio + 'px';
  canvas.style.height = Math.floor(HEIGHT * scale) / ratio + 'px';
}

export function fitCanvas(canvas, stage) {
  fit(canvas, stage);
  window.addEventListener('resize', () => fit(canvas, stage));
}
