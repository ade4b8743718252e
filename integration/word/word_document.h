// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The word processor as the run translation sees it: the paragraphs of the user's selection, each
// cut to the selection, with character positions counted from the paragraph's own start. The
// backend behind it (LibreOffice Writer over UNO) lives in a module of its own that the program
// loads only when the word processor is installed, so nothing here names the word processor's
// API. Every call may throw when the word processor fails; the callers swallow those errors per
// run and per write-back.

#include <cstdint>
#include <memory>
#include <string>

namespace lexmira {

class WordParagraph {
 public:
  virtual ~WordParagraph() = default;

  // The part of the paragraph inside the selection, as positions from the paragraph's start.
  virtual std::int32_t Start() = 0;
  virtual std::int32_t End() = 0;

  // The text of [start, end). Anything in the text that is not a character the user typed (a
  // field, a footnote anchor, an anchored frame) reads as one U+0002, so it never becomes part of
  // a run.
  virtual std::u16string Text(std::int32_t start, std::int32_t end) = 0;

  // True when the character formatting over [start, end) is not uniform: bold, italic, small and
  // all caps, strike-through, colour, sub- and superscript, underline, size, font, background and
  // hyperlink; a field or anchor inside a longer range counts as a change too.
  virtual bool Mixed(std::int32_t start, std::int32_t end) = 0;

  // Replaces [start, end) by text, which takes the formatting [start, end) had, in the language
  // of target (1 English, 2 Bulgarian) so the spelling checker follows. Returns the position
  // where the new text ends.
  virtual std::int32_t Replace(std::int32_t start, std::int32_t end, const std::u16string& text,
                               std::int32_t target) = 0;
};

class WordSelection {
 public:
  virtual ~WordSelection() = default;

  // The paragraphs of the selection in document order, those of tables inside it included.
  // Read again after every paragraph, since the count may change while the user types.
  virtual std::int32_t ParagraphCount() = 0;
  // Paragraph i, 1-based.
  virtual std::unique_ptr<WordParagraph> Paragraph(std::int32_t i) = 0;
};

}  // namespace lexmira
