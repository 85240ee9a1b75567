// The pointer, touch and keys, handed to the game as raw device events.
import {audio} from './audio.js';
import {BUTTON_DOWN, BUTTON_UP, HEIGHT, KEY_DOWN, KEY_UP, LEFT_BUTTON, WIDTH} from './device.js';
import {queue} from './game.js';

// A point on the canvas in device pixels: the canvas shows each device pixel
// as a square of the same size.
function devicePoint(canvas, event) {
  const box = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left) * WIDTH / box.width);
  const y = Math.floor((event.clientY - box.top) * HEIGHT / box.height);
  return [Math.min(WIDTH - 1, Math.max(0, x)), Math.min(HEIGHT - 1, Math.max(0, y))];
}

function sendButton(canvas, type, event) {
  if (!event.isPrimary || event.button !== 0) return;
  event.preventDefault();
  if (type === BUTTON_DOWN) canvas.setPointerCapture(event.pointerId);
  const [x, y] = devicePoint(canvas, event);
  queue([type, 0, 0, 0, x, y, LEFT_BUTTON]);
}

// The desktop's key symbols for the keys a browser names. Tab is not among
// them: it stays the browser's, moving the focus.
const NAMED_KEYS = {
  Backspace: 8, Enter: 13, Escape: 27, ' ': 32, Delete: 127,
  ArrowUp: 273, ArrowDown: 274, ArrowRight: 275, ArrowLeft: 276,
  Insert: 277, Home: 278, End: 279, PageUp: 280, PageDown: 281,
};

// 0 for the keys the browser keeps: shortcuts with a modifier and the
// function keys.
function keySymbol(event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return 0;
  if (event.key in NAMED_KEYS) return NAMED_KEYS[event.key];
  if (event.key.length !== 1) return 0;
  const code = event.key.toLowerCase().charCodeAt(0);
  return code < 128 ? code : 0;
}

// Keys go to the game unless the focus is on one of the page's own controls
// (a notice, a button), which answer them themselves.
function sendKey(canvas, type, event) {
  if (event.target !== canvas && event.target !== document.body) return;
  const symbol = keySymbol(event);
  if (!symbol || event.repeat) return;
  event.preventDefault();
  queue([type, 0, 0, symbol, 0, 0, 0]);
}

// Browsers let a page's sound start only from a user's gesture; a touch's
// pointerdown is none (its pointerup and touchend are), a mouse's and a key's
// press are. Each of them tries, anywhere on the page.
const GESTURES = ['pointerdown', 'pointerup', 'touchend', 'click', 'keydown'];

export function watchInput(canvas) {
  for (const type of GESTURES) document.addEventListener(type, () => audio.start(), {capture: true, passive: true});
  canvas.addEventListener('pointerdown', event => sendButton(canvas, BUTTON_DOWN, event));
  canvas.addEventListener('pointerup', event => sendButton(canvas, BUTTON_UP, event));
  document.addEventListener('contextmenu', event => event.preventDefault());   // a long press's menu
  window.addEventListener('keydown', event => sendKey(canvas, KEY_DOWN, event));
  window.addEventListener('keyup', event => sendKey(canvas, KEY_UP, event));
}
