// The remote's service worker caches nothing: it exists so the remote can be
// installed, and every request still reaches the instance, since a stale
// offline copy of a remote for live laser output would be unsafe.
self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));
self.addEventListener("fetch", () => {});
