// The page's service worker, for starting the game without a network after one visit.
// web/tools/publish.mjs puts PROPWASH_VERSION and PROPWASH_FILES (the content-hashed files of one
// build, relative to this worker) above this text.
//
// It answers two kinds of request and lets every other one go to the network untouched, never
// keeping a copy: the backend's /v1/ calls and /recover pages (whose addresses carry recovery
// tokens), a backend on another origin, anything not GET.
//  - A hashed file of this build: from this build's cache (the name changes with the content).
//  - The page itself (the scope's root or index.html, with any query): from the network first, so
//    a new version is taken on the next visit; the cached copy of this build's index.html when the
//    network fails.
// A new build's worker installs with the next visit, caches its own files, takes over and deletes
// the older builds' caches.
const CACHE_PREFIX = 'propwash-';
const CACHE = CACHE_PREFIX + PROPWASH_VERSION;
const SCOPE = new URL(self.registration.scope);
const INDEX = new URL('index.html', SCOPE).href;
const VERSIONED = new Set(PROPWASH_FILES.map((name) => new URL(name, SCOPE).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll([...VERSIONED, new Request(INDEX, { cache: 'no-cache' })]))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

function isPage(url) {
  if (url.origin !== SCOPE.origin) return false;
  return url.pathname === SCOPE.pathname || url.origin + url.pathname === INDEX;
}

async function cachedOrFetched(request, key) {
  const cache = await caches.open(CACHE);
  return (await cache.match(key)) || fetch(request);
}

async function pageFromNetworkFirst(request) {
  try {
    return await fetch(request);
  } catch (offline) {
    const cache = await caches.open(CACHE);
    const copy = await cache.match(INDEX);
    if (copy) return copy;
    throw offline;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.search === '' && VERSIONED.has(url.href)) {
    event.respondWith(cachedOrFetched(request, url.href));
  } else if (request.mode === 'navigate' && isPage(url)) {
    event.respondWith(pageFromNetworkFirst(request));
  }
});
