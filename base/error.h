// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Errors are exceptions carrying a message (UTF-8). An operation that catches one re-raises it
// with its own name in front ("GetWordMeanings:" …); the prefixes are behaviour, not decoration.

#include <stdexcept>
#include <string>

namespace lexmira {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The message of whatever is in flight, for the catch (...) sites that re-raise or report.
std::string CurrentExceptionMessage();

// Re-raises the exception in flight as an Error whose message is prefix + its message.
// Call only from inside a catch block.
[[noreturn]] void RethrowWithPrefix(const std::string& prefix);

}  // namespace lexmira
