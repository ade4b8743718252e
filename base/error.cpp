// SPDX-License-Identifier: GPL-3.0-or-later

#include "error.h"

#include <exception>

namespace lexmira {

// Rethrows the exception in flight to read its message, so calling either function with none in
// flight terminates the program.
std::string CurrentExceptionMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

void RethrowWithPrefix(const std::string& prefix) { throw Error(prefix + CurrentExceptionMessage()); }

}  // namespace lexmira
