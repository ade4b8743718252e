// SPDX-License-Identifier: GPL-3.0-or-later
// The paragraph reader: where it cuts, including across the blocks it reads in.

#include "cli/paragraph_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace lexmira::cli {
namespace {

std::vector<std::string> Paragraphs(const std::string& text) {
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (text.empty()) in = std::fopen("/dev/null", "rb");
  EXPECT_NE(in, nullptr);
  ParagraphReader reader(in, "the input");
  std::vector<std::string> paragraphs;
  std::string p;
  while (reader.Next(p)) paragraphs.push_back(p);
  std::fclose(in);
  return paragraphs;
}

TEST(ParagraphReaderTest, CutsAfterTheLineBreaksThatEndALine) {
  struct Case {
    std::string text;
    std::vector<std::string> paragraphs;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"one line, no break", {"one line, no break"}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\r\n\r\nb", {"a\r\n\r\n", "b"}},
      {"\n\n  indented\n\n\n", {"\n\n", "  indented\n\n\n"}},
      {"a\rb\n\rc", {"a\r", "b\n\r", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Paragraphs(c.text), c.paragraphs) << c.text;
}

TEST(ParagraphReaderTest, KeepsParagraphsWholeAcrossReadBlocks) {
  // Longer than a read block, with breaks landing on and around the block edges.
  const std::string longLine(200000, 'x');
  const std::string text = longLine + "\n" + std::string(65535, 'y') + "\n\n" + "z";
  const std::vector<std::string> expected = {longLine + "\n", std::string(65535, 'y') + "\n\n",
                                             "z"};
  EXPECT_EQ(Paragraphs(text), expected);
}

}  // namespace
}  // namespace lexmira::cli
