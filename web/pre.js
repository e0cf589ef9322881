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

// One copy to IndexedDB at a time; a write during a copy asks for another.
Module.persisted = 0;
Module.persistBusy = false;
Module.persistAgain = false;
Module.persistFiles = function () {
  if (Module.persistBusy) { Module.persistAgain = true; return; }
  Module.persistBusy = true;
  FS.syncfs(false, function (err) {
    Module.persistBusy = false;
    if (err) console.error('saved data could not be written: ' + err);
    else Module.persisted++;
    if (Module.persistAgain) { Module.persistAgain = false; Module.persistFiles(); }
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
