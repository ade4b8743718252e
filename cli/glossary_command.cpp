// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-cli glossary list|add|remove [--file FILE]
//   list                              the entries, one a line, as the file holds them
//   add SOURCE TARGET [POS [GENDER]]  a new entry (POS: noun verb adj adv name; GENDER: masc fem
//                                     neut); an entry for the same source term is replaced
//   remove SOURCE                     the entries for that source term
// The file is the user's own glossary unless --file names another. It is written whole to a
// temporary file beside it and renamed over it, so a failed write leaves the old one.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "base/encoding.h"
#include "base/error.h"
#include "engine/glossary.h"
#include "engine/glossary_file.h"

namespace lexmira::cli {

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: lexmira-cli glossary list [--file FILE]\n"
               "       lexmira-cli glossary add SOURCE TARGET [noun|verb|adj|adv|name [masc|fem|neut]] [--file FILE]\n"
               "       lexmira-cli glossary remove SOURCE [--file FILE]\n");
  return 2;
}

}  // namespace

int RunGlossary(int argc, char** argv) {
  std::string file = UserGlossaryPath();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--file") {
      if (i + 1 >= argc) return Usage();
      file = argv[++i];
    } else {
      args.push_back(arg);
    }
  }
  if (args.empty() || file.empty()) return Usage();
  const std::string& action = args[0];

  if (action == "list" && args.size() == 1) {
    Glossary glossary;
    std::vector<GlossaryProblem> problems;
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    glossary.Parse(text.str(), file, problems);
    for (const GlossaryEntry& e : glossary.Entries()) {
      std::printf("%s\t%s\n", WideToUtf8(e.source).c_str(), WideToUtf8(e.target).c_str());
    }
    for (const GlossaryProblem& p : problems) {
      std::fprintf(stderr, "lexmira-cli: %s:%d: %s (line skipped)\n", p.file.c_str(), p.line, p.message.c_str());
    }
    return problems.empty() ? 0 : 1;
  }

  if (action == "add" && args.size() >= 3 && args.size() <= 5) {
    const std::string line = GlossaryLine(Utf8ToWide(args[1]), Utf8ToWide(args[2]),
                                          args.size() > 3 ? args[3] : "", args.size() > 4 ? args[4] : "");
    Glossary check;
    std::vector<GlossaryProblem> problems;
    check.Parse(line, "the new entry", problems);
    if (!problems.empty() || check.Empty() || line.find('\n') != std::string::npos) {
      std::fprintf(stderr, "lexmira-cli: %s\n",
                   !problems.empty() ? problems[0].message.c_str()
                   : check.Empty()   ? "a source term cannot start with \"#\""
                                     : "an entry is one line");
      return 1;
    }
    try {
      std::vector<std::string> lines = ReadGlossaryFile(file);
      PutGlossaryLine(lines, line);
      WriteGlossaryFile(file, lines);
    } catch (const Error& e) {
      std::fprintf(stderr, "lexmira-cli: %s\n", e.what());
      return 1;
    }
    return 0;
  }

  if (action == "remove" && args.size() == 2) {
    try {
      std::vector<std::string> lines = ReadGlossaryFile(file);
      if (RemoveGlossaryLines(lines, Utf8ToWide(args[1])) == 0) {
        std::fprintf(stderr, "lexmira-cli: no entry for \"%s\" in %s\n", args[1].c_str(), file.c_str());
        return 1;
      }
      WriteGlossaryFile(file, lines);
    } catch (const Error& e) {
      std::fprintf(stderr, "lexmira-cli: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  return Usage();
}

}  // namespace lexmira::cli
