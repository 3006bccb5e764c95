// Node 20's built-in fetch makes this Emscripten's loader fetch the wasm by URL, which fails for
// a file beside the script; without it the loader reads the file, so `node torvane.js` just works.
if (typeof process === 'object' && typeof globalThis.fetch === 'function') delete globalThis.fetch;
// The game finds its data folder through HOME and the XDG variables: the machine's, not the
// stand-ins Emscripten gives a program.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.preRun = (Module.preRun || []).concat([function () {
  ['HOME', 'XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'USER', 'LANG', 'SDL_AUDIODRIVER'].forEach(function (name) {
    if (process.env[name] !== undefined) ENV[name] = process.env[name];
  });
}]);
