// The service worker (serviceworker.js, written by the build) keeps every file
// of the build, so the game starts with no network after one visit. A new
// build's worker waits; the page offers it only while no level is in play, and
// takes it on a tap: the reload that follows stops the game as a hidden tab
// does, saves and all.
let offer = null;          // the button that offers the update
let waiting = null;        // the new build's worker, installed and waiting
let inLevel = false;
let asked = false;

function showOffer() {
  offer.hidden = !(waiting && !inLevel);
}

function watchRegistration(registration) {
  const found = () => {
    // Without a controller this is the first visit's worker: it takes the page at once.
    if (!registration.waiting || !navigator.serviceWorker.controller) return;
    waiting = registration.waiting;
    showOffer();
  };
  found();
  registration.addEventListener('updatefound', () => {
    const worker = registration.installing;
    worker.addEventListener('statechange', () => worker.state === 'installed' && found());
  });
}

export function keepOffline(button) {
  offer = button;
  if (!('serviceWorker' in navigator)) return;
  offer.addEventListener('click', () => {
    if (!waiting || inLevel) return;
    asked = true;
    offer.hidden = true;
    waiting.postMessage('take over');
  });
  navigator.serviceWorker.addEventListener('controllerchange', () => asked && location.reload());
  navigator.serviceWorker.register('serviceworker.js').then(watchRegistration,
    error => console.warn('no offline copy of the game:', error));
}

// A level in play (paused too) is never interrupted by an update.
export function levelInPlay(now) {
  inLevel = now;
  if (offer) showOffer();
}
