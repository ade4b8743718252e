// subfilter: MicroDVD subtitles (".sub"). Each line is "{start frame}{end frame}text", where
// "|" breaks the text into screen lines and further brace groups carry styles. The brace groups
// are skipped, so frame numbers never reach the translator; the text after them is the unit,
// up to the end of its line or up to a brace group met after some text.

#include <algorithm>
#include <optional>
#include <string>

#include "engine/base/text_utils.h"
#include "filters/kit/filter_kit.h"

namespace lexmira::filter_kit {

namespace {

constexpr char16_t kOpenBrace = u'{';
constexpr char16_t kCloseBrace = u'}';
constexpr char16_t kScreenLineBreak = u'|';

// Many files open with "{1}{1}23.976", the frame rate for players: a number where the text
// would be, which is no speech and must come back exactly as it was.
bool IsNumber(const std::u16string& text) {
  bool digit = false;
  bool separator = false;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if ((c == u'.' || c == u',') && !separator) {
      separator = true;
    } else {
      return false;
    }
  }
  return digit;
}

// One unit from NextPos; number lines included.
std::optional<std::u16string> FindUnitAt(PassState& pass) {
  if (!BeginUnitSearch(pass)) return std::nullopt;
  std::u16string collected;
  bool inBraces = false;
  bool lineEnded = false;
  for (;;) {
    const char16_t c = pass.At(pass.ScanPos);
    if (c == kOpenBrace) {
      inBraces = true;
    } else if (c == kCloseBrace) {
      // The region starts after the last group before the text.
      pass.UnitStart = pass.ScanPos + 1;
      inBraces = false;
    }
    if (!inBraces && c != kCloseBrace) collected.push_back(c);
    // A group after the text stays out of the region: the next unit starts at its "{".
    if (!(c == kOpenBrace && !collected.empty())) ++pass.ScanPos;
    lineEnded = c == kLF && !inBraces;
    if (lineEnded || pass.ScanPos > pass.DocLength) {
      lineEnded = true;
      break;
    }
    if (inBraces && !collected.empty()) break;
  }
  if (inBraces && collected.empty()) {
    // A group still open at the end of the document: there is no text left, and the group
    // must not be replaced as if it were the region of an empty unit.
    pass.NextPos = pass.ScanPos;
    return std::nullopt;
  }
  // Only a unit that ended its line gets a line break after its translation; one cut off by a
  // style group must leave the rest of the line where it was.
  pass.Ending = lineEnded ? pass.LineBreak : u"";
  pass.NextPos = pass.ScanPos;
  std::replace(collected.begin(), collected.end(), kScreenLineBreak, u' ');
  return WideTrim(collected);
}

}  // namespace

const FilterDescription& Description() {
  // "Филтър за субтитри на DivX филми." in code page 1251.
  static constexpr FilterDescription kDescription{
      u"DivX Subtitles (.sub)", u"1.0",
      "\xD4\xE8\xEB\xF2\xFA\xF0 \xE7\xE0 \xF1\xF3\xE1\xF2\xE8\xF2\xF0\xE8 \xED\xE0 DivX "
      "\xF4\xE8\xEB\xEC\xE8."};
  return kDescription;
}

std::optional<std::u16string> FindNextUnit(PassState& pass) {
  // A number in place of the text is passed over and stays as it stands.
  for (;;) {
    std::optional<std::u16string> unit = FindUnitAt(pass);
    if (!unit || !IsNumber(*unit)) return unit;
  }
}

}  // namespace lexmira::filter_kit
