// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Problems with optional data files (the rule conditions, the relations, the context data): the
// program goes on without them, but says so. Each warning goes to standard error at once and is
// kept, so that the desktop program can also write it to its log once the log is open.

#include <string>
#include <vector>

namespace lexmira {

void WarnDataFile(const std::string& message);
// The warnings given since the last call, oldest first; the list is emptied.
std::vector<std::string> TakeLoadWarnings();

}  // namespace lexmira
