// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-cli translate: what reaches the disk and the exit status when writing or reading goes
// wrong.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/datac/compiler.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;

// Runs the real lexmira-cli binary through the shell and judges it by its exit status, its
// standard error and the files it leaves. The data set is compiled once for the whole suite into a
// shared directory that the tests only read. Each test has a working directory of its own, where
// In writes the input and Translate catches standard error. The last test needs a damaged data
// set, so it builds its own and calls the shell directly.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is closed on return, so the bytes are in the file before a command is started on it.
// Earlier content is replaced.
void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

struct CliRun {
  // Real exit statuses run from 0 to 255, so -1 can only mean that the shell did not exit
  // normally.
  int status = -1;
  std::string err;
};

class TranslateCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A static pointer rather than a fixture member, since a new fixture object is made for each
    // test while the compiled set has to outlast them all.
    data_ = new testing::TempDir;
    datac::DataSet set;
    datac::CompileDataSet(LEXMIRA_TRANSLATION_DATA_DIR, set);
    set.Write(data_->dir());
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }

  // Runs "lexmira-cli translate --data <set> " + args through the shell, standard error caught.
  CliRun Translate(const std::string& args, const std::string& shellPrefix = "") {
    const fs::path err = work_.path() / "stderr.txt";
    const std::string command = shellPrefix + std::string(LEXMIRA_BIN_DIR) +
                                "/lexmira-cli translate --data " + data_->dir() + " " + args +
                                " 2>" + err.string();
    CliRun run;
    // The whole command sits inside single quotes, so neither the arguments nor the prefix may
    // contain one. The prefix runs in the same shell as the program, which lets a limit or trap
    // set there apply to it.
    const int status = std::system(("sh -c '" + command + "'").c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadAll(err);
    return run;
  }

  fs::path In(const std::string& text, const std::string& name = "in.txt") {
    const fs::path path = work_.path() / name;
    WriteAll(path, text);
    return path;
  }

  static testing::TempDir* data_;
  testing::TempDir work_;
};

testing::TempDir* TranslateCommand::data_ = nullptr;

TEST_F(TranslateCommand, WritesTheFileWholeAndLeavesNoTemporaryFile) {
  const fs::path in = In("the house\n");
  const fs::path out = work_.path() / "out.txt";
  WriteAll(out, "an earlier translation\n");
  // Read and write for the owner and read for the group: a particular mode that the replacement
  // has to carry over from the old file.
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const CliRun run = Translate(in.string() + " -o " + out.string());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string result = ReadAll(out);
  EXPECT_NE(result, "an earlier translation\n");
  EXPECT_FALSE(result.empty());
  // Replaced with its own mode, and nothing else left in the folder.
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(work_.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "in.txt" && name != "out.txt" && name != "stderr.txt") ADD_FAILURE() << name;
    ++files;
  }
  // The input, the output and the caught standard error. A leftover temporary file would raise the
  // count and also be named by the loop.
  EXPECT_EQ(files, 3u);

  // A new file, and a file reached through a link, which stays a link.
  const fs::path fresh = work_.path() / "new.txt";
  ASSERT_EQ(Translate(in.string() + " -o " + fresh.string()).status, 0);
  EXPECT_EQ(ReadAll(fresh), result);
  const fs::path link = work_.path() / "link.txt";
  fs::create_symlink(out, link);
  // Written to the link's target, so the final check can pass only if the translation went through
  // the link and replaced this text.
  WriteAll(out, "stale\n");
  ASSERT_EQ(Translate(in.string() + " -o " + link.string()).status, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(out), result);
}

TEST_F(TranslateCommand, AFailedWriteIsAnErrorAndKeepsTheEarlierFile) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "the house\n";  // several kilobytes of translation
  const fs::path in = In(text);
  const fs::path out = work_.path() / "out.txt";
  WriteAll(out, "an earlier translation\n");
  // A file size limit of one block stands in for a full disk.
  const CliRun full =
      Translate(in.string() + " -o " + out.string(), "trap \"\" XFSZ; ulimit -f 1; ");
  // Ignoring XFSZ is inherited by the program, so passing the size limit makes its write fail with
  // an error it can report; otherwise the signal would kill it first.
  EXPECT_NE(full.status, 0);
  EXPECT_NE(full.err.find("cannot write " + out.string()), std::string::npos) << full.err;
  EXPECT_EQ(ReadAll(out), "an earlier translation\n");

  // Every write to this device fails as if the disk were full.
  const CliRun device = Translate(in.string() + " -o /dev/full");
  EXPECT_NE(device.status, 0);
  EXPECT_NE(device.err.find("/dev/full"), std::string::npos) << device.err;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));  // written to, never replaced

  // Here the shell opens the device, so the program has no file name to give and must speak of
  // standard output.
  const CliRun stdoutFull = Translate(in.string() + " >/dev/full");
  EXPECT_NE(stdoutFull.status, 0);
  EXPECT_NE(stdoutFull.err.find("standard output"), std::string::npos) << stdoutFull.err;
}

TEST_F(TranslateCommand, ANulByteIsRefusedNamingItsOffset) {
  // The explicit length keeps the text from ending at the NUL. The first line takes 10 bytes and
  // "the" 3 more, which puts the NUL at offset 13; 7 bytes follow it, 21 in all.
  const fs::path in = In(std::string("the house\nthe\0 house\n", 21));
  const CliRun file = Translate(in.string());
  EXPECT_EQ(file.status, 1);
  EXPECT_NE(file.err.find("NUL byte at offset 13"), std::string::npos) << file.err;
  const CliRun piped = Translate("< " + in.string());
  EXPECT_EQ(piped.status, 1);
  EXPECT_NE(piped.err.find("the input holds a NUL byte at offset 13"), std::string::npos)
      << piped.err;
}

TEST_F(TranslateCommand, ADocumentTooLargeForAFilterIsRefusedWithItsSize) {
  const fs::path in = work_.path() / "big.txt";
  { std::ofstream(in, std::ios::binary); }
  // One byte above the limit, 67108865, so the exact size in the message can be checked along with
  // the limit.
  fs::resize_file(in, (std::uintmax_t{64} << 20) + 1);  // sparse: costs no disk
  const CliRun run = Translate("--filter txt " + in.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(std::to_string((std::uintmax_t{64} << 20) + 1) + " bytes"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("at most 64 MiB"), std::string::npos) << run.err;
}

TEST_F(TranslateCommand, ATokenTheEngineFailsOnGivesANonZeroStatus) {
  // A data set that loads but whose inflexion details are missing: every inflected form fails
  // inside the translation, which still comes out whole, error pieces and all.
  testing::TempDir broken;
  datac::DataSet set;
  datac::CompileDataSet(LEXMIRA_TRANSLATION_DATA_DIR, set);
  // Emptied only in this private copy; the suite's shared set stays whole for the other tests.
  set.SetContent("DATA\\INFLDETS.DAT", "");
  set.Write(broken.dir());
  const fs::path in = In("the houses\n");
  const fs::path out = work_.path() / "out.txt";
  const std::string command = std::string(LEXMIRA_BIN_DIR) + "/lexmira-cli translate --data " +
                              broken.dir() + " " + in.string() + " -o " + out.string() + " 2>" +
                              (work_.path() / "err.txt").string();
  // Run directly because Translate always passes the shared data set.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadAll(out).find("!!! Not Translated"), std::string::npos) << ReadAll(out);
  EXPECT_NE(ReadAll(work_.path() / "err.txt").find("could not be translated"), std::string::npos);
  // The same words in the user's own text are no failure.
  const CliRun quoted = Translate(In("!!! Not Translated !!!\n").string() + " -o " + out.string());
  // The status therefore has to come from what failed during translation, not from finding the
  // marker words in the output.
  EXPECT_EQ(quoted.status, 0) << quoted.err;
}

}  // namespace
}  // namespace lexmira
