// SPDX-License-Identifier: GPL-3.0-or-later

#include "manifest.h"

#include <zlib.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "database/data_dir.h"
#include "database/load_warnings.h"
#include "base/error.h"

namespace lexmira {

namespace fs = std::filesystem;

// Builds and parses the text list of file sizes and CRC-32 sums, and compares what was read of one
// data file with its entry there. A reader feeds the file's bytes to a FileDigest piece by piece,
// then hands the finished digest to CheckAgainstManifest, which finds the manifest beside the
// file, parses it and looks the name up. Add chains each piece onto the running checksum, so
// pieces must come in file order, but their sizes do not affect the result.
void FileDigest::Add(const void* data, std::size_t n) {
  const auto* bytes = static_cast<const Bytef*>(data);
  while (n > 0) {
    // zlib takes the length as a 32-bit uInt, so a larger buffer goes in steps of at most 1 GiB.
    const auto step = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
    crc = static_cast<std::uint32_t>(crc32(crc, bytes, step));
    bytes += step;
    n -= step;
    size += step;
  }
}

namespace {

constexpr std::string_view kHeaderLine = "# Lexmira data set manifest";

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, hence the casts to unsigned
    // char.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The manifest of a directory, found without regard to letter case.
std::optional<fs::path> FindManifest(const fs::path& dir) {
  std::error_code ec;
  const fs::path exact = dir / kManifestFileName;
  if (fs::is_regular_file(exact, ec)) return exact;
  // With the error code overload, a directory that cannot be opened gives an empty iteration, and
  // so no manifest.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (SameName(entry.path().filename().string(), kManifestFileName)) return entry.path();
  }
  return std::nullopt;
}

}  // namespace

std::string FormatManifest(const std::vector<ManifestEntry>& entries) {
  std::string text(kHeaderLine);
  text += '\n';
  for (const ManifestEntry& e : entries) {
    // Eight hexadecimal digits and the terminating zero.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", e.crc);
    text += e.name + ' ' + std::to_string(e.size) + ' ' + crc + '\n';
  }
  return text;
}

std::vector<ManifestEntry> ParseManifest(std::string_view text) {
  std::vector<ManifestEntry> entries;
  std::size_t lineNo = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    auto bad = [&]() {
      return Error(std::string(kManifestFileName) + ": line " + std::to_string(lineNo) +
                   " is damaged");
    };
    // For "ATTRS.DAT 2880 1c291ca3", a is 9 and b is 14. With no first space b becomes npos too,
    // so one test below covers either space missing.
    const std::size_t a = line.find(' ');
    const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    if (a == 0 || b == std::string_view::npos) throw bad();
    ManifestEntry e;
    e.name = std::string(line.substr(0, a));
    const std::string_view size = line.substr(a + 1, b - a - 1);
    const std::string_view crc = line.substr(b + 1);
    const auto sizeResult = std::from_chars(size.data(), size.data() + size.size(), e.size);
    const auto crcResult = std::from_chars(crc.data(), crc.data() + crc.size(), e.crc, 16);
    // from_chars stops quietly at the first character it cannot use, so each end pointer must have
    // reached the end of its field. A further space ends up in the checksum field and fails there.
    if (sizeResult.ec != std::errc() || sizeResult.ptr != size.data() + size.size() ||
        crcResult.ec != std::errc() || crcResult.ptr != crc.data() + crc.size() ||
        crc.size() != 8 || size.empty()) {
      throw bad();
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

void CheckAgainstManifest(const fs::path& file, const FileDigest& digest) {
  const std::optional<fs::path> manifest = FindManifest(file.parent_path());
  if (!manifest) return;
  std::ifstream in(*manifest, std::ios::binary);
  if (!in) throw Error(std::string(kManifestFileName) + ": cannot be read");
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const std::string name = file.filename().string();
  // The whole manifest is parsed before the search, so a damaged line stops the check even when it
  // belongs to another file. The first entry with the name decides.
  for (const ManifestEntry& e : ParseManifest(text)) {
    if (!SameName(e.name, name)) continue;
    if (e.size != digest.size) {
      throw Error("damaged (" + std::to_string(digest.size) + " bytes, the data set has " +
                  std::to_string(e.size) + ")");
    }
    if (e.crc != digest.crc) throw Error("damaged (checksum mismatch)");
    return;
  }
}

bool CheckManifestPresent(const std::string& programDir) {
  if (ResolveDataPath(programDir, "DATA/" + std::string(kManifestFileName))) return true;
  static std::mutex lock;
  static std::set<std::string> warned;
  std::lock_guard guard(lock);
  // insert reports true only the first time this programDir is seen, which limits the warning to
  // one; the lock covers the set shared between threads.
  if (warned.insert(programDir).second) {
    WarnDataFile("DATA/" + std::string(kManifestFileName) +
                 " is missing: the data files cannot be checked for damage");
  }
  return false;
}

}  // namespace lexmira
