// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/word/word_button.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

// Installs the Writer extension by running unopkg as a child process and capturing what it prints.
// InstallWordButtonOnce first looks for an existing copy in the profile cache and for the package
// itself, then calls InstallWordButton, which blocks until unopkg has ended. The child inherits
// this environment.
extern char** environ;

namespace lexmira {

namespace {

constexpr char kUnopkg[] = "unopkg";

// Whether unopkg has put our extension into the user's profile: it keeps a copy of every package
// it installs below the profile's uno_packages cache.
bool InstalledInUserProfile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path base;
  if (config != nullptr && *config != '\0') {
    base = config;
  } else if (home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return false;
  }
  const std::filesystem::path cache = base / "libreoffice/4/user/uno_packages/cache/uno_packages";
  std::error_code ec;
  // A missing cache directory sets ec, so the loop never starts and the answer is false.
  for (std::filesystem::directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec))
    if (std::filesystem::exists(it->path() / kWordExtension, ec)) return true;
  return false;
}

}  // namespace

void InstallWordButtonOnce(const std::string& programDir) {
  if (InstalledInUserProfile()) return;
  std::error_code ec;
  if (!std::filesystem::exists(programDir + kWordExtension, ec)) return;
  InstallWordButton(programDir);
}

WordButtonResult InstallWordButton(const std::string& programDir, const std::string& profile) {
  WordButtonResult result;
  // No separator is added between the two parts, so programDir must end in a slash.
  std::vector<std::string> arguments = {kUnopkg, "add", "--force", "--suppress-license",
                                        programDir + kWordExtension};
  if (!profile.empty()) arguments.push_back("-env:UserInstallation=file://" + profile);
  std::vector<char*> argv;
  // argv points into the strings of arguments, which must not change or go away before the spawn.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // With empty input, a question from unopkg reads end of file instead of waiting for an answer.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, kUnopkg, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds the write end open, the read loop below would never see end of file.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    result.output = "unopkg cannot be started (is LibreOffice installed?)";
    return result;
  }
  std::array<char, 4096> buffer;
  ssize_t n;
  // Reads to the end before waiting: a child blocked on a full pipe would never exit.
  while ((n = read(out[0], buffer.data(), buffer.size())) > 0)
    result.output.append(buffer.data(), static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  // A child killed by a signal counts as not installed.
  result.installed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

}  // namespace lexmira
