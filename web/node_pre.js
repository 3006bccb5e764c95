// Node 20's built-in fetch makes this Emscripten's loader fetch the wasm by URL, which fails for
// a file beside the script; without it the loader reads the file, so `node torvane.js` just works.
if (typeof process === 'object' && typeof globalThis.fetch === 'function') delete globalThis.fetch;
