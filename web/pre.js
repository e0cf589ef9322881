// Runs inside the program's script before main(): the saved-data folder lives
// on IndexedDB (read back before main starts, copied out after each write and
// when the page goes away), and the page's hide/unload reaches the game at once.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('saved-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('saved data could not be read: ' + err);
    removeRunDependency('saved-data');
  });
});

// Copies /save to IndexedDB, one copy at a time (a write during a copy asks
// for another). Each copy is one snapshot in one transaction: the files are
// read and handed to IndexedDB (which clones them) in the same turn, so a
// copy never mixes two states of the store, and a failed copy changes
// nothing. (FS.syncfs reads the files a moment after listing them; a file
// SQLite removed in between failed that copy, and nothing retried it.)
Module.persisted = 0;
Module.persistBusy = false;
Module.persistAgain = false;
Module.persistFailures = 0;
Module.persistFiles = function () {
  if (Module.persistBusy) { Module.persistAgain = true; return; }
  Module.persistBusy = true;
  function finish(err) {
    Module.persistBusy = false;
    if (err) {
      console.error('saved data could not be written: ' + err);
      // A failure may be passing (the disk full for a moment): try again a few times.
      if (++Module.persistFailures <= 5) Module.persistAgain = true;
    } else {
      Module.persistFailures = 0;
      Module.persisted++;
    }
    if (Module.persistAgain) { Module.persistAgain = false; Module.persistFiles(); }
  }
  IDBFS.getDB('/save', function (err, db) {
    if (err) return finish(err);
    var tx, done = false;
    function end(e) { if (!done) { done = true; finish(e); } }
    try {
      tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      tx.oncomplete = function () { end(null); };
      tx.onabort = function () { end(tx.error || 'copy aborted'); };
      var keep = {};
      var mount = FS.lookupPath('/save').node.mount;
      IDBFS.getLocalSet(mount, function (e, local) {
        if (e) throw e;
        Object.keys(local.entries).forEach(function (path) {
          IDBFS.loadLocalEntry(path, function (e2, entry) {
            if (e2) throw e2;
            store.put(entry, path);
            keep[path] = true;
          });
        });
      });
      // Files gone since the last copy go from IndexedDB too.
      store.getAllKeys().onsuccess = function (ev) {
        ev.target.result.forEach(function (key) { if (!keep[key]) store.delete(key); });
      };
    } catch (e) {
      if (tx) { try { tx.abort(); } catch (ignored) { /* already over */ } }
      end(e);
    }
  });
};

(function () {
  function hidden(h) {
    if (Module.calledRun && Module._eng_web_page_hidden) Module._eng_web_page_hidden(h ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function () { hidden(document.visibilityState === 'hidden'); });
  window.addEventListener('pagehide', function () { hidden(true); });
  window.addEventListener('pageshow', function (e) { if (e.persisted) hidden(false); });
})();
