// A hidden tab may be closed or discarded unseen, and a frozen one (a phone's
// background tab) may be discarded: the game stops as on the desktop, saving
// everything, and comes back paused when the tab is seen again. A tab that
// loses the focus pauses its game.
import {LOST_FOCUS} from './device.js';
import {comeBack, queue, stop} from './game.js';

function hidden() {
  stop('hidden');
}

function seen() {
  if (!document.hidden) comeBack();
}

export function watchVisibility() {
  document.addEventListener('visibilitychange', () => (document.hidden ? hidden() : seen()));
  document.addEventListener('freeze', hidden);
  document.addEventListener('resume', seen);
  window.addEventListener('pagehide', hidden);
  window.addEventListener('pageshow', seen);
  window.addEventListener('blur', () => queue(LOST_FOCUS));
}
