// The node programs against the golden vectors, round trips around the block
// and slice sizes, and every failure's words, status and files, compared
// with the native programs where a native build is named.
'use strict';
const assert = require('node:assert/strict');
const child_process = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./helpers.js');

test('the golden vectors decode and code byte for byte', () => {
  const dir = h.scratch();
  const vectors = h.golden_vectors();
  assert.ok(vectors.length >= 7);
  for (const v of vectors) {
    const decoded = path.join(dir, v.name + '.out');
    const coded = path.join(dir, v.name + '.qvc');
    assert.equal(h.run('qvdecode', [v.method, v.coded, decoded, v.password]).status,
      h.k_status[v.method], v.name);
    assert.deepEqual(fs.readFileSync(decoded), fs.readFileSync(v.source), v.name);
    assert.equal(h.run('qvcode', [v.method, v.source, coded, v.password]).status,
      h.k_status[v.method], v.name);
    assert.deepEqual(fs.readFileSync(coded), fs.readFileSync(v.coded), v.name);
  }
});

test('round trips around the block and the slice sizes', () => {
  const dir = h.scratch();
  const block = 25000;
  const slice = 80 * block;
  const lengths = [0, 1, block - 1, block, block + 1, 2 * block + 7, slice, slice + 1];
  for (const method of ['X', 'S', 'F', 'x', 's']) {
    for (const n of lengths) {
      const what = `${method} ${n}`;
      const source = path.join(dir, 'src');
      const coded = path.join(dir, 'coded');
      const back = path.join(dir, 'back');
      fs.writeFileSync(source, h.pattern(n, n + 3));
      const status = h.k_status[method.toUpperCase()];
      assert.equal(h.run('qvcode', [method, source, coded, 'Müller pw']).status, status, what);
      assert.equal(fs.statSync(coded).size, n + 86, what);
      if (h.native) {
        const by_native = path.join(dir, 'native');
        assert.equal(h.run('qvcode', [method, source, by_native, 'Müller pw'], 'native').status,
          status, what);
        assert.deepEqual(fs.readFileSync(coded), fs.readFileSync(by_native), what);
      }
      assert.equal(h.run('qvdecode', [method, coded, back, 'Müller pw']).status, status, what);
      assert.deepEqual(fs.readFileSync(back), fs.readFileSync(source), what);
    }
  }
});

test('every failure has the programs\' words, status 1 and leaves the files as they do', () => {
  const dir = h.scratch();
  const p = (name) => path.join(dir, name);
  fs.writeFileSync(p('src'), h.pattern(3000));
  assert.equal(h.run('qvcode', ['S', p('src'), p('coded'), 'pw']).status, 4);
  fs.writeFileSync(p('short'), fs.readFileSync(p('coded')).subarray(0, 85));
  const header = Buffer.from(fs.readFileSync(p('coded')).subarray(0, 86));
  header.writeUInt16LE(3, 78);
  fs.writeFileSync(p('other_version'), header);
  fs.mkdirSync(p('folder'));
  // A checksum field of zero passes with a one-character password.
  fs.writeFileSync(p('plain'), Buffer.concat([Buffer.alloc(100), h.text(100)]));
  const usage = 'Syntax : [Options]  <Source Filename> <Destination Filename> <Password>\n' +
    "Options: S or s 'Cipher' Coding\n" +
    "         X or x 'Crypt'  Coding\n";
  const cases = [
    {program: 'qvcode', args: ['X', 'a', 'b'], says: usage + 'qvcode: Incorrect number of parameters'},
    {program: 'qvdecode', args: [], says: usage + 'qvdecode: Incorrect number of parameters'},
    {program: 'qvdecode', args: ['Q', 'a', 'b', 'c'],
      says: usage + 'qvdecode: Incorrect syntax for parameter 1'},
    {program: 'qvcode', args: ['', 'a', 'b', 'c'],
      says: usage + 'qvcode: Incorrect syntax for parameter 1'},
    {program: 'qvcode', args: ['X', p('missing'), p('dest'), 'pw'],
      says: `qvcode: Error in opening source file\nqvcode: ${p('missing')}: No such file or directory`},
    {program: 'qvcode', args: ['X', p('folder'), p('dest'), 'pw'],
      says: `qvcode: Error in opening source file\nqvcode: ${p('folder')}: Is a directory`},
    {program: 'qvcode', args: ['X', p('src'), p('folder/none/dest'), 'pw'],
      says: 'qvcode: Error in opening destination file\n' +
        `qvcode: ${p('folder/none/dest')}: No such file or directory`},
    // A name with a control character is printed as the shell reads it back.
    {program: 'qvcode', args: ['X', p('no\x1b[31m\nsuch'), p('dest'), 'pw'],
      says: 'qvcode: Error in opening source file\n' +
        `qvcode: $'${p('no')}\\x1b[31m\\x0asuch': No such file or directory`},
    {program: 'qvcode', args: ['X', p('src'), p('src'), 'pw'],
      says: 'qvcode: Error in opening destination file'},
    {program: 'qvdecode', args: ['S', p('coded'), p('dest'), 'wrong'],
      says: 'qvdecode: Password wrong'},
    {program: 'qvdecode', args: ['X', p('coded'), p('dest'), 'pw'],
      says: "qvdecode: File not coded with 'Crypt'"},
    {program: 'qvdecode', args: ['S', p('plain'), p('dest'), 'p'],
      says: 'qvdecode: File not coded by TORVEX V 1.2'},
    {program: 'qvdecode', args: ['S', p('other_version'), p('dest'), 'pw'],
      says: 'qvdecode: File coded with different vesion of TORVEX'},
    // Its missing checksum byte counts as zero and passes: no data follows.
    {program: 'qvdecode', args: ['S', p('short'), p('dest'), 'pw'],
      says: 'qvdecode: Error in reading source file'},
    {program: 'qvdecode', args: ['S', p('coded'), p('coded'), 'pw'],
      says: 'qvdecode: Error in opening destination file'},
  ];
  for (const where of h.native ? ['web', 'native'] : ['web']) {
    for (const c of cases) {
      const what = `${where} ${c.program} ${c.args.join(' ')}`;
      fs.rmSync(p('dest'), {force: true});
      const before = fs.readFileSync(p('coded'));
      const r = h.run(c.program, c.args, where);
      assert.equal(r.status, 1, what);
      assert.equal(r.stderr, c.says + '\n', what);
      // The header is checked before the destination is made.
      assert.equal(fs.existsSync(p('dest')), false, what);
      assert.deepEqual(fs.readFileSync(p('coded')), before, what);
    }
  }
});

test('a pipe, or a file that says 0 and holds data, is read to its end, as the programs read it', () => {
  const dir = h.scratch();
  const source = path.join(dir, 'src');
  const data = h.pattern(60000, 9);
  fs.writeFileSync(source, data);
  // Through cat, since node's own input for a child is a socket, not a pipe.
  const through_pipe = (program, args, input) => {
    fs.writeFileSync(path.join(dir, 'input'), input);
    const r = child_process.spawnSync('bash', ['-c', 'cat "$1" | node "${@:2}"', 'bash',
      path.join(dir, 'input'), path.join(h.build, program + '.js'), ...args]);
    if (r.error) throw r.error;
    return r.status;
  };
  for (const method of ['X', 'S', 'F']) {
    const coded = path.join(dir, 'coded');
    const back = path.join(dir, 'back');
    assert.equal(through_pipe('qvcode', [method, '/dev/stdin', coded, 'pw'], data),
      h.k_status[method], method);
    assert.equal(h.run('qvdecode', [method, coded, back, 'pw']).status, h.k_status[method], method);
    assert.deepEqual(fs.readFileSync(back), data, method);
    fs.rmSync(back);
    assert.equal(through_pipe('qvdecode', [method, '/dev/stdin', back, 'pw'],
      fs.readFileSync(coded)), h.k_status[method], method);
    assert.deepEqual(fs.readFileSync(back), data, method);
  }
  // A file that says its length is 0 and holds data.
  const coded = path.join(dir, 'version.qvc');
  const back = path.join(dir, 'version');
  assert.equal(h.run('qvcode', ['S', '/proc/version', coded, 'pw']).status, 4);
  assert.equal(h.run('qvdecode', ['S', coded, back, 'pw']).status, 4);
  assert.ok(fs.statSync(back).size > 0);
  assert.deepEqual(fs.readFileSync(back), fs.readFileSync('/proc/version'));
});

test('coded data never goes to a terminal; decoded data does, as cat would write it', () => {
  const dir = h.scratch();
  const source = path.join(dir, 'notes.txt');
  fs.writeFileSync(source, 'terminal line\n');
  const coded = path.join(dir, 'notes.qvc');
  assert.equal(h.run('qvcode', ['S', source, coded, 'pw']).status, 4);
  // script(1) gives the program a terminal of its own as /dev/tty.
  const in_terminal = (program, args) => {
    const line = ['node', path.join(h.build, program + '.js'), ...args, '/dev/tty', 'pw']
      .map((w) => `'${w}'`).join(' ');
    const r = child_process.spawnSync('script',
      ['-qec', `${line} 2>&1; echo "status=$?"`, '/dev/null'], {encoding: 'latin1'});
    return r.stdout;
  };
  const refused = in_terminal('qvcode', ['S', source]);
  assert.match(refused, /qvcode: Error in opening destination file\r?\nstatus=1/);
  assert.doesNotMatch(refused, /PRG|TORVEX/);
  assert.match(in_terminal('qvdecode', ['S', coded]), /terminal line\r?\nstatus=4/);
});

// A shell line's statuses and output; the programs' paths in $web and $native.
function shell(script, args = []) {
  const r = child_process.spawnSync('bash', ['-c', script, 'bash', ...args], {
    encoding: 'latin1', env: {...process.env, web: h.build, native: h.native}});
  if (r.error) throw r.error;
  return r;
}

test('a pipe streams through in constant memory, each byte as the native programs make it', () => {
  const dir = h.scratch();
  const n = 512 * 1024 * 1024;
  // Far less than the stream: what one slice and the module take, not the stream.
  const bound = n / 4;
  const source = `seq 1 1000000000 | head -c ${n}`;
  const peak = (file) => 1024 * Number(fs.readFileSync(file, 'latin1').trim().split('\n').pop());
  const coded = path.join(dir, 'coded');
  const back = path.join(dir, 'back');
  let r = shell(`${source} | /usr/bin/time -f %M -o "$1" node "$web/qvcode.js" F /dev/stdin "$2" pw`,
    [path.join(dir, 'rss-code'), coded]);
  assert.equal(r.status, 8, r.stderr);
  assert.equal(fs.statSync(coded).size, n + 86);
  assert.ok(peak(path.join(dir, 'rss-code')) < bound, `coding peaked at ${peak(path.join(dir, 'rss-code'))}`);
  if (h.native) {
    r = shell(`cmp "$1" <(${source} | "$native/qvcode" F /dev/stdin /dev/stdout pw)`, [coded]);
    assert.equal(r.status, 0, r.stdout + r.stderr);
  }
  r = shell(`cat "$2" | /usr/bin/time -f %M -o "$1" node "$web/qvdecode.js" F /dev/stdin "$3" pw`,
    [path.join(dir, 'rss-decode'), coded, back]);
  assert.equal(r.status, 8, r.stderr);
  assert.ok(peak(path.join(dir, 'rss-decode')) < bound,
    `decoding peaked at ${peak(path.join(dir, 'rss-decode'))}`);
  r = shell(`cmp "$1" <(${source})`, [back]);
  assert.equal(r.status, 0, r.stdout + r.stderr);
  fs.rmSync(dir, {recursive: true});
});

test('a long password counts whole, across multi-byte characters, as the native programs take it', () => {
  const dir = h.scratch();
  const p = (name) => path.join(dir, name);
  fs.writeFileSync(p('src'), h.pattern(60000, 5));
  const letters = (n) => Array.from({length: n}, (_, i) => String.fromCharCode(97 + (i * 7) % 26))
    .join('');
  // 16384 bytes fall inside ü (code page 437), € and 😀 (UTF-8 as it stands).
  const passwords = [letters(16484), letters(16383) + 'ü' + letters(100),
    letters(16382) + '€' + letters(100), letters(16381) + '😀' + letters(100), letters(100000)];
  for (const password of passwords) {
    for (const method of ['X', 'S', 'F']) {
      const what = `${method} ${Buffer.byteLength(password)} bytes`;
      const status = h.k_status[method];
      assert.equal(h.run('qvcode', [method, p('src'), p('coded'), password]).status, status, what);
      assert.equal(h.run('qvdecode', [method, p('coded'), p('back'), password]).status, status,
        what);
      assert.deepEqual(fs.readFileSync(p('back')), fs.readFileSync(p('src')), what);
      // The first 16384 bytes are another password.
      const cut = Buffer.from(password).subarray(0, 16384).toString();
      assert.equal(h.run('qvdecode', [method, p('coded'), p('back'), cut]).stderr,
        'qvdecode: Password wrong\n', what);
      if (h.native) {
        assert.equal(h.run('qvcode', [method, p('src'), p('native'), password], 'native').status,
          status, what);
        assert.deepEqual(fs.readFileSync(p('coded')), fs.readFileSync(p('native')), what);
        fs.rmSync(p('back'));
        assert.equal(h.run('qvdecode', [method, p('native'), p('back'), password]).status, status,
          what);
        assert.deepEqual(fs.readFileSync(p('back')), fs.readFileSync(p('src')), what);
        fs.rmSync(p('back'));
        assert.equal(h.run('qvdecode', [method, p('coded'), p('back'), password], 'native').status,
          status, what);
        assert.deepEqual(fs.readFileSync(p('back')), fs.readFileSync(p('src')), what);
      }
    }
  }
});

test('a destination removed while it is written is a failed write, as the native programs say', () => {
  const dir = h.scratch();
  const p = (name) => path.join(dir, name);
  fs.writeFileSync(p('src'), h.pattern(300000, 3));
  assert.equal(h.run('qvcode', ['S', p('src'), p('coded'), 'pw']).status, 4);
  // From a FIFO, so the run waits while the destination's folder goes.
  const removed_midway = (command, input) => shell(`mkfifo "$1/fifo"; mkdir "$1/folder"
    ${command} S "$1/fifo" "$1/folder/out" pw 2>"$1/err" & exec 3>"$1/fifo"
    head -c 1000 "$2" >&3
    for i in $(seq 200); do [ -e "$1/folder/out" ] && break; sleep 0.05; done
    rm -r "$1/folder"; tail -c +1001 "$2" >&3; exec 3>&-
    wait $!; echo "status=$?"; cat "$1/err"; rm "$1/fifo"`, [dir, input]).stdout;
  for (const where of h.native ? ['web', 'native'] : ['web']) {
    for (const program of ['qvcode', 'qvdecode']) {
      const command = where === 'web' ? `node "$web/${program}.js"` : `"$native/${program}"`;
      const input = program === 'qvcode' ? p('src') : p('coded');
      assert.equal(removed_midway(command, input),
        `status=1\n${program}: Error in writing to destination file\n`, `${where} ${program}`);
    }
  }
});

test('--help and --version alone answer as the native programs do, status 0', () => {
  const answer = (where, program, argument, output) => shell(
    `${where === 'web' ? `node "$web/${program}.js"` : `"$native/${program}"`} ${argument} ` +
    `${output ? `>${output}` : ''}; echo "status=$?"`);
  for (const program of ['qvcode', 'qvdecode']) {
    const help = answer('web', program, '--help');
    assert.equal(help.stderr, '', program);
    assert.ok(help.stdout.startsWith(`Usage: ${program} OPTION SOURCE DESTINATION PASSWORD\n`),
      help.stdout);
    assert.match(help.stdout, /\n         F or f 'Code'   Coding\n/);
    assert.ok(help.stdout.endsWith(`\nThe manual page: man ${program}\nstatus=0\n`), help.stdout);
    const version = answer('web', program, '--version');
    assert.match(version.stdout, new RegExp(`^${program} \\d+\\.\\d+\\.\\d+\\nstatus=0\\n$`));
    for (const argument of ['--help', '--version']) {
      assert.equal(answer('web', program, argument, '/dev/full').stdout, 'status=1\n', argument);
      if (h.native) {
        assert.equal(answer('web', program, argument).stdout,
          answer('native', program, argument).stdout, `${program} ${argument}`);
      }
    }
  }
});
