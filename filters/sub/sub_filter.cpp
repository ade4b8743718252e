// SPDX-License-Identifier: GPL-3.0-or-later
// subfilter: MicroDVD subtitles (".sub"). Each line is "{start frame}{end frame}text", where
// "|" breaks the text into screen lines, further brace groups carry styles and a "/" at the head
// of a screen line sets it in italics. The frames stay out of every unit and the styles are kept
// out of the words and put back around the translation; a screen line starting with "-" (a new
// speaker) starts a unit of its own.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "filters/kit/filter_kit.h"
#include "filters/kit/subtitle_text.h"

namespace lexmira::filter_kit {

namespace {

constexpr char16_t kOpenBrace = u'{';
constexpr char16_t kCloseBrace = u'}';
constexpr char16_t kScreenLineBreak = u'|';
// A subtitle holds its frame pair; a third number group would already be a style.
constexpr int kFrameGroups = 2;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Many files open with "{1}{1}23.976", the frame rate for players: a number where the text
// would be, which is no speech and must come back exactly as it was.
bool IsNumber(const std::u16string& text) {
  bool digit = false;
  bool separator = false;
  for (char16_t c : text) {
    if (IsDigit(c)) {
      digit = true;
    } else if ((c == u'.' || c == u',') && !separator) {
      separator = true;
    } else {
      return false;
    }
  }
  return digit;
}

// Past the frame groups ("{100}{250}") at position, which starts a line.
int SkipFrames(const PassState& pass, int position, int last) {
  for (int group = 0; group < kFrameGroups && position <= last; ++group) {
    if (pass.At(position) != kOpenBrace) break;
    int close = position + 1;
    while (close <= last && IsDigit(pass.At(close))) ++close;
    if (close > last || pass.At(close) != kCloseBrace) break;
    position = close + 1;
  }
  return position;
}

// One unit from NextPos, or nothing at the end; a line or part without words is passed over and
// stays as it stands.
std::optional<std::u16string> FindUnitAt(PassState& pass, bool& passedOver) {
  passedOver = false;
  if (!BeginUnitSearch(pass)) return std::nullopt;
  int at = pass.NextPos;
  const LineSpan line = LineAt(pass, at);
  // After a new speaker's unit the scan resumes behind a "|", in the middle of a line.
  const bool lineStart = at == 1 || pass.At(at - 1) != kScreenLineBreak;
  if (lineStart) at = SkipFrames(pass, at, line.last);

  // The screen lines of this unit, up to a new speaker's line.
  const std::u16string_view content =
      std::u16string_view(pass.Document)
          .substr(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(line.last - at + 1));
  std::vector<std::u16string> lines;
  std::size_t from = 0;
  bool lineEnds = true;
  int end = line.next;
  for (;;) {
    std::size_t bar = from;
    while (bar < content.size() && content[bar] != kScreenLineBreak) {
      const std::size_t tag = TagLength(content, bar, TagSyntax::kMicroDvd);
      bar += tag > 0 ? tag : 1;
    }
    bar = std::min(bar, content.size());
    const std::u16string_view screenLine = content.substr(from, bar - from);
    if (!lines.empty() && StartsDialogue(screenLine, TagSyntax::kMicroDvd)) {
      lineEnds = false;
      end = at + static_cast<int>(from);  // just past the "|" before the new speaker
      break;
    }
    lines.emplace_back(screenLine);
    if (bar >= content.size()) break;
    from = bar + 1;
  }

  pass.UnitStart = at;
  pass.ScanPos = end;
  pass.NextPos = end;
  SpokenUnit unit = SplitUnit(lines, TagSyntax::kMicroDvd);
  std::u16string text = unit.Text();
  if (text.empty() || IsNumber(text)) {
    passedOver = true;
    return std::nullopt;
  }
  pass.Spoken = std::move(unit);
  pass.Separator = std::u16string(1, kScreenLineBreak);
  pass.Ending = lineEnds ? pass.LineBreak : pass.Separator;
  return text;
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
  for (;;) {
    bool passedOver = false;
    std::optional<std::u16string> unit = FindUnitAt(pass, passedOver);
    if (unit || !passedOver) return unit;
  }
}

}  // namespace lexmira::filter_kit
