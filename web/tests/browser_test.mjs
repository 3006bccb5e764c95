// The browser game in headless Chromium (software WebGL 2), served from 127.0.0.1:
// the menu appears and is not blank, a tap on PLAY opens the garage, the coin balance survives a
// reload and a closed tab, a second tab is turned away, and a browser without IndexedDB is told
// once that progress cannot be saved while the game plays on.
//   node browser_test.mjs SITE_DIR [SCREENSHOT_DIR]
// Exits 77 (skipped) when the site, Chromium or playwright-core is missing.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { startServer } from './serve.mjs';

const [site, shots = os.tmpdir()] = process.argv.slice(2);
function skip(why) { console.log(`skipped: ${why}`); process.exit(77); }
if (!site || !fs.existsSync(path.join(site, 'game.wasm')))
  skip(`no browser build at ${site} (scripts/setup-web.sh, then cmake --preset web && cmake --build --preset web)`);
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromiumPath)) skip(`no Chromium at ${chromiumPath} (scripts/setup-web.sh installs it)`);
const cache = process.env.TORVANE_WEB_CACHE || path.join(os.homedir(), '.cache', 'torvane-web');
let chromium;
try {
  chromium = createRequire(path.join(cache, 'node_modules', '/')) ('playwright-core').chromium;
} catch {
  skip(`no playwright-core in ${cache}/node_modules (scripts/setup-web.sh installs it)`);
}

// ---- a PNG's pixels, enough for Chromium's screenshots (8-bit RGB/RGBA, not interlaced)
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), kind = buf.toString('ascii', pos + 4, pos + 8), data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG format');
      type = data[9];
    } else if (kind === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : type === 2 ? 3 : 0;
  if (!bpp) throw new Error(`unexpected PNG colour type ${type}`);
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * bpp, px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? px[y * stride + x - bpp] : 0, b = y ? px[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y ? px[(y - 1) * stride + x - bpp] : 0;
      let v = line[x];
      if (f === 1) v += a; else if (f === 2) v += b; else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      px[y * stride + x] = v & 255;
    }
  }
  return { width, height, bpp, px };
}

/// Distinct colours (coarsely) and the spread of brightness: a blank or one-colour frame has neither.
function pictureStats(png) {
  const colours = new Set();
  let sum = 0, sq = 0, n = 0;
  for (let i = 0; i < png.px.length; i += png.bpp * 7) {
    const r = png.px[i], g = png.px[i + 1], b = png.px[i + 2], l = 0.3 * r + 0.59 * g + 0.11 * b;
    colours.add(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
    sum += l; sq += l * l; n++;
  }
  const mean = sum / n;
  return { colours: colours.size, spread: Math.sqrt(Math.max(0, sq / n - mean * mean)) };
}

// ---- the game's drawn texts, read from the page
const texts = (page) => page.evaluate(() => (window.Module && Module.torvaneTexts && Module.calledRun) ? Module.torvaneTexts() : []);
async function waitForText(page, test, what, timeout = 60000) {
  const until = Date.now() + timeout;
  for (;;) {
    const found = (await texts(page)).find(test);
    if (found) return found;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}; drawn: ${JSON.stringify((await texts(page)).map((t) => t.path))}`);
    await page.waitForTimeout(100);
  }
}
async function tap(page, t) {
  const ratio = await page.evaluate(() => window.devicePixelRatio || 1);
  await page.touchscreen.tap((t.x + t.w / 2) / ratio, (t.y + t.h / 2) / ratio);
}
const isMenuPlay = (t) => /^\/Canvas\/HomePanel(FTUE)?\/Play\//.test(t.path) && t.text === 'PLAY';
const isCoins = (t) => /\/Coins\/Amount$/.test(t.path);

/// Opens the game and waits for its menu, accepting the first-launch privacy panel; returns the
/// milliseconds from the start of the page to the first frame that showed the menu.
async function openMenu(page, url) {
  await page.goto(url);
  const until = Date.now() + 90000;
  for (;;) {
    const drawn = await texts(page);
    if (drawn.find(isMenuPlay)) break;
    const accept = drawn.find((t) => /PrivacyPolicyPanel\/Window\/Continue/.test(t.path));
    if (accept) await tap(page, accept);
    if (Date.now() > until) throw new Error(`no menu; drawn: ${JSON.stringify(drawn.map((t) => t.path))}`);
    await page.waitForTimeout(100);
  }
  return page.evaluate(() => performance.now());
}

const results = [];
async function check(name, body) {
  try { await body(); results.push([name, true]); console.log(`ok: ${name}`); }
  catch (e) { results.push([name, false]); console.log(`FAILED: ${name}: ${e.message}`); }
}
function expect(cond, message) { if (!cond) throw new Error(message); }

const server = await startServer(site);
const origin = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({
  executablePath: chromiumPath, headless: true,
  // Software WebGL 2 through ANGLE; nothing but this machine's server is reachable.
  args: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
         '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', '--autoplay-policy=no-user-gesture-required'],
});
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true, isMobile: false });
  let page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));

  let coinsShown = '';
  await check('the menu appears, drawn and not blank', async () => {
    const ms = await openMenu(page, `${origin}?pref=GameSession=3`);
    console.log(`first menu frame: ${Math.round(ms)} ms after the page started loading (the launch scene fills its bar for 5 s of game time)`);
    await page.waitForTimeout(500);
    const shot = await page.screenshot({ path: path.join(shots, 'web-menu.png') });
    const stats = pictureStats(decodePng(shot));
    console.log(`menu screenshot: ${stats.colours} colours, brightness spread ${stats.spread.toFixed(1)}`);
    expect(stats.colours >= 16 && stats.spread >= 8, 'the screenshot is blank or one colour');
  });

  await check('claiming the daily reward by touch adds to the coin balance', async () => {
    const before = Number((await waitForText(page, isCoins, 'the coin balance', 10000)).text.replace(/\D/g, ''));
    await tap(page, await waitForText(page, (t) => t.path === '/Canvas/DailyRewardPanel/Window/ClaimButton/Label', 'the daily reward', 10000));
    const until = Date.now() + 10000;
    for (;;) {
      coinsShown = (await waitForText(page, isCoins, 'the coin balance')).text.replace(/\D/g, '');
      if (Number(coinsShown) > before) break;
      expect(Date.now() < until, `coins still ${coinsShown} after claiming (were ${before})`);
      await page.waitForTimeout(100);
    }
    // The daily panel goes away once claimed.
    await page.waitForTimeout(1500);
    coinsShown = (await waitForText(page, isCoins, 'the coin balance')).text.replace(/\D/g, '');
  });

  await check('a tap on PLAY opens the garage', async () => {
    const closeDaily = (await texts(page)).find((t) => /DailyRewardPanel\/Window\/Close/.test(t.path));
    if (closeDaily) await tap(page, closeDaily);
    await tap(page, await waitForText(page, isMenuPlay, 'PLAY'));
    await waitForText(page, (t) => t.path.startsWith('/Canvas/CarSelection/'), 'the garage (/Canvas/CarSelection)', 15000);
    expect(!(await texts(page)).some(isMenuPlay), 'the menu is still drawn under the garage');
  });

  await check('a second tab is turned away while the first plays', async () => {
    const second = await context.newPage();
    await second.goto(origin);
    await second.waitForFunction(() => /already open in another tab/.test(document.getElementById('status').textContent), null, { timeout: 15000 });
    await second.close();
  });

  await check('the coin balance survives a reload', async () => {
    expect(coinsShown !== '', 'no balance was read before the reload');
    await openMenu(page, origin);
    const shown = await waitForText(page, isCoins, 'the coin balance', 10000);
    expect(shown.text.replace(/\D/g, '') === coinsShown, `after the reload: coins shown "${shown.text}", before ${coinsShown}`);
  });

  await check('the coin balance survives a closed tab', async () => {
    await page.close();
    page = await context.newPage();
    await openMenu(page, origin);
    const shown = await waitForText(page, isCoins, 'the coin balance', 10000);
    expect(shown.text.replace(/\D/g, '') === coinsShown, `in a new tab: coins shown "${shown.text}", before ${coinsShown}`);
  });
  await check('no script errors on the page', async () => expect(errors.length === 0, errors.join('; ')));
  await context.close();

  await check('without IndexedDB the page says once that progress is not kept, and the game plays', async () => {
    const bare = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
    await bare.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }));
    const p = await bare.newPage();
    await openMenu(p, origin);
    const notice = await p.evaluate(() => ({ shown: getComputedStyle(document.getElementById('notice')).display !== 'none',
                                             text: document.getElementById('notice-text').textContent }));
    expect(notice.shown && /cannot be saved/.test(notice.text), `notice: ${JSON.stringify(notice)}`);
    await bare.close();
  });
} finally {
  await browser.close();
  server.close();
}
const failed = results.filter(([, ok]) => !ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
