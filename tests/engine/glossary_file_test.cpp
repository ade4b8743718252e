// SPDX-License-Identifier: GPL-3.0-or-later
// Editing a glossary file: the lines that are not entries stay where they were, the file is
// replaced whole or not at all, and the command line edits it the same way.

#include "engine/glossary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "tests/support/temp_dir.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Checks glossary editing at three levels: parsed documents with rows and problems, raw lists of
// lines, and files on disk changed directly or through the command line tool. A parsed row
// remembers the line it came from, which lets the writer put edits back in place and leave
// comments, blank lines and unreadable lines alone. The file tests read results back in binary
// with Contents, so line ends and byte marks are compared exactly as stored.
std::string Contents(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

const Lines kFile = {
    "\xEF\xBB\xBF# my words",    // a mark in front and a comment
    "house\tхижа\tnoun\tfem\r",  // written on another system
    "",
    "a line without a tab",
    "city\tград",
    "tree\tдърво\tnoun\tplural",  // no such gender
    "Lexmira\tLexmira",
};

TEST(GlossaryDocument, EntriesBecomeRowsAndTheOtherLinesAreReportedByNumber) {
  const GlossaryDocument document = ParseGlossaryDocument(kFile, "glossary.tsv");
  ASSERT_EQ(document.rows.size(), 3u);
  EXPECT_EQ(document.rows[0], (GlossaryRow{u"house", u"хижа", "noun", "fem", 2}));
  EXPECT_EQ(document.rows[1], (GlossaryRow{u"city", u"град", "", "", 5}));
  EXPECT_EQ(document.rows[2], (GlossaryRow{u"Lexmira", u"Lexmira", "", "", 7}));
  // The comment and the blank line are neither rows nor problems, so seven lines give three rows
  // and two problems.
  ASSERT_EQ(document.problems.size(), 2u);
  EXPECT_EQ(document.problems[0].line, 4);
  EXPECT_EQ(document.problems[0].fault, GlossaryFault::kNoTarget);
  EXPECT_EQ(document.problems[1].line, 6);
  EXPECT_EQ(document.problems[1].fault, GlossaryFault::kGender);
}

TEST(GlossaryDocument, WritingBackKeepsEveryLineThatWasNotChanged) {
  const GlossaryDocument document = ParseGlossaryDocument(kFile, "glossary.tsv");
  std::vector<GlossaryRow> rows = document.rows;
  rows[1].target = u"градче";                                         // edited
  rows.erase(rows.begin() + 2);                                       // removed
  rows.push_back({u"alarm\tclock", u"будилник", "noun", "masc", 0});  // new, a tab typed in
  EXPECT_EQ(
      GlossaryDocumentLines(document, rows),
      (Lines{"\xEF\xBB\xBF# my words", "house\tхижа\tnoun\tfem\r", "", "a line without a tab",
             "city\tградче", "tree\tдърво\tnoun\tplural", "alarm clock\tбудилник\tnoun\tmasc"}));
  // Nothing changed: the file comes back byte for byte.
  EXPECT_EQ(GlossaryDocumentLines(document, document.rows), kFile);
}

TEST(GlossaryDocument, ARowIsCheckedAsTheLineItWouldBe) {
  struct Case {
    GlossaryRow row;
    bool good;
    GlossaryFault fault;
  };
  // The fault of a good row is only a placeholder, since the loop compares faults just for rows
  // that are refused.
  const Case cases[] = {
      {{u"bat", u"бухалка", "noun", "fem", 0}, true, {}},
      {{u"bat", u"", "", "", 0}, false, GlossaryFault::kNoTarget},
      {{u"", u"бухалка", "", "", 0}, false, GlossaryFault::kNoTarget},
      {{u"bat мишка", u"x", "", "", 0}, false, GlossaryFault::kMixedScript},
      {{u"bat", u"бухалка", "", "fem", 0}, true, {}},  // a gender alone is a noun's
      {{u"#bat", u"бухалка", "", "", 0}, false, GlossaryFault::kNoTarget},  // reads as a comment
  };
  for (const Case& c : cases) {
    GlossaryProblem problem;
    EXPECT_EQ(CheckGlossaryRow(c.row, problem), c.good) << GlossaryRowLine(c.row);
    if (!c.good) {
      EXPECT_EQ(problem.fault, c.fault) << GlossaryRowLine(c.row);
    }
  }
}

TEST(GlossaryLines, PutReplacesTheTermInPlaceAndRemoveTakesItOut) {
  Lines lines = {"# mine", "Bat\tприлеп", "bad line", "city\tград", "bat\tпалка"};
  // Terms match without regard to letter case, so "BAT" meets both "Bat" and "bat". The first
  // match is replaced where it stands and the later one is dropped: five lines become four.
  PutGlossaryLine(lines, "BAT\tбухалка\tnoun");
  EXPECT_EQ(lines, (Lines{"# mine", "BAT\tбухалка\tnoun", "bad line", "city\tград"}));
  PutGlossaryLine(lines, "tree\tдърво");
  EXPECT_EQ(lines.back(), "tree\tдърво");
  // The term is trimmed and compared without case, and the result is the number of lines taken
  // out. The second call finds nothing left and returns 0.
  EXPECT_EQ(RemoveGlossaryLines(lines, u"  City "), 1u);
  EXPECT_EQ(RemoveGlossaryLines(lines, u"city"), 0u);
  // An empty term matches no line, not even "bad line", which has no term of its own.
  EXPECT_EQ(RemoveGlossaryLines(lines, u""), 0u);
  EXPECT_EQ(lines, (Lines{"# mine", "BAT\tбухалка\tnoun", "bad line", "tree\tдърво"}));
}

TEST(GlossaryFile, WrittenWholeThroughALinkWithItsPermissionsOrNotAtAll) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "words" / "glossary.tsv";
  EXPECT_TRUE(ReadGlossaryFile(file.string()).empty());         // none yet
  WriteGlossaryFile(file.string(), {"bat\tбухалка", "# end"});  // its folder is made
  EXPECT_EQ(Contents(file), "bat\tбухалка\n# end\n");
  EXPECT_EQ(ReadGlossaryFile(file.string()), (Lines{"bat\tбухалка", "# end"}));

  ::chmod(file.c_str(), 0600);
  // The write goes through the link to show that the file behind it is replaced while the link
  // itself survives, and that the new file keeps the mode 0600 set just before.
  const fs::path link = dir.path() / "link.tsv";
  fs::create_symlink(file, link);
  WriteGlossaryFile(link.string(), {"city\tград"});
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(file), "city\tград\n");
  // The mask keeps only the read, write and execute bits of owner, group and others.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A folder in the way of the file: nothing is replaced and no temporary file stays behind.
  const fs::path blocked = dir.path() / "blocked";
  // The inner folder makes `blocked` a directory that is not empty, which a file cannot be renamed
  // over.
  fs::create_directories(blocked / "inside");
  EXPECT_THROW(WriteGlossaryFile(blocked.string(), {"x\ty"}), Error);
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos);
  }
}

// lexmira-cli glossary, as the user runs it, on a file with a comment and a line it cannot read.
std::string RunGlossaryCommand(const std::string& arguments, int& exitCode) {
  // The arguments go through a shell, which splits them at spaces. Error output is merged into the
  // same pipe so that the tests can search the messages too.
  const std::string command =
      std::string(LEXMIRA_BIN_DIR) + "/lexmira-cli glossary " + arguments + " 2>&1";
  FILE* out = popen(command.c_str(), "r");
  std::string text;
  char buffer[512];
  // The buffer is not terminated, so the count from fread decides how much is appended. If popen
  // failed, the loop is skipped and the text stays empty.
  for (std::size_t n; out != nullptr && (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
    text.append(buffer, n);
  }
  const int status = out != nullptr ? pclose(out) : -1;
  // A command that could not be started or did not exit normally gives -1, which no real exit code
  // equals.
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return text;
}

TEST(GlossaryCommand, AddsReplacesAndRemovesKeepingTheOtherLines) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "glossary.tsv";
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the command opens it.
  std::ofstream(file, std::ios::binary) << "# mine\nbat\tприлеп\nno tab here\n";
  const std::string at = " --file " + file.string();
  int code = -1;
  RunGlossaryCommand("add bat бухалка noun fem" + at, code);
  EXPECT_EQ(code, 0);
  RunGlossaryCommand("add city град" + at, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Contents(file), "# mine\nbat\tбухалка\tnoun\tfem\nno tab here\ncity\tград\n");
  // "plural" is not a gender, so the entry is refused; the later comparison of the whole file
  // shows that no "tree" line was written.
  const std::string refused = RunGlossaryCommand("add tree дърво noun plural" + at, code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(refused.find("unknown gender"), std::string::npos) << refused;
  RunGlossaryCommand("remove BAT" + at, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Contents(file), "# mine\nno tab here\ncity\tград\n");
  // The entry went with the previous command, and removing a term that is not there is reported as
  // a failure.
  RunGlossaryCommand("remove bat" + at, code);
  EXPECT_EQ(code, 1);
  const std::string listed = RunGlossaryCommand("list" + at, code);
  EXPECT_EQ(code, 1);  // the line it cannot read is reported
  EXPECT_NE(listed.find("city\tград\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find(":2: "), std::string::npos) << listed;
}

}  // namespace
}  // namespace lexmira
