// Loads the module and wraps its calls; the same in the page and in node. It needs nothing from the system: the
// few system functions the C++ runtime names are answered here.
async function qv_load() {
  const packed = typeof Buffer !== 'undefined'
    ? Buffer.from(QV_MODULE, 'base64')
    : Uint8Array.from(atob(QV_MODULE), (c) => c.charCodeAt(0));
  // Inlined gzipped: the page stays small, and nothing is fetched.
  const bytes = typeof require === 'function'
    ? require('zlib').gunzipSync(packed)
    : new Uint8Array(await new Response(
      new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer());
  let instance = null;
  const refuse = () => 52; // ENOSYS: nothing is reached outside
  const system = new Proxy({}, {
    get: (target, name) => name === 'proc_exit'
      ? (code) => { throw new Error('module ended with ' + code); }
      : refuse,
  });
  const module = new WebAssembly.Module(bytes);
  const imports = {};
  for (const entry of WebAssembly.Module.imports(module)) {
    imports[entry.module] = imports[entry.module] || system;
  }
  instance = new WebAssembly.Instance(module, imports);
  const x = instance.exports;
  if (x._initialize) {
    x._initialize();
  }
  const memory = () => new Uint8Array(x.memory.buffer);
  const text = (pointer) => {
    const m = memory();
    let end = pointer;
    while (m[end] !== 0) {
      end++;
    }
    return new TextDecoder().decode(m.subarray(pointer, end));
  };
  const glyphs = [];
  for (let b = 0; b < 256; b++) {
    glyphs.push(String.fromCodePoint(x.qv_glyph(b)));
  }
  return {
    exports: x,
    slice: x.qv_slice_size(),
    glyphs,
    input: () => memory().subarray(x.qv_input(), x.qv_input() + x.qv_slice_size()),
    output: (n) => memory().subarray(x.qv_output(), x.qv_output() + n),
    password(typed) {
      const utf8 = new TextEncoder().encode(typed);
      const at = x.qv_password_buffer(utf8.length);
      memory().set(utf8, at);
      x.qv_take_password();
    },
    message: () => text(x.qv_message()),
    report: () => text(x.qv_report()),
    help: (decoder) => text(x.qv_help(decoder)),
    version: (decoder) => text(x.qv_version(decoder)),
    inspect: (got, size) => JSON.parse(text(x.qv_inspect(got, size))),
    recover: (letter, checksum, length, data_length, wanted) => JSON.parse(
      text(x.qv_recover(letter.charCodeAt(0), checksum, length, data_length, wanted))),
    // The 25 rows of cells: [glyph, text colour, background, blinking].
    rows() {
      const m = memory();
      const at = x.qv_cells();
      const rows = [];
      for (let r = 0; r < 25; r++) {
        const row = [];
        for (let c = 0; c < 80; c++) {
          const i = at + 4 * (r * 80 + c);
          row.push([glyphs[m[i]], m[i + 1], m[i + 2], m[i + 3]]);
        }
        rows.push(row);
      }
      return rows;
    },
  };
}
