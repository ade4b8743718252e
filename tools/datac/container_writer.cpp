// SPDX-License-Identifier: GPL-3.0-or-later

#include "container_writer.h"

#include <zlib.h>

#include "database/masked_gzip_format.h"
#include "base/error.h"

namespace lexmira::datac {

namespace {

// Builds the bytes of data files in memory, from payload to masked gzip stream. SizedPayload and
// SlotTable frame the content, Gzip cuts it into members that Member assembles around RawDeflate,
// and MaskedGzip masks the result. Masking has to come last, because the mask depends on each
// byte's offset in the finished stream. Integers go out low byte first whatever the host's byte
// order, and no state is kept between calls.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string RawDeflate(std::string_view data) {
  z_stream zs{};
  // Negative window bits make zlib emit bare deflate data; Member writes the gzip header and
  // trailer itself.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw Error("deflate: out of memory");
  }
  // deflateBound gives room for the worst case, so a single call with Z_FINISH must reach
  // Z_STREAM_END.
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw Error("deflate failed");
  return out;
}

std::string Member(std::string_view data, const GzipOptions& o) {
  std::string m;
  unsigned char flags = 0;
  if (!o.extra.empty()) flags |= kGzipFlagExtra;
  if (!o.fileName.empty()) flags |= kGzipFlagName;
  if (!o.comment.empty()) flags |= kGzipFlagComment;
  if (o.headerCrc) flags |= kGzipFlagHeaderCrc;
  m += static_cast<char>(kGzipId1);
  m += static_cast<char>(kGzipId2);
  m += static_cast<char>(kGzipDeflate);
  m += static_cast<char>(flags);
  m.append(4, '\0');  // modification time
  m += '\0';          // extra flags
  m += '\3';          // operating system: Unix
  if (!o.extra.empty()) {
    // The length has two bytes, so extra may hold at most 65535 bytes; 300 is written as 44, 1.
    m += static_cast<char>(o.extra.size() & 0xFF);
    m += static_cast<char>((o.extra.size() >> 8) & 0xFF);
    m += o.extra;
  }
  if (!o.fileName.empty()) m += o.fileName + '\0';
  if (!o.comment.empty()) m += o.comment + '\0';
  if (o.headerCrc) {
    // The check covers all header bytes so far, so it must follow the optional fields; only its
    // low 16 bits are stored.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(m.data()), static_cast<uInt>(m.size()));
    m += static_cast<char>(crc & 0xFF);
    m += static_cast<char>((crc >> 8) & 0xFF);
  }
  m += RawDeflate(data);
  PutU32(m, static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()))));
  PutU32(m, static_cast<std::uint32_t>(data.size()));
  return m;
}

}  // namespace

std::string MaskBytes(std::string_view data) {
  std::string out(data);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ MaskByte(static_cast<std::uint32_t>(i)));
  }
  return out;
}

std::string Gzip(std::string_view data, const GzipOptions& options) {
  const std::size_t members = options.members < 1 ? 1 : static_cast<std::size_t>(options.members);
  // Rounded up, so the last pieces may be short or empty: 5 bytes in 4 members give 2, 2, 1 and 0.
  // Empty data still gives complete members.
  const std::size_t piece = (data.size() + members - 1) / members;
  std::string out;
  for (std::size_t i = 0; i < members; ++i) {
    const std::size_t from = std::min(data.size(), i * piece);
    out += Member(data.substr(from, std::min(piece, data.size() - from)), options);
  }
  return out;
}

std::string MaskedGzip(std::string_view data, const GzipOptions& options) {
  return MaskBytes(Gzip(data, options));
}

std::string SizedPayload(std::string_view payload) {
  std::string out;
  PutU32(out, static_cast<std::uint32_t>(payload.size()));
  out += payload;
  return out;
}

std::string SlotTable(const std::vector<std::int32_t>& slots) {
  std::string out;
  out.reserve(4 + 4 * slots.size());
  PutU32(out, 0);
  // Negative slots keep their two's complement bits: -1 becomes four 0xFF bytes.
  for (std::int32_t s : slots) PutU32(out, static_cast<std::uint32_t>(s));
  return out;
}

}  // namespace lexmira::datac
