// The page in WebKitGTK: over the WebDriver client (webdriver.js), the part
// of playwright's `page` that the page's tests use, so that the same tests
// run in WebKit.
//
// The page is shown in an iframe of a plain wrapper page, and the iframe is
// the viewport: MiniBrowser's window is never narrower than 447 px, and a
// phone's 390 px can only be had in a frame. A colour scheme is a browser
// setting here (MiniBrowser's dark mode), so a change of scheme starts a new
// browser and loads the page afresh.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {crop_png} = require('./png.js');
const {Driver, sleep} = require('./webdriver.js');

const k_element = 'element-6066-11e4-a52e-4f735466cecf';
const k_wait_timeout = 30000;
const k_poll = 25;

const k_keys = {
  Enter: '\uE007', Tab: '\uE004', Escape: '\uE00C', Backspace: '\uE003', Delete: '\uE017',
  Space: ' ', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Home: '\uE011', End: '\uE010', PageUp: '\uE00E', PageDown: '\uE00F',
  Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Meta: '\uE03D',
};

// What runs in the page's frame around each script: hooks that keep errors
// and the resources loaded, handed back with every answer.
const k_hooks = `
  if (!window.__qv_seen) {
    const seen = window.__qv_seen = {errors: [], taken: 0};
    window.addEventListener('error', (e) => seen.errors.push(String(e.message || e)));
    window.addEventListener('unhandledrejection', (e) => seen.errors.push(String(e.reason)));
    document.addEventListener('securitypolicyviolation',
      (e) => seen.errors.push('refused by ' + e.violatedDirective + ': ' + e.blockedURI));
    const error = console.error;
    console.error = (...a) => {
      seen.errors.push(a.map(String).join(' '));
      error.apply(console, a);
    };
  }
  const take = () => {
    const seen = window.__qv_seen;
    const loads = performance.getEntriesByType('resource').map((r) => r.name);
    const news = {errors: seen.errors.splice(0), requests: loads.slice(seen.taken)};
    seen.taken = loads.length;
    return news;
  };`;

// The elements a locator's steps lead to, each step a selector within the
// last step's elements and perhaps one of them by index.
const k_resolve = `
  const resolve = (steps) => {
    let found = [document];
    for (const {css, nth} of steps) {
      found = found.flatMap((e) => [...e.querySelectorAll(css)]);
      if (nth !== null) {
        const one = found.at(nth);
        found = one ? [one] : [];
      }
    }
    return found;
  };
  const visible = (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden';
  };`;

class Locator {
  constructor(page, steps) {
    this.page = page;
    this.steps = steps;
  }

  locator(css) { return new Locator(this.page, [...this.steps, {css, nth: null}]); }
  nth(i) {
    const last = this.steps.at(-1);
    return new Locator(this.page, [...this.steps.slice(0, -1), {css: last.css, nth: i}]);
  }
  first() { return this.nth(0); }
  last() { return this.nth(-1); }

  // Runs `body` (a function's text, given the first element as `e`) once the
  // element is there, as playwright's actions wait for it.
  async on_element(body, arg, timeout = k_wait_timeout) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const r = await this.page.run(`const e = resolve(steps)[0];
        if (!e) { return {missing: true}; }
        return {value: ((e, arg) => { ${body} })(e, arg)};`, {steps: this.steps, arg});
      if (!r.missing) {
        return r.value;
      }
      if (Date.now() > deadline) {
        throw new Error(`no element for ${JSON.stringify(this.steps)}`);
      }
      await sleep(k_poll);
    }
  }

  async element() {
    const ref = await this.on_element('return e;');
    return ref[k_element];
  }

  count() { return this.page.run('return resolve(steps).length;', {steps: this.steps}); }
  allTextContents() {
    return this.page.run('return resolve(steps).map((e) => e.textContent);', {steps: this.steps});
  }
  textContent() { return this.on_element('return e.textContent;'); }
  getAttribute(name) { return this.on_element('return e.getAttribute(arg);', name); }
  inputValue() { return this.on_element('return e.value;'); }
  isVisible() {
    return this.page.run('const e = resolve(steps)[0]; return Boolean(e) && visible(e);',
      {steps: this.steps});
  }
  focus() { return this.on_element('e.focus(); return null;'); }
  boundingBox() {
    return this.on_element(`if (!visible(e)) { return null; }
      const r = e.getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height};`);
  }

  // playwright's evaluate on the first element (evaluateAll: on all of
  // them), once there is one.
  async evaluate(fn, arg) {
    await this.on_element('return null;');
    return this.page.evaluate_on(this.steps, false, fn, arg);
  }
  evaluateAll(fn, arg) { return this.page.evaluate_on(this.steps, true, fn, arg); }

  // The element's picture, cut from the window's: scrolled into view first,
  // as playwright does.
  async screenshot() {
    await this.page.keep_in_view();
    const box = await this.on_element(`e.scrollIntoView({block: 'nearest', inline: 'nearest'});
      const r = e.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];`);
    const [x, y, width, height] = box.map(Math.round);
    await this.page.drawn();
    return this.page.in_top(async () => crop_png(
      Buffer.from(await this.page.driver.send('GET', '/screenshot'), 'base64'), width, height, x, y));
  }

  // As playwright clicks: once the element is there, seen and enabled.
  async click() {
    const deadline = Date.now() + k_wait_timeout;
    for (;;) {
      const ready = await this.on_element('return visible(e) && !e.disabled;', undefined,
        Math.max(0, deadline - Date.now()));
      if (ready) {
        break;
      }
      if (Date.now() > deadline) {
        throw new Error(`${JSON.stringify(this.steps)} is not seen or not enabled`);
      }
      await sleep(k_poll);
    }
    await this.page.keep_in_view();
    await this.page.driver.send('POST', `/element/${await this.element()}/click`, {});
  }

  // As playwright fills: the value set whole, then input and change, so a
  // long or non-ASCII password needs no keystrokes.
  fill(value) {
    return this.on_element(`e.focus(); e.value = arg;
      e.dispatchEvent(new Event('input', {bubbles: true}));
      e.dispatchEvent(new Event('change', {bubbles: true})); return null;`, value);
  }

  async selectOption(value) {
    const ok = await this.on_element(`if (![...e.options].some((o) => o.value === arg)) {
        return false;
      }
      e.value = arg;
      e.dispatchEvent(new Event('input', {bubbles: true}));
      e.dispatchEvent(new Event('change', {bubbles: true})); return true;`, value);
    if (!ok) {
      throw new Error(`no option ${value}`);
    }
  }

  // A file input takes paths; a file given as bytes is written under its
  // name first.
  async setInputFiles(files) {
    const paths = [files].flat().map((f) => {
      if (typeof f === 'string') {
        return path.resolve(f);
      }
      const file = path.join(fs.mkdtempSync(path.join(this.page.scratch, 'file-')), f.name);
      fs.writeFileSync(file, f.buffer);
      return file;
    });
    // WebKit opens the file chooser with a click on the input.
    await this.page.keep_in_view();
    await this.page.driver.send('POST', `/element/${await this.element()}/value`,
      {text: paths.join('\n')});
  }
}

class Download {
  constructor(name, file) {
    this.name = name;
    this.file = file;
  }
  suggestedFilename() { return this.name; }
  async path() { return this.file; }
  async failure() { return null; }
}

class Page {
  constructor(opener, viewport = {width: 1280, height: 800}) {
    this.open_driver = opener;
    this.driver = null;
    this.scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-webkit-page-'));
    this.wrapper = path.join(this.scratch, 'viewport.html');
    fs.writeFileSync(this.wrapper, '<!doctype html><meta charset="utf-8"><title>viewport</title>' +
      '<style>html, body { margin: 0; } iframe { border: 0; display: block; }</style>' +
      `<iframe id="viewport" width="${viewport.width}" height="${viewport.height}"></iframe>`);
    this.viewport = {...viewport};
    this.chrome = 100; // the window's height less its view's
    this.url = null;
    this.dark = false;
    this.requests = [];
    this.complaints = [];
    this.keyboard = {press: (key) => this.press(key), type: (text) => this.type(text)};
  }

  async start() {
    this.driver = await this.open_driver({dark: this.dark});
    this.chrome = 100;
  }

  // A script in the page's frame, with `resolve` and the arguments in scope.
  async run(body, args = {}) {
    const script = `${k_hooks}${k_resolve}
      const {${Object.keys(args).join(', ')}} = arguments[0];
      const answer = (() => { ${body} })();
      return {answer, news: take()};`;
    const r = await this.driver.send('POST', '/execute/sync', {script, args: [args]});
    this.keep(r.news);
    return r.answer;
  }

  keep(news) {
    this.complaints.push(...news.errors);
    this.requests.push(...news.requests);
  }

  async in_top(work) {
    await this.driver.send('POST', '/frame/parent', {});
    try {
      return await work();
    } finally {
      const frame = await this.driver.send('POST', '/element',
        {using: 'css selector', value: '#viewport'});
      await this.driver.send('POST', '/frame', {id: frame});
    }
  }

  // The window holds the frame, from the screen's corner, so that it lies
  // under the X pointer and takes the keyboard; its own bars (a download's
  // among them) come on top.
  async fit_window(width, height) {
    let want = {x: 0, y: 0, width: Math.max(width, 1000),
      height: Math.max(height + this.chrome, 1000)};
    const deadline = Date.now() + k_wait_timeout;
    for (;;) {
      await this.driver.send('POST', '/window/rect', want);
      const [inner_width, inner_height, outer_width, outer_height] = await this.driver.send(
        'POST', '/execute/sync',
        {script: 'return [innerWidth, innerHeight, outerWidth, outerHeight];', args: []});
      this.chrome = Math.max(this.chrome, outer_height - inner_height);
      if (inner_width >= width && inner_height >= height) {
        return;
      }
      if (Date.now() > deadline) {
        throw new Error(`the window does not hold ${width} x ${height}`);
      }
      want = {...want, width: Math.max(want.width, width + outer_width - inner_width),
        height: Math.max(want.height, height + outer_height - inner_height)};
      await sleep(k_poll);
    }
  }

  // Each download adds a bar to MiniBrowser's window, and what the bars
  // cover of the frame takes no clicks: the window grows to hold it.
  keep_in_view() {
    return this.in_top(() => this.fit_window(this.viewport.width, this.viewport.height));
  }

  async goto(url) {
    this.url = url;
    await this.driver.send('POST', '/frame', {id: null});
    await this.driver.send('POST', '/url', {url: 'file://' + this.wrapper});
    await this.fit_window(this.viewport.width, this.viewport.height);
    await this.driver.send('POST', '/execute/async', {script: `const done = arguments[1];
      const frame = document.getElementById('viewport');
      frame.width = arguments[0].width; frame.height = arguments[0].height;
      frame.onload = () => done(null); frame.src = arguments[0].url;`,
    args: [{url, ...this.viewport}]});
    const frame = await this.driver.send('POST', '/element',
      {using: 'css selector', value: '#viewport'});
    await this.driver.send('POST', '/frame', {id: frame});
    this.requests.push(url);
    await this.run('return null;');
    // WebKit lets a frame of another origin (as one file is to another)
    // take focus from a script only once it has been used: a click in its
    // corner, where the page has nothing, counts.
    await this.driver.send('POST', '/actions', {actions: [{type: 'pointer', id: 'mouse',
      parameters: {pointerType: 'mouse'}, actions: [
        {type: 'pointerMove', origin: 'viewport', x: 1, y: 1, duration: 0},
        {type: 'pointerDown', button: 0}, {type: 'pointerUp', button: 0}]}]});
    await this.driver.send('DELETE', '/actions');
  }

  // playwright's evaluate: a function (perhaps async) and one argument that
  // JSON carries.
  // A string is a script run as it stands (axe-core's, say): a policy that
  // forbids eval does not forbid the driver's own scripts.
  async evaluate(fn, arg) {
    if (typeof fn === 'string') {
      return this.run(`${fn}\n;return null;`);
    }
    const script = `${k_hooks}
      const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn.toString()})(arguments[0]))
        .then((v) => done({value: v === undefined ? null : v, news: take()}),
          (e) => done({error: String(e && e.stack || e), news: take()}));`;
    const r = await this.driver.send('POST', '/execute/async', {script, args: [arg ?? null]});
    this.keep(r.news);
    if (r.error) {
      throw new Error(`in the page: ${r.error}`);
    }
    return r.value;
  }

  // fn(element, arg) on the first element the steps lead to, or
  // fn(elements, arg) on all of them.
  async evaluate_on(steps, all, fn, arg) {
    const script = `${k_hooks}${k_resolve}
      const [steps, all, arg] = arguments;
      const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn.toString()})(all ? resolve(steps) : resolve(steps)[0], arg))
        .then((v) => done({value: v === undefined ? null : v, news: take()}),
          (e) => done({error: String(e && e.stack || e), news: take()}));`;
    const r = await this.driver.send('POST', '/execute/async',
      {script, args: [steps, all, arg ?? null]});
    this.keep(r.news);
    if (r.error) {
      throw new Error(`in the page: ${r.error}`);
    }
    return r.value;
  }

  // Two frames drawn since whatever came last.
  drawn() {
    return this.evaluate(() => new Promise((done) => requestAnimationFrame(
      () => requestAnimationFrame(done))));
  }

  async waitForFunction(fn, arg, {timeout = k_wait_timeout} = {}) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, arg);
      if (value) {
        return value;
      }
      if (Date.now() > deadline) {
        throw new Error(`waitForFunction timed out: ${fn}`);
      }
      await sleep(k_poll);
    }
  }

  async waitForSelector(css, {timeout = k_wait_timeout, state = 'visible'} = {}) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const there = await this.run(`const e = resolve(steps)[0];
        return state === 'attached' ? Boolean(e) : Boolean(e) && visible(e);`,
      {steps: [{css, nth: null}], state});
      if (there) {
        return;
      }
      if (Date.now() > deadline) {
        throw new Error(`waitForSelector timed out: ${css}`);
      }
      await sleep(k_poll);
    }
  }

  locator(css) { return new Locator(this, [{css, nth: null}]); }
  click(css) { return this.locator(css).click(); }
  fill(css, value) { return this.locator(css).fill(value); }
  selectOption(css, value) { return this.locator(css).selectOption(value); }
  setInputFiles(css, files) { return this.locator(css).setInputFiles(files); }
  textContent(css) { return this.locator(css).textContent(); }
  getAttribute(css, name) { return this.locator(css).getAttribute(name); }
  isVisible(css) { return this.locator(css).isVisible(); }
  inputValue(css) { return this.locator(css).inputValue(); }
  focus(css) { return this.locator(css).focus(); }

  async press(key) {
    const names = key.split('+');
    const values = names.map((n) => k_keys[n] ?? n);
    for (const v of values) {
      if ([...v].length !== 1) {
        throw new Error(`no key ${key}`);
      }
    }
    await this.keep_in_view();
    const actions = [...values.map((value) => ({type: 'keyDown', value})),
      ...values.reverse().map((value) => ({type: 'keyUp', value}))];
    await this.driver.send('POST', '/actions',
      {actions: [{type: 'key', id: 'keyboard', actions}]});
    await this.driver.send('DELETE', '/actions');
  }

  // Each character as its key, down and up.
  async type(text) {
    await this.keep_in_view();
    const actions = [...text].flatMap((value) => [{type: 'keyDown', value}, {type: 'keyUp', value}]);
    await this.driver.send('POST', '/actions',
      {actions: [{type: 'key', id: 'keyboard', actions}]});
    await this.driver.send('DELETE', '/actions');
  }

  async setViewportSize({width, height}) {
    this.viewport = {width, height};
    await this.frame_size(width, height);
  }

  // The frame at a size, and the window around it; layout has followed once
  // the frame reports the size.
  async frame_size(width, height) {
    await this.in_top(async () => {
      await this.fit_window(width, height);
      // The wrapper scrolled (as a click's scrolling into view may leave it)
      // would shift the picture.
      await this.driver.send('POST', '/execute/sync', {script: `scrollTo(0, 0);
        const frame = document.getElementById('viewport');
        frame.width = arguments[0]; frame.height = arguments[1];`, args: [width, height]});
    });
    await this.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [width, height]);
  }

  // The frame's picture; for the full page the frame is made as tall as its
  // document for the while. The picture is taken once the frame has its
  // height and has drawn since.
  async screenshot({path: file, fullPage = false} = {}) {
    const {width, height} = this.viewport;
    const tall = fullPage
      ? Math.max(height, await this.evaluate(() => document.documentElement.scrollHeight))
      : height;
    const scrolled = await this.evaluate(() => [scrollX, scrollY]);
    await this.evaluate(() => scrollTo(0, 0));
    await this.frame_size(width, tall);
    await this.drawn();
    // WebKit's picture of an element inside a frame leaves parts of it
    // undrawn; the window's picture is whole, and the frame is at its corner.
    const png = await this.in_top(async () => crop_png(
      Buffer.from(await this.driver.send('GET', '/screenshot'), 'base64'), width, tall));
    await this.frame_size(width, height);
    await this.evaluate(([x, y]) => scrollTo(x, y), scrolled);
    if (file) {
      fs.writeFileSync(file, png);
    }
    return png;
  }

  // WebKit saves a download under HOME (Downloads there, where it is named):
  // the next file to appear whole is the download, moved aside so that the
  // next one keeps its own name.
  async waitForEvent(event, {timeout = k_wait_timeout} = {}) {
    if (event !== 'download') {
      throw new Error(`no event ${event} in WebKit's page`);
    }
    const dirs = [this.driver.home, path.join(this.driver.home, 'Downloads')];
    const list = () => dirs.flatMap((d) => fs.readdirSync(d, {withFileTypes: true})
      .filter((e) => e.isFile()).map((e) => path.join(d, e.name)));
    const before = new Set(list());
    const deadline = Date.now() + timeout;
    let last = '';
    for (;;) {
      const found = list().filter((f) => !before.has(f));
      const partial = found.some((f) => /\.(wkdownload|part|download)$/.test(f));
      const whole = found.filter((f) => !/\.(wkdownload|part|download)$/.test(f));
      if (!partial && whole.length === 1) {
        const now = `${whole[0]} ${fs.statSync(whole[0]).size}`;
        if (now === last) {
          const kept = path.join(fs.mkdtempSync(path.join(this.scratch, 'download-')),
            path.basename(whole[0]));
          fs.renameSync(whole[0], kept);
          return new Download(path.basename(whole[0]), kept);
        }
        last = now;
      }
      if (Date.now() > deadline) {
        throw new Error(`no download in time: ${found.join()}`);
      }
      await sleep(100);
    }
  }

  // A scheme is the browser's: a new browser in it, the page loaded afresh
  // at the same size.
  async emulateMedia({colorScheme} = {}) {
    const dark = colorScheme === 'dark';
    if (colorScheme === undefined || dark === this.dark) {
      return;
    }
    this.dark = dark;
    await this.driver.stop();
    await this.start();
    if (this.url) {
      await this.goto(this.url);
    }
  }

  async close() {
    await this.driver?.stop();
    this.driver = null;
    fs.rmSync(this.scratch, {recursive: true, force: true});
  }
}

// A page in a browser of its own, its frame at the viewport's size.
async function open_webkit({viewport} = {}) {
  const page = new Page((options) => Driver.start(options), viewport);
  await page.start();
  return page;
}

module.exports = {open_webkit};
