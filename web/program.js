// The coder or the decoder as a command-line program under node: the same
// module as the page, over files. Without a terminal to draw on, a failure is
// one line "program: message" on standard error, as the programs write it,
// and after it, where the system said why, "program: file: reason".
const fs = require('fs');
const tty = require('tty');
const decoder = /*DECODER*/0;
const k_opening_source = 0;
const k_opening_destination = 1;
const k_reading = 2;
const k_writing = 3;
const k_reading_header = 4;
const k_program = decoder ? 'qvdecode' : 'qvcode';

// The C library's words for what node reports, as the programs print them.
const k_reasons = {
  EACCES: 'Permission denied', EBADF: 'Bad file descriptor', EBUSY: 'Device or resource busy',
  EDQUOT: 'Disk quota exceeded', EEXIST: 'File exists', EFBIG: 'File too large',
  EINVAL: 'Invalid argument', EIO: 'Input/output error', EISDIR: 'Is a directory',
  ELOOP: 'Too many levels of symbolic links', EMFILE: 'Too many open files',
  ENAMETOOLONG: 'File name too long', ENFILE: 'Too many open files in system',
  ENODEV: 'No such device', ENOENT: 'No such file or directory',
  ENOSPC: 'No space left on device', ENOTDIR: 'Not a directory',
  ENXIO: 'No such device or address', EPERM: 'Operation not permitted', EPIPE: 'Broken pipe',
  EROFS: 'Read-only file system', ETXTBSY: 'Text file busy',
};

// A name as the programs print it: as it stands, or, holding a control
// character, as the shell word $'...' so that it sends the terminal none.
function shown_name(name) {
  if (!/[\u0000-\u001f\u007f-\u009f]/u.test(name)) {
    return name;
  }
  let word = "$'";
  for (const byte of Buffer.from(name)) {
    if (byte === 0x5c || byte === 0x27) {
      word += '\\' + String.fromCharCode(byte);
    } else if (byte >= 0x20 && byte < 0x7f) {
      word += String.fromCharCode(byte);
    } else {
      word += '\\x' + byte.toString(16).padStart(2, '0');
    }
  }
  return word + "'";
}

let g_reason = '';

// Reads on from where the last read ended until `length` bytes have come or
// the file ends, so a pipe is read as a file is.
function read_fully(fd, buffer, length) {
  let got = 0;
  while (got < length) {
    const n = fs.readSync(fd, buffer, got, length - got, null);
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

// False for a regular file whose last name was removed while it is open.
function has_name(fd) {
  try {
    const s = fs.fstatSync(fd);
    return !s.isFile() || s.nlink > 0;
  } catch {
    return false;
  }
}

// The pass: returns normally after success and after a failure it recorded.
function pass(qv, source_name, dest_name) {
  const x = qv.exports;
  const fail = (what, error, name) => {
    if (error && error.code) {
      g_reason = `${k_program}: ${shown_name(name)}: ${k_reasons[error.code] || error.code}\n`;
    }
    x.qv_fail(what);
  };
  let source;
  let source_stat;
  try {
    source = fs.openSync(source_name, 'r');
    source_stat = fs.fstatSync(source);
  } catch (error) {
    return fail(k_opening_source, error, source_name);
  }
  if (source_stat.isDirectory()) {
    return fail(k_opening_source, {code: 'EISDIR'}, source_name);
  }
  // A pipe or a device has no size to go by, and a file of /proc says 0 but
  // holds data: such a source is read to its end, a slice at a time, as the
  // programs read it.
  const known = source_stat.isFile() && source_stat.size > 0;
  let offset = 0;
  if (decoder) {
    const image = Buffer.alloc(86);
    let got;
    try {
      got = read_fully(source, image, image.length);
    } catch (error) {
      return fail(k_reading_header, error, source_name);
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
  } catch (error) {
    return fail(k_opening_destination, error, dest_name);
  }
  // A destination whose name goes while it is written (its folder removed)
  // is a failed write: the data is not where it was asked for.
  const named = has_name(destination);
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
  } catch (error) {
    return fail(k_writing, error, dest_name);
  }
  const length = known ? source_stat.size - offset : -1;
  x.qv_begin_data(length);
  const buffer = Buffer.alloc(qv.slice);
  for (let amountread = 0; length < 0 || amountread < length;) {
    const asked = length < 0 ? qv.slice : Math.min(qv.slice, length - amountread);
    let got;
    try {
      got = read_fully(source, buffer, asked);
    } catch (error) {
      return fail(k_reading, error, source_name);
    }
    if (got > 0) {
      qv.input().set(buffer.subarray(0, got));
      x.qv_transform(got);
      try {
        write_fully(destination, qv.output(got));
      } catch (error) {
        return fail(k_writing, error, dest_name);
      }
    }
    amountread += got;
    if (got < asked) {
      if (length >= 0) {
        return fail(k_reading); // the source ended before its length
      }
      break;
    }
  }
  x.qv_end_data();
  fs.closeSync(source);
  const removed = named && !has_name(destination);
  try {
    fs.closeSync(destination);
  } catch (error) {
    return fail(k_writing, error, dest_name);
  }
  if (removed) {
    fail(k_writing);
  }
}

// --help or --version alone: the programs' answer on standard output,
// status 0, or 1 when it cannot be written.
function answer(text) {
  try {
    write_fully(1, Buffer.from(text));
    return 0;
  } catch {
    return 1;
  }
}

qv_load().then((qv) => {
  const x = qv.exports;
  const args = process.argv.slice(2);
  if (args.length === 1 && (args[0] === '--help' || args[0] === '--version')) {
    process.exitCode = answer(args[0] === '--help' ? qv.help(decoder) : qv.version(decoder));
    return;
  }
  const option = args.length > 0 && args[0].length > 0 ? Buffer.from(args[0])[0] : 0;
  if (x.qv_start(decoder, args.length + 1, option)) {
    qv.password(args[3]);
    pass(qv, args[1], args[2]);
  }
  const status = x.qv_finish();
  if (status === 1) {
    process.stderr.write(qv.report() + g_reason);
  }
  process.exitCode = status;
});
