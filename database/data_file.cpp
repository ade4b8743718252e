#include "data_file.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "database/data_dir.h"
#include "database/masked_gzip.h"
#include "engine/base/error.h"

namespace lexmira {

namespace {

std::string Resolve(const std::string& programDir, const std::string& relativeName) {
  auto path = ResolveDataPath(programDir, relativeName);
  if (!path) ThrowFileNotFound(programDir, relativeName);
  return path->string();
}

std::unique_ptr<MaskedGzipFile> OpenMasked(const std::string& programDir,
                                           const std::string& relativeName) {
  auto reader = MaskedGzipFile::Open(Resolve(programDir, relativeName));
  if (!reader) ThrowFileNotFound(programDir, relativeName);
  return reader;
}

void Note(ReadReport* report, const MaskedGzipFile& reader, const char* what) {
  if (report == nullptr || !report->complete) return;
  report->complete = false;
  report->problem = reader.ErrorText().empty() ? what : reader.ErrorText();
}

// Fills up to size bytes; returns how many arrived.
std::size_t ReadFully(MaskedGzipFile& reader, char* out, std::size_t size, ReadReport* report) {
  std::size_t got = 0;
  while (got < size) {
    const std::size_t ask = std::min<std::size_t>(size - got, 1 << 20);
    const int n = reader.Read(out + got, static_cast<int>(ask));
    if (n < 0) {
      Note(report, reader, "data error");
      break;
    }
    if (n == 0) {
      Note(report, reader, "stream ends early");
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace

std::string ReadPlainFile(const std::string& programDir, const std::string& relativeName) {
  const std::string path = Resolve(programDir, relativeName);
  std::ifstream in(path, std::ios::binary);
  if (!in) ThrowFileNotFound(programDir, relativeName);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ReadSizedPayload(const std::string& programDir, const std::string& relativeName,
                             ReadReport* report) {
  auto reader = OpenMasked(programDir, relativeName);
  unsigned char header[4] = {};
  ReadFully(*reader, reinterpret_cast<char*>(header), 4, report);
  const std::int32_t length = static_cast<std::int32_t>(
      header[0] | (header[1] << 8) | (header[2] << 16) | (std::uint32_t{header[3]} << 24));
  if (length <= 0) return {};
  if (length > kMaxPayloadBytes) {
    if (report != nullptr && report->complete) {
      report->complete = false;
      report->problem = "payload length out of range";
    }
    return {};
  }
  // Grow as bytes arrive rather than trusting L with one allocation, then zero-fill to L.
  std::string payload;
  std::size_t got = 0;
  while (got < static_cast<std::size_t>(length)) {
    const std::size_t step = std::min<std::size_t>(static_cast<std::size_t>(length) - got, 4 << 20);
    payload.resize(got + step);
    const std::size_t n = ReadFully(*reader, payload.data() + got, step, report);
    got += n;
    if (n < step) break;
  }
  payload.resize(static_cast<std::size_t>(length), '\0');
  return payload;
}

std::vector<std::int32_t> ReadSlotTable(const std::string& programDir,
                                        const std::string& relativeName, std::size_t slotCount,
                                        ReadReport* report) {
  auto reader = OpenMasked(programDir, relativeName);
  char header[4];
  ReadFully(*reader, header, 4, report);
  std::vector<std::int32_t> slots(slotCount, 0);
  std::string bytes(slotCount * 4, '\0');
  ReadFully(*reader, bytes.data(), bytes.size(), report);
  for (std::size_t i = 0; i < slotCount; ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
    slots[i] = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24));
  }
  return slots;
}

std::string ReadMaskedGzipStream(const std::string& path, ReadReport* report) {
  auto reader = MaskedGzipFile::Open(path);
  if (!reader) throw Error("File not found: " + path);
  std::string out;
  char block[16384];
  for (;;) {
    const int n = reader->Read(block, sizeof block);
    if (n < 0) {
      Note(report, *reader, "data error");
      break;
    }
    if (n == 0) break;
    out.append(block, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace lexmira
