// SPDX-License-Identifier: GPL-3.0-or-later

#include "source_table.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "base/encoding.h"

namespace lexmira::datac {

// Reads tab-separated source files into records and converts their fields on request.
// ReadSourceTable stores the path and line number in each record, so that Field, Int and Real can
// report the exact place through Fail. Fields stay text until a caller asks for a number; indexes
// count from 0 in code but from 1 in messages.
const std::string& SourceRecord::Field(std::size_t index, std::string_view what) const {
  if (index >= fields.size()) Fail("missing field " + std::to_string(index + 1) + " (" + std::string(what) + ")");
  return fields[index];
}

std::int32_t SourceRecord::Int(std::size_t index, std::string_view what) const {
  const std::string& text = Field(index, what);
  // strtoll sets errno on overflow but never clears it, so an older error would be taken for this
  // one.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // Empty text needs its own test, since end then points at the terminator as after a full parse.
  // "12x" fails on *end, 3000000000 on the range.
  if (text.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) {
    Fail(std::string(what) + ": not an integer: \"" + text + "\"");
  }
  return static_cast<std::int32_t>(v);
}

double SourceRecord::Real(std::size_t index, std::string_view what) const {
  const std::string& text = Field(index, what);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') Fail(std::string(what) + ": not a number: \"" + text + "\"");
  return v;
}

void SourceRecord::Fail(const std::string& reason) const { throw SourceError(file, line, reason); }

std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != ',') ++j;
    // Runs of separators yield no empty names, and "-" is dropped anywhere: "noun, - sg" gives
    // "noun" and "sg".
    if (j > i && text.substr(i, j - i) != "-") names.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return names;
}

std::vector<SourceRecord> ReadSourceTable(const std::string& path, bool optional) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (optional) return {};
    throw SourceError(path, 0, "cannot open the file");
  }
  std::vector<SourceRecord> records;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A byte order mark left in place would become part of the first field or hide a leading "#".
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    bool valid = true;
    // Called only for the validity flag; the fields keep their UTF-8 bytes.
    Utf8ToWide(line, &valid);
    if (!valid) throw SourceError(path, number, "invalid UTF-8");
    SourceRecord record{path, number, {}};
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      // Empty fields are kept so that later ones hold their positions: "a", two tabs and "b" give
      // three fields, and a trailing tab adds an empty one.
      record.fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace lexmira::datac
