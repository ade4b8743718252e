// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A LibreOffice Writer of the test's own: headless, with a fresh user profile in a temporary
// directory, accepting UNO connections on a pipe named after the test process, and ended with
// everything it started when the test is over. Documents are built and read back by
// writer_doc.py through Debian's python3-uno.

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>

#include "integration/word/word_button.h"
#include "integration/word/word_processor.h"
#include "tests/support/temp_dir.h"

namespace lexmira::testing {

inline constexpr char kDebianPython[] = "/usr/bin/python3";
inline constexpr char kOffice[] = "/usr/lib/libreoffice/program/soffice";
// unopkg refuses to work for root; a test run as root installs as this user.
inline constexpr uid_t kNobody = 65534;

class HeadlessWriter {
 public:
  enum Setup { kOwnPipe, kWithOurExtension };

  // kOwnPipe: Writer accepts on a pipe of the test's own. kWithOurExtension: our extension is
  // installed into the fresh profile twice, as a user would, and Writer accepts where it says.
  explicit HeadlessWriter(Setup setup = kOwnPipe)
      : pipe_(setup == kOwnPipe ? "lexmira_test_" + std::to_string(getpid()) : kWriterPipe) {
    for (const char* tool : {kDebianPython, kOffice})
      if (access(tool, X_OK) != 0)
        throw std::runtime_error(std::string(tool) + " is missing (scripts/packages.txt)");
    if (setup == kWithOurExtension) {
      for (int i = 0; i < 2; ++i)
        if (!InstallExtension()) throw std::runtime_error("the extension was not installed");
    }
    const std::string profile = "-env:UserInstallation=file://" + dir_.dir() + "profile";
    const std::string accept =
        setup == kOwnPipe ? "--accept=pipe,name=" + pipe_ + ";urp;" : "--nologo";
    office_ = fork();
    if (office_ == 0) {
      setpgid(0, 0);
      std::freopen("/dev/null", "w", stdout);
      std::freopen((dir_.dir() + "office.log").c_str(), "w", stderr);
      execl(kOffice, kOffice, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
            "--nolockcheck", profile.c_str(), accept.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (office_ < 0) throw std::runtime_error("cannot start the office");
    setpgid(office_, office_);
    // Should this process end without its destructors (an abort), a watchdog takes the office
    // down with it: it waits for the end of a pipe only this process writes to.
    int lifeline[2];
    if (pipe(lifeline) != 0) throw std::runtime_error("no pipe for the watchdog");
    watchdog_ = fork();
    if (watchdog_ == 0) {
      close(lifeline[1]);
      char byte;
      while (read(lifeline[0], &byte, 1) > 0) {
      }
      kill(-office_, SIGKILL);
      _exit(0);
    }
    close(lifeline[0]);
    lifeline_ = lifeline[1];
  }

  ~HeadlessWriter() {
    Python("quit", "", nullptr);
    for (int i = 0; i < 50 && waitpid(office_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(-office_, SIGKILL);
    waitpid(office_, nullptr, 0);
    close(lifeline_);
    waitpid(watchdog_, nullptr, 0);
  }

  HeadlessWriter(const HeadlessWriter&) = delete;
  HeadlessWriter& operator=(const HeadlessWriter&) = delete;

  const std::string& Pipe() const { return pipe_; }

  // A new document from a writer_doc.py description, with its selection made.
  void Build(const nlohmann::json& description) {
    const std::string file = dir_.dir() + "document.json";
    std::ofstream(file) << description.dump();
    if (Python("build", file, nullptr) != 0) throw std::runtime_error("writer_doc.py build failed");
  }

  // The titles of every add-on toolbar button of the profile.
  nlohmann::json Buttons() {
    std::string out;
    if (Python("buttons", "", &out) != 0) throw std::runtime_error("writer_doc.py buttons failed");
    return nlohmann::json::parse(out);
  }

  // Presses "Преведи", as far as a headless Writer can: its macro runs.
  void RunMacro() {
    if (Python("macro", "", nullptr) != 0) throw std::runtime_error("writer_doc.py macro failed");
  }

  // The current document, paragraph by paragraph, each a list of its text portions.
  nlohmann::json Dump() {
    std::string out;
    if (Python("dump", "", &out) != 0) throw std::runtime_error("writer_doc.py dump failed");
    return nlohmann::json::parse(out);
  }

 private:
  bool InstallExtension() {
    const std::string profile = dir_.dir() + "profile";
    if (geteuid() != 0) return InstallWordButton(LEXMIRA_BIN_DIR "/", profile).installed;
    const std::string home = dir_.dir() + "home";
    std::filesystem::create_directories(profile);
    std::filesystem::create_directories(home);
    if (chown(profile.c_str(), kNobody, kNobody) != 0 || chown(home.c_str(), kNobody, kNobody) != 0)
      return false;
    const pid_t child = fork();
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
          setresuid(kNobody, kNobody, kNobody) != 0)
        _exit(2);
      setenv("HOME", home.c_str(), 1);
      _exit(InstallWordButton(LEXMIRA_BIN_DIR "/", profile).installed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  int Python(const std::string& command, const std::string& argument, std::string* out) {
    std::string line = std::string(kDebianPython) + " " + LEXMIRA_WORD_TEST_DIR "/writer_doc.py " +
                       command + " " + pipe_;
    if (!argument.empty()) line += " '" + argument + "'";
    FILE* p = popen(line.c_str(), "r");
    if (p == nullptr) return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
      if (out != nullptr) out->append(buffer, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir dir_;
  std::string pipe_;
  pid_t office_ = -1;
  pid_t watchdog_ = -1;
  int lifeline_ = -1;
};

}  // namespace lexmira::testing
