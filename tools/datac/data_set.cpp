// SPDX-License-Identifier: GPL-3.0-or-later

#include "data_set.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "database/manifest.h"
#include "base/error.h"
#include "tools/datac/container_writer.h"

namespace lexmira::datac {

namespace fs = std::filesystem;

// Collects the stores' contents by data file name, turns them into on-disk bytes and publishes
// them as one directory. SetContent, SetSlots and SetMembers look the name up in kDataFiles, so an
// unknown name throws before anything is stored; a second call for the same name replaces the
// first. FileBytes frames and packs one file, Files adds the extra files and the manifest, and
// Write puts them all in a temporary directory, syncs it and swaps it in. Files reads the maps
// when called, so the setters must have run before Write.
const DataFileInfo& FindDataFile(std::string_view name) {
  for (const DataFileInfo& info : kDataFiles) {
    if (info.name == name) return info;
  }
  throw Error("not a data file: " + std::string(name));
}

std::string FileNameInDataDir(std::string_view relativeName) {
  // Names use either separator, so both are searched: "DATA\WORDS.STR" gives "WORDS.STR".
  const std::size_t cut = relativeName.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? relativeName : relativeName.substr(cut + 1));
}

void DataSet::SetContent(std::string_view name, std::string content) {
  content_[std::string(FindDataFile(name).name)] = std::move(content);
}

void DataSet::SetSlots(std::string_view name, std::vector<std::int32_t> slots) {
  const DataFileInfo& info = FindDataFile(name);
  // A unit of 0 leaves the slot count free; any other value must be matched exactly.
  if (info.unit != 0 && slots.size() != info.unit) {
    throw Error(std::string(name) + ": " + std::to_string(slots.size()) + " slots, expected " +
                std::to_string(info.unit));
  }
  slots_[std::string(info.name)] = std::move(slots);
}

void DataSet::SetExtraFile(std::string_view fileName, std::string bytes) {
  extra_[std::string(fileName)] = std::move(bytes);
}

void DataSet::SetMembers(std::string_view name, int members) {
  members_[std::string(FindDataFile(name).name)] = members;
}

std::string DataSet::FileBytes(const DataFileInfo& info) const {
  std::string framed;
  if (info.framing == Framing::kSlotTable) {
    auto it = slots_.find(info.name);
    // A table never set is filled with -1 in each slot: a unit of 3 gives the 4-byte header and
    // three slots, 16 bytes.
    framed = SlotTable(it != slots_.end() ? it->second : std::vector<std::int32_t>(info.unit, -1));
  } else {
    auto it = content_.find(info.name);
    const std::string empty;
    const std::string& content = it != content_.end() ? it->second : empty;
    framed = info.framing == Framing::kSizedPayload ? SizedPayload(content) : content;
  }
  if (info.container == Container::kPlain) return framed;
  GzipOptions options;
  // Plain files have returned already, so a member count set for one of them has no effect.
  if (auto it = members_.find(info.name); it != members_.end()) options.members = it->second;
  return MaskedGzip(framed, options);
}

namespace {

// Writes and syncs one file, so that the swap below never publishes a set whose bytes are still
// only in the page cache.
void WriteFile(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw Error("cannot write " + path.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop goes on from done; an interrupted call is
    // simply repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because close may overwrite errno before the message is built.
      const int err = errno;
      ::close(fd);
      throw Error("cannot write " + path.string() + ": " + std::strerror(err));
    }
    done += static_cast<std::size_t>(n);
  }
  // Write errors can surface as late as fsync or close, so both results count.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    throw Error("cannot write " + path.string() + ": " + std::strerror(errno));
  }
}

// Makes the directory's entries durable, which syncing the files alone does not. This is best
// effort: a failure here does not stop the run.
void SyncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char above 0x7F can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "DATA.tmp.<pid>" and "DATA.old.<pid>" left by a compiler run that was killed: removed when
// that process is gone. A live one (another compiler run) is left alone.
void RemoveStaleFolders(const fs::path& root) {
  std::error_code ec;
  // Gathered first and removed after the loop, so the directory does not change while it is being
  // iterated.
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    for (std::string_view prefix : {"DATA.tmp.", "DATA.old."}) {
      if (name.rfind(prefix, 0) != 0) continue;
      const std::string pid = name.substr(prefix.size());
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      const long value = std::strtol(pid.c_str(), nullptr, 10);
      // Signal 0 only tests whether the process exists. ESRCH alone means it is gone; EPERM, for
      // instance, means it runs under another user, so its folder stays.
      if (value > 0 && value != getpid() && ::kill(static_cast<pid_t>(value), 0) != 0 &&
          errno == ESRCH) {
        stale.push_back(entry.path());
      }
    }
  }
  for (const fs::path& p : stale) fs::remove_all(p, ec);
}

// The directory that the loaders resolve as DATA/, whatever its letter case.
std::optional<fs::path> ExistingDataDir(const fs::path& root) {
  std::error_code ec;
  // The exact spelling wins when several variants exist; otherwise the first match in directory
  // order is taken.
  const fs::path exact = root / "DATA";
  if (fs::is_directory(exact, ec)) return exact;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (Upper(entry.path().filename().string()) == "DATA" && entry.is_directory(ec)) {
      return entry.path();
    }
  }
  return std::nullopt;
}

// Puts the new set in place of the old in one step: at every moment a complete DATA/ exists.
// Where the file system cannot exchange two names, the two renames of old.
void SwapIn(const fs::path& fresh, const fs::path& root) {
  const std::optional<fs::path> current = ExistingDataDir(root);
  if (!current) {
    fs::rename(fresh, root / "DATA");
    return;
  }
  // The exchange keeps the existing directory's spelling, so a "Data" stays "Data".
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, current->c_str(), RENAME_EXCHANGE) == 0) {
    return;  // fresh now holds the old set
  }
  // These two codes lead to the fallback; any other error is thrown while both directories are
  // still untouched.
  if (errno != EINVAL && errno != ENOSYS) {
    throw Error("cannot replace " + current->string() + ": " + std::strerror(errno));
  }
  const fs::path old = root / ("DATA.old." + std::to_string(getpid()));
  fs::rename(*current, old);
  fs::rename(fresh, root / "DATA");
  // Leaves the old set under the temporary name, as the exchange does, so Write cleans up the same
  // way in both cases.
  fs::rename(old, fresh);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DataSet::Files() const {
  std::vector<std::pair<std::string, std::string>> files;
  for (const DataFileInfo& info : kDataFiles) {
    files.emplace_back(FileNameInDataDir(info.name), FileBytes(info));
  }
  // The manifest covers the database; the interface texts beside it have checks of their own.
  std::vector<ManifestEntry> manifest;
  // Must run before the extra files are appended, since it lists whatever files holds at this
  // point.
  for (const auto& [name, bytes] : files) {
    FileDigest digest;
    digest.Add(bytes.data(), bytes.size());
    manifest.push_back({name, digest.size, digest.crc});
  }
  for (const auto& [name, bytes] : extra_) files.emplace_back(name, bytes);
  files.emplace_back(std::string(kManifestFileName), FormatManifest(manifest));
  return files;
}

void DataSet::Write(const std::string& programDir) const {
  const fs::path root = programDir.empty() ? fs::path(".") : fs::path(programDir);
  fs::create_directories(root);
  RemoveStaleFolders(root);
  // Placed beside DATA so that the swap stays within one file system, where a rename needs no
  // copying.
  const fs::path temp = root / ("DATA.tmp." + std::to_string(getpid()));
  // An earlier run may have had the same process id, and RemoveStaleFolders skips folders bearing
  // our own.
  fs::remove_all(temp);
  try {
    fs::create_directories(temp);
    for (const auto& [name, bytes] : Files()) WriteFile(temp / name, bytes);
    // The file names must be durable before the swap publishes them; the sync of root afterwards
    // does the same for the swap itself.
    SyncDirectory(temp);
    SwapIn(temp, root);
    SyncDirectory(root);
    std::error_code ec;
    // The new set is in place by now, so a failed removal does not fail the run.
    fs::remove_all(temp, ec);  // the old set, or nothing
  } catch (const fs::filesystem_error& e) {
    std::error_code ec;
    // The error code overload keeps a cleanup failure from replacing the error being reported.
    fs::remove_all(temp, ec);
    throw Error(std::string("cannot write the data set: ") + e.what());
  } catch (...) {
    std::error_code ec;
    fs::remove_all(temp, ec);
    throw;
  }
}

}  // namespace lexmira::datac
