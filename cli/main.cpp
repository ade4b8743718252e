// lexmira-cli: the translator from the command line. Each command is one entry of the table.

#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace lexmira::cli {
namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};

constexpr Command kCommands[] = {
    {"help", "help                      this text", RunHelp},
    {"translate", "translate [--to bg|en] [--data DIR] [--glossary FILE] [--filter NAME] [--jobs N] [-o FILE] [FILE|-]", RunTranslate},
    {"lookup", "lookup [--ui en|bg] [--to bg|en] [--data DIR] TEXT  the dictionary card", RunLookup},
    {"filters", "filters                   the installed file filters", RunFilters},
    {"serve", "serve [--port N] [--to bg|en]  the local HTTP translation service", RunServe},
    {"glossary", "glossary list|add|remove [--file FILE]  the user's own words", RunGlossary},
};

}  // namespace

int RunHelp(int, char**) {
  std::printf("usage: lexmira-cli COMMAND [OPTIONS]\n\ncommands:\n");
  for (const Command& c : kCommands) std::printf("  %s\n", c.usage);
  return 0;
}

}  // namespace lexmira::cli

int main(int argc, char** argv) {
  using namespace lexmira::cli;
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    return RunHelp(argc, argv);
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "lexmira-cli: unknown command \"%s\" (try --help)\n", argv[1]);
  return 2;
}
