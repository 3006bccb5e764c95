// The page side of the browser game, run before the game's own code (linked with --pre-js).
// index.html defines Module (canvas, status callbacks) before game.js loads.
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency */

// --- progress: the data folder lives in IndexedDB -------------------------------------------
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  var persistent = true;
  try {
    if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser has no IndexedDB');
    FS.mount(IDBFS, {}, '/data');
  } catch (e) {
    persistent = false;
    Module.torvaneStorageProblem('' + (e && e.message ? e.message : e));
  }
  if (!persistent) return;
  addRunDependency('torvane-data');
  FS.syncfs(true, function (err) {
    if (err) Module.torvaneStorageProblem('' + (err.message || err));
    removeRunDependency('torvane-data');
  });
});

// Copies the data folder to IndexedDB; calls that arrive while a copy runs make one more copy.
Module.torvanePersist = (function () {
  var running = false, again = false;
  return function persist() {
    if (Module.torvaneStorageBroken) return;
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) Module.torvaneStorageProblem('' + (err.message || err));
      if (again) { again = false; persist(); }
    });
  };
})();

// Tab switched, phone locked, tab closed: the game saves and pauses, then the files are copied.
(function () {
  function hidden() {
    if (Module.calledRun && Module._torvane_page_hidden) Module._torvane_page_hidden();
    if (Module.calledRun) Module.torvanePersist();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
    else if (Module.calledRun && Module._torvane_page_shown) Module._torvane_page_shown();
  });
  window.addEventListener('pagehide', hidden);
})();

// --- tilt: the device held in landscape, from its orientation -------------------------------
(function () {
  function angle() {
    if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
    return typeof window.orientation === 'number' ? window.orientation : 0;
  }
  function onOrientation(e) {
    if (e.beta === null || e.gamma === null) return;
    // Roll about the axis the player looks along: beta in landscape, gamma in portrait.
    var a = angle(), roll;
    if (a === 90) roll = e.beta;
    else if (a === -90 || a === 270) roll = -e.beta;
    else if (a === 180) roll = -e.gamma;
    else roll = e.gamma;
    Module.torvaneTilt = Math.max(-1, Math.min(1, roll / 40));
  }
  Module.torvaneListenTilt = function () {
    var D = window.DeviceOrientationEvent;
    if (!D) return;
    // Some browsers ask the player first, and only from a tap.
    if (typeof D.requestPermission === 'function') {
      D.requestPermission().then(function (state) {
        if (state === 'granted') window.addEventListener('deviceorientation', onOrientation);
      }).catch(function () {});
    } else {
      window.addEventListener('deviceorientation', onOrientation);
    }
  };
})();

// --- full screen and landscape, on the player's request -------------------------------------
Module.torvaneFullscreen = function () {
  var el = document.documentElement;
  var request = el.requestFullscreen || el.webkitRequestFullscreen;
  var done = function () {
    if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
  };
  if (request) {
    var r = request.call(el, { navigationUI: 'hide' });
    if (r && r.then) r.then(done).catch(function () {}); else done();
  }
  Module.torvaneListenTilt();
};

// --- what the game believes it runs on -------------------------------------------------------
(function () {
  var q = new URLSearchParams(location.search);
  var asked = q.get('platform');
  if (asked === 'editor' || asked === 'android' || asked === 'ios') { Module.torvanePlatform = asked; return; }
  var touch = (navigator.maxTouchPoints || 0) > 0 && window.matchMedia && matchMedia('(pointer: coarse)').matches;
  var apple = /iPhone|iPad|iPod/.test(navigator.userAgent) || (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1);
  Module.torvanePlatform = touch ? (apple ? 'ios' : 'android') : 'editor';
})();

// The texts the last frame drew, with their rectangles in canvas pixels (checks and automation).
Module.torvaneTexts = function () {
  return JSON.parse(Module.UTF8ToString(Module._torvane_drawn_texts()));
};
