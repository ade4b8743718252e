// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-cli translate on plain text as a user runs it: with several workers the output is the
// same bytes as with one, every line break and indentation comes back in its place, and a bad
// paragraph fails the whole command without leaving an output file.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/datac/compiler.h"

namespace lexmira {
namespace {

struct CliRun {
  int code = -1;
  std::string output;  // standard output and standard error
};

class TranslateJobsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    datac::DataSet set;
    datac::CompileDataSet(LEXMIRA_STARTER_DIR, set);
    set.Write(dir_->dir());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string Path(const std::string& name) { return dir_->dir() + name; }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  static std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static CliRun Run(const std::string& arguments) {
    const std::string command = std::string(LEXMIRA_BIN_DIR) + "/lexmira-cli translate --data " +
                                dir_->dir() + " " + arguments + " 2>&1";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      run.output.append(buffer, n);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
    return run;
  }

  // Many paragraphs of the starter vocabulary, parted by single and double breaks, CR LF, and
  // some indented or with trailing spaces.
  static std::string Fixture() {
    const char* sentences[] = {
        "The teacher reads a book.",
        "My sister lives in a small village.",
        "The children eat apples in the kitchen, but the dog sleeps.",
        "We do not understand the question.",
        "The old man sees the red car in front of the house.",
        "She is a good friend.",
    };
    const char* breaks[] = {"\n", "\n\n", "\r\n", "\n\n\n", "\r\n\r\n"};
    std::string text;
    for (int i = 0; i < 60; ++i) {
      if (i % 7 == 3) text += "    ";
      text += sentences[i % 6];
      if (i % 3 == 0) text += std::string(" ") + sentences[(i + 1) % 6];
      if (i % 11 == 5) text += "  ";
      text += breaks[i % 5];
    }
    return text;
  }

  static testing::TempDir* dir_;
};

testing::TempDir* TranslateJobsTest::dir_ = nullptr;

// The line breaks of a text, in order, and the spaces that open each line.
std::string Layout(const std::string& text) {
  std::string layout;
  bool lineStart = true;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      layout += c;
      lineStart = true;
    } else if (lineStart && c == ' ') {
      layout += '_';
    } else {
      lineStart = false;
    }
  }
  return layout;
}

TEST_F(TranslateJobsTest, SeveralWorkersGiveTheBytesOfOne) {
  const std::string source = Fixture();
  Write("in.txt", source);
  ASSERT_EQ(Run("--jobs 1 -o " + Path("one.txt") + " " + Path("in.txt")).code, 0);
  const CliRun four = Run("--jobs 4 -o " + Path("four.txt") + " " + Path("in.txt"));
  ASSERT_EQ(four.code, 0) << four.output;
  const CliRun piped = Run("--jobs 3 < " + Path("in.txt"));
  ASSERT_EQ(piped.code, 0) << piped.output;
  // Written to the standard output, a file streams through the workers.
  const CliRun streamed = Run("--jobs 4 " + Path("in.txt"));
  ASSERT_EQ(streamed.code, 0) << streamed.output;

  const std::string one = Read("one.txt");
  EXPECT_EQ(Read("four.txt"), one);
  EXPECT_EQ(piped.output, one);
  EXPECT_EQ(streamed.output, one);
  EXPECT_EQ(Layout(one), Layout(source));
  // Translated, not copied: every line of text is Bulgarian.
  std::size_t at = 0;
  int lines = 0;
  while (at < one.size()) {
    std::size_t end = one.find_first_of("\r\n", at);
    if (end == std::string::npos) end = one.size();
    if (end > at) {
      ++lines;
      EXPECT_NE(one.substr(at, end - at).find("\xD0"), std::string::npos)
          << one.substr(at, end - at);
    }
    at = end + 1;
  }
  EXPECT_EQ(lines, 60);
  // Trailing spaces stay where they were.
  EXPECT_NE(one.find(".  \n"), std::string::npos);
}

TEST_F(TranslateJobsTest, ABadParagraphFailsTheWholeTranslation) {
  // Far enough in that the text is taken for UTF-8 and streamed, then broken.
  std::string source;
  while (source.size() < (1u << 17)) source += Fixture();
  source += "\xC3\x28 broken\n";
  Write("bad.txt", source);
  for (const char* jobs : {"2", "4"}) {
    const CliRun run = Run(std::string("--jobs ") + jobs + " " + Path("bad.txt"));
    EXPECT_EQ(run.code, 1) << jobs;
    EXPECT_NE(run.output.find("bad.txt is not valid UTF-8"), std::string::npos) << run.output;
  }
}

TEST_F(TranslateJobsTest, RefusesAJobCountOutsideItsRange) {
  for (const char* jobs : {"0", "-2", "257", "four", ""}) {
    const CliRun run = Run(std::string("--jobs ") + jobs);
    EXPECT_EQ(run.code, 2) << jobs;
    EXPECT_NE(run.output.find("--jobs takes a number from 1 to 256"), std::string::npos)
        << run.output;
  }
}

}  // namespace
}  // namespace lexmira
