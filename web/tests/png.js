// Cutting a part out of a PNG picture, for the screenshots of a page shown
// in a frame: no package, and nothing newer than node 18 has (its zlib has
// no crc32).
'use strict';
const zlib = require('node:zlib');

// The width x height from (from_x, from_y) of an 8-bit, non-interlaced PNG of
// RGB or RGBA, as a PNG again: what WebDriver's screenshots are.
function crop_png(png, width, height, from_x = 0, from_y = 0) {
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    chunks.push({type: png.toString('latin1', at + 4, at + 8),
      data: png.subarray(at + 8, at + 8 + length)});
    at += 12 + length;
  }
  const header = chunks.find((c) => c.type === 'IHDR').data;
  const [full_width, full_height] = [header.readUInt32BE(0), header.readUInt32BE(4)];
  const [depth, colour, interlace] = [header[8], header[9], header[12]];
  if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0) {
    throw new Error(`a PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
  }
  const pixel = colour === 6 ? 4 : 3;
  const stride = full_width * pixel;
  const raw = zlib.inflateSync(Buffer.concat(chunks.filter((c) => c.type === 'IDAT')
    .map((c) => c.data)));
  const rows = Math.max(0, Math.min(height, full_height - from_y));
  const row_bytes = Math.max(0, Math.min(width, full_width - from_x)) * pixel;
  const out = Buffer.alloc(rows * (row_bytes + 1));
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < from_y + rows; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= pixel ? line[i - pixel] : 0;
      const up = previous[i];
      const corner = i >= pixel ? previous[i - pixel] : 0;
      const p = left + up - corner;
      const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
      const paeth = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      line[i] += filter === 1 ? left : filter === 2 ? up : filter === 3 ? (left + up) >> 1
        : filter === 4 ? paeth : 0;
    }
    if (y >= from_y) {
      line.copy(out, (y - from_y) * (row_bytes + 1) + 1, from_x * pixel, from_x * pixel + row_bytes);
    }
    previous = line;
  }
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const size = Buffer.alloc(4);
    size.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([size, body, crc]);
  };
  const new_header = Buffer.from(header);
  new_header.writeUInt32BE(row_bytes / pixel, 0);
  new_header.writeUInt32BE(rows, 4);
  return Buffer.concat([png.subarray(0, 8), chunk('IHDR', new_header),
    chunk('IDAT', zlib.deflateSync(out)), chunk('IEND', Buffer.alloc(0))]);
}

const k_crc_table = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c = k_crc_table[(c ^ b) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

module.exports = {crop_png};
