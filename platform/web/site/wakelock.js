// The screen kept awake while a level is in play (Screen Wake Lock), let go
// on a pause, in the menus and when the game stops. The browser itself lets go
// when the tab is hidden.
let wanted = false;
let lock = null;         // the lock held
let asking = null;       // the request on its way

async function take() {
  if (lock || asking || !navigator.wakeLock || document.hidden) return;
  try {
    asking = navigator.wakeLock.request('screen');
    lock = await asking;
    lock.addEventListener('release', () => (lock = null));
  } catch (e) {
    lock = null;   // refused (a low battery, a policy): the screen may sleep
  } finally {
    asking = null;
  }
  if (!wanted) letGo();
}

function letGo() {
  const held = lock;
  lock = null;
  if (held) held.release();
}

export function keepAwake(on) {
  wanted = on;
  if (on) take();
  else letGo();
}
