// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/paragraph_stream.h"

#include "base/encoding.h"
#include "base/error.h"
#include "engine/service.h"

namespace lexmira::cli {

namespace {

constexpr std::size_t kReadBlock = 1 << 16;

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// Each line's text through TranslateText. What lies around it, indentation, trailing spaces and
// control characters, line breaks and empty lines, is no part of any text and stays exactly as
// it was, as the plain-text filter keeps it.
std::u16string TranslateLines(const std::u16string& text) {
  std::u16string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string::npos) end = text.size();
    std::size_t first = at;
    while (first < end && text[first] <= u' ') ++first;
    std::size_t last = end;
    while (last > first && text[last - 1] <= u' ') --last;
    out.append(text, at, first - at);
    if (first < last) out += TranslateText(text.substr(first, last - first));
    out.append(text, last, end - last);
    std::size_t next = end;
    while (next < text.size() && (text[next] == u'\r' || text[next] == u'\n')) ++next;
    out.append(text, end, next - end);
    at = next;
  }
  return out;
}


ParagraphReader::ParagraphReader(std::FILE* in, std::string name)
    : in_(in), name_(std::move(name)) {}

bool ParagraphReader::Fill() {
  if (end_) return false;
  // What was handed out already is dropped first, so the buffer holds one paragraph at most
  // plus one block.
  buffer_.erase(0, at_);
  at_ = 0;
  const std::size_t had = buffer_.size();
  buffer_.resize(had + kReadBlock);
  const std::size_t got = std::fread(buffer_.data() + had, 1, kReadBlock, in_);
  buffer_.resize(had + got);
  if (got == 0) {
    if (std::ferror(in_)) throw Error("cannot read " + name_);
    end_ = true;
    return false;
  }
  return true;
}

bool ParagraphReader::Next(std::string& paragraph) {
  // Scanned offsets are kept relative to at_, which Fill moves to 0.
  std::size_t scanned = 0;
  bool inBreaks = false;
  for (;;) {
    while (at_ + scanned < buffer_.size()) {
      const char c = buffer_[at_ + scanned];
      if (IsBreak(c)) {
        inBreaks = true;
      } else if (inBreaks) {
        paragraph.assign(buffer_, at_, scanned);
        at_ += scanned;
        return true;
      }
      ++scanned;
    }
    if (!Fill()) break;
  }
  if (scanned == 0) return false;
  paragraph.assign(buffer_, at_, scanned);
  at_ += scanned;
  return true;
}

std::string TranslateParagraph(const std::string& paragraph, const std::string& inputName) {
  bool valid = true;
  const std::u16string text = Utf8ToWide(paragraph, &valid);
  if (!valid) throw Error(inputName + " is not valid UTF-8");
  return WideToUtf8(TranslateLines(text));
}

void WriteBytes(std::FILE* out, const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
    throw Error("cannot write the output");
}

void TranslateStream(ParagraphReader& reader, std::FILE* out) {
  std::string paragraph;
  while (reader.Next(paragraph)) WriteBytes(out, TranslateParagraph(paragraph, reader.Name()));
}

}  // namespace lexmira::cli
