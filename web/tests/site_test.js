// The page as a site for a web server, in a real Chromium: installable, kept
// by its service worker, replacing an older build's cache, and decoding and
// coding byte for byte once the server is gone.
'use strict';
const assert = require('node:assert/strict');
const child_process = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {test, before, after} = require('node:test');
const {chromium} = require('playwright-core');
const h = require('./helpers.js');

const site = path.resolve(h.build, 'site');
const source_dir = path.resolve(__dirname, '..');
const dir = h.scratch();
const k_types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png'};
let root = site; // the folder served: this build's site, or an older one
let server;
let origin;
let browser;
const complaints = []; // errors on the console, a policy's refusals among them

function serve() {
  server = http.createServer((req, res) => {
    const wanted = new URL(req.url, 'http://host').pathname.slice(1) || 'index.html';
    const file = path.join(root, wanted);
    if (wanted.includes('/') || !fs.existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': k_types[path.extname(file)] || 'application/octet-stream'});
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    origin = `http://127.0.0.1:${server.address().port}/`;
    resolve();
  }));
}

function stop_serving() {
  return new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
}

before(async () => {
  await serve();
  browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium'});
});

after(async () => {
  await browser?.close();
  if (server.listening) {
    await stop_serving();
  }
});

function worker_source(folder) {
  const text = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
  return {
    text,
    cache: text.match(/const k_build = '([^']*)'/)[1],
    files: JSON.parse(text.match(/const k_files = (\[[^\]]*\])/)[1]),
  };
}

function png_size(file) {
  const b = fs.readFileSync(file);
  assert.deepEqual(b.subarray(0, 8), Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), file);
  return `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}`;
}

test('the manifest parses and names icons that exist, of the sizes it says', () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.short_name, 'qvcode');
  assert.equal(manifest.start_url, './');
  assert.equal(manifest.display, 'standalone');
  assert.ok(manifest.icons.length > 0);
  for (const icon of manifest.icons) {
    assert.equal(icon.type, 'image/png', icon.src);
    assert.equal(png_size(path.join(site, icon.src)), icon.sizes, icon.src);
  }
  // What Android asks of an icon for the home screen, and one that a mask may crop.
  assert.ok(manifest.icons.some((i) => i.sizes === '512x512' && i.purpose === 'any'));
  assert.ok(manifest.icons.some((i) => i.sizes === '192x192' && i.purpose === 'any'));
  assert.ok(manifest.icons.some((i) => i.purpose === 'maskable'));
});

test('the worker keeps every file of the site but itself, and the folder it is in', () => {
  const kept = worker_source(site).files;
  const files = fs.readdirSync(site).filter((f) => f !== 'sw.js');
  assert.deepEqual(kept.filter((f) => f !== './').sort(), files.sort());
  assert.ok(kept.includes('./'));
});

test('the site\'s page is the single page with the manifest and the worker, nothing more', () => {
  const single = fs.readFileSync(path.join(h.build, 'qvcode.html'), 'utf8');
  const page = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const policy = (html) => html.match(/http-equiv="Content-Security-Policy" content="([^"]*)"/)[1]
    .split('; ');
  const added = policy(page).filter((d) => !policy(single).includes(d));
  const removed = policy(single).filter((d) => !policy(page).includes(d));
  // The script's hash differs, its registration of the worker added; the
  // manifest's icons are images of the site's own.
  assert.deepEqual(added.map((d) => d.replace(/'sha256-[^']*'/, 'HASH')),
    ["script-src HASH 'wasm-unsafe-eval'", "img-src blob: data: 'self'", "manifest-src 'self'",
      "worker-src 'self'"]);
  assert.deepEqual(removed.map((d) => d.replace(/'sha256-[^']*'/, 'HASH')),
    ["script-src HASH 'wasm-unsafe-eval'", 'img-src blob: data:']);
  const script = (html) => html.match(/<script>([^]*)<\/script>/)[1];
  assert.ok(script(page).startsWith(script(single)));
  assert.match(script(page).slice(script(single).length), /serviceWorker\.register\('sw\.js'\)/);
  const rest = (html) => html.replace(/<script>[^]*<\/script>/, '')
    .replace(/content="default-src[^"]*"/, '');
  assert.equal(rest(page), rest(single).replace('</head>',
    '<link rel="manifest" href="manifest.webmanifest">\n' +
    '<link rel="icon" href="icon-192.png" type="image/png">\n</head>'));
});

test('a new build names a new cache, and the same build the same', () => {
  // The assembly again, from a copy of the sources with one part changed.
  const wasm = path.join(h.build, 'web', 'qvweb.wasm');
  const cases = [
    {what: 'nothing', file: null, same: true},
    {what: 'the style', file: 'page.css', edit: (t) => t + '\nbody { margin: 0; }\n'},
    {what: 'the script', file: 'page.js', edit: (t) => t + '\nvoid 0;\n'},
    {what: 'the manifest', file: 'site/manifest.webmanifest',
      edit: (t) => t.replace('"#ffffff"', '"#fefefe"')},
  ];
  for (const c of cases) {
    const sources = path.join(dir, 'sources');
    const out = path.join(dir, 'out');
    fs.rmSync(sources, {recursive: true, force: true});
    fs.rmSync(out, {recursive: true, force: true});
    fs.cpSync(source_dir, sources, {recursive: true,
      filter: (f) => !['node_modules', 'tests', 'vendor'].includes(path.basename(f))});
    fs.mkdirSync(out);
    if (c.file) {
      const f = path.join(sources, c.file);
      fs.writeFileSync(f, c.edit(fs.readFileSync(f, 'utf8')));
    }
    const r = child_process.spawnSync('python3', [path.join(sources, 'assemble.py'), wasm, sources,
      out]);
    assert.equal(r.status, 0, r.stderr.toString());
    const made = path.join(out, 'site');
    assert.equal(worker_source(made).cache === worker_source(site).cache, Boolean(c.same), c.what);
    assert.equal(fs.readFileSync(path.join(made, 'index.html')).equals(
      fs.readFileSync(path.join(site, 'index.html'))), c.file !== 'page.css' &&
      c.file !== 'page.js', c.what);
  }
});

// The reference: the native program where a native build is named, else the
// node program (itself held to the golden vectors and to the native programs).
function by_programs(program, method, source, password) {
  const out = path.join(dir, `ref-${program}-${method}`);
  const r = h.run(program, [method, source, out, password], h.native ? 'native' : 'web');
  assert.equal(r.status, h.k_status[method]);
  return fs.readFileSync(out);
}

async function press(page, button, method, password) {
  await page.selectOption('#method', method);
  await page.fill('#password', password);
  await page.click(button);
  await page.waitForSelector('#status[data-state=done], #status[data-state=failed]');
  assert.equal(await page.getAttribute('#status', 'data-state'), 'done',
    await page.textContent('#status'));
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  return fs.readFileSync(await download.path());
}

async function pick(page, name, bytes) {
  await page.setInputFiles('#file', {name, mimeType: 'application/octet-stream', buffer: bytes});
  await page.waitForFunction((n) => document.getElementById('info').textContent.includes(n), name);
}

// This site's caches, each by its build, once the worker of the build named
// controls the page and that build's cache is its only one; what there is
// after 20 s without.
function controlled_with(page, cache) {
  return page.evaluate(async (want) => {
    const sw = navigator.serviceWorker;
    const until = performance.now() + 20000;
    const prefix = 'qvcode-' + (await sw.ready).scope + '-';
    for (;;) {
      const caches_now = (await caches.keys())
        .filter((n) => n.startsWith(prefix)).map((n) => n.slice(prefix.length));
      if ((sw.controller && caches_now.length === 1 && caches_now[0] === want) ||
        performance.now() > until) {
        return sw.controller ? caches_now : 'not controlled';
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }, cache);
}

test('once loaded, the page opens and works with the server gone', {timeout: 120000}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 800}});
  const page = await context.newPage();
  page.on('console', (m) => m.type() === 'error' && complaints.push(m.text()));
  page.on('pageerror', (e) => complaints.push(String(e)));

  // An older build first: its cache has to go when this one takes over.
  const older = path.join(dir, 'older');
  fs.cpSync(site, older, {recursive: true});
  const current = worker_source(site);
  const old_cache = '0000000000000000';
  fs.writeFileSync(path.join(older, 'sw.js'), current.text.replace(current.cache, old_cache));
  root = older;
  await page.goto(origin);
  await page.waitForSelector('body[data-ready]');
  assert.deepEqual(await controlled_with(page, old_cache), [old_cache]);
  // A copy of the site elsewhere on the same server keeps its own cache.
  const elsewhere = await page.evaluate(async () => {
    const name = `qvcode-${location.origin}/elsewhere/-0123456789abcdef`;
    await caches.open(name);
    return name;
  });

  root = site;
  await page.reload();
  assert.deepEqual(await controlled_with(page, current.cache), [current.cache]);
  assert.ok(await page.evaluate((name) => caches.has(name), elsewhere), 'the other copy\'s cache');
  const cdp = await context.newCDPSession(page);
  // Nothing but the test's own private window stands in the way of installing.
  const errors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
  assert.deepEqual(errors.map((e) => e.errorId).filter((e) => e !== 'in-incognito'), []);
  assert.deepEqual((await cdp.send('Page.getAppManifest')).errors, []);

  await stop_serving();
  const response = await page.reload();
  assert.ok(response.fromServiceWorker());
  await page.waitForSelector('body[data-ready]');

  const source = path.join(dir, 'offline.txt');
  fs.writeFileSync(source, h.text(3 * 25000 + 17));
  await pick(page, 'offline.txt.qvc', by_programs('qvcode', 'S', source, 'kept'));
  assert.deepEqual(await press(page, '#decode', 'S', 'kept'), fs.readFileSync(source));
  await pick(page, 'offline.txt', fs.readFileSync(source));
  assert.deepEqual(await press(page, '#code', 'F', 'kept'),
    by_programs('qvcode', 'F', source, 'kept'));
  await context.close();
  assert.deepEqual(complaints, []);
});
