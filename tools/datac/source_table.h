// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The data set's source files: UTF-8 text, one record per line, fields separated by tabs.
// Blank lines and lines whose first non-blank character is "#" are comments. Every error names
// the file, the line and the reason.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lexmira::datac {

class SourceError : public Error {
 public:
  SourceError(const std::string& file, int line, const std::string& reason)
      : Error(file + ":" + std::to_string(line) + ": " + reason) {}
};

struct SourceRecord {
  std::string file;
  int line = 0;
  std::vector<std::string> fields;

  // The field at index, or a SourceError naming what was expected there.
  const std::string& Field(std::size_t index, std::string_view what) const;
  std::int32_t Int(std::size_t index, std::string_view what) const;
  double Real(std::size_t index, std::string_view what) const;
  [[noreturn]] void Fail(const std::string& reason) const;
};

// The names of a source list, separated by spaces or commas ("noun masc sg"); "" or "-" is none.
std::vector<std::string> SplitNames(std::string_view text);

// The records of one source file; a missing file gives none when optional, an error otherwise.
std::vector<SourceRecord> ReadSourceTable(const std::string& path, bool optional = false);

}  // namespace lexmira::datac
