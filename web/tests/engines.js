// The browser engines the page's tests run in, each opened the same way: a
// page in a context, the requests it made, what it complained of on the
// console, more pages at other sizes and scales, and a result's download
// read back. page_test.js uses only a small part of playwright's page:
// goto, waitForSelector, waitForFunction, evaluate, setInputFiles,
// selectOption, fill, click, focus, keyboard.type and press, textContent,
// getAttribute, inputValue, isVisible, locator (count, first, textContent,
// allTextContents, getAttribute, evaluate, evaluateAll, focus, boundingBox,
// screenshot, click, locator), setViewportSize and screenshot; the rest goes
// through the session here. WebKit's page is webdriver_page.js's, which offers
// that part over WebDriver.
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {chromium, firefox} = require('playwright-core');

const k_viewport = {width: 1280, height: 800};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Playwright's own download event: the name the page suggested and the
// finished file.
async function by_event(page, action) {
  const [download] = await Promise.all([page.waitForEvent('download'), action()]);
  const file = await download.path();
  assert.ok(file, `download of ${download.suggestedFilename()} failed: ${await download.failure()}`);
  return {name: download.suggestedFilename(), bytes: fs.readFileSync(file)};
}

// Playwright types a fill into Firefox key by key, as WebDriver BiDi has no
// text to insert at once: a password of 16 KiB would take minutes, and keys
// sent after a timeout would still be typed into what comes next. A long
// text is put in as a paste leaves it, with the input event a paste sends.
async function fill_by_keys(page, selector, text) {
  if (text.length <= 256) {
    return page.fill(selector, text);
  }
  return page.locator(selector).evaluate((e, value) => {
    e.focus();
    e.value = value;
    e.dispatchEvent(new InputEvent('input', {bubbles: true, inputType: 'insertFromPaste'}));
  }, text);
}

// Playwright's emulateMedia does nothing over BiDi, and Firefox keeps the
// system's light scheme. The page's own dark rules are switched on or off in
// place, and its root given that scheme, so that the browser's colours
// (Canvas, the controls) follow as they would: the page's pixels are then
// those of Firefox started in its dark mode.
async function scheme_in_page(page, colorScheme) {
  const switched = await page.evaluate((dark) => {
    let rules = 0;
    for (const sheet of document.styleSheets) {
      for (const rule of sheet.cssRules) {
        if (rule instanceof CSSMediaRule) {
          const was = rule.qvScheme ?? rule.media.mediaText;
          if (/prefers-color-scheme:\s*dark/.test(was)) {
            rule.qvScheme = was;
            rule.media.mediaText = dark ? 'all' : 'not all';
            rules += 1;
          }
        }
      }
    }
    document.documentElement.style.colorScheme = dark ? 'dark' : 'light';
    return rules;
  }, colorScheme === 'dark');
  assert.ok(switched > 0, 'the page has rules for the dark scheme');
}

// Firefox over WebDriver BiDi announces the download of a blob: link with no
// navigation, which playwright takes for none of its own; the file is saved
// in the folder named at launch all the same. Firefox first leaves an empty
// placeholder under the final name beside a .part file, then renames the
// .part over it: a file of some size is complete, and an empty one is once
// no .part has come for a while. Each is taken out of the folder once read,
// so that the next keeps its name.
function by_folder(folder) {
  return async (page, action) => {
    assert.deepEqual(fs.readdirSync(folder), [], 'a download left over');
    await action();
    const deadline = Date.now() + 30000;
    let quiet = 0;
    for (;;) {
      const files = fs.readdirSync(folder);
      const done = files.length === 1 && !files[0].endsWith('.part') ? files[0] : '';
      const size = done ? fs.statSync(path.join(folder, done)).size : -1;
      quiet = done ? quiet + 1 : 0;
      if (size > 0 || quiet >= 40) {
        const file = path.join(folder, done);
        const bytes = fs.readFileSync(file);
        fs.rmSync(file);
        return {name: done, bytes};
      }
      assert.ok(Date.now() < deadline, `no download finished: ${files.join(', ')}`);
      await sleep(25);
    }
  };
}

// Before a screenshot playwright adds a style sheet of 'body {}' to the page
// over BiDi, to settle its animations; the page's policy refuses it, and
// Firefox says so, naming the sheet's hash. That refusal is the driver's,
// not the page's.
const k_body_hash = crypto.createHash('sha256').update('body {}').digest('base64');
function k_screenshot_style(text) {
  return text.includes('style-src-elem') && text.includes(`'sha256-${k_body_hash}'`);
}

// A playwright browser's first page in a context, the requests it made and
// what it complained of, and more pages at other sizes and scales.
async function in_context(browser, ours) {
  const context = await browser.newContext({viewport: k_viewport});
  const requests = [];
  const complaints = []; // errors on the console, a policy's refusals among them
  context.on('request', (r) => requests.push(r.url()));
  const page = await context.newPage();
  const complain = (text) => ours(text) || complaints.push(text);
  page.on('console', (m) => m.type() === 'error' && complain(m.text()));
  // Firefox reports a policy's refusal as an error of the page's.
  page.on('pageerror', (e) => complain(String(e)));
  return {
    page, requests, complaints,
    new_page: async (options) => {
      const other = await browser.newContext({viewport: k_viewport, ...options});
      return {page: await other.newPage(), close: () => other.close()};
    },
    close: () => browser.close(),
  };
}

// WebKitGTK's MiniBrowser through WebKitWebDriver, on the X display it is
// given (xvfb-run). Its page sits in a frame of a page of the adapter's;
// the requests are the resources the page loaded, the complaints what
// hooks installed after its load caught (webdriver_page.js). Its colour
// scheme is the browser's own dark mode, so a switch starts a new browser
// and loads the page afresh: what had been done in it is gone. It draws at
// the X screen's scale, one pixel a pixel, and WebDriver has no other.
async function webkit_session() {
  const {open_webkit} = require('./webdriver_page.js');
  const page = await open_webkit({viewport: k_viewport});
  return {
    page, requests: page.requests, complaints: page.complaints,
    scheme_keeps_state: false,
    device_scales: [1],
    new_page: async ({viewport = k_viewport, deviceScaleFactor = 1} = {}) => {
      assert.equal(deviceScaleFactor, 1, 'WebKit here draws at a scale of 1 only');
      const other = await open_webkit({viewport});
      return {page: other, close: () => other.close()};
    },
    close: () => page.close(),
  };
}

// Each engine: its browser, launched with a profile and a download folder
// of its own, so that several test runs can share a machine, and how, in a
// page, a download is read back (download(page, action) to {name, bytes}),
// an input filled (fill(page, selector, text)) and a colour scheme shown
// (scheme(page, 'light' or 'dark')); ours(text) tells an error the driver
// caused from the page's own. An engine that is no playwright browser
// gives its own session's pages instead of a browser (webkit_session).
const k_engines = {
  chromium: async () => ({
    browser: await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium'}),
    download: by_event,
    fill: (page, selector, text) => page.fill(selector, text),
    scheme: (page, colorScheme) => page.emulateMedia({colorScheme}),
  }),
  // Debian's Firefox ESR as it is, through WebDriver BiDi: playwright's
  // 'moz-firefox' channel needs no browser of its own.
  firefox: async (scratch) => {
    const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
    const browser = await firefox.launch({channel: 'moz-firefox',
      executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true,
      downloadsPath: downloads,
      // Else the downloads panel opens on each download and keeps the focus
      // from the page, :focus-visible with it, until someone closes it.
      firefoxUserPrefs: {'browser.download.alwaysOpenPanel': false}});
    return {browser, download: by_folder(downloads), fill: fill_by_keys,
      scheme: scheme_in_page, ours: k_screenshot_style};
  },
  webkit: async () => ({
    session: await webkit_session(),
    download: by_event,
    fill: (page, selector, text) => page.fill(selector, text),
    scheme: (page, colorScheme) => page.emulateMedia({colorScheme}),
  }),
};

// The engine named, opened on a first page; close() ends it and removes
// what it left.
async function open(engine = 'chromium') {
  assert.ok(Object.hasOwn(k_engines, engine),
    `no engine '${engine}'; there are ${Object.keys(k_engines).join(', ')}`);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `qvweb-${engine}-`));
  const {browser, session, download, fill, scheme, ours = () => false} =
    await k_engines[engine](scratch);
  const {page, requests, complaints, new_page, close, scheme_keeps_state = true,
    device_scales = null} = session ?? await in_context(browser, ours);
  return {
    engine,
    page,
    requests,
    complaints,
    // Whether the page keeps what was done in it when the scheme changes;
    // where not, it is loaded afresh, and a test does again what it needs.
    scheme_keeps_state,
    // The device scales new_page can show, or null for any.
    device_scales,
    // What an input is filled with, as playwright's fill would.
    fill: (selector, text, on = page) => fill(on, selector, text),
    // The colour scheme the page is shown in: 'light' or 'dark'.
    scheme: async (colorScheme, on = page) => {
      await scheme(on, colorScheme);
      // Taken: the browser's own background follows.
      const canvas = await on.evaluate(() => {
        const probe = document.createElement('div');
        probe.style.backgroundColor = 'Canvas';
        document.body.append(probe);
        const css = getComputedStyle(probe).backgroundColor;
        probe.remove();
        return css;
      });
      const sum = canvas.match(/\d+/g).slice(0, 3).map(Number).reduce((a, b) => a + b);
      assert.equal(sum < 384, colorScheme === 'dark', `${colorScheme}: Canvas is ${canvas}`);
    },
    // The result of action() as saved: its name and bytes.
    download: (action, on = page) => download(on, action),
    // Another page, in a context of its own: {viewport, deviceScaleFactor}.
    new_page: (options = {}) => new_page(options),
    close: async () => {
      await close();
      fs.rmSync(scratch, {recursive: true, force: true});
    },
  };
}

module.exports = {open};
