// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The spoken text of a subtitle, apart from its markup. A subtitle's lines carry style tags
// ("<i>", "<font color=…>", "{\an8}", MicroDVD's "{y:i}" and its italic "/"), and a new
// speaker's line opens with a dash. None of that is language: the translator gets the spoken
// words of all the lines joined into one text, and the translation is laid out again over as
// many lines as the subtitle had, each with its own markup around it, so a subtitle keeps its
// look and its height on the screen.
//
// A tag pair inside a line cannot follow its words through a translation; it wraps the whole
// line instead. A tag that pairs with nothing, or whose meaning we do not know, goes to the start
// of its line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira::filter_kit {

enum class TagSyntax {
  kSubRip,    // "<…>" tags and "{\…}" override groups
  kMicroDvd,  // "{…}" control groups, a leading "/" for italics, and "<…>" tags too
};

// One line of a subtitle as it is shown.
struct ScreenLine {
  std::u16string prefix;  // tags, a dialogue dash or "/" before the words, as they stood
  std::u16string text;    // the spoken words, without their markup
  std::u16string suffix;  // tags after the words
};

struct SpokenUnit {
  std::vector<ScreenLine> lines;

  // The spoken words of every line, one space between lines.
  std::u16string Text() const;
};

// Length of the tag at text[at], 0 when none starts there. An unclosed "{" group runs to the
// end of the text.
std::size_t TagLength(std::u16string_view text, std::size_t at, TagSyntax syntax);

// Whether a line opens with a new speaker's dash, after any tags.
bool StartsDialogue(std::u16string_view line, TagSyntax syntax);

SpokenUnit SplitUnit(const std::vector<std::u16string>& lines, TagSyntax syntax);

// The translation laid out over the unit's lines, each with its markup, joined by separator.
// Its first letter takes the case of the source's first letter.
std::u16string RebuildUnit(const SpokenUnit& unit, std::u16string_view translation,
                           std::u16string_view separator);

// The words of text over count lines: none longer than 42 characters where the words allow it,
// breaks after a sentence's end where there is a choice, then the longest line as short as it
// can be and the lines as even as they can be. Fewer lines only when there are fewer words.
std::vector<std::u16string> BreakIntoLines(std::u16string_view text, std::size_t count);

// translation with its first letter in the case of source's first letter, when both texts begin
// with a letter (past any punctuation). A translation that opens with an abbreviation in
// capitals keeps it.
std::u16string FollowCase(std::u16string_view source, std::u16string translation);

}  // namespace lexmira::filter_kit
