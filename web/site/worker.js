// Keeps every file of the site and answers from them: once installed, the
// page opens with no network. The cache is named by what it holds, so a new
// build fills a cache of its own and drops the old one when it takes over.
'use strict';
const k_cache = '/*CACHE*/';
const k_files = /*FILES*/;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache: a new build must not keep an old file.
  const fresh = k_files.map((f) => new Request(f, {cache: 'reload'}));
  event.waitUntil(caches.open(k_cache).then((cache) => cache.addAll(fresh))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('qvcode-') && n !== k_cache)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  event.respondWith(caches.open(k_cache)
    .then((cache) => cache.match(event.request, {ignoreSearch: true}))
    .then((kept) => kept || fetch(event.request)));
});
