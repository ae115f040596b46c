// What the page's and the node programs' tests share: the built files, the
// golden vectors, runs of the programs and the files they work on.
'use strict';
const assert = require('node:assert/strict');
const child_process = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const build = process.env.QV_WEB_BUILD;
const vectors = process.env.QV_VECTORS_DIR;
assert.ok(build && vectors, 'QV_WEB_BUILD and QV_VECTORS_DIR name the build and the vectors');
// The native programs, when a native build is at hand, to compare with; a
// relative folder is taken from the top of the source tree, where the
// workflow is started.
const native = process.env.QV_NATIVE_PROGRAMS
  ? path.resolve(__dirname, '..', '..', process.env.QV_NATIVE_PROGRAMS)
  : '';

const k_status = {X: 2, S: 4, F: 8};

// Code page 437's characters 0x80-0xFF: a password byte from 0x80 up is
// typed as its character, which the programs read back as that byte.
const k_cp437_high =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌' +
  '█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

function typed(bytes) {
  return Array.from(bytes, (b) => (b < 0x80 ? String.fromCharCode(b) : k_cp437_high[b - 0x80]))
    .join('');
}

// The golden vectors: name, method letter, password as typed, source, coded.
function golden_vectors() {
  return fs.readdirSync(vectors).filter((f) => f.endsWith('.txt')).map((f) => {
    const name = f.slice(0, -4);
    const fields = Object.fromEntries(fs.readFileSync(path.join(vectors, f), 'utf8').trim()
      .split('\n').map((line) => line.split(': ').concat('').slice(0, 2)));
    return {
      name,
      method: fields.method.trim(),
      password: typed(Buffer.from((fields.password_hex || '').trim(), 'hex')),
      source: path.join(vectors, name + '.src'),
      coded: path.join(vectors, name + '.qvc'),
    };
  });
}

// A node program of the page's build, or a native program.
function run(program, args, where = 'web') {
  const r = where === 'web'
    ? child_process.spawnSync('node', [path.join(build, program + '.js'), ...args])
    : child_process.spawnSync(path.join(native, program), args, {stdio: ['ignore', 'pipe', 'pipe']});
  if (r.error) throw r.error;
  return {status: r.status, stderr: r.stderr.toString()};
}

// Bytes that differ from block to block and byte to byte.
function pattern(n, seed = 1) {
  const b = Buffer.alloc(n);
  let s = seed >>> 0;
  for (let i = 0; i < n; i++) {
    s = (Math.imul(s, 1103515245) + 12345) >>> 0;
    b[i] = s >>> 24;
  }
  return b;
}

// English-like text, for what recovery has to recognise.
function text(n) {
  const words = ('the quick brown fox jumps over the lazy dog while a small bird sings ' +
    'in the old tree and people walk along the river to see the boats ').split(' ');
  let out = '';
  for (let i = 0; out.length < n; i++) {
    out += words[(i * 7 + (i >> 3)) % words.length] + (i % 11 === 10 ? '.\n' : ' ');
  }
  return Buffer.from(out.slice(0, n));
}

function scratch() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'qvweb-'));
}

module.exports = {build, vectors, native, k_status, typed, golden_vectors, run, pattern, text,
  scratch};
