// The page: picks a file, hands its bytes to the module slice by slice,
// collects what comes out and shows the module's screen. The module decides
// every rule and every word the programs have; this script moves bytes.
(async function () {
  const $ = (id) => document.getElementById(id);
  const qv = await qv_load();
  const x = qv.exports;
  // The largest result held as a Blob, one for every engine: Chromium cannot
  // read back a Blob of 512 MiB or more; WebKit holds the result in memory
  // (decoding 400 MiB took 450 MiB above idle, so 500 MiB costs a phone about
  // 550 MiB); Firefox streams it to a temporary file (2000 MiB took 330 MiB),
  // but in a private window holds it in memory, twice (830 MiB for 400).
  const k_blob_limit = 500 * 1024 * 1024;
  // Firefox holds Blob parts twice, in the page's process and its parent's,
  // but a streamed body's Blob on disk; Chromium and WebKit hold Blob parts
  // once, and spend more on a stream (Chromium nearly twice the time, WebKit
  // three times the memory).
  const k_streamed_blob = /\bFirefox\//.test(navigator.userAgent);
  // A slice read is freed as soon as it is in the module's memory: WebKit
  // and Firefox would keep up to 150 and 300 MiB of them to a collection.
  // Not in Chromium, which keeps a freed buffer's bytes to its own collection
  // and then puts that off (decoding 400 MiB took twice that).
  const k_free_slices = !/Chrome\//.test(navigator.userAgent);
  const k_header_size = 86;
  const k_candidates = 10;
  const k_opening_source = 0;
  const k_opening_destination = 1;
  const k_reading = 2;
  const k_writing = 3;

  let picked = null; // {file, head: the first bytes, info: what qvinfo says}
  let result_url = null;
  let busy = false;

  // The frame's lines and the bars are drawn as shapes over their cells, not
  // as glyphs: a cell is a fraction of a pixel wide and high at most sizes,
  // and glyphs that end inside a pixel leave seams between cells and rows.
  // A corner or a side is a shape of one cell; a run of ═ or █ is one shape.
  const k_shapes = {'█': 'solid', '═': 'h2', '║': 'v2', '╔': 'tl2', '╗': 'tr2', '╚': 'bl2',
    '╝': 'br2'};
  const k_one_cell = new Set(['║', '╔', '╗', '╚', '╝']);

  function show_screen() {
    const rows = qv.rows();
    const screen = $('screen');
    const lines = document.createDocumentFragment();
    rows.forEach((row, r) => {
      if (r > 0) {
        lines.append('\n');
      }
      let run = '';
      let style = '';
      const flush = () => {
        if (run) {
          const span = document.createElement('span');
          span.className = style;
          span.textContent = run;
          lines.append(span);
        }
      };
      for (const [glyph, fg, bg, blink] of row) {
        const shape = k_shapes[glyph];
        const wanted = 'k' + fg + ' g' + bg + (blink ? ' blink' : '') +
          (shape ? ' shape ' + shape : '');
        if (wanted !== style || k_one_cell.has(glyph)) {
          flush();
          run = '';
          style = wanted;
        }
        run += glyph;
      }
      flush();
    });
    screen.replaceChildren(lines);
  }

  // The screen a run would start from: the last run's bars are not the
  // file's now picked.
  function idle_screen(decoder) {
    x.qv_start(decoder ? 1 : 0, 5, $('method').value.charCodeAt(0));
    show_screen();
  }

  function set_status(state, text) {
    $('status').dataset.state = state;
    $('status').textContent = text;
  }

  function drop_result() {
    if (result_url) {
      URL.revokeObjectURL(result_url);
      result_url = null;
    }
    const save = $('save');
    save.hidden = true;
    save.removeAttribute('href');
    save.setAttribute('download', '');
  }

  function set_busy(on) {
    busy = on;
    for (const id of ['decode', 'code', 'recover', 'file', 'method']) {
      $(id).disabled = on;
    }
  }

  async function read_slice(file, from, to) {
    return new Uint8Array(await file.slice(from, to).arrayBuffer());
  }

  function bytes_text(n) {
    return n.toLocaleString('en') + (n === 1 ? ' byte' : ' bytes');
  }

  function describe(info, file) {
    if (info.cut_short) {
      const method = info.method ? `, method ${info.method} (${info.letter})` : '';
      return `${file.name} (${bytes_text(file.size)}) is a coded file cut short${method}: it ends ` +
        `within its ${k_header_size}-byte header, so it holds no data to decode.`;
    }
    if (!info.coded) {
      return `${file.name} (${bytes_text(file.size)}) is not a coded file: ${info.reason}. ` +
        'Code it to make one.';
    }
    return `${file.name} is a coded file: method ${info.method} (${info.letter}), ` +
      `version ${info.version}, ${bytes_text(info.data_length)} of data.`;
  }

  async function pick(file, is_folder) {
    if (busy) {
      return;
    }
    drop_result();
    $('recovery').hidden = true;
    $('candidates').replaceChildren();
    delete $('candidates').dataset.state;
    picked = null;
    set_status('idle', '');
    idle_screen(true);
    if (is_folder) {
      $('info').textContent = `${file.name} is a folder: pick a file.`;
      set_status('failed', qv_text.opening_source);
      return;
    }
    let head;
    try {
      head = await read_slice(file, 0, k_header_size);
    } catch {
      $('info').textContent = `${file.name} cannot be read (a folder, or removed since?).`;
      set_status('failed', qv_text.opening_source);
      return;
    }
    qv.input().set(head);
    const info = qv.inspect(head.length, file.size);
    picked = {file, head, info};
    $('info').textContent = describe(info, file);
    if (info.coded) {
      $('method').value = info.letter;
    }
    idle_screen(coded(info));
  }

  // What Decode is for; a file cut short is coded, though it cannot be decoded.
  function coded(info) {
    return info.coded || info.cut_short;
  }

  // Where a result goes: a Blob, or a file the user picks, written as it
  // comes, for what is too big to hold. `bytes` is a view of the module's
  // memory, overwritten by the next slice: each sink takes its own copy.
  async function open_sink(size, name) {
    if (size <= k_blob_limit && k_streamed_blob) {
      // A few slices queued, so that reading and transforming go on while
      // the Blob takes them in.
      const pipe = new TransformStream({}, {highWaterMark: 4});
      const writer = pipe.writable.getWriter();
      const blob = new Response(pipe.readable,
        {headers: {'content-type': 'application/octet-stream'}}).blob();
      // An abort's rejection, which nothing awaits.
      blob.catch(() => {});
      return {
        // Not awaited, to keep a few queued; a fault shows in ready or close.
        write: async (bytes) => {
          // Copied before waiting: the view is the module's memory.
          const copy = bytes.slice();
          await writer.ready;
          writer.write(copy).catch(() => {});
        },
        close: async () => {
          await writer.close();
          return blob;
        },
        // Closed, not aborted, and the part made dropped: an aborted body
        // would be reported on the console as a failed read.
        abort: () => writer.close().catch(() => {}),
      };
    }
    if (size <= k_blob_limit) {
      // Each slice a Blob at once: the engine holds its bytes where it keeps
      // Blobs, and no buffer is left for the collector to find.
      const parts = [];
      return {
        write: async (bytes) => parts.push(new Blob([bytes])),
        close: async () => new Blob(parts, {type: 'application/octet-stream'}),
        abort: async () => parts.splice(0),
      };
    }
    const handle = await window.showSaveFilePicker({suggestedName: name});
    const stream = await handle.createWritable();
    return {
      write: (bytes) => stream.write(bytes.slice()),
      close: async () => {
        await stream.close();
        return null;
      },
      abort: () => stream.abort(),
    };
  }

  function result_name(name, decoder) {
    if (!decoder) {
      return name + '.qvc';
    }
    const bare = name.replace(/\.qvc$/i, '');
    return bare && bare !== name ? bare : name + '.out';
  }

  async function run(decoder) {
    if (busy) {
      return;
    }
    drop_result();
    if (!picked) {
      set_status('failed', 'Pick a file first.');
      return;
    }
    const {file, head} = picked;
    const start = decoder ? k_header_size : 0;
    const length = Math.max(0, file.size - start);
    const size = decoder ? length : file.size + k_header_size;
    const name = result_name(file.name, decoder);
    if (size > k_blob_limit && typeof window.showSaveFilePicker !== 'function') {
      set_status('failed', `The result would be ${bytes_text(size)}: more than this browser ` +
        `can hold (${bytes_text(k_blob_limit)}). Use the qvcode and qvdecode programs for it, ` +
        'or a browser that can save straight to disk.');
      return;
    }
    set_busy(true);
    set_status('busy', decoder ? 'Decoding…' : 'Coding…');
    x.qv_start(decoder ? 1 : 0, 5, $('method').value.charCodeAt(0));
    qv.password($('password').value);
    show_screen();
    let sink = null;
    let made = null;
    // The header is checked before anything is made, from the bytes read
    // when the file was picked: a save dialog must open at once.
    if (!decoder || (qv.input().set(head), x.qv_check_header(head.length))) {
      try {
        sink = await open_sink(size, name);
      } catch {
        x.qv_fail(k_opening_destination);
      }
    }
    if (sink) {
      made = await transfer(file, start, length, sink, decoder);
    }
    const status = x.qv_finish();
    show_screen();
    if (status === 1) {
      if (sink) {
        await sink.abort();
      }
      set_status('failed', qv.message());
    } else if (made.blob) {
      const blob = made.blob;
      result_url = URL.createObjectURL(blob);
      const save = $('save');
      save.href = result_url;
      save.setAttribute('download', name);
      save.textContent = `Save ${name} (${bytes_text(blob.size)})`;
      save.hidden = false;
      set_status('done', decoder ? `Decoded: ${name} is ready.` : `Coded: ${name} is ready.`);
    } else {
      set_status('done', `${decoder ? 'Decoded' : 'Coded'} and saved as ${name}.`);
    }
    set_busy(false);
  }

  // The header (coder) and the data, slice by slice. After success, the
  // result's Blob (none when it went to a picked file); null after a failure
  // the module has been told of.
  async function transfer(file, start, length, sink, decoder) {
    try {
      if (!decoder) {
        await sink.write(qv.output(x.qv_write_header()));
      }
    } catch {
      x.qv_fail(k_writing);
      return null;
    }
    x.qv_begin_data(length);
    let shown = performance.now();
    for (let amountread = 0; amountread < length;) {
      const asked = Math.min(qv.slice, length - amountread);
      let bytes;
      try {
        bytes = await read_slice(file, start + amountread, start + amountread + asked);
      } catch {
        x.qv_fail(k_reading);
        return null;
      }
      const got = bytes.length;
      if (got > 0) {
        qv.input().set(bytes);
        if (k_free_slices) {
          bytes.buffer.transfer?.(0);
        }
        x.qv_transform(got);
        try {
          await sink.write(qv.output(got));
        } catch {
          x.qv_fail(k_writing);
          return null;
        }
      }
      amountread += got;
      if (got < asked) {
        x.qv_fail(k_reading); // the file became shorter
        return null;
      }
      if (performance.now() - shown > 100) {
        show_screen();
        shown = performance.now();
      }
    }
    try {
      return {blob: await sink.close()};
    } catch {
      x.qv_fail(k_writing);
      return null;
    }
  }

  function candidate_item(c, rank, letter) {
    const item = document.createElement('li');
    const password = document.createElement('span');
    password.className = 'password';
    password.textContent = c.password;
    // A box that scrolls takes the focus, so that keys can scroll it.
    password.tabIndex = 0;
    password.setAttribute('role', 'region');
    password.setAttribute('aria-label', `Password ${rank}`);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Decode';
    button.setAttribute('aria-label', `Decode with password ${rank}`);
    button.addEventListener('click', () => {
      $('method').value = letter;
      $('password').value = c.password;
      run(true);
    });
    item.append(password, ` ${c.confidence}: ${c.description}`, button);
    item.title = `score ${c.score}`;
    return item;
  }

  async function recover() {
    if (busy) {
      return;
    }
    if (!picked) {
      set_status('failed', 'Pick a coded file first.');
      return;
    }
    const {file, info} = picked;
    if (!info.coded) {
      set_status('failed', info.reason);
      return;
    }
    drop_result();
    const list = $('candidates');
    list.replaceChildren();
    list.dataset.state = 'busy';
    $('recovery').hidden = false;
    set_busy(true);
    set_status('busy', 'Looking for passwords…');
    let found = null;
    try {
      const start = await read_slice(file, k_header_size,
        k_header_size + Math.min(info.data_length, qv.slice));
      qv.input().set(start);
      // A frame to show the busy state before the search holds the page.
      await new Promise((resolve) => setTimeout(resolve, 20));
      found = qv.recover(info.letter, info.checksum, start.length, info.data_length, k_candidates);
    } catch {
      set_status('failed', qv_text.reading);
    }
    if (found) {
      list.replaceChildren(...found.map((c, i) => candidate_item(c, i + 1, info.letter)));
      // The first is only "maybe" when the next ones are as likely.
      const close = found.length > 1 && found[0].confidence === 'maybe'
        ? ' Ranks 1 and 2 are close: try both.' : '';
      set_status('done', `${found.length} password${found.length === 1 ? '' : 's'} found.${close}`);
    }
    list.dataset.state = 'done';
    set_busy(false);
  }

  // The programs' own words for what the page meets before a run.
  const qv_text = (() => {
    const words = {};
    for (const [key, what] of [['opening_source', k_opening_source], ['reading', k_reading]]) {
      x.qv_start(0, 5, 'X'.charCodeAt(0));
      x.qv_fail(what);
      x.qv_finish();
      words[key] = qv.message();
    }
    return words;
  })();

  $('file').addEventListener('change', () => {
    if ($('file').files.length > 0) {
      pick($('file').files[0], false);
    }
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (e) => {
    e.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    const item = e.dataTransfer.items && e.dataTransfer.items[0];
    const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    const file = e.dataTransfer.files[0];
    if (file) {
      pick(file, Boolean(entry && entry.isDirectory));
    }
  });
  $('show').addEventListener('change', () => {
    $('password').type = $('show').checked ? 'text' : 'password';
  });
  $('decode').addEventListener('click', () => run(true));
  $('code').addEventListener('click', () => run(false));
  $('recover').addEventListener('click', recover);
  // Enter runs what the picked file is for, as the button beside would.
  $('password').addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && !e.isComposing) {
      e.preventDefault();
      run(!picked || coded(picked.info));
    }
  });
  const enlarge = () => {
    const large = $('screen').classList.toggle('large');
    $('enlarge').setAttribute('aria-pressed', String(large));
  };
  $('screen').addEventListener('click', enlarge);
  $('enlarge').addEventListener('click', enlarge);
  idle_screen(true);
  document.body.dataset.ready = '1';
})();
