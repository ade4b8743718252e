// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the store compilers share while a data set is compiled: the source directory, the
// symbolic names of the attribute values (every other source refers to values by name), and the
// data set being filled. The attribute tables are compiled first.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datac/data_set.h"
#include "tools/datac/source_table.h"

namespace lexmira::datac {

class AttributeNames {
 public:
  void AddGroup(const SourceRecord& at, const std::string& name, std::int32_t number);
  void AddValue(const SourceRecord& at, const std::string& name, std::int32_t number, std::int32_t group);

  // The value or group named, or a SourceError pointing at the record that used the name.
  std::int32_t Value(const SourceRecord& at, std::string_view name) const;
  std::int32_t Group(const SourceRecord& at, std::string_view name) const;
  // A list of value names separated by spaces or commas ("noun masc sg"); "" or "-" is empty.
  std::vector<std::int32_t> Values(const SourceRecord& at, std::string_view names) const;

  std::int32_t GroupOfValue(std::int32_t value) const;
  // One past the highest value number: the length of the value table.
  std::int32_t ValueTableSize() const;
  const std::map<std::int32_t, std::int32_t>& ValueGroups() const { return valueGroup_; }
  const std::map<std::int32_t, std::string>& GroupNames() const { return groupName_; }

 private:
  std::map<std::string, std::int32_t, std::less<>> values_;
  std::map<std::string, std::int32_t, std::less<>> groups_;
  std::map<std::int32_t, std::int32_t> valueGroup_;
  std::map<std::int32_t, std::string> groupName_;
};

// A word as the word compiler wrote it, for the sources that name words by their dictionary form.
struct CompiledWord {
  std::int32_t wordId = 0;
  std::int32_t category = 0;  // attribute value
  std::int32_t wordClass = 0;
};

struct CompileContext {
  CompileContext(std::string dir, DataSet& set) : sourceDir(std::move(dir)), out(set) {}

  std::string sourceDir;  // with a trailing "/"
  DataSet& out;
  AttributeNames attributes;
  // Values of the category group that compiling the phrase rules appends at start-up; the
  // attribute compiler keeps room for them below 1024.
  std::int32_t valuesAppendedByRules = 0;
  // Dictionary form (UTF-8, as written in the word source) → the words with that form; filled by
  // the word compiler, read by the collocation compiler.
  std::multimap<std::string, CompiledWord, std::less<>> wordsByLemma;

  std::string SourcePath(std::string_view fileName) const { return sourceDir + std::string(fileName); }
};

}  // namespace lexmira::datac
