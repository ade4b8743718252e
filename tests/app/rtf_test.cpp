// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/rtf.h"

#include <gtest/gtest.h>

#include <string>

#include "app/plain_text.h"
#include "base/encoding.h"
#include "base/error.h"

namespace lexmira {
namespace {

// Checks two converters: RTF to and from paragraphs of formatted runs, and plain-text bytes to and
// from UTF-16 text with a remembered encoding and line ending. Round trips cover what the writers
// produce, while hand-made samples put the RTF reader alone to foreign and damaged input. The
// three small format builders supply expected run formats, and Utf8() turns a document into a
// string for comparison. A last test takes file extensions out of filter names.
RunFormat Bold() { return RunFormat{true, false, false, 0}; }
RunFormat ItalicUnderlined() { return RunFormat{false, true, true, 0}; }
// The size is in half-points, as in \fs32, so 32 is 16 points; 0 means that no size was given.
RunFormat Large() { return RunFormat{false, false, false, 32}; }

// Ends each run with "|" and each paragraph with a newline, so a wrong split shows up. Formats are
// left out and need their own check.
std::string Utf8(const RichDocument& document) {
  std::string out;
  for (const RichParagraph& p : document) {
    for (const RichRun& r : p.runs) out += WideToUtf8(r.text) + "|";
    out += "\n";
  }
  return out;
}

TEST(RtfTest, WhatIsWrittenReadsBackTheSame) {
  // No paragraph here has two neighbouring runs of one format, since those would come back merged.
  // An empty document and one empty paragraph must stay different.
  const std::vector<RichDocument> documents = {
      {},
      {RichParagraph{}},
      {RichParagraph{{RichRun{u"Hello, ", {}}, RichRun{u"world", Bold()}}}, RichParagraph{},
       RichParagraph{{RichRun{u"Къщата е голяма.", ItalicUnderlined()}}}},
      // Braces, backslashes, tabs, line breaks and characters outside code page 1251.
      {RichParagraph{{RichRun{u"{a}\\b\tc\u2028d", {}}, RichRun{u"ёЁ€ – “q” 😀", Large()}}}},
      {RichParagraph{{RichRun{u"x", {}}}}, RichParagraph{}},
      // A page break and other control characters inside a paragraph.
      {RichParagraph{{RichRun{u"one\fpage two\x01\x1f", {}}, RichRun{u"\f", Bold()}}}},
  };
  for (const RichDocument& document : documents) {
    const std::string rtf = WriteRtf(document);
    EXPECT_TRUE(LooksLikeRtf(rtf));
    // Compares the text first for a readable failure; the next check adds the formats.
    EXPECT_EQ(Utf8(ReadRtf(rtf)), Utf8(document)) << rtf;
    EXPECT_EQ(ReadRtf(rtf), document) << rtf;
  }
}

TEST(RtfTest, AdjacentRunsOfOneFormatAreWrittenAsOne) {
  const RichDocument split = {RichParagraph{{RichRun{u"ab", Bold()}, RichRun{u"cd", Bold()}}}};
  EXPECT_EQ(ReadRtf(WriteRtf(split)), (RichDocument{RichParagraph{{RichRun{u"abcd", Bold()}}}}));
}

TEST(RtfTest, ReadsWhatWordProcessorsWrite) {
  // A word processor's file: tables that are no text, a Cyrillic font chosen by \f1 in a 1252
  // document, \u with one and with two fallback characters, a field whose result is text, a
  // picture given as binary data.
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\fnil\\fcharset204 Arial CYR;}}{\\colortbl ;\\red255\\green0\\blue0;}"
      "{\\*\\generator Writer 1.0;}{\\info{\\title Not text}}\r\n"
      "\\viewkind4\\pard\\f0 Caf\\'e9 {\\f1 \\'c4\\'ee\\'ec} {\\b bold\\b0} "
      "{\\i\\ul under}\\ulnone  end\\par\r\n"
      "\\uc1\\u1044?\\u1072?\\uc2 \\u1085\\'3f\\'3f!\\par\r\n"
      "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}{\\pict\\bin3 {}}}\\par\r\n"
      "\\fs32 big\\~one\\par\r\n}";
  const RichDocument document = ReadRtf(rtf);
  // Stops the test here, because the indexing below needs these paragraphs.
  ASSERT_EQ(document.size(), 4u) << Utf8(document);
  EXPECT_EQ(Utf8(document), "Café Дом |bold| |under| end|\nДан!|\nlink|\nbig\u00a0one|\n");
  EXPECT_EQ(document[0].runs[1].format, Bold());
  EXPECT_EQ(document[0].runs[3].format, ItalicUnderlined());
  EXPECT_EQ(document[3].runs[0].format, Large());
}

TEST(RtfTest, ReadsCodePage1251Documents) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 "
      "\\'c7\\'e4\\'f0\\'e0\\'e2\\'e5\\'e9\\par}";
  // The font names no character set, so the document's code page decides: \'c7 is "З".
  EXPECT_EQ(Utf8(ReadRtf(rtf)), "Здравей|\n");
}

TEST(RtfTest, ADocumentCutShortKeepsWhatWasRead) {
  // Neither the closing brace nor a last \par is needed to keep "second".
  EXPECT_EQ(Utf8(ReadRtf("{\\rtf1 first\\par second")), "first|\nsecond|\n");
}

TEST(RtfTest, DamagedDocumentsAreRefusedWithAReason) {
  // Input and a part of the expected message; an empty reason means the input must be accepted.
  // For example, \bin99 promises 99 bytes where four are left.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain text", "not a rich-text document"},
      {"{\\rtf1 a}}", ""},  // text after the document's group is ignored, not an error
      {"{\\rtf1 {\\pict\\bin99 ab}}", "binary data runs past the end"},
      {"{\\rtf1 \\'c", "cut short"},
      {"{\\rtf1 \\'zz}", "not hexadecimal"},
      {"{\\rtf1 \\" + std::string(40, 'a') + " x}", "too long"},
      {"{\\rtf1 " + std::string(2000, '{'), "nested too deeply"},
  };
  for (const auto& [rtf, reason] : cases) {
    if (reason.empty()) {
      EXPECT_NO_THROW(ReadRtf(rtf)) << rtf;
      continue;
    }
    try {
      ReadRtf(rtf);
      // Reached only when nothing was thrown. The cut keeps the 2000 braces out of the log.
      ADD_FAILURE() << "accepted: " << rtf.substr(0, 40);
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

TEST(PlainTextTest, TheBytesSayWhichEncodingAFileIsAndItIsWrittenBackSo) {
  struct Case {
    std::string bytes;
    std::u16string text;
    TextEncoding encoding;
    LineEnd lineEnd;
  };
  // C4 E0 is not valid UTF-8, so the third case is read as code page 1251. The UTF-16 cases have
  // no line break and report CRLF.
  const Case cases[] = {
      {"\xEF\xBB\xBF\xD0\x94\xD0\xB0\r\n", u"Да\n", TextEncoding::kUtf8WithBom, LineEnd::kCrLf},
      {"\xD0\x94\xD0\xB0 yes\nno", u"Да yes\nno", TextEncoding::kUtf8, LineEnd::kLf},
      {"\xC4\xE0 yes\r\r", u"Да yes\n\n", TextEncoding::kCp1251, LineEnd::kCr},
      {"\xFF\xFE\x14\x04\x30\x04", u"Да", TextEncoding::kUtf16Le, LineEnd::kCrLf},
      {"\xFE\xFF\x04\x14\x04\x30", u"Да", TextEncoding::kUtf16Be, LineEnd::kCrLf},
  };
  for (const Case& c : cases) {
    const PlainTextFile file = ReadPlainText(c.bytes);
    EXPECT_EQ(file.text, c.text) << c.bytes;
    EXPECT_EQ(file.format.encoding, c.encoding) << c.bytes;
    EXPECT_EQ(file.format.lineEnd, c.lineEnd) << c.bytes;
    // Byte for byte, including the byte-order mark and line endings.
    EXPECT_EQ(WritePlainText(file.text, file.format), c.bytes);
  }
  // NUL characters are dropped: the edit box cannot show them.
  EXPECT_EQ(ReadPlainText(std::string("a\0b", 3)).text, u"ab");
  // Code page 1251 that cannot hold the text gives way to UTF-8 with its byte-order mark.
  bool changed = false;
  // Code page 1251 has the euro sign but not the arrow, and that one character moves the whole
  // text to UTF-8.
  EXPECT_EQ(WritePlainText(u"Да €\u2192", {TextEncoding::kCp1251, LineEnd::kLf}, &changed),
            "\xEF\xBB\xBF\xD0\x94\xD0\xB0 \xE2\x82\xAC\xE2\x86\x92");
  EXPECT_TRUE(changed);
  EXPECT_EQ(WritePlainText(u"Да", {TextEncoding::kCp1251, LineEnd::kCrLf}, &changed), "\xC4\xE0");
  // The flag was true from the call before, so it must also be cleared when nothing changes.
  EXPECT_FALSE(changed);
  // Typed text is saved as UTF-8 with LF.
  EXPECT_EQ(WritePlainText(u"Да\nне", PlainTextFormat{}), "\xD0\x94\xD0\xB0\n\xD0\xBD\xD0\xB5");
}

TEST(PlainTextTest, AFiltersNameAnnouncesItsFileExtension) {
  std::u16string bare;
  EXPECT_EQ(FilterFileExtension(u"DivX Subtitles (.srt)", &bare), u"srt");
  // The space before the bracket goes too.
  EXPECT_EQ(bare, u"DivX Subtitles");
  EXPECT_EQ(FilterFileExtension(u"Plain Text (.txt)"), u"txt");
  EXPECT_EQ(FilterFileExtension(u"Some filter"), u"");
  // A space inside the brackets means it is no extension.
  EXPECT_EQ(FilterFileExtension(u"Odd (.a b)"), u"");
}

}  // namespace
}  // namespace lexmira
