// A hidden tab may be closed or discarded unseen: the game stops as on the
// desktop, saving everything, and comes back paused when the tab is seen
// again. A tab that loses the focus pauses its game.
import {LOST_FOCUS} from './device.js';
import {queue, start, startDeferred, stop, stoppedFor} from './game.js';

function hidden() {
  stop('hidden');
}

function seen() {
  if (document.hidden || startDeferred()) return;
  if (stoppedFor() === 'hidden') start([LOST_FOCUS]);
}

export function watchVisibility() {
  document.addEventListener('visibilitychange', () => (document.hidden ? hidden() : seen()));
  window.addEventListener('pagehide', hidden);
  window.addEventListener('pageshow', seen);
  window.addEventListener('blur', () => queue(LOST_FOCUS));
}
