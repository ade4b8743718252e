// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Plain text translated as it is read, a paragraph at a time, so that a file of any length needs
// no more memory than its longest paragraph. A paragraph is the text of one line with the line
// breaks (and blank lines) that follow it: the command translates every line on its own, so the
// breaks come back as they were and no translation ever reaches across one.

#include <cstdio>
#include <string>

namespace lexmira::cli {

class ParagraphReader {
 public:
  // name is how errors speak of the input ("the input" for standard input).
  ParagraphReader(std::FILE* in, std::string name);

  // The next paragraph's bytes: a line's text and the CR and LF characters after it. False at
  // the end of the input; raises when the input cannot be read.
  bool Next(std::string& paragraph);

  const std::string& Name() const { return name_; }

 private:
  bool Fill();

  std::FILE* in_;
  std::string name_;
  std::string buffer_;
  std::size_t at_ = 0;
  bool end_ = false;
};

// A paragraph (UTF-8) through the engine: its text translated, its line breaks kept. Raises when
// the bytes are not UTF-8, naming the input.
std::string TranslateParagraph(const std::string& paragraph, const std::string& inputName);

// Each line's text through TranslateText; indentation, trailing spaces, line breaks and empty
// lines stay exactly as they were.
std::u16string TranslateLines(const std::u16string& text);

// The whole input, paragraph by paragraph, into out in this process.
void TranslateStream(ParagraphReader& reader, std::FILE* out);

// Writes bytes to out; raises when they cannot be written.
void WriteBytes(std::FILE* out, const std::string& bytes);

}  // namespace lexmira::cli
