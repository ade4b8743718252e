// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-cli: the translator from the command line. Each command is one entry of the table.
// --help and --version answer on standard output and exit 0, as GNU programs do; a usage error
// exits 2, a failed command 1.

#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace lexmira::cli {
namespace {

// Picks the command named by the first argument and hands it the rest of the command line. One
// table drives the dispatch, the list in the general help and the usage shown for a single
// command, so a new entry appears in all three. The general help and version options are handled
// before the table is searched, and a name found nowhere in it is a usage error.
struct Command {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};

// The help lists commands in this order. Names must be unique, since the search stops at the first
// match.
constexpr Command kCommands[] = {
    {"translate",
     "translate [--to bg|en] [--data DIR] [--glossary FILE] [--filter NAME]\n"
     "            [--encoding utf-8|cp1251|utf-16] [--jobs N] [-o FILE] [FILE|-]\n"
     "                            translate a text or a document (standard input by default)",
     RunTranslate},
    {"lookup",
     "lookup [--ui en|bg] [--to bg|en] [--data DIR] TEXT\n"
     "                            the dictionary card of a word or collocation",
     RunLookup},
    {"serve",
     "serve [--port N] [--to bg|en] [--data DIR]\n"
     "                            the local HTTP translation service",
     RunServe},
    {"filters", "filters                   the installed file filters", RunFilters},
    {"glossary",
     "glossary list|add|remove [--file FILE]\n"
     "                            the user's own words",
     RunGlossary},
    {"help", "help                      this text", RunHelp},
};

// LEXMIRA_VERSION has to expand to a string literal, because it is joined to its neighbours at
// compile time.
constexpr const char* kVersionText =
    "lexmira-cli (Lexmira) " LEXMIRA_VERSION
    "\n"
    "Copyright (C) 2026 the Lexmira authors.\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

// Ignores its arguments, so main can call it for --help or for no command at all, and the table
// can hold it as an ordinary command.
int RunHelp(int, char**) {
  std::printf(
      "Usage: lexmira-cli COMMAND [OPTION]...\n"
      "Translate between English and Bulgarian.\n\n"
      "Commands:\n");
  for (const Command& c : kCommands) std::printf("  %s\n", c.usage);
  std::printf(
      "\n"
      "translate, lookup and serve also take --max-plans N (5-50), --complexity N (2-20)\n"
      "and --glossary FILE.\n\n"
      "  -h, --help                display this help and exit\n"
      "      --version             output version information and exit\n\n"
      "Exit status: 0 on success, 1 when the command fails, 2 for a usage error.\n\n"
      "Full documentation: man lexmira-cli\n");
  return 0;
}

}  // namespace lexmira::cli

int main(int argc, char** argv) {
  using namespace lexmira::cli;
  // The count is tested first: without arguments argv[1] is null and must not reach strcmp.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    return RunHelp(argc, argv);
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fputs(kVersionText, stdout);
    return 0;
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    // Help is recognised only directly after the command name; anywhere later it is left to the
    // command's own parsing.
    if (argc > 2 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) {
      std::printf("Usage: lexmira-cli %s\n", c.usage);
      return 0;
    }
    // Shifted by one so that argv[0] is the command name: "lexmira-cli lookup dog" has argc 3 here
    // and reaches RunLookup with argc 2, "lookup" and "dog".
    return c.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr,
               "lexmira-cli: unknown command \"%s\"\n"
               "Try 'lexmira-cli --help' for more information.\n",
               argv[1]);
  return 2;
}
