// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The "Преведи" button in LibreOffice Writer comes with our extension (built into the program
// directory as kWordExtension): a toolbar button that runs TranslateMacro, and the start-up
// setting that makes Writer accept our UNO connections. unopkg installs it into the user's
// LibreOffice profile; installing it again replaces it, so there is never a second button.

#include <string>

namespace lexmira {

inline constexpr char kWordExtension[] = "lexmira-writer.oxt";

struct WordButtonResult {
  bool installed = false;
  std::string output;  // what unopkg said, for the log
};

// Installs the extension from programDir. profile: a LibreOffice user installation directory
// other than the user's own (for tests); empty: the user's own. Never throws.
WordButtonResult InstallWordButton(const std::string& programDir, const std::string& profile = {});

// At start-up: installs the extension into the user's own profile unless it is there already.
// Quiet: where LibreOffice is missing, or unopkg refuses, nothing happens.
void InstallWordButtonOnce(const std::string& programDir);

}  // namespace lexmira
