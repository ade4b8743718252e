// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A compiled data set in memory: the framed content of every data file, written into a
// program directory's DATA/ in one step. Files no store compiler has filled are written empty
// (an empty store), so the loaders always find the whole set.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/file_set.h"

namespace lexmira::datac {

class DataSet {
 public:
  // Content before framing: records or text for plain files and sized payloads.
  void SetContent(std::string_view name, std::string content);
  void SetSlots(std::string_view name, std::vector<std::int32_t> slots);
  // A file outside the fixed set (the interface texts), stored as given.
  void SetExtraFile(std::string_view fileName, std::string bytes);
  // Written with this many gzip members instead of one (tests exercise concatenated members).
  void SetMembers(std::string_view name, int members);

  // The bytes of a data file as they will be on disk.
  std::string FileBytes(const DataFileInfo& info) const;

  // Every file of DATA/ as written, by its name there, the manifest last.
  std::vector<std::pair<std::string, std::string>> Files() const;

  // Writes programDir/DATA/ into a temporary directory, syncs it and exchanges it with the
  // previous set in one step, so that a failure or a kill leaves the previous data set (or
  // none) in place, never a half-written one or no set at all. Temporary directories of earlier
  // runs that were killed are removed first.
  void Write(const std::string& programDir) const;

 private:
  std::map<std::string, std::string, std::less<>> content_;
  std::map<std::string, std::vector<std::int32_t>, std::less<>> slots_;
  std::map<std::string, int, std::less<>> members_;
  std::map<std::string, std::string, std::less<>> extra_;
};

// The file name inside DATA/ for a relative name as the loaders write it ("data/cols.HDR" →
// "cols.HDR").
std::string FileNameInDataDir(std::string_view relativeName);

const DataFileInfo& FindDataFile(std::string_view name);

}  // namespace lexmira::datac
