// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/interface_table.h"

#include <charconv>

#include "database/data_dir.h"
#include "database/data_file.h"
#include "database/delimited_text.h"
#include "base/error.h"
#include "base/text_utils.h"

namespace lexmira {

namespace {

// Turns delimited text into records and finds them by path and language. LoadTranslations reads
// the file's payload and passes it to ParseInterfaceText, which splits it into lines and fields
// and stops at the first bad line. The stored table is assigned only after all of that has
// succeeded. FindText then searches it from the start.
bool ParseLanguage(const std::string& field, std::int32_t& language) {
  const char* first = field.data();
  const char* last = field.data() + field.size();
  // from_chars does not accept a leading plus. "+2" gives 2, while a lone "+" leaves nothing and
  // fails.
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  const auto [end, error] = std::from_chars(first, last, language);
  // Rejects trailing characters, as in "2x", and numbers that do not fit in 32 bits.
  return error == std::errc() && end == last;
}

// The views point into text, which must outlive them. "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // A final break adds no empty line, so a file may end with one.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

std::vector<ComponentTrRec> ParseInterfaceText(std::string_view text) {
  // Everything from the first NUL on is ignored.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    text = text.substr(0, nul);
  }
  std::vector<ComponentTrRec> records;
  int number = 0;
  for (const std::string_view line : SplitLines(text)) {
    ++number;
    // The delimited-text rules of the collocation entries, with ";" between the fields.
    std::vector<std::string> fields = SplitDelimited(line, ';');
    if (fields.size() < 3) {
      throw Error("line " + std::to_string(number) + ": fewer than three fields");
    }
    ComponentTrRec record;
    if (!ParseLanguage(fields[1], record.Language)) {
      throw Error("line " + std::to_string(number) + ": the language \"" + fields[1] +
                  "\" is not a decimal integer");
    }
    record.Path = std::move(fields[0]);
    record.Caption = Cp1251LettersToWide(fields[2]);
    records.push_back(std::move(record));
  }
  return records;
}

void InterfaceTexts::LoadTranslations(const std::string& programDir) {
  try {
    ReadReport report;
    const std::string text = ReadSizedPayload(programDir, std::string(kInterfaceTextFile), &report);
    // An incomplete read is thrown inside the try block, so it gets the same prefix as the other
    // failures.
    if (!report.complete) {
      throw Error(DataFileDisplayPath(programDir, std::string(kInterfaceTextFile)) + ": " +
                  report.problem);
    }
    records_ = ParseInterfaceText(text);
  } catch (...) {
    RethrowWithPrefix("LoadTranslations:");
  }
}

int InterfaceTexts::FindText(std::string_view path, std::int32_t language) const {
  // For duplicate records the earliest in the file wins.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].Language == language && records_[i].Path == path) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace lexmira
