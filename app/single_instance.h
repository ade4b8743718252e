// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One running copy per user. The first copy holds an exclusive lock on a per-user lock file for
// its whole life; a second copy finds the lock taken and ends at once, silently, before it opens
// any window. The kernel drops the lock when the holder ends however it ends, so a crashed copy
// never blocks the next start. When the lock file cannot be made at all, the program runs anyway.

#include <string>
#include <string_view>

namespace lexmira {

// The lock's name for the desktop program.
inline constexpr std::string_view kInstanceLockName = "Lexmira2";

// The folder of the user's settings (made when missing): the same for every session of the user,
// whatever its runtime directory.
std::string DefaultLockDirectory();

class SingleInstanceGuard {
 public:
  explicit SingleInstanceGuard(std::string_view name = kInstanceLockName,
                               const std::string& directory = DefaultLockDirectory());
  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // True when another process (or another guard) of this user holds the lock.
  bool AlreadyRunning() const { return alreadyRunning_; }
  const std::string& LockPath() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool alreadyRunning_ = false;
};

}  // namespace lexmira
