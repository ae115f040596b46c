// The page's ways of holding a result and of reading its source, all in
// Chromium: a Blob of one part per slice over slices left to the collector,
// as in Chromium, and a Blob read from a stream over slices freed once used,
// as in Firefox (taken here by Firefox's user agent string). The same bytes
// either way, and a failure half-way leaves nothing offered and no error.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test, before, after} = require('node:test');
const {chromium} = require('playwright-core');
const h = require('./helpers.js');

const page_url = 'file://' + path.resolve(h.build, 'qvcode.html');
const dir = h.scratch();
const k_firefox = 'Mozilla/5.0 (X11; Linux x86_64; rv:153.0) Gecko/20100101 Firefox/153.0';
let browser;

before(async () => {
  browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium'});
});

after(async () => {
  await browser?.close();
});

async function open(user_agent) {
  const context = await browser.newContext(user_agent ? {userAgent: user_agent} : {});
  const page = await context.newPage();
  const complaints = [];
  page.on('console', (m) => m.type() === 'error' && complaints.push(m.text()));
  page.on('pageerror', (e) => complaints.push(String(e)));
  await page.goto(page_url);
  await page.waitForSelector('body[data-ready]');
  return {page, complaints, close: () => context.close()};
}

async function pick(page, file) {
  await page.setInputFiles('#file', file);
  await page.waitForFunction((n) => document.getElementById('info').textContent.includes(n),
    path.basename(file));
}

async function press(page, button, method, password) {
  await page.selectOption('#method', method);
  await page.fill('#password', password);
  await page.click(button);
  await page.waitForFunction(() => ['done', 'failed'].includes(
    document.getElementById('status').dataset.state));
  const state = await page.getAttribute('#status', 'data-state');
  const status = await page.textContent('#status');
  if (state !== 'done' || !(await page.isVisible('#save'))) {
    return {state, status, saved: await page.isVisible('#save')};
  }
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  return {state, status, saved: true, bytes: fs.readFileSync(await download.path())};
}

function programs(program, method, source, password) {
  const out = path.join(dir, `ref-${program}-${method}-${path.basename(source)}`);
  const r = h.run(program, [method, source, out, password], h.native ? 'native' : 'web');
  assert.equal(r.status, h.k_status[method]);
  return fs.readFileSync(out);
}

for (const [sink, user_agent] of [['Blob parts', null], ['a streamed Blob', k_firefox]]) {
  test(`${sink}: the programs' bytes across slices, and a failure leaves nothing`, async () => {
    const p = await open(user_agent);
    try {
      for (const {method, n} of [{method: 'F', n: 5 * 1024 * 1024 + 3}, {method: 'X', n: 0},
        {method: 'S', n: 2 * 80 * 25000}]) {
        const source = path.join(dir, `${method}${n}`);
        fs.writeFileSync(source, h.pattern(n, n + 7));
        const coded = programs('qvcode', method, source, 'pw');
        await pick(p.page, source);
        const made = await press(p.page, '#code', method, 'pw');
        assert.equal(made.state, 'done', made.status);
        assert.ok(made.bytes.equals(coded), `${method} ${n}: coded bytes differ`);
        fs.writeFileSync(source + '.qvc', coded);
        await pick(p.page, source + '.qvc');
        const back = await press(p.page, '#decode', method, 'pw');
        assert.equal(back.state, 'done', back.status);
        assert.ok(back.bytes.equals(fs.readFileSync(source)), `${method} ${n}: decoded differ`);
      }

      // Removed once picked: the sink is opened, then the first read fails.
      const gone = path.join(dir, 'gone.qvc');
      fs.writeFileSync(gone, programs('qvcode', 'F', path.join(dir, `F${5 * 1024 * 1024 + 3}`),
        'pw'));
      await pick(p.page, gone);
      fs.rmSync(gone);
      const r = await press(p.page, '#decode', 'F', 'pw');
      assert.deepEqual(r, {state: 'failed', status: 'Error in reading source file', saved: false});
      // A rejection nobody awaited surfaces a moment later.
      await p.page.waitForTimeout(200);
      assert.deepEqual(p.complaints, []);
    } finally {
      await p.close();
    }
  });
}
