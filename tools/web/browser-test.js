#!/usr/bin/env node
// The browser build in a real browser: serves build-web/ on 127.0.0.1, opens the game in headless
// Chromium as a phone held sideways (844 x 390 at 2 pixels per point, touch) and checks by its
// pixels that the main menu is drawn, that the game stands still while its page is hidden and has
// sound after a touch, that taps lead to a battle and reach its HUD, that progress survives a
// reload, and that a damaged store is set aside for a fresh one.
//
//   tools/web/browser-test.js [--build-dir build-web] [--desktop PATH] [--no-build] [--out DIR]
//   tools/web/browser-test.js --measure     start-up (a first and a second visit) and a Warband
//                                           battle's frame times instead
//   tools/web/browser-test.js --measure --network 10   the same over a 10 Mbit/s network
//
// --desktop names the desktop game: its offscreen picture of the main menu is what the browser's
// must look like. Prints one line per check and "N passed, N failed"; exits non-zero on a failure,
// 77 (skipped) when the browser build is not there.

'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chromium } = require('./chromium.js');
const { decodePng } = require('./png.js');

const ROOT = path.resolve(__dirname, '..', '..');
const PHONE = { width: 844, height: 390, deviceScaleFactor: 2 };

function parseArguments(argv) {
  const options = { buildDir: path.join(ROOT, 'build-web'), desktop: '', isBuilding: true, out: '', isMeasuring: false,
    networkMbit: 0 };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
      return argv[++i];
    };
    if (arg === '--build-dir') options.buildDir = path.resolve(value());
    else if (arg === '--desktop') options.desktop = path.resolve(value());
    else if (arg === '--out') options.out = path.resolve(value());
    else if (arg === '--no-build') options.isBuilding = false;
    else if (arg === '--measure') options.isMeasuring = true;
    else if (arg === '--network') options.networkMbit = Number(value());
    else throw new Error(`unknown option ${arg}`);
  }
  if (!options.out) options.out = path.join(options.buildDir, 'browser-test');
  return options;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---------------------------------------------------------------------------------------------
// the page

/// The build folder's page, served by tools/web/serve.py on a free port of 127.0.0.1.
async function startServer(buildDir) {
  const portFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'torvane-serve-')), 'port');
  const server = childProcess.spawn('python3', [path.join(__dirname, 'serve.py'), buildDir, '--host', '127.0.0.1',
    '--port', '0', '--port-file', portFile, '--quiet'], { stdio: ['ignore', 'ignore', 'inherit'] });
  for (let i = 0; i < 100; i++) {
    if (fs.existsSync(portFile)) {
      const port = Number(fs.readFileSync(portFile, 'utf8'));
      return { url: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
    }
    if (server.exitCode !== null) throw new Error('the page server did not start');
    await sleep(100);
  }
  server.kill();
  throw new Error('the page server did not start within 10 s');
}

class GamePage {
  constructor(page) {
    this.page = page;
    this.log = [];
    page.on('Runtime.consoleAPICalled', (e) => this.log.push(e.args.map((a) => a.value ?? a.description).join(' ')));
    page.on('Runtime.exceptionThrown', (e) => this.log.push('EXCEPTION ' +
      (e.exceptionDetails.exception ? e.exceptionDetails.exception.description : e.exceptionDetails.text)));
  }

  static async open(browser) {
    const page = await browser.newPage();
    await page.send('Emulation.setDeviceMetricsOverride', { ...PHONE, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return new GamePage(page);
  }

  evaluate(expression) { return this.page.evaluate(expression); }

  async state() {
    return this.evaluate(`(() => { const t = window.Module && Module.torvane;
      return t ? { scene: t.scene, frames: t.frames, persistCount: t.persistCount, persistent: t.isUserDataPersistent,
                   stopped: t.stoppedAt > 0 } : { scene: '', frames: 0 }; })()`);
  }

  /// Waits until `test(state)` holds, failing after `seconds` with the page's last log lines.
  async waitFor(what, test, seconds = 60) {
    const end = Date.now() + seconds * 1000;
    let state = {};
    while (Date.now() < end) {
      state = await this.state().catch(() => ({}));
      if (test(state)) return state;
      if (state.stopped) break;
      await sleep(200);
    }
    throw new Error(`${what}: not seen in ${seconds} s (scene "${state.scene}", ${state.frames} frames); ` +
      `the page said:\n    ${this.log.slice(-12).join('\n    ')}`);
  }

  /// Waits for `count` more frames to be shown.
  async frames(count) {
    const { frames } = await this.state();
    await this.waitFor(`${count} frames`, (s) => s.frames >= frames + count, 30);
  }

  /// Opens `url` (or reloads the page), then waits until the new page's script runs, so no state
  /// of the old page is taken for the new one's.
  async goto(url) {
    await this.evaluate('window.torvaneOldPage = true');
    if (url) await this.page.send('Page.navigate', { url });
    else await this.page.send('Page.reload', { ignoreCache: false });
    const end = Date.now() + 30000;
    while (Date.now() < end) {
      const isNew = await this.evaluate('!window.torvaneOldPage && !!window.Module').catch(() => false);
      if (isNew) return;
      await sleep(100);
    }
    throw new Error(`the page ${url || ''} did not open`);
  }

  async reload() { await this.goto(''); }

  async controls() {
    return this.evaluate('window.Module && Module.calledRun && Module.torvane.frames > 0 ? Module.torvane.controls() : []');
  }

  async control(name) {
    const controls = await this.controls();
    const found = controls.find((c) => c.name === name);
    if (!found) throw new Error(`no control "${name}" on the screen; there are: ${controls.map((c) => c.name).join(', ')}`);
    return found;
  }

  /// A finger's tap at (x, y) in the page's points.
  async tap(x, y) {
    await this.page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await sleep(60);
    await this.page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  /// Waits until the named control can be tapped: shown, enabled, and nothing over it (a splash,
  /// a pop-up, a fade).
  async reachable(name, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    let c = null;
    while (Date.now() < end) {
      c = (await this.controls()).find((x) => x.name === name);
      if (c && c.isInteractable && c.isReachable) return c;
      await sleep(200);
    }
    if (!c) await this.control(name); // says which controls there are
    throw new Error(`"${name}" is shown but cannot be tapped (${c.isInteractable ? 'something lies over it' : 'it is disabled'})`);
  }

  /// Taps the middle of the named control, as a player would.
  async tapControl(name) {
    const c = await this.reachable(name);
    await this.tap(c.x + c.width / 2, c.y + c.height / 2);
    await this.frames(3);
    return c;
  }

  async screenshot(file) {
    const png = await this.page.screenshot();
    if (file) fs.writeFileSync(file, png);
    return decodePng(png);
  }

  /// Screenshots until `isRight(image)` holds or `seconds` pass, and returns the last one: what is
  /// shown on the screen can lag the game's frames on a busy machine.
  async screenshotUntil(isRight, file, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    let image = await this.screenshot(file);
    while (!isRight(image) && Date.now() < end) {
      await sleep(300);
      image = await this.screenshot(file);
    }
    return image;
  }
}

// ---------------------------------------------------------------------------------------------
// pixels

/// Mean colour of a rectangle given in page points.
function meanColour(image, rect) {
  const scale = image.width / PHONE.width;
  const x0 = Math.max(0, Math.floor(rect.x * scale)), y0 = Math.max(0, Math.floor(rect.y * scale));
  const x1 = Math.min(image.width, Math.ceil((rect.x + rect.width) * scale));
  const y1 = Math.min(image.height, Math.ceil((rect.y + rect.height) * scale));
  const sum = [0, 0, 0];
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++)
      for (let c = 0; c < 3; c++) sum[c] += image.rgba[(y * image.width + x) * 4 + c];
  const n = Math.max(1, (x1 - x0) * (y1 - y0));
  return sum.map((v) => v / n);
}

/// Mean difference of two images over a rectangle in page points (0 same, 255 opposite).
function difference(a, b, rect) {
  const scale = a.width / PHONE.width;
  const x0 = Math.floor(rect.x * scale), y0 = Math.floor(rect.y * scale);
  const x1 = Math.min(a.width, Math.ceil((rect.x + rect.width) * scale));
  const y1 = Math.min(a.height, Math.ceil((rect.y + rect.height) * scale));
  let sum = 0;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++)
      for (let c = 0; c < 3; c++) {
        const i = (y * a.width + x) * 4 + c;
        sum += Math.abs(a.rgba[i] - b.rgba[i]);
      }
  return sum / Math.max(1, (x1 - x0) * (y1 - y0) * 3);
}

/// The share of a grid of blocks whose mean colours agree within `tolerance` between two images of
/// one size: the same picture drawn by two renderers, with a little movement between them.
function blocksAgreeing(a, b, columns, rows, tolerance) {
  let agreeing = 0;
  const w = PHONE.width / columns, h = PHONE.height / rows;
  for (let r = 0; r < rows; r++)
    for (let c = 0; c < columns; c++) {
      const rect = { x: c * w, y: r * h, width: w, height: h };
      const ma = meanColour(a, rect), mb = meanColour(b, rect);
      if ((Math.abs(ma[0] - mb[0]) + Math.abs(ma[1] - mb[1]) + Math.abs(ma[2] - mb[2])) / 3 <= tolerance) agreeing++;
    }
  return agreeing / (columns * rows);
}

/// How many of 4096 colour cells (4 bits a channel) the picture uses: a blank or one-colour screen
/// uses a handful, a drawn menu hundreds.
function colourCount(image) {
  const seen = new Set();
  for (let i = 0; i < image.rgba.length; i += 4 * 7)
    seen.add(((image.rgba[i] >> 4) << 8) | ((image.rgba[i + 1] >> 4) << 4) | (image.rgba[i + 2] >> 4));
  return seen.size;
}

function desktopPicture(desktop, sceneName, file) {
  const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'torvane-desktop-'));
  try {
    childProcess.execFileSync(desktop, ['--scene', sceneName, '--size',
      `${PHONE.width * PHONE.deviceScaleFactor}x${PHONE.height * PHONE.deviceScaleFactor}`,
      '--frames', '600', '--screenshot', file, '--user-data', userData],
    { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore' });
  } finally {
    fs.rmSync(userData, { recursive: true, force: true });
  }
  return decodePng(fs.readFileSync(file));
}

// ---------------------------------------------------------------------------------------------
// the checks

/// The way from the main menu to a battle: on each screen, the controls a player taps to go on, the
/// first of them that can be tapped at the time (a screen can ask twice: a save slot, then a
/// difficulty). A screen that is not here fails the check with the controls it shows, to be added.
const ROUTE_TO_BATTLE = {
  MainMenu: ['PlayButton'],
  CampaignMenu: ['NormalButton', 'SaveSlot'],
  Map: ['CloseButton', 'PlayButton'],
  LoadingScreen: [], // passes by itself
};

async function checkMainMenu(game, url, options) {
  await game.goto(url);
  const state = await game.waitFor('the main menu', (s) => s.scene === 'MainMenu' && s.frames > 0);
  await game.frames(60);
  const page = await game.evaluate(`({ canvasWidth: Module.canvas.width, canvasHeight: Module.canvas.height,
    width: innerWidth, height: innerHeight, ratio: devicePixelRatio, persistent: Module.torvane.isUserDataPersistent,
    isLoadingShown: getComputedStyle(document.getElementById('loading')).display !== 'none',
    shownAt: Module.torvane.sceneShownAt.MainMenu })`);
  if (page.canvasWidth !== Math.round(page.width * page.ratio) || page.canvasHeight !== Math.round(page.height * page.ratio))
    throw new Error(`the game draws ${page.canvasWidth}x${page.canvasHeight} pixels on a ${page.width}x${page.height} page at ${page.ratio} pixels a point`);
  if (page.isLoadingShown) throw new Error('the loading bar still covers the game');
  if (!page.persistent) throw new Error('the save folder is not on the browser\'s lasting storage');
  const desktop = options.desktop ?
    desktopPicture(options.desktop, 'MainMenu', path.join(options.out, 'main-menu-desktop.png')) : null;
  const likeDesktop = (image) => desktop && desktop.width === image.width && desktop.height === image.height ?
    blocksAgreeing(image, desktop, 32, 16, 24) : 1;
  const image = await game.screenshotUntil((i) => colourCount(i) >= 150 && likeDesktop(i) >= 0.85,
    path.join(options.out, 'main-menu.png'));
  const colours = colourCount(image);
  if (colours < 150) throw new Error(`the menu shows only ${colours} colours: it is not drawn`);
  // Every control the menu shows sits on the screen and is drawn over it (not the bare sky).
  const controls = await game.controls();
  for (const name of ['PlayButton', 'MusicToggle']) {
    const c = controls.find((x) => x.name === name);
    if (!c) throw new Error(`the menu has no ${name}`);
    if (c.x < 0 || c.y < 0 || c.x + c.width > PHONE.width + 1 || c.y + c.height > PHONE.height + 1)
      throw new Error(`${name} lies off the screen (${JSON.stringify(c)})`);
  }
  // The battles' music comes after the menu is up, in a package of its own, into the file system.
  const endOfWait = Date.now() + 60000;
  let later = {};
  while (Date.now() < endOfWait) {
    later = await game.evaluate(`({ state: Module.torvane.laterData, at: Module.torvane.laterDataAt,
      hasBattleMusic: FS.analyzePath('/data/Sounds/Music/GrasslandBattle.ogg').exists,
      hasMenuMusic: FS.analyzePath('/data/Sounds/Music/MenuTheme.ogg').exists })`);
    if (later.state !== 'waiting' && later.state !== 'loading') break;
    await sleep(200);
  }
  if (later.state !== 'arrived') throw new Error(`the music package did not arrive (${later.state})`);
  if (!later.hasBattleMusic || !later.hasMenuMusic) throw new Error(`the music is not in the file system: ${JSON.stringify(later)}`);
  if (later.at < page.shownAt) throw new Error('the music package came before the menu: the page waited for it');
  let detail = `${colours} colours, ${page.canvasWidth}x${page.canvasHeight} pixels, shown after ${Math.round(page.shownAt)} ms, ` +
    `the battles' music ${Math.round(later.at - page.shownAt)} ms later`;
  if (desktop) {
    if (desktop.width !== image.width || desktop.height !== image.height)
      throw new Error(`the desktop picture is ${desktop.width}x${desktop.height}, the browser's ${image.width}x${image.height}`);
    const share = likeDesktop(image);
    if (share < 0.85)
      throw new Error(`only ${Math.round(share * 100)}% of the browser's menu looks like the desktop's (main-menu*.png in ${options.out})`);
    detail += `, ${Math.round(share * 100)}% like the desktop's`;
  }
  return detail;
}

async function checkTapsReachABattle(game, url, options) {
  await game.goto(url);
  await game.waitFor('the main menu', (s) => s.scene === 'MainMenu' && s.frames > 0);
  await game.reachable('PlayButton');
  const menu = await game.screenshot();
  const path_ = [];
  for (let step = 0; step < 12; step++) {
    const { scene } = await game.state();
    if (scene === 'Game') break;
    const route = ROUTE_TO_BATTLE[scene];
    if (route === undefined) {
      const names = (await game.controls()).map((c) => c.name).join(', ');
      throw new Error(`the way to a battle is not known from the "${scene}" screen (its controls: ${names}); add it to ROUTE_TO_BATTLE`);
    }
    let name = null;
    const end = Date.now() + 20000;
    while (!name && route.length > 0 && Date.now() < end) {
      const controls = await game.controls();
      name = route.find((n) => controls.some((c) => c.name === n && c.isInteractable && c.isReachable)) || null;
      if (!name) await sleep(200);
      if ((await game.state()).scene !== scene) break;
    }
    if ((await game.state()).scene !== scene) continue;
    if (!name && route.length > 0) throw new Error(`on "${scene}", none of ${route.join(', ')} can be tapped`);
    if (name) {
      await game.tapControl(name);
      path_.push(`${scene}:${name}`);
    }
    await sleep(500);
  }
  await game.waitFor('the battle', (s) => s.scene === 'Game', 30);
  await game.frames(20);
  const whole = { x: 0, y: 0, width: PHONE.width, height: PHONE.height };
  const briefing = await game.screenshotUntil((i) => difference(menu, i, whole) >= 12 && colourCount(i) >= 100,
    path.join(options.out, 'battle-briefing.png'));
  if (difference(menu, briefing, whole) < 12) throw new Error('the screen still looks like the main menu');
  if (colourCount(briefing) < 100) throw new Error('the battle is not drawn');

  // The briefing's button starts the battle; then a build button spends gold, which the HUD shows.
  await game.tapControl('CloseButton');
  await game.frames(30);
  const before = await game.screenshotUntil((i) => difference(briefing, i, whole) >= 5, path.join(options.out, 'battle.png'));
  const build = await game.control('BuildMiner');
  const gold = (await game.controls()).find((c) => c.name === 'GarrisonToggle');
  await game.tapControl('BuildMiner');
  await game.frames(20);
  // The gold counter is the first row at the left edge, over the stance toggles.
  const counter = { x: 0, y: 0, width: gold.x + gold.width * 2.2, height: gold.y / 2 };
  const after = await game.screenshotUntil((i) => difference(before, i, counter) >= 3,
    path.join(options.out, 'battle-after-buying.png'));
  const change = difference(before, after, counter);
  if (change < 3) throw new Error(`buying a miner did not change the gold shown (difference ${change.toFixed(1)})`);
  return `${path_.join(' > ')} > Game, briefing closed, ${build.caption} bought (gold changed by ${change.toFixed(1)})`;
}

async function checkHiddenPagePausesAndTouchWakesSound(game, url, options, browser) {
  await game.goto(url + '?level=Level1&autoplay');
  await game.waitFor('the battle', (s) => s.scene === 'Game' && s.frames > 10);
  const audio = `(Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none')`;
  const before = await game.evaluate(audio);
  await game.tap(PHONE.width / 2, PHONE.height / 2);
  const end = Date.now() + 10000;
  let after = before;
  while (after !== 'running' && Date.now() < end) {
    await sleep(200);
    after = await game.evaluate(audio);
  }
  if (after !== 'running') throw new Error(`the sound is "${after}" after a touch (was "${before}")`);

  const other = await browser.newPage();
  await browser.activate(other);
  await sleep(1000);
  const hidden = await game.evaluate('document.visibilityState');
  const { frames } = await game.state();
  await sleep(2000);
  const stillFrames = (await game.state()).frames;
  await browser.activate(game.page);
  await browser.call('Target.closeTarget', { targetId: other.targetId }).catch(() => {});
  if (hidden !== 'hidden') return `sound ${before} > ${after} on the first touch; this browser does not hide a page behind another (${hidden})`;
  if (stillFrames > frames) throw new Error(`the game went on while the page was hidden (${stillFrames - frames} frames)`);
  await game.waitFor('the game again once shown', (s) => s.frames > stillFrames + 10, 20);
  return `sound ${before} > ${after} on the first touch; no frame while hidden, frames again once shown`;
}

async function checkProgressSurvivesAReload(game, url, options) {
  await game.goto(url);
  await game.waitFor('the main menu', (s) => s.scene === 'MainMenu' && s.frames > 0);
  const toggle = await game.reachable('MusicToggle');
  if (!toggle.isOn) throw new Error('the music starts switched off in a fresh browser');
  const on = await game.screenshotUntil((i) => colourCount(i) >= 150);
  const { persistCount } = await game.state();
  await game.tapControl('MusicToggle');
  if ((await game.control('MusicToggle')).isOn) throw new Error('tapping the music switch did not turn it off');
  await game.waitFor('the switch saved to the browser\'s storage', (s) => s.persistCount > persistCount, 20);
  const off = await game.screenshotUntil((i) => difference(on, i, toggle) >= 6, path.join(options.out, 'music-off.png'));
  if (difference(on, off, toggle) < 6) throw new Error('the music switch looks the same on and off');

  await game.reload();
  await game.waitFor('the main menu after the reload', (s) => s.scene === 'MainMenu' && s.frames > 0);
  await game.reachable('MusicToggle');
  const reloaded = await game.screenshotUntil((i) => difference(off, i, toggle) < difference(on, i, toggle),
    path.join(options.out, 'music-off-reloaded.png'));
  if ((await game.control('MusicToggle')).isOn) throw new Error('after the reload the music is on again');
  const toOff = difference(off, reloaded, toggle), toOn = difference(on, reloaded, toggle);
  if (toOff >= toOn) throw new Error(`after the reload the switch looks on (difference to off ${toOff.toFixed(1)}, to on ${toOn.toFixed(1)})`);
  return `music switched off, still off after the reload (picture ${toOff.toFixed(1)} from off, ${toOn.toFixed(1)} from on)`;
}

async function checkDamagedStoreIsSetAside(game, url, options) {
  await game.waitFor('the main menu', (s) => s.scene === 'MainMenu' && s.frames > 10);
  await game.evaluate(`new Promise((resolve, reject) => {
    const FS = Module.FS;
    FS.writeFile('/save/prefs.db', 'This is not a database: it was overwritten by the browser test.');
    for (const extra of ['-wal', '-shm']) { try { FS.unlink('/save/prefs.db' + extra); } catch (e) {} }
    FS.syncfs(false, (error) => error ? reject(error) : resolve());
  })`);
  await game.reload();
  await game.waitFor('the main menu after the damage', (s) => s.scene === 'MainMenu' && s.frames > 0);
  await game.reachable('MusicToggle');
  const files = await game.evaluate(`Module.FS.readdir('/save')`);
  const aside = files.filter((f) => f.startsWith('prefs.db.damaged-'));
  if (aside.length === 0) throw new Error(`the damaged store was not set aside (the save folder holds ${files.join(', ')})`);
  if (!(await game.control('MusicToggle')).isOn) throw new Error('the fresh store did not start from the defaults');
  if (colourCount(await game.screenshotUntil((i) => colourCount(i) >= 150)) < 150)
    throw new Error('the menu is not drawn after the damage');
  return `moved to ${aside[0]}, a fresh store took its place`;
}

// ---------------------------------------------------------------------------------------------
// measuring

function percentile(sorted, p) { return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))]; }

/// How a visit's start went: when the main menu was first drawn, what the page downloaded before it
/// (bytes on the wire, by file) and when the battles' music landed, in ms since the page opened.
async function startUpFigures(game) {
  await game.waitFor('the main menu', (s) => s.scene === 'MainMenu' && s.frames > 5, 300);
  const end = Date.now() + 300000;
  while (Date.now() < end && await game.evaluate('Module.torvane.isLaterDataArriving()')) await sleep(200);
  return game.evaluate(`(() => { const t = Module.torvane; const menuAt = t.sceneShownAt.MainMenu;
    const before = {}; let bytes = 0;
    for (const e of performance.getEntriesByType('resource')) {
      const name = e.name.split('/').pop();
      if (e.responseEnd <= menuAt && e.transferSize > 0) { before[name] = e.transferSize; bytes += e.transferSize; }
    }
    return { mainMenuMs: Math.round(menuAt), downloadedBeforeMainMenuBytes: bytes, downloadedBeforeMainMenu: before,
             musicArrivedMs: Math.round(t.laterDataAt), music: t.laterData }; })()`);
}

async function measure(game, url, options) {
  const results = {};
  if (options.networkMbit > 0) {
    // A phone's network: the download rate given, 40 ms each way.
    await game.page.send('Network.enable');
    await game.page.send('Network.emulateNetworkConditions', { offline: false, latency: 40,
      downloadThroughput: options.networkMbit * 125000, uploadThroughput: 2 * 125000 });
    results.network = `${options.networkMbit} Mbit/s down, 40 ms latency`;
  }
  // The browser starts with nothing stored: the first visit downloads everything.
  await game.goto(url);
  results.firstVisit = await startUpFigures(game);
  // The second visit finds the data packages in IndexedDB.
  await game.reload();
  results.secondVisit = await startUpFigures(game);
  results.startUpToMainMenuMs = results.firstVisit.mainMenuMs;
  await game.goto(url + '?level=Warband&autoplay');
  await game.waitFor('the Warband battle', (s) => s.scene === 'Game' && s.frames > 0);
  await sleep(5000); // the armies meet
  const first = (await game.state()).frames;
  await game.waitFor('600 frames of battle', (s) => s.frames >= first + 600, 300);
  const stats = await game.evaluate(`(() => { const t = Module.torvane; const n = Math.min(600, t.workMs.length);
    const pick = (a) => { const out = []; for (let i = 0; i < n; i++) out.push(a[(t.frames - 1 - i + a.length) % a.length]); return out.sort((x, y) => x - y); };
    return { work: pick(t.workMs), interval: pick(t.intervalMs) }; })()`);
  results.warbandFrameWorkMs = { median: +percentile(stats.work, 0.5).toFixed(2), p95: +percentile(stats.work, 0.95).toFixed(2) };
  results.warbandFrameIntervalMs = { median: +percentile(stats.interval, 0.5).toFixed(2), p95: +percentile(stats.interval, 0.95).toFixed(2) };
  results.browser = await game.evaluate('navigator.userAgent');
  results.page = `${PHONE.width}x${PHONE.height} points at ${PHONE.deviceScaleFactor} pixels a point`;
  return results;
}

// ---------------------------------------------------------------------------------------------

async function main() {
  const options = parseArguments(process.argv.slice(2));
  fs.mkdirSync(options.out, { recursive: true });
  if (!fs.existsSync(path.join(options.buildDir, 'build.ninja'))) {
    console.log(`browser test: ${options.buildDir} is not built; ./web.sh --build (or ./test.sh) builds it. Skipped.`);
    return 77;
  }
  if (options.isBuilding) {
    childProcess.execFileSync('cmake', ['--build', options.buildDir, '--target', 'torvane_web', '--', '-j6'],
      { stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, NODE_PATH: '/usr/share/nodejs' } });
  }
  const server = await startServer(options.buildDir);
  const browser = await Chromium.launch({ width: PHONE.width, height: PHONE.height });
  let passed = 0, failed = 0;
  try {
    const game = await GamePage.open(browser);
    if (options.isMeasuring) {
      console.log(JSON.stringify(await measure(game, server.url, options), null, 2));
      return 0;
    }
    const checks = [
      ['the main menu is drawn', checkMainMenu],
      ['a hidden page pauses, a touch wakes the sound', checkHiddenPagePausesAndTouchWakesSound],
      ['taps lead to a battle and reach its HUD', checkTapsReachABattle],
      ['progress survives a reload', checkProgressSurvivesAReload],
      ['a damaged store is set aside', checkDamagedStoreIsSetAside],
    ];
    for (const [name, check] of checks) {
      const started = Date.now();
      try {
        const detail = await check(game, server.url, options, browser);
        passed++;
        console.log(`PASS ${name} (${((Date.now() - started) / 1000).toFixed(1)} s): ${detail}`);
      } catch (error) {
        failed++;
        console.log(`FAIL ${name} (${((Date.now() - started) / 1000).toFixed(1)} s): ${error.message}`);
      }
    }
  } finally {
    await browser.close();
    server.stop();
  }
  console.log(`pictures in ${options.out}`);
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

main().then((code) => process.exit(code), (error) => {
  console.error(`browser test: ${error.message}`);
  process.exit(1);
});
