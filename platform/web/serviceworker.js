// The page's service worker: it keeps every file of one build in a cache named
// by the build's content hash, so the game starts with no network after one
// visit. The build writes the list and the hash below. A new build's worker
// waits until the page lets it take over (the page asks only when no level is
// in play), then drops the caches of older builds.
'use strict';
const VERSION = '@VERSION@';
const FILES = [@FILES@];
const CACHE = 'vantorel-' + VERSION;
const CACHE_PREFIX = 'vantorel-';

self.addEventListener('install', event => {
  // Every file fresh from the server, not from the browser's HTTP cache, so the
  // cache holds this build and no mixture.
  event.waitUntil(caches.open(CACHE).then(cache =>
    cache.addAll(FILES.map(name => new Request(name, {cache: 'reload'})))));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith(CACHE_PREFIX) && name !== CACHE)
                                    .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', event => {
  if (event.data === 'take over') self.skipWaiting();
});

// The site's folder is the page itself.
function cachedName(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  return name === '' ? 'index.html' : name;
}

self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  const name = cachedName(new URL(event.request.url));
  if (name === null || !FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE)
    .then(cache => cache.match(name))
    .then(response => response || fetch(event.request)));
});
