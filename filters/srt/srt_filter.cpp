// srtfilter: SubRip subtitles (".srt"). A block is a sequence number line, a time-code line,
// the spoken text and an empty line. Only the spoken text becomes a unit, so numbers and time
// codes never reach the translator; a line starting with "-" (a new speaker) starts a unit of
// its own. Files come with CR LF or with bare LF line breaks, and both are cut alike.

#include <optional>
#include <string>

#include "engine/base/text_utils.h"
#include "filters/kit/filter_kit.h"

namespace lexmira::filter_kit {

namespace {

// The current unit ended at an empty line or at the end of the document; its write-back then
// closes the block with an empty line again.
bool BlankLineEnd = false;

constexpr char16_t kDialogueDash = u'-';
// A block's header is its number line and its time-code line.
constexpr int kHeaderLines = 2;

bool IsLineBreak(char16_t c) { return c == kCR || c == kLF; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Where the spoken text of the stretch first … last begins: the header lines come off, each
// only when it starts with a digit and ends with an LF inside the stretch. Line breaks at the
// head of a stretch (an extra empty line before a block) are passed over first when a header
// follows them, and stay in the document.
int TextStart(const PassState& pass, int first, int last) {
  int afterBreaks = first;
  while (afterBreaks <= last && IsLineBreak(pass.At(afterBreaks))) ++afterBreaks;
  if (afterBreaks <= last && IsDigit(pass.At(afterBreaks))) first = afterBreaks;
  for (int line = 0; line < kHeaderLines; ++line) {
    if (first > last || !IsDigit(pass.At(first))) break;
    int lf = first;
    while (lf <= last && pass.At(lf) != kLF) ++lf;
    if (lf > last) break;
    first = lf + 1;
  }
  return first;
}

bool HasText(const PassState& pass, int first, int last) {
  for (int i = first; i <= last; ++i) {
    if (pass.At(i) > u' ') return true;
  }
  return false;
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
  if (!BeginUnitSearch(pass)) return std::nullopt;
  // The run of line-break characters just scanned, counted by its LFs: the second LF of a run
  // is an empty line, whether the lines end in CR LF or in LF alone.
  int breakRunLFs = 0;
  for (;; ++pass.ScanPos) {
    const char16_t c = pass.At(pass.ScanPos);
    if (!IsLineBreak(c)) {
      breakRunLFs = 0;
    } else if (c == kLF) {
      ++breakRunLFs;
    }
    const bool atEnd = pass.ScanPos == pass.DocLength;
    BlankLineEnd = (c == kLF && breakRunLFs == 2) || atEnd;
    // A new speaker's line ends the unit, but only once the unit has text of its own: right
    // after the time-code line it would cut off nothing but the header and hand the time code
    // over as a unit.
    const bool newSpeaker =
        c == kLF && breakRunLFs == 1 && !atEnd && pass.At(pass.ScanPos + 1) == kDialogueDash &&
        HasText(pass, TextStart(pass, pass.UnitStart, pass.ScanPos), pass.ScanPos);
    if (BlankLineEnd || newSpeaker) break;
  }

  // The text runs to the character before the cut, or through the last one at the end.
  const int last = pass.ScanPos == pass.DocLength ? pass.ScanPos : pass.ScanPos - 1;
  pass.UnitStart = TextStart(pass, pass.UnitStart, last);
  const std::u16string unit = WideTrim(pass.Span(pass.UnitStart, last));
  ++pass.ScanPos;
  pass.NextPos = pass.ScanPos;
  pass.Ending = BlankLineEnd ? pass.LineBreak + pass.LineBreak : pass.LineBreak;
  return unit;
}

}  // namespace lexmira::filter_kit
