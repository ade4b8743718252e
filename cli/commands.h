// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One function per lexmira-cli command, each in its own source file. argv[0] is the command name.

namespace lexmira::cli {

int RunHelp(int argc, char** argv);
int RunFilters(int argc, char** argv);
int RunServe(int argc, char** argv);
int RunTranslate(int argc, char** argv);
int RunLookup(int argc, char** argv);
int RunGlossary(int argc, char** argv);

}  // namespace lexmira::cli
