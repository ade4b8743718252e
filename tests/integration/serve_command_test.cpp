// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-cli serve as a user meets it: arguments checked before anything starts, and a clear
// refusal when there is no data set to translate with.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace lexmira {
namespace {

// Runs the built command-line program as a child process and compares its exit code and text with
// what a user should see. Both tests go through RunCli, which starts the program in a shell,
// gathers everything it prints and waits for it to end. Accepted arguments with an absent data
// directory must end in code 1, rejected arguments in code 2.
struct CliRun {
  int code = -1;
  std::string output;
};

CliRun RunCli(const std::string& arguments) {
  // The shell splits the arguments into words, and 2>&1 folds error messages into the one stream
  // popen can read.
  const std::string command = std::string(LEXMIRA_BIN_DIR) + "/lexmira-cli " + arguments + " 2>&1";
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = pclose(pipe);
  // A child killed by a signal has no exit code, so code stays -1, which matches no expected
  // value.
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  return run;
}

TEST(ServeCommandTest, RefusesBadArgumentsAndAMissingDataSet) {
  struct Case {
    std::string arguments;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"serve --data /nonexistent", 1, "lexmira-cli serve: no data set in /nonexistent"},
      {"serve --port 4400 --to en --data /nonexistent", 1, "no data set in /nonexistent"},
      {"serve --complexity 99", 2, "--complexity takes a number from 2 to 20"},
      {"serve --port 0", 2, "the port must be a number from 1 to 65535"},
      {"serve --port 65536", 2, "the port must be a number from 1 to 65535"},
      {"serve --port 12ab", 2, "the port must be a number from 1 to 65535"},
      {"serve --port", 2, "--port needs a value"},
      {"serve --to de", 2, "--to takes bg or en"},
      {"serve --verbose", 2, "unknown option \"--verbose\""},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.code, c.code) << c.arguments << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
  }
}

TEST(ServeCommandTest, IsListedInTheHelp) {
  const CliRun run = RunCli("help");
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.output.find("serve [--port N] [--to bg|en]"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace lexmira
