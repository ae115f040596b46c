// The coder or the decoder as a command-line program under node: the same
// module as the page, over files. Without a terminal to draw on, a failure is
// one line "program: message" on standard error, as the programs write it.
const fs = require('fs');
const tty = require('tty');
const decoder = /*DECODER*/0;
const k_opening_source = 0;
const k_opening_destination = 1;
const k_reading = 2;
const k_writing = 3;
const k_reading_header = 4;

// Reads until `length` bytes have come or the file ends.
function read_fully(fd, buffer, length, position) {
  let got = 0;
  while (got < length) {
    const n = fs.readSync(fd, buffer, got, length - got, position + got);
    if (n === 0) {
      break;
    }
    got += n;
  }
  return got;
}

function write_fully(fd, bytes) {
  for (let put = 0; put < bytes.length;) {
    put += fs.writeSync(fd, bytes, put, bytes.length - put);
  }
}

// Emptying the source by naming it as destination would lose it.
function is_same_file(source_stat, name) {
  try {
    const s = fs.statSync(name);
    return s.dev === source_stat.dev && s.ino === source_stat.ino;
  } catch {
    return false;
  }
}

// The pass: returns normally after success and after a failure it recorded.
function pass(qv, source_name, dest_name) {
  const x = qv.exports;
  const fail = (what) => x.qv_fail(what);
  let source;
  let source_stat;
  try {
    source = fs.openSync(source_name, 'r');
    source_stat = fs.fstatSync(source);
  } catch {
    return fail(k_opening_source);
  }
  if (source_stat.isDirectory()) {
    return fail(k_opening_source);
  }
  // A pipe or a device has no size to go by and no offsets, and a file of
  // /proc says 0 but holds data: such a source is read to its end first, as
  // the programs read it to its end.
  let whole = null;
  if (!source_stat.isFile() || source_stat.size === 0) {
    try {
      whole = fs.readFileSync(source);
    } catch {
      return fail(decoder ? k_reading_header : k_reading);
    }
  }
  const read_at = (buffer, length, position) => whole
    ? whole.copy(buffer, 0, Math.min(whole.length, position),
      Math.min(whole.length, position + length))
    : read_fully(source, buffer, length, position);
  let offset = 0;
  if (decoder) {
    const image = Buffer.alloc(86);
    let got;
    try {
      got = read_at(image, image.length, 0);
    } catch {
      return fail(k_reading_header);
    }
    qv.input().set(image.subarray(0, got));
    if (!x.qv_check_header(got)) {
      return;
    }
    offset = 86;
  }
  let destination;
  if (is_same_file(source_stat, dest_name)) {
    return fail(k_opening_destination);
  }
  try {
    destination = fs.openSync(dest_name, 'w');
  } catch {
    return fail(k_opening_destination);
  }
  // Coded data is binary and can hold control sequences: it never goes to a
  // terminal, as the programs refuse it.
  if (!decoder && tty.isatty(destination)) {
    fs.closeSync(destination);
    return fail(k_opening_destination);
  }
  try {
    if (!decoder) {
      write_fully(destination, qv.output(x.qv_write_header()));
    }
  } catch {
    return fail(k_writing);
  }
  const length = (whole ? whole.length : source_stat.size) - offset;
  x.qv_begin_data(length);
  const buffer = Buffer.alloc(qv.slice);
  for (let amountread = 0; amountread < length;) {
    const asked = Math.min(qv.slice, length - amountread);
    let got;
    try {
      got = read_at(buffer, asked, offset + amountread);
    } catch {
      return fail(k_reading);
    }
    if (got > 0) {
      qv.input().set(buffer.subarray(0, got));
      x.qv_transform(got);
      try {
        write_fully(destination, qv.output(got));
      } catch {
        return fail(k_writing);
      }
    }
    amountread += got;
    if (got < asked) {
      return fail(k_reading); // the source ended before its length
    }
  }
  fs.closeSync(source);
  try {
    fs.closeSync(destination);
  } catch {
    fail(k_writing);
  }
}

qv_load().then((qv) => {
  const x = qv.exports;
  const args = process.argv.slice(2);
  const option = args.length > 0 && args[0].length > 0 ? Buffer.from(args[0])[0] : 0;
  if (x.qv_start(decoder, args.length + 1, option)) {
    qv.password(args[3]);
    pass(qv, args[1], args[2]);
  }
  const status = x.qv_finish();
  if (status === 1) {
    process.stderr.write(qv.report());
  }
  process.exitCode = status;
});
