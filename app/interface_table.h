// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The interface text table: per component and language, the text the program's windows show.
// It is read once at start-up from "data\interface.dat", a masked gzip file holding a sized
// payload of code page 1251 text, one record a line:
//
//   MainForm.Extras;1;"Extras"
//   MainForm.Extras;2;"Допълнения"
//
// Field 1 is the component path, field 2 the language (1 English, 2 Bulgarian), field 3 the
// text; further fields are ignored. A field in double quotes runs to the closing quote (a doubled
// quote stands for one); any other field ends at the first ";" or the first character of code 32
// or below, so an unquoted text ends at its first space. Every line needs three fields and a
// decimal language, so an empty line spoils the whole file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

// Where the program looks for the file, below the program directory.
inline constexpr std::string_view kInterfaceTextFile = "data\\interface.dat";

struct ComponentTrRec {
  std::string Path;  // compared exactly, letter case included
  std::int32_t Language = 0;
  std::u16string Caption;
};

// The records of the whole text, in order; throws Error naming the line that is wrong.
std::vector<ComponentTrRec> ParseInterfaceText(std::string_view text);

class InterfaceTexts {
 public:
  // Replaces the table with the file programDir + kInterfaceTextFile. Any failure, a missing or
  // truncated file included, throws Error("LoadTranslations:" + reason) and leaves the table
  // as it was.
  void LoadTranslations(const std::string& programDir);

  // Index of the first record with exactly this path and language; -1 when there is none.
  int FindText(std::string_view path, std::int32_t language) const;

  const std::vector<ComponentTrRec>& Records() const { return records_; }

 private:
  std::vector<ComponentTrRec> records_;
};

}  // namespace lexmira
