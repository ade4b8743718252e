// SPDX-License-Identifier: GPL-3.0-or-later

#include "data_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "database/data_dir.h"
#include "database/masked_gzip.h"
#include "base/error.h"

namespace lexmira {

namespace {

namespace fs = std::filesystem;

fs::path Resolve(const std::string& programDir, const std::string& relativeName) {
  auto path = ResolveDataPath(programDir, relativeName);
  if (!path) ThrowFileNotFound(programDir, relativeName);
  return *path;
}

// The name a message gives a data file: its directory and its name ("DATA/cols.HDR").
std::string ShownName(const fs::path& path) {
  return path.parent_path().filename().string() + "/" + path.filename().string();
}

std::unique_ptr<MaskedGzipFile> OpenMasked(const fs::path& path, const std::string& programDir,
                                           const std::string& relativeName) {
  auto reader = MaskedGzipFile::Open(path.string());
  if (!reader) ThrowFileNotFound(programDir, relativeName);
  return reader;
}

void Note(ReadReport& report, const std::string& problem) {
  if (!report.complete) return;
  report.complete = false;
  report.problem = problem;
}

void Note(ReadReport& report, const MaskedGzipFile& reader, const char* what) {
  Note(report, reader.ErrorText().empty() ? std::string(what) : reader.ErrorText());
}

// Fills up to size bytes; returns how many arrived.
std::size_t ReadFully(MaskedGzipFile& reader, char* out, std::size_t size, ReadReport& report) {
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

// Reads the stream to its end, so that every member's CRC-32 and length are checked; what
// follows the framed content is not used. Bounded, so that a damaged file cannot keep the
// loader inflating for ever.
void ReadToEnd(MaskedGzipFile& reader, ReadReport& report) {
  char block[16384];
  std::int64_t left = kMaxPayloadBytes;
  while (left > 0) {
    const int n = reader.Read(block, sizeof block);
    if (n < 0) {
      Note(report, reader, "data error");
      return;
    }
    if (n == 0) return;
    left -= n;
  }
  Note(report, "too much data after the content");
}

// The file's bytes against the data set's manifest, then the report: a caller that passed none
// gets an error naming the file.
void Finish(const fs::path& path, const FileDigest& digest, ReadReport& report,
            ReadReport* callerReport) {
  try {
    CheckAgainstManifest(path, digest);
  } catch (const Error& e) {
    // The file is not the one the data set was made with: that says more than whatever the
    // reading made of it.
    report.complete = false;
    report.problem = e.what();
  }
  if (callerReport != nullptr) {
    *callerReport = report;
    return;
  }
  if (!report.complete) throw Error(ShownName(path) + ": " + report.problem);
}

}  // namespace

std::string ReadPlainFile(const std::string& programDir, const std::string& relativeName) {
  const fs::path path = Resolve(programDir, relativeName);
  std::ifstream in(path, std::ios::binary);
  if (!in) ThrowFileNotFound(programDir, relativeName);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  ReadReport report;
  if (in.bad()) Note(report, "read error");
  FileDigest digest;
  digest.Add(bytes.data(), bytes.size());
  Finish(path, digest, report, nullptr);
  return bytes;
}

std::string ReadSizedPayload(const std::string& programDir, const std::string& relativeName,
                             ReadReport* callerReport) {
  const fs::path path = Resolve(programDir, relativeName);
  auto reader = OpenMasked(path, programDir, relativeName);
  ReadReport report;
  unsigned char header[4] = {};
  const std::size_t headerBytes = ReadFully(*reader, reinterpret_cast<char*>(header), 4, report);
  const std::int32_t length = static_cast<std::int32_t>(
      header[0] | (header[1] << 8) | (header[2] << 16) | (std::uint32_t{header[3]} << 24));
  std::string payload;
  if (headerBytes == 4 && length < 0) Note(report, "payload length out of range");
  if (length > kMaxPayloadBytes) {
    Note(report, "payload length out of range");
  } else if (length > 0) {
    // Grow as bytes arrive rather than trusting L with one allocation. A short stream gives
    // what it holds and no more: zeros in place of the rest would read as records.
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(length)) {
      const std::size_t step =
          std::min<std::size_t>(static_cast<std::size_t>(length) - got, 4 << 20);
      payload.resize(got + step);
      const std::size_t n = ReadFully(*reader, payload.data() + got, step, report);
      got += n;
      if (n < step) break;
    }
    payload.resize(got);
  }
  if (report.complete) ReadToEnd(*reader, report);
  Finish(path, reader->FileBytesDigest(), report, callerReport);
  return payload;
}

std::vector<std::int32_t> ReadSlotTable(const std::string& programDir,
                                        const std::string& relativeName, std::size_t slotCount,
                                        ReadReport* callerReport) {
  const fs::path path = Resolve(programDir, relativeName);
  auto reader = OpenMasked(path, programDir, relativeName);
  ReadReport report;
  char header[4];
  ReadFully(*reader, header, 4, report);
  // A slot the file does not hold is empty: zero would name entry 0.
  std::vector<std::int32_t> slots(slotCount, -1);
  std::string bytes(slotCount * 4, '\0');
  const std::size_t got =
      report.complete ? ReadFully(*reader, bytes.data(), bytes.size(), report) : 0;
  for (std::size_t i = 0; i < got / 4; ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
    slots[i] =
        static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24));
  }
  if (report.complete) ReadToEnd(*reader, report);
  Finish(path, reader->FileBytesDigest(), report, callerReport);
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
      if (report != nullptr) Note(*report, *reader, "data error");
      break;
    }
    if (n == 0) break;
    out.append(block, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace lexmira
