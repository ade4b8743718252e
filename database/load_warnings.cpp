// SPDX-License-Identifier: GPL-3.0-or-later

#include "load_warnings.h"

#include <cstdio>
#include <mutex>

namespace lexmira {

namespace {
std::mutex warningsLock;
std::vector<std::string> warnings;
}  // namespace

void WarnDataFile(const std::string& message) {
  std::fprintf(stderr, "lexmira: warning: %s\n", message.c_str());
  std::fflush(stderr);
  std::lock_guard lock(warningsLock);
  constexpr std::size_t kKept = 256;  // a log line each; more says nothing new
  if (warnings.size() < kKept) warnings.push_back(message);
}

std::vector<std::string> TakeLoadWarnings() {
  std::lock_guard lock(warningsLock);
  std::vector<std::string> taken;
  taken.swap(warnings);
  return taken;
}

}  // namespace lexmira
