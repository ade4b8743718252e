#include "data_dir.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "engine/base/error.h"

namespace lexmira {

namespace fs = std::filesystem;

std::string ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (ec) exe = fs::current_path(ec) / "lexmira";
  std::string dir = exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

namespace {

std::vector<std::string> SplitName(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(dir / name, ec)) return dir / name;
  std::vector<fs::path> matches;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameIgnoringCase(it->path().filename().string(), name)) matches.push_back(it->path());
  }
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

}  // namespace

std::optional<fs::path> ResolveDataPath(const std::string& programDir,
                                        const std::string& relativeName) {
  fs::path at = programDir.empty() ? fs::path(".") : fs::path(programDir);
  for (const std::string& part : SplitName(relativeName)) {
    if (part == ".") continue;
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    std::optional<fs::path> next = FindEntry(at, part);
    if (!next) return std::nullopt;
    at = *next;
  }
  std::error_code ec;
  if (!fs::is_regular_file(at, ec)) return std::nullopt;
  return at;
}

std::string DataFileDisplayPath(const std::string& programDir, const std::string& relativeName) {
  if (std::optional<fs::path> found = ResolveDataPath(programDir, relativeName)) {
    return found->string();
  }
  std::string path = programDir;
  for (const std::string& part : SplitName(relativeName)) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path += part;
  }
  return path;
}

void ThrowFileNotFound(const std::string& programDir, const std::string& relativeName) {
  throw Error("File not found: " + DataFileDisplayPath(programDir, relativeName));
}

}  // namespace lexmira
