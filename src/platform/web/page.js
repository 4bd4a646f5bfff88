// The page's side of the browser build, run inside the game's module before it starts
// (emcc --pre-js). It keeps the player's progress in the browser's lasting storage, lets sound
// play and the game go full screen once the player touches the page, fetches the music the first
// screen does not play once that screen is up, and records what the game reports of its frames
// (Browser.cpp calls these through Module.torvane).

Module.torvane = (function () {
  'use strict';
  var SAVE_FOLDER = '/save';
  var torvane = {
    isUserDataPersistent: false, // the save folder came back from IndexedDB
    persistCount: 0,             // copies to IndexedDB finished
    persistFailures: 0,
    scene: '',                   // the scene the last frame showed
    sceneShownAt: {},            // first time each scene was shown, ms since the page opened
    frames: 0,
    workMs: new Float64Array(1200), // the game's work per frame, the last 1200 frames
    intervalMs: new Float64Array(1200), // time between frames shown
    stoppedAt: 0,
    laterData: 'waiting',        // the music package: 'waiting', 'loading', 'arrived' or 'failed'
    laterDataAt: 0               // when it arrived (or failed), ms since the page opened
  };

  // Progress: the user data folder is IndexedDB-backed. It is read back before the game starts
  // (a run dependency holds main() until then) and copied out after every flush of the store.
  if (!Module.preRun) Module.preRun = [];
  if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
  Module.preRun.push(function () {
    ENV.TORVANE_DATA_DIR = '/data';
    ENV.TORVANE_DATA_HOME = SAVE_FOLDER;
    FS.mkdir(SAVE_FOLDER);
    try {
      FS.mount(IDBFS, {}, SAVE_FOLDER);
    } catch (e) {
      console.warn('Torvane: no lasting storage in this browser (' + e + '); progress lasts until the page closes');
      return;
    }
    addRunDependency('torvane-save-folder');
    FS.syncfs(true, function (error) {
      if (error)
        console.warn('Torvane: saved progress could not be read (' + error + '); progress lasts until the page closes');
      else
        torvane.isUserDataPersistent = true;
      removeRunDependency('torvane-save-folder');
    });
  });

  var isPersisting = false;
  var isPersistWanted = false;
  torvane.persistUserData = function () {
    if (!torvane.isUserDataPersistent) return;
    if (isPersisting) { isPersistWanted = true; return; }
    isPersisting = true;
    FS.syncfs(false, function (error) {
      isPersisting = false;
      if (error) {
        torvane.persistFailures++;
        console.warn('Torvane: progress could not be saved in this browser (' + error + ')');
      } else {
        torvane.persistCount++;
      }
      if (isPersistWanted) { isPersistWanted = false; torvane.persistUserData(); }
    });
  };
  // The store flushes after every change; leaving the page copies once more for good measure.
  window.addEventListener('pagehide', function () { torvane.persistUserData(); });

  // Browsers keep sound off until the player touches the page, and allow full screen only from a
  // touch: the first touch asks for both, later ones wake the sound again if the browser stopped it
  // (a phone call, another tab).
  var hasAskedFullscreen = false;
  function wakeSound() {
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running' && sdl.audioContext.resume)
      sdl.audioContext.resume().catch(function () {});
  }
  function goFullscreen() {
    if (hasAskedFullscreen) return;
    hasAskedFullscreen = true;
    var page = document.documentElement;
    var request = page.requestFullscreen || page.webkitRequestFullscreen;
    if (!request || document.fullscreenElement || document.webkitFullscreenElement) return;
    try {
      var asked = request.call(page, { navigationUI: 'hide' });
      if (asked && asked.then) {
        asked.then(function () {
          if (screen.orientation && screen.orientation.lock)
            screen.orientation.lock('landscape').catch(function () {});
        }).catch(function () {});
      }
    } catch (e) { /* not allowed here: the page stays as it is */ }
  }
  document.addEventListener('touchend', function () { wakeSound(); goFullscreen(); }, true);
  document.addEventListener('mouseup', wakeSound, true);
  document.addEventListener('keydown', wakeSound, true);

  // The battles' and modes' music is a package of its own (torvane-music.data): the page waits only
  // for what the first screen plays, and fetches the rest once that screen is shown. Its loader puts
  // the files into the file system in one go and then drops its last run dependency; the game's
  // music players wait while it is on its way (Browser.cpp asks isLaterDataArriving each frame).
  var LATER_DATA_LOADER = 'torvane-music-data.js';
  function laterDataSettled(state, why) {
    if (torvane.laterData !== 'loading') return;
    torvane.laterData = state;
    torvane.laterDataAt = performance.now();
    if (why) console.warn('Torvane: the music of the battles could not be fetched (' + why + '); they play without it');
  }
  function fetchLaterData() {
    if (torvane.laterData !== 'waiting') return;
    torvane.laterData = 'loading';
    var pageMonitor = Module.monitorRunDependencies;
    Module.monitorRunDependencies = function (left) {
      if (torvane.laterData !== 'loading') { if (pageMonitor) pageMonitor(left); return; }
      if (left === 0) laterDataSettled('arrived');
    };
    // The loader reports a failed download by throwing from its request's callback.
    window.addEventListener('error', function (event) {
      if (/torvane-music\.data/.test(String(event.message))) laterDataSettled('failed', event.message);
    });
    var script = document.createElement('script');
    script.src = LATER_DATA_LOADER;
    script.onerror = function () { laterDataSettled('failed', LATER_DATA_LOADER + ' did not load'); };
    document.body.appendChild(script);
  }
  torvane.isLaterDataArriving = function () {
    return torvane.laterData === 'waiting' || torvane.laterData === 'loading';
  };

  // What the game reports of its frames.
  var lastShownAt = 0;
  torvane.sceneShown = function (name) {
    torvane.scene = name;
    if (!(name in torvane.sceneShownAt)) torvane.sceneShownAt[name] = performance.now();
  };
  torvane.frameShown = function (workMs) {
    var now = performance.now();
    var slot = torvane.frames % torvane.workMs.length;
    torvane.workMs[slot] = workMs;
    torvane.intervalMs[slot] = lastShownAt ? now - lastShownAt : 0;
    lastShownAt = now;
    if (torvane.frames++ === 0) {
      var loading = document.getElementById('loading');
      if (loading) loading.style.display = 'none';
      var turn = document.getElementById('turn');
      if (turn) turn.classList.add('ready');
      Module.canvas.focus();
      fetchLaterData();
    }
  };
  /// The buttons and toggles on the screen now, in the page's own (CSS) pixels.
  torvane.controls = function () {
    var list = JSON.parse(UTF8ToString(Module._torvane_controls()));
    var scale = Module.canvas.clientWidth / Module.canvas.width;
    list.forEach(function (c) { c.x *= scale; c.y *= scale; c.width *= scale; c.height *= scale; });
    return list;
  };
  torvane.stopped = function () {
    torvane.stoppedAt = performance.now();
    torvane.persistUserData();
    var stopped = document.getElementById('stopped');
    if (stopped) stopped.style.display = 'flex';
  };
  return torvane;
})();
