// Before the program starts: the data folder (settings, saves) lives in the page's
// IndexedDB; it is mounted and read in first, so that the program finds its settings and
// the autosave. The program writes it back after every write (data_folder_flush).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // The language the page chose from the browser's (shell.html), for the game's System
  // choice: the runtime's LANG holds only the browser's first language.
  if (Module['pellaniLanguage']) ENV['LANGUAGE'] = Module['pellaniLanguage'];
  // Each write-back takes a moment to reach IndexedDB, and a page closed or reloaded
  // meanwhile keeps the one before: the number still on their way, for a script that reloads.
  Module['pellaniStoring'] = 0;
  var syncfs = FS.syncfs;
  FS.syncfs = function (populate, callback) {
    Module['pellaniStoring']++;
    return syncfs.call(FS, populate, function (error) {
      Module['pellaniStoring']--;
      callback(error);
    });
  };
  FS.mkdir('/pellani');
  FS.mount(IDBFS, {}, '/pellani');
  addRunDependency('pellani-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('pellani: the saved data could not be read: ' + error);
    removeRunDependency('pellani-data');
  });
});
