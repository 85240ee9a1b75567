// The canvas's size: the largest whole number of device pixels for each of
// the game's that fits the stage.
import {HEIGHT, WIDTH} from './device.js';

function fit(canvas, stage) {
  const ratio = window.devicePixelRatio || 1;
  const room = stage.getBoundingClientRect();
  const scale = Math.max(1, Math.floor(Math.min(room.width * ratio / WIDTH,
                                                room.height * ratio / HEIGHT)));
  canvas.style.width = WIDTH * scale / ratio + 'px';
  canvas.style.height = HEIGHT * scale / ratio + 'px';
}

export function fitCanvas(canvas, stage) {
  fit(canvas, stage);
  window.addEventListener('resize', () => fit(canvas, stage));
}
