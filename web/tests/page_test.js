// The page in a real browser, from file://: coding and decoding byte for
// byte against the programs, the failures' words and screens, recovery, no
// network request, and screenshots at desktop and phone size. QV_ENGINE
// names the engine (engines.js), Chromium unless told.
'use strict';
const assert = require('node:assert/strict');
const child_process = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test, before, after} = require('node:test');
const engines = require('./engines.js');
const h = require('./helpers.js');

const page_url = 'file://' + path.resolve(h.build, 'qvcode.html');
const shots = process.env.QV_SCREENSHOT_DIR || os.tmpdir();
const engine = process.env.QV_ENGINE || 'chromium';
// Chromium's keep the names they had; another engine's are named for it.
const shot_prefix = engine === 'chromium' ? 'qvcode-' : `qvcode-${engine}-`;
const dir = h.scratch();
let session;
let page;

before(async () => {
  session = await engines.open(engine);
  page = session.page;
  await page.goto(page_url);
  await page.waitForSelector('body[data-ready]');
});

after(async () => {
  await session?.close();
});

// The reference: the native program where a native build is named, else the
// node program (itself held to the golden vectors and to the native programs).
function by_programs(program, method, source, password) {
  const out = path.join(dir, `ref-${program}-${method}`);
  const r = h.run(program, [method, source, out, password], h.native ? 'native' : 'web');
  assert.equal(r.status, h.k_status[method]);
  return fs.readFileSync(out);
}

// The words about the last file are cleared first, so that a file of the
// same name is not taken as picked before the page has read it (WebKit's
// change event can come after the next step has begun).
async function pick(name, bytes) {
  await page.evaluate(() => { document.getElementById('info').textContent = ''; });
  await page.setInputFiles('#file', {name, mimeType: 'application/octet-stream', buffer: bytes});
  await page.waitForFunction((n) => document.getElementById('info').textContent.includes(n), name);
}

// Runs Code or Decode; the outcome, and the result's bytes after success.
async function press(button, method, password) {
  await page.selectOption('#method', method);
  await session.fill('#password', password);
  await page.click(button);
  await page.waitForFunction(() => ['done', 'failed'].includes(
    document.getElementById('status').dataset.state));
  const state = await page.getAttribute('#status', 'data-state');
  const status = await page.textContent('#status');
  const saved = await page.isVisible('#save');
  if (state !== 'done' || !saved) {
    return {state, status, saved};
  }
  const {name, bytes} = await session.download(() => page.click('#save'));
  return {state, status, saved, name, bytes};
}

async function screen_rows() {
  return (await page.textContent('#screen')).split('\n');
}

test('codes and decodes each method byte for byte, across blocks and slices', async () => {
  const cases = [
    {method: 'X', n: 3 * 25000 + 17},
    {method: 'S', n: 3 * 25000 + 17},
    {method: 'F', n: 3 * 25000 + 17},
    {method: 'F', n: 5 * 1024 * 1024 + 3}, // several slices
    {method: 'X', n: 0},
  ];
  for (const c of cases) {
    const what = `${c.method} ${c.n}`;
    const source = path.join(dir, 'source');
    fs.writeFileSync(source, h.pattern(c.n, c.n));
    const password = 'pässwörd 1';
    await pick('report', fs.readFileSync(source));
    const coded = await press('#code', c.method, password);
    assert.equal(coded.state, 'done', what);
    assert.equal(coded.name, 'report.qvc', what);
    assert.deepEqual(coded.bytes, by_programs('qvcode', c.method, source, password), what);

    await pick('report.qvc', coded.bytes);
    assert.equal(await page.inputValue('#method'), c.method, what);
    const decoded = await press('#decode', c.method, password);
    assert.equal(decoded.state, 'done', what);
    assert.equal(decoded.name, 'report', what);
    assert.deepEqual(decoded.bytes, fs.readFileSync(source), what);
  }
});

test('the screen after success is the decoder\'s, both bars full', async () => {
  const source = path.join(dir, 'bars');
  fs.writeFileSync(source, h.pattern(60000));
  await pick('bars.qvc', by_programs('qvcode', 'S', source, 'pw'));
  assert.equal((await press('#decode', 'S', 'pw')).state, 'done');
  const rows = await screen_rows();
  assert.equal(rows.length, 25);
  for (const row of rows) {
    assert.equal([...row].length, 80);
  }
  assert.equal(rows[0], '╔' + '═'.repeat(78) + '╗');
  // Centred as qvcenter centres: from column 40 less half its length.
  assert.equal(rows[3].indexOf("Obrenvaldiske's File Decoder V 1.2a"), 40 - 17 - 1);
  assert.match(rows[3], /^║ +Obrenvaldiske's File Decoder V 1\.2a +║$/);
  // Row r is rows[r - 1]: the boxes' titles on rows 12 and 16, bars on 14 and 18.
  assert.match(rows[11], /^║ +Amount Read +║$/);
  assert.match(rows[15], /^║ +Amount Deciphered +║$/);
  for (const bar of [rows[13], rows[17]]) {
    assert.equal((bar.match(/█/g) || []).length, 50);
  }
  assert.equal(rows[22], '╚' + '═'.repeat(78) + '╝');
  assert.equal(await page.locator('#screen .blink').count(), 0);
});

test('each bad input gets the programs\' words, no result, and the page goes on', async () => {
  const source = path.join(dir, 'bad');
  fs.writeFileSync(source, h.text(40000));
  const crypt = by_programs('qvcode', 'X', source, 'right');
  const short = Buffer.from(crypt.subarray(0, 60));
  const cases = [
    {name: 'c.qvc', bytes: crypt, method: 'X', password: 'wrong', says: 'Password wrong'},
    {name: 'c.qvc', bytes: crypt, method: 'S', password: 'right',
      says: "File not coded with 'Cipher'"},
    {name: 'plain.txt', bytes: Buffer.concat([Buffer.alloc(90), h.text(100)]), method: 'X',
      password: 'p', says: 'File not coded by TORVEX V 1.2'},
    {name: 'plain.txt', bytes: h.text(500), method: 'X', password: 'pw', says: 'Password wrong'},
    {name: 'empty', bytes: Buffer.alloc(0), method: 'X', password: '',
      says: 'File not coded by TORVEX V 1.2'},
    // Too short for a marker; its missing checksum counts as zero, as an
    // empty password's does.
    {name: 'short.qvc', bytes: short, method: 'X', password: '',
      says: 'File not coded by TORVEX V 1.2'},
  ];
  for (const c of cases) {
    const what = `${c.name} ${c.method} ${c.password}`;
    await pick(c.name, c.bytes);
    const r = await press('#decode', c.method, c.password);
    assert.equal(r.state, 'failed', what);
    assert.equal(r.status, c.says, what);
    assert.equal(r.saved, false, what);
    const rows = await screen_rows();
    const at = 40 - Math.floor(c.says.length / 2);
    assert.equal(rows[20].slice(at - 1, at - 1 + c.says.length), c.says, what);
    assert.equal(await page.locator('#screen .blink').first().textContent(), c.says, what);
  }
  // Not coded: the page says so on picking, before any run.
  await pick('notes.txt', h.text(500));
  assert.match(await page.textContent('#info'), /not a coded file/);
  // And the next file works.
  await pick('c.qvc', crypt);
  const ok = await press('#decode', 'X', 'right');
  assert.equal(ok.state, 'done');
  assert.deepEqual(ok.bytes, fs.readFileSync(source));
});

test('a file dropped on the page is picked as one chosen is', async () => {
  const coded = by_programs('qvcode', 'S', path.join(h.vectors, 'cipher_bytes.src'), 'pw');
  await page.evaluate((bytes) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], 'dropped.qvc'));
    document.getElementById('drop').dispatchEvent(
      new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
  }, [...coded]);
  await page.waitForFunction(() => document.getElementById('info').textContent.includes('dropped'));
  assert.match(await page.textContent('#info'), /method Cipher \(S\), version 1\.2/);
  assert.equal(await page.inputValue('#method'), 'S');
  await page.fill('#password', 'pw');
  await page.click('#decode');
  await page.waitForSelector('#status[data-state=done]');
  const saved = await session.download(() => page.click('#save'));
  assert.equal(saved.name, 'dropped');
  assert.deepEqual(saved.bytes, fs.readFileSync(path.join(h.vectors, 'cipher_bytes.src')));
});

test('a file removed after picking cannot be read, and nothing is offered', async () => {
  const source = path.join(dir, 'gone-source');
  fs.writeFileSync(source, h.pattern(70000));
  const coded = path.join(dir, 'gone.qvc');
  fs.writeFileSync(coded, by_programs('qvcode', 'F', source, 'pw'));
  await page.setInputFiles('#file', coded);
  await page.waitForFunction(() => document.getElementById('info').textContent.includes('gone'));
  fs.rmSync(coded);
  const r = await press('#decode', 'F', 'pw');
  assert.equal(r.state, 'failed');
  assert.equal(r.status, 'Error in reading source file');
  assert.equal(r.saved, false);
});

test('a result too big to hold streams to a picked file, or is refused before work', async () => {
  // Sparse: 600 MiB of zero bytes that take no room on disk.
  const big = path.join(dir, 'big');
  fs.closeSync(fs.openSync(big, 'w'));
  fs.truncateSync(big, 600 * 1024 * 1024);
  await page.setInputFiles('#file', big);
  await page.waitForFunction(() => document.getElementById('info').textContent.includes('big'));

  // Without a way to save straight to disk, it is refused and nothing runs.
  await page.evaluate(() => {
    window.saved_picker = window.showSaveFilePicker;
    window.showSaveFilePicker = undefined;
  });
  const screen_before = await page.textContent('#screen');
  const refused = await press('#code', 'X', 'pw');
  assert.equal(refused.state, 'failed');
  assert.match(refused.status, /more than this browser can hold.*qvcode and qvdecode programs/);
  assert.equal(refused.saved, false);
  assert.equal(await page.textContent('#screen'), screen_before);

  // With one, the slices go to the file as they come, none held back.
  await page.evaluate(() => {
    window.written = {bytes: 0, writes: 0, largest: 0, closed: false, aborted: false, name: ''};
    window.showSaveFilePicker = async ({suggestedName}) => {
      window.written.name = suggestedName;
      return {
        createWritable: async () => ({
          write: async (b) => {
            window.written.bytes += b.length;
            window.written.writes += 1;
            window.written.largest = Math.max(window.written.largest, b.length);
          },
          close: async () => { window.written.closed = true; },
          abort: async () => { window.written.aborted = true; },
        }),
      };
    };
  });
  const streamed = await press('#code', 'X', 'pw');
  assert.equal(streamed.state, 'done', streamed.status);
  assert.equal(streamed.saved, false);
  const w = await page.evaluate(() => window.written);
  assert.equal(w.name, 'big.qvc');
  assert.equal(w.bytes, 600 * 1024 * 1024 + 86);
  assert.ok(w.closed && !w.aborted);
  assert.ok(w.largest <= 80 * 25000, `${w.largest}`);

  // A wrong password streams nothing: the header is checked first.
  await pick('big.qvc', by_programs('qvcode', 'X', path.join(h.vectors, 'crypt_bytes.src'), 'pw')
    .subarray(0, 86));
  await page.evaluate(() => { window.written.bytes = 0; });
  assert.equal((await press('#decode', 'X', 'wrong')).state, 'failed');
  assert.equal(await page.evaluate(() => window.written.bytes), 0);
  await page.evaluate(() => { window.showSaveFilePicker = window.saved_picker; });
});

test('recovery finds a password that decodes a Crypt and a Code file', async () => {
  const source = path.join(dir, 'letter.txt');
  fs.writeFileSync(source, h.text(30000));
  for (const method of ['X', 'F']) {
    await pick('letter.txt.qvc', by_programs('qvcode', method, source, 'forgotten!'));
    await page.click('#recover');
    await page.waitForSelector('#candidates[data-state=done]', {timeout: 120000});
    const passwords = await page.locator('#candidates .password').allTextContents();
    assert.ok(passwords.length >= 1, method);
    // Confidence in qvinfo's words, not a score in nats.
    assert.match(await page.locator('#candidates li').first().textContent(),
      / (certain|almost certain|likely|maybe): /, method);
    await page.locator('#candidates li').first().locator('button').click();
    await page.waitForFunction(() => ['done', 'failed'].includes(
      document.getElementById('status').dataset.state));
    assert.equal(await page.getAttribute('#status', 'data-state'), 'done', method);
    const saved = await session.download(() => page.click('#save'));
    assert.deepEqual(saved.bytes, fs.readFileSync(source), method);
  }
});

test('recovery holds a picture\'s size field to the file\'s whole length, as qvinfo does', async (t) => {
  // Held to the program with the same judge built in, reading the same file.
  const qvinfo = path.join(h.native, 'qvinfo_signatures');
  if (!h.native || !fs.existsSync(qvinfo)) {
    t.skip('no native qvinfo_signatures to compare with (QV_NATIVE_PROGRAMS names a release-test build)');
    return;
  }
  // A Windows 3.x bitmap of 77 KB, past the start recovery reads, whose size
  // field is 1000 bytes off: only the data's whole length shows it.
  const width = 320;
  const height = 240;
  const palette = Buffer.alloc(1024);
  for (let i = 0; i < 256; i++) palette.set([i, i >> 1, 255 - i, 0], 4 * i);
  const pixels = Buffer.alloc(width * height);
  for (let i = 0; i < pixels.length; i++) pixels[i] = ((i % width) / 20 + i / width / 20) & 15;
  const header = Buffer.alloc(54);
  header.write('BM');
  header.writeUInt32LE(54 + 1024 + pixels.length + 1000, 2);
  header.writeUInt32LE(54 + 1024, 10);
  header.writeUInt32LE(40, 14);
  header.writeInt32LE(width, 18);
  header.writeInt32LE(height, 22);
  header.writeUInt16LE(1, 26);
  header.writeUInt16LE(8, 28);
  header.writeUInt32LE(pixels.length, 34);
  header.writeUInt32LE(256, 46);
  const source = path.join(dir, 'sunset.bmp');
  fs.writeFileSync(source, Buffer.concat([header, palette, pixels]));
  const coded = by_programs('qvcode', 'F', source, 'sunset7');
  const coded_file = path.join(dir, 'sunset.bmp.qvc');
  fs.writeFileSync(coded_file, coded);
  await pick('sunset.bmp.qvc', coded);
  await page.click('#recover');
  await page.waitForSelector('#candidates[data-state=done]', {timeout: 120000});
  const scores = (await page.locator('#candidates li').evaluateAll((items) =>
    items.map((li) => li.title))).map((t) => Number(t.replace('score ', '')));

  const r = child_process.spawnSync(qvinfo, ['--recover', '--json', '--top', String(scores.length),
    coded_file]);
  assert.equal(r.status, 0, r.stderr.toString());
  const expected = r.stdout.toString().trim().split('\n').map((l) => JSON.parse(l).score);
  assert.equal(scores.length, expected.length);
  scores.forEach((s, i) => assert.ok(Math.abs(s - expected[i]) < 0.05, `${i}: ${s} ${expected[i]}`));
});

test('a long password counts whole, as the programs take it', async () => {
  const source = path.join(dir, 'long-password');
  fs.writeFileSync(source, h.pattern(40000, 11));
  const letters = (n) => Array.from({length: n}, (_, i) => String.fromCharCode(97 + (i * 5) % 26))
    .join('');
  // 16384 bytes fall inside ü (code page 437) and inside € (UTF-8 as it stands).
  for (const password of [letters(16484), letters(16383) + 'ü' + letters(50),
    letters(16382) + '€' + letters(50)]) {
    const what = `${Buffer.byteLength(password)} bytes`;
    const reference = by_programs('qvcode', 'S', source, password);
    await pick('long', fs.readFileSync(source));
    const coded = await press('#code', 'S', password);
    assert.equal(coded.state, 'done', what);
    assert.deepEqual(coded.bytes, reference, what);
    await pick('long.qvc', reference);
    const decoded = await press('#decode', 'S', password);
    assert.equal(decoded.state, 'done', what);
    assert.deepEqual(decoded.bytes, fs.readFileSync(source), what);
  }
});

test('a file cut short within its header is described as a coded file cut short', async () => {
  const coded = by_programs('qvcode', 'F', path.join(h.vectors, 'crypt_bytes.src'), 'pw');
  const cases = [
    {n: 60, says: 'cut60.qvc (60 bytes) is a coded file cut short: it ends within its ' +
      '86-byte header, so it holds no data to decode.'},
    {n: 84, says: 'cut84.qvc (84 bytes) is a coded file cut short, method Code (F): it ends ' +
      'within its 86-byte header, so it holds no data to decode.'},
  ];
  for (const c of cases) {
    await pick(`cut${c.n}.qvc`, coded.subarray(0, c.n));
    assert.equal(await page.textContent('#info'), c.says);
  }
  // Too short to say so, or a start that is no coded file's, is still not one.
  for (const n of [1, 4, 33]) {
    await pick(`short${n}.qvc`, coded.subarray(0, n));
    assert.match(await page.textContent('#info'),
      new RegExp(`^short${n}\\.qvc \\(${n} bytes?\\) is not a coded file`));
  }
  const other = Buffer.from(coded.subarray(0, 84));
  other[10] ^= 1;
  await pick('other.qvc', other);
  assert.match(await page.textContent('#info'), /^other\.qvc \(84 bytes\) is not a coded file/);
});

test('the frame and the bars are drawn as shapes that meet, not as glyphs', async () => {
  const source = path.join(dir, 'shapes');
  fs.writeFileSync(source, h.pattern(60000));
  await pick('shapes.qvc', by_programs('qvcode', 'X', source, 'pw'));
  assert.equal((await press('#decode', 'X', 'pw')).state, 'done');
  for (const [width, height] of [[1280, 800], [700, 800], [390, 844]]) {
    await page.setViewportSize({width, height});
    const found = await page.evaluate(() => {
      const spans = [...document.querySelectorAll('#screen span')];
      const lines = spans.filter((s) => /[█═║╔╗╚╝]/.test(s.textContent));
      const unseen = lines.filter((s) => {
        const style = getComputedStyle(s);
        const painted = getComputedStyle(s, '::after').backgroundImage !== 'none' ||
          style.backgroundColor === style.color;
        return style.webkitTextFillColor === 'rgba(0, 0, 0, 0)' && painted;
      });
      // A side of the frame: the column's cells, row after row.
      const sides = spans.filter((s) => s.textContent === '║').map((s) => s.getBoundingClientRect())
        .filter((r, i, all) => r.left === all[0].left);
      const gaps = sides.slice(1).filter((r, i) => r.top > sides[i].bottom).length;
      return {lines: lines.length, unseen: unseen.length, sides: sides.length, gaps};
    });
    assert.ok(found.lines > 0, `${width}`);
    assert.equal(found.unseen, found.lines, `${width}: every line and bar a shape`);
    assert.equal(found.sides, 21, `${width}`);
    assert.equal(found.gaps, 0, `${width}: the rows of a side meet`);
  }
  await page.setViewportSize({width: 1280, height: 800});
});

test('picking another file clears the last run from the screen', async () => {
  const source = path.join(dir, 'cleared');
  fs.writeFileSync(source, h.pattern(60000));
  const coded = by_programs('qvcode', 'F', source, 'pw');
  const bars = async () => (await screen_rows()).filter((_, r) => r === 13 || r === 17)
    .map((row) => (row.match(/█/g) || []).length);
  await pick('first.qvc', coded);
  const fresh = await page.textContent('#screen');
  assert.equal((await press('#decode', 'F', 'pw')).state, 'done');
  assert.deepEqual(await bars(), [50, 50]);
  await pick('second.qvc', coded);
  assert.equal(await page.textContent('#screen'), fresh, 'the decoder\'s screen before a run');
  // A failure's blinking words go too; a file to code gets the coder's screen.
  assert.equal((await press('#decode', 'F', 'wrong')).state, 'failed');
  assert.ok(await page.locator('#screen .blink').count() > 0);
  await pick('plain', h.text(500));
  assert.equal(await page.locator('#screen .blink').count(), 0);
  assert.deepEqual(await bars(), [0, 0]);
  const coder = await page.textContent('#screen');
  assert.notEqual(coder, fresh);
  assert.equal((await press('#code', 'F', 'pw')).state, 'done');
  await pick('plain', h.text(600));
  assert.equal(await page.textContent('#screen'), coder);
});

test('Enter in the password field decodes a coded file and codes any other', async () => {
  const source = path.join(dir, 'enter');
  fs.writeFileSync(source, h.pattern(30000, 5));
  const cases = [
    {name: 'enter.qvc', bytes: by_programs('qvcode', 'S', source, 'key'), method: 'S',
      says: /^Decoded: enter /, result: fs.readFileSync(source)},
    {name: 'enter', bytes: fs.readFileSync(source), method: 'X', says: /^Coded: enter\.qvc /,
      result: by_programs('qvcode', 'X', source, 'key')},
  ];
  for (const c of cases) {
    await pick(c.name, c.bytes);
    await page.selectOption('#method', c.method);
    await page.fill('#password', '');
    await page.focus('#password');
    await page.keyboard.type('key');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => ['done', 'failed'].includes(
      document.getElementById('status').dataset.state));
    assert.match(await page.textContent('#status'), c.says, c.name);
    const saved = await session.download(() => page.click('#save'));
    assert.deepEqual(saved.bytes, c.result, c.name);
  }
});

// In the page: the ratio of each text's colour to what lies behind it, the
// backgrounds of its boxes laid over the canvas, and of the focused
// element's ring to the canvas.
function measure_contrast() {
  const parse = (css) => {
    const [r, g, b, a = 1] = css.match(/[\d.]+/g).map(Number);
    return [r, g, b, a];
  };
  const over = ([r, g, b, a], [R, G, B]) => [r * a + R * (1 - a), g * a + G * (1 - a),
    b * a + B * (1 - a)];
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((v) => {
      const c = v / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (x, y) => {
    const [a, b] = [luminance(x), luminance(y)].sort((p, q) => q - p);
    return (a + 0.05) / (b + 0.05);
  };
  const probe = document.createElement('div');
  probe.style.backgroundColor = 'Canvas';
  document.body.append(probe);
  const canvas = parse(getComputedStyle(probe).backgroundColor);
  probe.remove();
  const behind = (e) => {
    const layers = [];
    for (let at = e; at; at = at.parentElement) {
      layers.unshift(parse(getComputedStyle(at).backgroundColor));
    }
    return layers.reduce((base, layer) => over(layer, base), canvas);
  };
  const texts = [...document.querySelectorAll('body *')].filter((e) =>
    ([...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim()) ||
      e.matches('input:not([type=file],[type=checkbox]), select')) &&
    !e.closest('#screen, :disabled, [hidden]') && e.getClientRects().length > 0 &&
    getComputedStyle(e).visibility === 'visible');
  const low = texts.map((e) => {
    const background = behind(e);
    const value = ratio(over(parse(getComputedStyle(e).color), background), background);
    return {text: (e.id || e.textContent).slice(0, 40), value};
  }).filter((t) => t.value < 4.5);
  const focused = document.activeElement;
  const style = getComputedStyle(focused);
  const ring = focused === document.body ? null : {
    visible: focused.matches(':focus-visible') && style.outlineStyle !== 'none' &&
      parseFloat(style.outlineWidth) >= 2,
    value: ratio(over(parse(style.outlineColor), canvas), canvas),
  };
  return {texts: texts.length, low, ring};
}

// What Tab reaches from the top, each with its ring.
async function tab_stops(n) {
  await page.click('h1');
  const stops = [];
  for (let i = 0; i < n; i++) {
    await page.keyboard.press('Tab');
    const stop = await page.evaluate(() => {
      const e = document.activeElement;
      return e.id || e.getAttribute('aria-label') || e.textContent;
    });
    stops.push({stop, ring: (await page.evaluate(measure_contrast)).ring});
  }
  return stops;
}

test('every control, each candidate and the screen are reached by Tab, ring shown', async () => {
  const source = path.join(dir, 'keys.txt');
  fs.writeFileSync(source, h.text(30000));
  await pick('keys.txt.qvc', by_programs('qvcode', 'X', source, 'forgotten!'));
  await page.click('#recover');
  await page.waitForSelector('#candidates[data-state=done]', {timeout: 120000});
  const found = await page.locator('#candidates li').count();
  assert.ok(found >= 2);
  const controls = ['file', 'method', 'password', 'show', 'decode', 'code', 'recover'];
  const candidates = Array.from({length: found}, (_, i) =>
    [`Password ${i + 1}`, `Decode with password ${i + 1}`]).flat();
  const stops = await tab_stops(controls.length + candidates.length + 1);
  assert.deepEqual(stops.map((s) => s.stop), [...controls, ...candidates, 'screenbox']);
  for (const {stop, ring} of stops) {
    assert.ok(ring.visible, `${stop}: a ring of 2 px or more`);
    assert.ok(ring.value >= 3, `${stop}: ring ${ring.value.toFixed(2)} : 1`);
  }
  // Each password box is named for a screen reader; one too long for it
  // scrolls by keys.
  const box = page.locator('#candidates .password').first();
  assert.equal(await box.getAttribute('role'), 'region');
  await page.setViewportSize({width: 390, height: 844});
  await box.evaluate((e) => { e.textContent = 'a long password '.repeat(40); });
  await box.focus();
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => document.querySelector('#candidates .password').scrollTop > 0);
  await page.setViewportSize({width: 1280, height: 800});
  // The first candidate's Decode, by keys alone, and then the result's link.
  await page.focus('#candidates li button');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#status[data-state=done]');
  await page.focus('#recover');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'save');
  const saved = await session.download(() => page.keyboard.press('Enter'));
  assert.deepEqual(saved.bytes, fs.readFileSync(source));
});

test('on a phone the screen is enlarged and scrolled from the keyboard', async () => {
  await page.setViewportSize({width: 390, height: 844});
  await page.click('h1');
  let stop = '';
  for (let i = 0; i < 40 && stop !== 'enlarge'; i++) {
    await page.keyboard.press('Tab');
    stop = await page.evaluate(() => document.activeElement.id);
  }
  assert.equal(stop, 'enlarge');
  for (const [key, large] of [['Enter', true], [' ', false], ['Enter', true]]) {
    await page.keyboard.press(key === ' ' ? 'Space' : key);
    assert.equal(await page.getAttribute('#enlarge', 'aria-pressed'), String(large));
    const width = (await page.locator('#screen').boundingBox()).width;
    assert.equal(width > 390, large, `${key}: ${width}`);
  }
  // The box that scrolls comes just before the button it holds.
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screenbox');
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => document.getElementById('screenbox').scrollLeft > 0);
  await page.click('#enlarge');
  await page.setViewportSize({width: 1280, height: 800});
});

// Each state reached in turn (states: name to how), and check(state,
// scheme) in light and dark; leave[state] ends what a state began. Where a
// switch of scheme loads the page afresh, each scheme has its own pass
// through the states, from the start.
async function in_each_scheme(states, leave, check) {
  const schemes = ['light', 'dark'];
  if (session.scheme_keeps_state) {
    for (const [state, reach] of Object.entries(states)) {
      await reach();
      for (const colorScheme of schemes) {
        await session.scheme(colorScheme);
        await check(state, colorScheme);
      }
      await session.scheme('light');
      await leave[state]?.();
    }
    return;
  }
  for (const colorScheme of schemes) {
    await session.scheme(colorScheme);
    await page.waitForSelector('body[data-ready]');
    for (const [state, reach] of Object.entries(states)) {
      await reach();
      await check(state, colorScheme);
      await leave[state]?.();
    }
  }
  await session.scheme('light');
  await page.waitForSelector('body[data-ready]');
}

// The page's states at rest, after a failure, with the candidates listed
// and after success, each reached from the one before, on a coded file of
// the name given.
function page_states(name) {
  const source = path.join(dir, name);
  fs.writeFileSync(source, h.text(30000));
  const coded = by_programs('qvcode', 'X', source, 'forgotten!');
  return {
    'at rest': async () => pick(`${name}.qvc`, coded),
    'after a failure': async () => press('#decode', 'X', 'wrong'),
    'with the candidates listed': async () => {
      await page.click('#recover');
      await page.waitForSelector('#candidates[data-state=done]', {timeout: 120000});
    },
    'after success': async () => press('#decode', 'X', 'forgotten!'),
  };
}

test('every text is 4.5 : 1 or more on its background, light and dark', async () => {
  await in_each_scheme(page_states('contrast.txt'), {}, async (state, colorScheme) => {
    const found = await page.evaluate(measure_contrast);
    assert.ok(found.texts > 10, `${state}, ${colorScheme}`);
    assert.deepEqual(found.low, [], `${state}, ${colorScheme}`);
  });
});

test('axe-core finds no violation in any state, scheme or size', async () => {
  const axe_source = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  const states = {
    ...page_states('axe.txt'),
    // Coding a file of several slices, held at the third slice's read.
    'while a run is going': async () => {
      await pick('axe-big', h.pattern(5 * 80 * 25000));
      await page.evaluate(() => {
        const read = Blob.prototype.arrayBuffer;
        let reads = 0;
        window.held = new Promise((held) => {
          Blob.prototype.arrayBuffer = function () {
            if (++reads < 3) {
              return read.call(this);
            }
            Blob.prototype.arrayBuffer = read;
            held();
            return new Promise((resume) => { window.resume = () => resume(read.call(this)); });
          };
        });
      });
      await page.selectOption('#method', 'F');
      await page.fill('#password', 'pw');
      await page.click('#code');
      await page.evaluate(() => window.held);
    },
  };
  const leave = {
    'while a run is going': async () => {
      assert.equal(await page.getAttribute('#status', 'data-state'), 'busy');
      await page.evaluate(() => window.resume());
      await page.waitForSelector('#status[data-state=done]');
    },
  };
  await in_each_scheme(states, leave, async (state, colorScheme) => {
    // A page loaded afresh for its scheme has lost axe too.
    if (!await page.evaluate(() => Boolean(window.axe))) {
      await page.evaluate(axe_source);
    }
    for (const [width, height] of [[1280, 800], [390, 844]]) {
      await page.setViewportSize({width, height});
      const found = await page.evaluate(async () => {
        const result = await window.axe.run(document, {resultTypes: ['violations']});
        return {
          rules: result.passes.length + result.violations.length,
          violations: result.violations.map((v) => `${v.id}: ${v.nodes.length}`),
        };
      });
      const where = `${state}, ${width}x${height}, ${colorScheme}`;
      assert.ok(found.rules > 10, where);
      assert.deepEqual(found.violations, [], where);
    }
    await page.setViewportSize({width: 1280, height: 800});
  });
});

// In a page of its own: the pixels of a screenshot of the screen, a sample
// of which has to be one colour or one unbroken line.
function screen_pixels({png, bars}) {
  return (async () => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + png;
    await img.decode();
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = [img.width, img.height];
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    const at = (x, y) => Array.from(d.subarray((y * img.width + x) * 4, (y * img.width + x) * 4 + 3));
    const [w, h] = [img.width, img.height];
    const row = (r) => Math.round((r * h) / 25);
    const off = (p, want) => p.some((v, i) => v !== want[i]);
    const blue = [0, 0, 170];
    let seams = 0; // in the frame's empty inside, rows 6 to 11, and along row 8
    for (let y = row(5); y < row(11); y++) {
      seams += off(at(Math.round(w * 0.15), y), blue);
    }
    for (let x = Math.round(w * 0.05); x < w * 0.3; x++) {
      seams += off(at(x, row(7.5)), blue);
    }
    // The frame's outer left line: its brightest column, from row 2 to 22.
    const green = (x) => at(x, row(12.5))[1];
    let line = 0;
    for (let x = 1; x < w * 0.03; x++) {
      line = green(x) > green(line) ? x : line;
    }
    let ticks = 0;
    for (let y = row(1.5); y < row(21.5); y++) {
      ticks += at(line, y)[1] < 0.75 * green(line);
    }
    let holes = 0; // within each bar, a pixel in from its edges
    for (const b of bars) {
      for (let y = Math.ceil(b.top) + 1; y < Math.floor(b.bottom) - 1; y++) {
        for (let x = Math.ceil(b.left) + 1; x < Math.floor(b.right) - 1; x++) {
          holes += off(at(x, y), [255, 255, 85]);
        }
      }
    }
    return {seams, ticks, holes};
  })();
}

test('the screen\'s cells and lines join at any device scale', async (t) => {
  const source = path.join(dir, 'scale');
  fs.writeFileSync(source, h.pattern(60000));
  const coded = by_programs('qvcode', 'X', source, 'pw');
  const viewer = await session.new_page();
  for (const deviceScaleFactor of [1, 1.25, 1.5]) {
    if (session.device_scales && !session.device_scales.includes(deviceScaleFactor)) {
      await t.test(`at ${deviceScaleFactor}`, {skip: `${engine} shows no device scale but ` +
        session.device_scales.join(', ')}, () => {});
      continue;
    }
    for (const [width, height] of [[1280, 800], [390, 844]]) {
      const what = `${width} at ${deviceScaleFactor}`;
      const at_scale = await session.new_page({viewport: {width, height}, deviceScaleFactor});
      const p = at_scale.page;
      await p.goto(page_url);
      await p.waitForSelector('body[data-ready]');
      await p.setInputFiles('#file', {name: 'scale.qvc', mimeType: 'application/octet-stream',
        buffer: coded});
      await p.waitForFunction(() => document.getElementById('info').textContent.includes('scale'));
      await p.fill('#password', 'pw');
      await p.click('#decode');
      await p.waitForSelector('#status[data-state=done]');
      const bars = await p.evaluate((scale) => {
        const screen = document.getElementById('screen').getBoundingClientRect();
        return [...document.querySelectorAll('#screen .solid')].map((s) => {
          const r = s.getBoundingClientRect();
          // Less the pixel each cell reaches into the next.
          return {left: (r.left - screen.left) * scale, right: (r.right - 1 - screen.left) * scale,
            top: (r.top - screen.top) * scale, bottom: (r.bottom - 1 - screen.top) * scale};
        });
      }, deviceScaleFactor);
      assert.equal(bars.length, 2, what);
      const png = (await p.locator('#screen').screenshot()).toString('base64');
      const found = await viewer.page.evaluate(screen_pixels, {png, bars});
      assert.deepEqual(found, {seams: 0, ticks: 0, holes: 0}, what);
      await at_scale.close();
    }
  }
  await viewer.close();
});

test('screenshots at desktop and phone size', async () => {
  const source = path.join(dir, 'shot.txt');
  fs.writeFileSync(source, h.text(90000));
  const coded = by_programs('qvcode', 'X', source, 'pw');
  await session.scheme('light');
  const failed = async () => {
    await pick('shot.txt.qvc', coded);
    await press('#decode', 'X', 'wrong');
  };
  await failed();
  let shown = 'light';
  for (const [name, width, height, colorScheme] of [['desktop', 1280, 800, 'light'],
    ['phone', 390, 844, 'light'], ['desktop-dark', 1280, 800, 'dark'],
    ['phone-dark', 390, 844, 'dark']]) {
    await page.setViewportSize({width, height});
    await session.scheme(colorScheme);
    if (colorScheme !== shown && !session.scheme_keeps_state) {
      await page.waitForSelector('body[data-ready]');
      await failed();
    }
    shown = colorScheme;
    // The words of the failure, blinking, in the picture.
    assert.equal(await page.getAttribute('#status', 'data-state'), 'failed', name);
    const file = path.join(shots, `${shot_prefix}${name}.png`);
    await page.screenshot({path: file, fullPage: true});
    assert.ok(fs.statSync(file).size > 10000, name);
    // The screen fits the width it has.
    const box = await page.locator('#screen').boundingBox();
    assert.ok(box.width <= width, name);
  }
  await session.scheme('light');
  await page.waitForSelector('body[data-ready]');
  // On the phone a tap shows the screen at a readable size, scrolling
  // sideways, and a second tap fits it again.
  await page.click('#screen');
  assert.ok((await page.locator('#screen').boundingBox()).width > 390);
  await page.click('#screen');
  assert.ok((await page.locator('#screen').boundingBox()).width <= 390);
  await page.setViewportSize({width: 1280, height: 800});
});

test('the page made no network request, and nothing went wrong in it', () => {
  const {requests, complaints} = session;
  assert.deepEqual(complaints, []);
  const outside = requests.filter((u) => !u.startsWith('file://') && !u.startsWith('blob:') &&
    !u.startsWith('data:'));
  assert.deepEqual(outside, []);
  assert.ok(requests.every((u) => u === page_url || !u.startsWith('file://')), requests.join());
});

test('the page is one file of under 100 KB, module included', () => {
  assert.ok(fs.statSync(path.resolve(h.build, 'qvcode.html')).size < 100 * 1024);
});
