// Keeps every file of the site and answers from them: once installed, the
// page opens with no network. The cache is named by what it holds and where
// the site is, so a new build fills a cache of its own and drops only its
// own old one when it takes over, and two copies of the site on one server
// keep theirs.
'use strict';
const k_prefix = 'qvcode-' + self.registration.scope + '-';
const k_build = '/*CACHE*/';
const k_cache = k_prefix + k_build;
const k_files = /*FILES*/;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache: a new build must not keep an old file.
  const fresh = k_files.map((f) => new Request(f, {cache: 'reload'}));
  event.waitUntil(caches.open(k_cache).then((cache) => cache.addAll(fresh))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(k_prefix) && n !== k_cache)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  event.respondWith(caches.open(k_cache)
    .then((cache) => cache.match(event.request, {ignoreSearch: true, ignoreVary: true}))
    .then((kept) => kept || fetch(event.request)));
});
