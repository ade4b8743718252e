// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-cli filters, run as the user runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Runs the built lexmira-cli through the shell, gathers its standard output and compares it byte
// for byte with the expected list. The order of the lines, the tabs between the fields and the
// Bulgarian descriptions all count, so a new or renamed filter needs its line changed here.
TEST(CliFilters, ListsTheInstalledFilters) {
  const std::string command = std::string(LEXMIRA_BIN_DIR) + "/lexmira-cli filters";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  const int status = pclose(out);
  // The exit code means something only after a normal exit, so this has to hold first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(
      text,
      "libdocxfilter.so\tWord Documents (.docx)\tФилтър за документи на Word.\n"
      "libepubfilter.so\tE-books (.epub)\tФилтър за електронни книги EPUB.\n"
      "libhtmlfilter.so\tWeb Pages (.html)\tФилтър за уеб страници (HTML и XHTML).\n"
      "libodtfilter.so\tOpenDocument Text (.odt)\tФилтър за текстови документи OpenDocument.\n"
      "libsrtfilter.so\tDivX Subtitles (.srt)\tФилтър за субтитри на DivX филми.\n"
      "libsubfilter.so\tDivX Subtitles (.sub)\tФилтър за субтитри на DivX филми.\n"
      "libtxtfilter.so\tPlain Text (.txt)\tФилтър за обикновен текст.\n");
}

}  // namespace
