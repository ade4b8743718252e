// SPDX-License-Identifier: GPL-3.0-or-later

#include "compile_interface.h"

#include <map>

#include "base/encoding.h"
#include "base/text_utils.h"
#include "tools/datac/container_writer.h"

namespace lexmira::datac {

namespace {

bool IsPathCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Names joined by dots: "MainForm", "MainForm.Extras", "MainForm.StartForm.Image1".
void CheckPath(const SourceRecord& record, const std::string& path) {
  bool wellFormed = !path.empty() && path.front() != '.' && path.back() != '.' &&
                    path.find("..") == std::string::npos;
  for (char c : path) wellFormed = wellFormed && (IsPathCharacter(c) || c == '.');
  if (!wellFormed) {
    record.Fail("\"" + path +
                "\" is not a component path (names of letters, digits and \"_\", "
                "joined by dots)");
  }
}

// The text of one language: written as it stands, or in double quotes to keep spaces at its
// ends (a doubled quote inside stands for one).
std::string SourceText(const SourceRecord& record, std::size_t index, std::string_view language) {
  const std::string& field = record.Field(index, std::string(language) + " text");
  if (field.empty()) {
    record.Fail(std::string("the ") + std::string(language) +
                " text is empty (write \"\" for a text that is meant to be empty)");
  }
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return field;
  std::string text;
  for (std::size_t i = 1; i + 1 < field.size(); ++i) {
    if (field[i] == '"' && i + 2 < field.size() && field[i + 1] == '"') ++i;
    text.push_back(field[i]);
  }
  return text;
}

// The program widens the texts with the letter table, which is exact for ASCII, the Cyrillic
// letters А..я and a few signs; any other character would show as a different one.
std::string InterfaceBytes(const SourceRecord& record, const std::string& utf8) {
  const std::u16string text = Utf8ToWide(utf8);
  std::string bytes;
  for (const char16_t c : text) {
    const std::string byte = WideToCp1251(std::u16string_view(&c, 1), '\0');
    if (c < 0x20 || byte[0] == '\0' || Cp1251LettersToWide(byte)[0] != c) {
      record.Fail("the character U+" + HexWord(c) + " in \"" + utf8 +
                  "\" cannot be shown by the program (use ASCII and the letters А..я)");
    }
    bytes += byte;
  }
  return bytes;
}

std::string Quoted(const std::string& bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

void CompileInterface(CompileContext& context) {
  const std::vector<SourceRecord> records =
      ReadSourceTable(context.SourcePath(kInterfaceSource), /*optional=*/true);
  if (records.empty()) return;

  std::map<std::string, int, std::less<>> firstLine;
  std::string text;
  for (const SourceRecord& record : records) {
    if (record.fields.size() != 3) {
      record.Fail("expected 3 fields (path, English text, Bulgarian text), found " +
                  std::to_string(record.fields.size()));
    }
    const std::string& path = record.fields[0];
    CheckPath(record, path);
    if (auto [it, added] = firstLine.emplace(path, record.line); !added) {
      record.Fail("\"" + path + "\" is given twice (first on line " + std::to_string(it->second) +
                  ")");
    }
    const std::string english = InterfaceBytes(record, SourceText(record, 1, "English"));
    const std::string bulgarian = InterfaceBytes(record, SourceText(record, 2, "Bulgarian"));
    text += path + ";1;" + Quoted(english) + "\r\n";
    text += path + ";2;" + Quoted(bulgarian) + "\r\n";
  }
  context.out.SetExtraFile(kInterfaceDataFile, MaskedGzip(SizedPayload(text)));
}

}  // namespace lexmira::datac
