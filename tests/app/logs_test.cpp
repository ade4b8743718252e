// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/logs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "tests/support/temp_dir.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;

// Drives the log writer through its whole life, then compares the bytes it left on disk. Each test
// runs on its own temporary folder: the fixture sets the switches and resolves the folder, and the
// test opens the logs, writes and closes them, in that order. Messages meant for the user are
// collected in a vector instead of being displayed, so a test can also check that nothing was
// reported.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogsTest : public ::testing::Test {
 protected:
  void Configure(LogSwitches switches) {
    logs_.Configure(switches, [this](const std::u16string& message) { shown_.push_back(message); });
    logs_.ResolveLogDirectory(kConfiguredLogDirectory, dir_.dir());
  }
  fs::path LogFile(std::string_view name) const { return dir_.path() / "Log" / name; }

  testing::TempDir dir_;
  LogFiles logs_;
  std::vector<std::u16string> shown_;
};

TEST_F(LogsTest, SwitchedOffLogsCreateNothing) {
  Configure(LogSwitches{});
  logs_.OpenLogs();
  logs_.WriteLog(u"line", true);
  logs_.WriteLog(u"line", false);
  logs_.CloseLogs();
  EXPECT_FALSE(fs::exists(dir_.path() / "Log"));
  EXPECT_TRUE(shown_.empty());
}

TEST_F(LogsTest, LinesAreCodePage1251EndedByCrLf) {
  Configure(LogSwitches{true, true});
  logs_.OpenLogs();
  logs_.WriteLog(u"Превод", false);
  logs_.WriteLog(u"kept as it is\n", false);
  logs_.WriteLog(u"", false);  // ignored
  logs_.WriteLog(u"debug only", true);
  logs_.CloseLogs();
  logs_.WriteLog(u"after closing", false);  // the file is closed: nothing happens

  const std::string event = Contents(LogFile("LX.LOG"));
  const std::string start = WideToCp1251(u"Дневникът за събития стартиран на ");
  const std::string close = WideToCp1251(u"Дневникът за събития затворен на ");
  ASSERT_EQ(event.rfind(start, 0), 0u);
  const std::size_t body = event.find("\r\n") + 2;
  // Traced from the second line on: the first text gains CR LF, the second already ends in a line
  // feed and gets nothing more, the empty one leaves no trace, and the closing line follows
  // directly.
  const std::string lines = WideToCp1251(u"Превод") + "\r\nkept as it is\n" + close;
  EXPECT_EQ(event.substr(body, lines.size()), lines);
  EXPECT_TRUE(event.ends_with("\r\n"));
  EXPECT_EQ(event.find("debug only"), std::string::npos);
  EXPECT_EQ(event.find("after closing"), std::string::npos);

  const std::string debug = Contents(LogFile("LXDEBUG.LOG"));
  EXPECT_EQ(debug.rfind(WideToCp1251(u"Системния дневник за събития стартиран на "), 0), 0u);
  EXPECT_NE(debug.find("debug only\r\n"), std::string::npos);
  EXPECT_NE(debug.find(WideToCp1251(u"Системния дневник за събития затворен на ")),
            std::string::npos);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(LogsTest, ALogNeverGrowsPastItsLimit) {
  Configure(LogSwitches{false, true});
  logs_.OpenLogs();
  // 250 such lines make 250,000 bytes, enough to cross the limit at least once.
  const std::u16string line(998, u'x');  // 1000 bytes with CR LF
  std::uintmax_t largest = 0;
  std::uintmax_t previous = 0;
  bool restarted = false;
  for (int i = 0; i < 250; ++i) {
    logs_.WriteLog(line, false);
    // The size is read while the log is still open, so each line has to reach the file before
    // WriteLog returns.
    const std::uintmax_t size = fs::file_size(LogFile("LX.LOG"));
    if (size < previous) {
      // Exactly 1000 bytes also means that the restarted file gets no heading of its own.
      restarted = true;
      // The line that would have crossed the limit starts the new file.
      EXPECT_EQ(size, 1000u);
    }
    previous = size;
    largest = std::max(largest, size);
  }
  logs_.CloseLogs();
  EXPECT_TRUE(restarted);
  EXPECT_LE(largest, static_cast<std::uintmax_t>(LogSizeLimit));
}

TEST_F(LogsTest, AFolderThatCannotBeMadeIsShownAndWritingGoesOn) {
  // A plain file stands where a parent folder is needed, so creating a folder below it fails
  // whatever rights the user has.
  std::ofstream(dir_.path() / "file") << "not a folder";
  logs_.Configure(LogSwitches{true, true},
                  [this](const std::u16string& message) { shown_.push_back(message); });
  logs_.ResolveLogDirectory((dir_.path() / "file" / "Log").string(), "/unused/");
  logs_.OpenLogs();
  logs_.WriteLog(u"line", false);
  logs_.CloseLogs();
  const std::u16string expected =
      u"Не може да бъде създадена директория \"" + Utf8ToWide(dir_.dir()) + u"file/Log/\".";
  ASSERT_FALSE(shown_.empty());
  // Just the first message is compared; later ones may follow. The folder is given without a final
  // slash and reported with one.
  EXPECT_EQ(shown_.front(), expected);
}

TEST_F(LogsTest, AProgramDirectoryItCannotWriteLogsBelowTheUsersStateFolder) {
  testing::TempDir state;
  // A program directory the user may not write into; a missing one shows it even to root.
  const fs::path program = dir_.path() / "usr" / "bin";
  const char* saved = std::getenv("XDG_STATE_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
  // pointer serves just to tell an unset variable from an empty one.
  const std::string before = saved != nullptr ? saved : "";
  setenv("XDG_STATE_HOME", state.dir().c_str(), 1);
  logs_.Configure(LogSwitches{false, true}, {});
  logs_.ResolveLogDirectory(kConfiguredLogDirectory, program.string() + "/");
  logs_.OpenLogs();
  logs_.WriteLog(u"line", false);
  logs_.CloseLogs();
  // The environment belongs to the whole process, so it is put back before the checks and later
  // tests see it unchanged.
  if (saved != nullptr)
    setenv("XDG_STATE_HOME", before.c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(logs_.LogDirectory(), (state.path() / "lexmira" / "Log").string() + "/");
  EXPECT_NE(Contents(state.path() / "lexmira" / "Log" / kEventLogFile).find("line\r\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(program / "Log"));

  // A program directory it may write keeps its own Log/.
  logs_.ResolveLogDirectory(kConfiguredLogDirectory, dir_.dir());
  EXPECT_EQ(logs_.LogDirectory(), dir_.dir() + "Log/");
}

}  // namespace
}  // namespace lexmira
