// A small driver for Debian's Chromium, headless, over the DevTools protocol on a pipe
// (--remote-debugging-pipe): no port, no download, nothing but Node.js's own modules.
//
//   const browser = await Chromium.launch({ width: 1280, height: 720 });
//   const page = await browser.newPage();
//   await page.send('Page.navigate', { url });
//   const png = await page.screenshot();
//   await browser.close();

'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

/// The browser to run: $TORVANE_CHROMIUM, else chromium (or a Chrome) on the PATH.
function findChromium() {
  if (process.env.TORVANE_CHROMIUM) return process.env.TORVANE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) { /* next */ }
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium package or set TORVANE_CHROMIUM');
}

class Session {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.listeners = new Map();
  }
  send(method, params = {}) { return this.browser.call(method, params, this.sessionId); }
  on(method, listener) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(listener);
  }
  emit(method, params) {
    for (const listener of this.listeners.get(method) || []) listener(params);
  }
  /// The value of a JavaScript expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const reply = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (reply.exceptionDetails) {
      const text = reply.exceptionDetails.exception ? reply.exceptionDetails.exception.description : reply.exceptionDetails.text;
      throw new Error('in the page: ' + text);
    }
    return reply.result.value;
  }
  async screenshot() {
    const reply = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(reply.data, 'base64');
  }
}

class Chromium {
  static async launch({ width = 1280, height = 720, deviceScaleFactor = 1, log = () => {} } = {}) {
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvane-chromium-'));
    const args = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-extensions', '--disable-default-apps', '--mute-audio', '--hide-scrollbars',
      '--autoplay-policy=user-gesture-required',
      // A hidden or unfocused headless page keeps its timers at full speed.
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows',
      '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      `--window-size=${width},${height}`, `--force-device-scale-factor=${deviceScaleFactor}`,
      `--user-data-dir=${userDataDir}`, '--remote-debugging-pipe', 'about:blank',
    ];
    // Chromium's sandbox refuses to start as root; a user's own run keeps it.
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = childProcess.spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Chromium(child, userDataDir, log);
    child.stderr.on('data', (chunk) => log(String(chunk).trimEnd()));
    await browser.call('Browser.getVersion', {});
    return browser;
  }

  constructor(child, userDataDir, log) {
    this.child = child;
    this.userDataDir = userDataDir;
    this.log = log;
    this.nextId = 1;
    this.pending = new Map();
    this.sessions = new Map();
    this.buffer = '';
    this.exited = new Promise((resolve) => child.on('exit', (code, signal) => {
      for (const { reject } of this.pending.values()) reject(new Error(`Chromium exited (${signal || code})`));
      this.pending.clear();
      resolve();
    }));
    child.stdio[4].on('data', (chunk) => this.receive(chunk));
  }

  receive(chunk) {
    this.buffer += chunk.toString('utf8');
    let end;
    while ((end = this.buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(this.buffer.slice(0, end));
      this.buffer = this.buffer.slice(end + 1);
      if (message.id !== undefined) {
        const waiter = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (!waiter) continue;
        if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
        else waiter.resolve(message.result);
      } else if (message.sessionId && this.sessions.has(message.sessionId)) {
        this.sessions.get(message.sessionId).emit(message.method, message.params);
      }
    }
  }

  call(method, params, sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  /// A new tab, attached, with page and runtime events on.
  async newPage() {
    const { targetId } = await this.call('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.call('Target.attachToTarget', { targetId, flatten: true });
    const page = new Session(this, sessionId);
    page.targetId = targetId;
    this.sessions.set(sessionId, page);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  /// Brings a page's tab to the front; the other tabs are hidden then.
  async activate(page) { await this.call('Target.activateTarget', { targetId: page.targetId }); }

  async close() {
    try {
      await Promise.race([this.call('Browser.close', {}), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) { /* it is going away anyway */ }
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
    fs.rmSync(this.userDataDir, { recursive: true, force: true });
  }
}

module.exports = { Chromium, findChromium };
