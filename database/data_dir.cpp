// SPDX-License-Identifier: GPL-3.0-or-later

#include "data_dir.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "base/error.h"

namespace lexmira {

namespace fs = std::filesystem;

// Locates the program's folders and turns data file names in any letter case, with either
// separator, into paths on disk. Names are split into parts, and each part is looked up in the
// directory reached so far. FolderHome uses the same lookup to choose between the program
// directory and the installed place. Apart from ThrowFileNotFound, a missing file or folder is
// answered with an empty result or a fallback path.
std::string ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  // The file name is only there for parent_path to remove, which leaves the current directory as
  // the result.
  if (ec) exe = fs::current_path(ec) / "lexmira";
  std::string dir = exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

namespace {

// From the installed executables' folder to the folder that holds each program folder; the
// build defines them from its install directories (database/CMakeLists.txt).

struct InstalledHome {
  std::string_view folder;
  std::string_view fromBin;
};
// Paths are relative to the executables' folder, so moving the whole installed tree keeps them
// valid.
constexpr InstalledHome kInstalledHomes[] = {
    {"DATA", LEXMIRA_DATA_HOME_FROM_BIN},
    {"Filter", LEXMIRA_PLUGIN_HOME_FROM_BIN},
    {"manual", LEXMIRA_SHARE_HOME_FROM_BIN},
};

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

// Empty parts are dropped, so a leading or doubled separator has no effect: "\DATA\PHRS.DAT" gives
// "DATA" and "PHRS.DAT", and the name stays relative to the program directory.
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

// Folds only A to Z, independent of the locale; other bytes must be equal.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  // The exact name wins without reading the directory, which also settles the case where two
  // entries differ only in letter case.
  if (fs::exists(dir / name, ec)) return dir / name;
  std::vector<fs::path> matches;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameIgnoringCase(it->path().filename().string(), name)) matches.push_back(it->path());
  }
  if (matches.empty()) return std::nullopt;
  // Directory order is unspecified, so sorting makes the choice the same on every run.
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

bool HoldsFolder(const std::string& dir, std::string_view folder) {
  std::optional<fs::path> entry = FindEntry(dir, std::string(folder));
  std::error_code ec;
  return entry && fs::is_directory(*entry, ec);
}

}  // namespace

std::string InstalledFolderHome(const std::string& programDir, std::string_view folder) {
  for (const InstalledHome& home : kInstalledHomes) {
    if (!SameIgnoringCase(std::string(home.folder), std::string(folder))) continue;
    const fs::path from = programDir.empty() ? fs::path(".") : fs::path(programDir);
    // The path is normalized as text, without touching the disk: "/usr/bin/" with "../lib/lexmira"
    // would become "/usr/lib/lexmira/".
    return WithSlash((from / home.fromBin).lexically_normal().string());
  }
  return {};
}

std::string FolderHome(const std::string& programDir, std::string_view folder) {
  const std::string here = WithSlash(programDir.empty() ? std::string("./") : programDir);
  // The program directory is tried first, so a build tree uses its own folders even when an
  // installed copy exists.
  if (HoldsFolder(here, folder)) return here;
  const std::string installed = InstalledFolderHome(here, folder);
  if (!installed.empty() && HoldsFolder(installed, folder)) return installed;
  return here;
}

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
  // A name that leads to a directory counts as not found, just like a missing part.
  if (!fs::is_regular_file(at, ec)) return std::nullopt;
  return at;
}

std::string DataFileDisplayPath(const std::string& programDir, const std::string& relativeName) {
  if (std::optional<fs::path> found = ResolveDataPath(programDir, relativeName)) {
    return found->string();
  }
  // Without a file on disk the path is built from the name as given, keeping its letter case, so
  // the message shows what was looked for.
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
