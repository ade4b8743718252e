// SPDX-License-Identifier: GPL-3.0-or-later
// srtfilter: SubRip subtitles (".srt"). A block is a sequence number line, a time-code line,
// the spoken text and an empty line. Only the spoken words become a unit, so numbers, time codes
// and tags never reach the translator; a line starting with "-" (a new speaker) starts a unit of
// its own. Lines end in CR LF, in LF or in CR alone, and all are cut alike; a line of spaces and
// tabs ends a block like an empty one.

#include <optional>
#include <string>
#include <vector>

#include "filters/kit/filter_kit.h"
#include "filters/kit/subtitle_text.h"

namespace lexmira::filter_kit {

namespace {

std::u16string_view Content(const PassState& pass, const LineSpan& line) {
  return std::u16string_view(pass.Document)
      .substr(static_cast<std::size_t>(line.first - 1),
              static_cast<std::size_t>(line.last - line.first + 1));
}

bool IsNumberLine(std::u16string_view line) {
  bool digit = false;
  for (char16_t c : line) {
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c != u' ' && c != u'\t') {
      return false;
    }
  }
  return digit;
}

bool IsTimeCodeLine(std::u16string_view line) {
  return !line.empty() && line.front() >= u'0' && line.front() <= u'9' &&
         line.find(u"-->") != std::u16string_view::npos;
}

// The next block's header met where a text line was expected: the empty line before it is
// missing, and the block ends here all the same.
bool StartsBlock(const PassState& pass, const LineSpan& line) {
  const std::u16string_view text = Content(pass, line);
  if (IsTimeCodeLine(text)) return true;
  if (!IsNumberLine(text) || line.next > pass.DocLength) return false;
  return IsTimeCodeLine(Content(pass, LineAt(pass, line.next)));
}

// One unit from NextPos, or nothing when no spoken text is left. A block without words (only a
// header, only tags) is passed over and stays as it stands.
std::optional<std::u16string> FindUnitAt(PassState& pass, bool& passedOver) {
  passedOver = false;
  if (!BeginUnitSearch(pass)) return std::nullopt;
  int at = pass.NextPos;
  // Empty lines between blocks stay where they are.
  while (at <= pass.DocLength) {
    const LineSpan line = LineAt(pass, at);
    if (!IsBlankLine(pass, line)) break;
    at = line.next;
  }
  if (at > pass.DocLength) {
    pass.NextPos = at;
    return std::nullopt;
  }
  // The header: the number line, then the time-code line. After a new speaker's unit the scan
  // starts at the speaker's dash, which is neither.
  LineSpan line = LineAt(pass, at);
  if (IsNumberLine(Content(pass, line))) {
    at = line.next;
    if (at <= pass.DocLength) line = LineAt(pass, at);
  }
  if (at <= pass.DocLength && IsTimeCodeLine(Content(pass, line))) at = line.next;

  const int textStart = at;
  std::vector<std::u16string> lines;
  bool blockEnds = true;
  while (at <= pass.DocLength) {
    line = LineAt(pass, at);
    if (IsBlankLine(pass, line)) {
      at = line.next;  // the empty line is rewritten after the translation
      break;
    }
    if (!lines.empty() &&
        (StartsBlock(pass, line) || StartsDialogue(Content(pass, line), TagSyntax::kSubRip))) {
      blockEnds = !StartsDialogue(Content(pass, line), TagSyntax::kSubRip);
      break;
    }
    lines.emplace_back(Content(pass, line));
    at = line.next;
  }

  pass.UnitStart = textStart;
  pass.ScanPos = at;
  pass.NextPos = at;
  SpokenUnit unit = SplitUnit(lines, TagSyntax::kSubRip);
  std::u16string text = unit.Text();
  if (text.empty()) {
    passedOver = true;
    return std::nullopt;
  }
  pass.Spoken = std::move(unit);
  pass.Separator = pass.LineBreak;
  pass.Ending = blockEnds ? pass.LineBreak + pass.LineBreak : pass.LineBreak;
  return text;
}

}  // namespace

const FilterDescription& Description() {
  // "Филтър за субтитри на DivX филми." in code page 1251.
  static constexpr FilterDescription kDescription{
      u"DivX Subtitles (.srt)", u"1.0",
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
