// SPDX-License-Identifier: GPL-3.0-or-later
// The add-on's icon, drawn at any size: a blue rounded square with two lines of text, the lower
// one in the second language's colour. Written as an RGBA PNG, so the build needs no image tool.

import { crc32, deflateSync } from 'node:zlib';

const kBlue = [0x2b, 0x57, 0x97];
const kWhite = [0xff, 0xff, 0xff];
const kAmber = [0xf5, 0xb3, 0x01];
const kSamples = 4;

// The colour at a point of the unit square, or null outside the shape.
function ColourAt(x, y) {
  const r = 0.18;
  const cx = Math.min(Math.max(x, r), 1 - r);
  const cy = Math.min(Math.max(y, r), 1 - r);
  if ((x - cx) ** 2 + (y - cy) ** 2 > r * r) return null;
  if (y > 0.28 && y < 0.42 && x > 0.2 && x < 0.8) return kWhite;
  if (y > 0.58 && y < 0.72 && x > 0.2 && x < 0.62) return kAmber;
  return kBlue;
}

function Chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

export function DrawIcon(size) {
  const rows = [];
  for (let py = 0; py < size; ++py) {
    const row = Buffer.alloc(1 + size * 4); // filter byte 0, then RGBA
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0, 0];
      for (let sy = 0; sy < kSamples; ++sy) {
        for (let sx = 0; sx < kSamples; ++sx) {
          const colour = ColourAt(
            (px + (sx + 0.5) / kSamples) / size,
            (py + (sy + 0.5) / kSamples) / size,
          );
          if (!colour) continue;
          for (let c = 0; c < 3; ++c) sum[c] += colour[c];
          sum[3] += 1;
        }
      }
      const covered = sum[3];
      const at = 1 + px * 4;
      if (covered > 0) for (let c = 0; c < 3; ++c) row[at + c] = Math.round(sum[c] / covered);
      row[at + 3] = Math.round((covered * 255) / (kSamples * kSamples));
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([
    signature,
    Chunk('IHDR', header),
    Chunk('IDAT', deflateSync(Buffer.concat(rows))),
    Chunk('IEND', Buffer.alloc(0)),
  ]);
}
