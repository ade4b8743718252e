// SPDX-License-Identifier: GPL-3.0-or-later
// Every file of the built data set, damaged four ways (cut to half, emptied, a byte added, one
// bit flipped), under the real command line: no crash, no hang, bounded memory, and either an
// error naming the file or, for a file the program can do without, a warning naming it and a
// translation.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "database/file_set.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/data_set.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;

const fs::path kBuiltData = fs::path(LEXMIRA_BIN_DIR) / "DATA";
// Generous: a sound start-up takes well under a second; only a hang comes near.
constexpr int kTimeoutSeconds = 120;
// Address space for one run, in KiB; a sound run needs a tenth of it.
constexpr long kMemoryLimitKiB = 4L << 20;

// The files start-up can do without: rule conditions, relations, context data.
const std::set<std::string> kOptional = {
    "PHRCNDS.DAT", "PHRBSCND.DAT", "RELS.DAT",    "EXTRELS.DAT", "EXTRBYAB.DAT", "CDHash.dat",
    "CDHead.dat",  "CDData.dat",   "RCDHash.dat", "RCDHead.dat", "RCDData.dat"};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

class DamagedFile : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DamagedFile, StopsWithItsNameOrWarnsAndTranslates) {
  if (!fs::exists(kBuiltData / "MANIFEST.TXT")) GTEST_SKIP() << "no built data set";
  const std::string name = datac::FileNameInDataDir(kDataFiles[GetParam()].name);
  const std::string good = ReadAll(kBuiltData / name);
  const bool optional = kOptional.count(name) > 0;

  struct Damage {
    const char* how;
    std::string bytes;
  };
  std::vector<Damage> damages = {{"cut to half", good.substr(0, good.size() / 2)},
                                 {"emptied", ""},
                                 {"one byte added", good + '\x01'}};
  if (!good.empty()) {
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x08;
    damages.push_back({"one bit flipped", flipped});
  }
  for (const Damage& damage : damages) {
    if (damage.bytes == good) continue;  // an empty file cannot be cut or emptied
    SCOPED_TRACE(name + " " + damage.how);
    testing::TempDir program;
    const fs::path data = program.path() / "DATA";
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(kBuiltData)) {
      const fs::path to = data / entry.path().filename();
      if (entry.path().filename() == name) {
        std::ofstream(to, std::ios::binary) << damage.bytes;
      } else {
        fs::create_hard_link(entry.path(), to);  // the sound files are never written
      }
    }
    const fs::path in = program.path() / "in.txt", out = program.path() / "out.txt",
                   err = program.path() / "err.txt";
    std::ofstream(in) << "The old house is big and the weather is fine.\n";
    std::string command = "timeout -s KILL " + std::to_string(kTimeoutSeconds) + " " +
                          LEXMIRA_BIN_DIR + "/lexmira-cli translate --data " + program.dir() +
                          " <" + in.string() + " >" + out.string() + " 2>" + err.string();
    if (!Sanitized()) command = "ulimit -v " + std::to_string(kMemoryLimitKiB) + "; " + command;
    const int status = std::system(("sh -c '" + command + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    const std::string messages = ReadAll(err);
    ASSERT_LT(code, 128) << "crashed, hung or ran out of memory: " << messages;
    EXPECT_NE(messages.find(name), std::string::npos) << messages;
    if (optional) {
      EXPECT_EQ(code, 0) << messages;
      EXPECT_NE(messages.find("warning"), std::string::npos) << messages;
      EXPECT_FALSE(ReadAll(out).empty());
    } else {
      EXPECT_EQ(code, 1) << messages;
      EXPECT_TRUE(ReadAll(out).empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, DamagedFile,
                         ::testing::Range<std::size_t>(0, kDataFiles.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string n = datac::FileNameInDataDir(kDataFiles[info.param].name);
                           for (char& c : n) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace lexmira
