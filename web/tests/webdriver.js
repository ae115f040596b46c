// A small WebDriver Classic client for WebKitGTK: WebKitWebDriver started
// with MiniBrowser, over node's http module (nothing newer than node 18).
'use strict';
const child_process = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const k_driver = process.env.WEBKIT_WEBDRIVER || 'WebKitWebDriver';
const k_browser = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const k_start_timeout = 30000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function free_port() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// One WebDriver command; the value of the answer, or an Error with
// WebDriver's own error code and message.
function command(port, method, url, body, timeout = 0) {
  const data = body === undefined ? undefined : JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const request = http.request({host: '127.0.0.1', port, method, path: url, timeout,
      headers: data === undefined ? {} : {'Content-Type': 'application/json',
        'Content-Length': Buffer.byteLength(data)}}, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => {
        let answer;
        try {
          answer = JSON.parse(Buffer.concat(parts).toString('utf8') || '{}');
        } catch (e) {
          reject(new Error(`${method} ${url}: answer is not JSON (${response.statusCode})`));
          return;
        }
        const value = answer.value;
        if (response.statusCode >= 400 || (value && value.error)) {
          const e = new Error(`${method} ${url}: ${value?.error}: ${value?.message}`);
          e.code = value?.error;
          reject(e);
        } else {
          resolve(value);
        }
      });
    });
    request.on('timeout', () => request.destroy(new Error(`${method} ${url}: no answer in time`)));
    request.on('error', reject);
    request.end(data);
  });
}

// The driver with a browser session, with its own HOME (where WebKit saves
// downloads) and caches, so that sessions side by side keep apart.
class Driver {
  static async start({dark}) {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-webkit-'));
    for (const d of ['Downloads', 'config', 'cache', 'data']) {
      fs.mkdirSync(path.join(home, d));
    }
    const port = await free_port();
    const child = child_process.spawn(k_driver, [`--port=${port}`], {
      env: {...process.env, HOME: home, XDG_DOWNLOAD_DIR: path.join(home, 'Downloads'),
        XDG_CONFIG_HOME: path.join(home, 'config'), XDG_CACHE_HOME: path.join(home, 'cache'),
        XDG_DATA_HOME: path.join(home, 'data')},
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const driver = new Driver(child, port, home);
    // The last of the driver's output, to tell why a start failed.
    const keep = (chunk) => {
      driver.output.push(chunk.toString('utf8'));
      driver.output.splice(0, driver.output.length - 20);
    };
    child.stdout.on('data', keep);
    child.stderr.on('data', keep);
    try {
      await driver.open_session(dark);
    } catch (e) {
      await driver.stop();
      throw new Error(`WebKit did not start: ${e.message}\n${driver.output.join('')}`);
    }
    return driver;
  }

  constructor(child, port, home) {
    this.child = child;
    this.port = port;
    this.home = home;
    this.output = [];
    this.session = null;
    // Ended, or never started (no WebKitWebDriver): either way gone.
    this.exited = new Promise((resolve) => {
      child.on('exit', resolve);
      child.on('error', resolve);
    });
    // A test run that ends abruptly leaves no driver behind.
    const orphan = () => this.child.kill('SIGTERM');
    process.on('exit', orphan);
    child.on('exit', () => process.off('exit', orphan));
  }

  async open_session(dark) {
    const capabilities = {alwaysMatch: {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: k_browser,
        args: ['--automation', ...(dark ? ['--dark-mode'] : [])]},
    }};
    const deadline = Date.now() + k_start_timeout;
    for (;;) {
      try {
        const value = await command(this.port, 'POST', '/session', {capabilities},
          Math.max(1000, deadline - Date.now()));
        this.session = value.sessionId;
        // The tests' own waits are the limits; a script may wait on the page.
        await this.send('POST', '/timeouts', {script: 300000});
        return;
      } catch (e) {
        // The driver may not listen yet; anything else, or too long, is a failure.
        if (e.code !== 'ECONNREFUSED' || Date.now() > deadline) {
          throw e;
        }
        await sleep(100);
      }
    }
  }

  send(method, url, body) {
    return command(this.port, method, `/session/${this.session}${url}`, body);
  }

  async stop() {
    if (this.session) {
      await command(this.port, 'DELETE', `/session/${this.session}`, undefined, 10000)
        .catch(() => {});
      this.session = null;
    }
    this.child.kill('SIGTERM');
    const killed = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(killed);
    // The browser's helpers may still be writing their caches for a moment.
    const deadline = Date.now() + 10000;
    for (;;) {
      try {
        fs.rmSync(this.home, {recursive: true, force: true});
        break;
      } catch (e) {
        if (Date.now() > deadline) {
          throw e;
        }
        await sleep(100);
      }
    }
  }
}

module.exports = {Driver, sleep};
