// Served from a web server, the page is kept by its service worker, so that
// it opens again, installed or not, with no network.
if ('serviceWorker' in navigator) {
  // Where workers are off (a private window), the page is as from disk.
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
