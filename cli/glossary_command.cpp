// lexmira-cli glossary list|add|remove [--file FILE]
//   list                              the entries, one a line, as the file holds them
//   add SOURCE TARGET [POS [GENDER]]  a new entry (POS: noun verb adj adv name; GENDER: masc fem
//                                     neut); an entry for the same source term is replaced
//   remove SOURCE                     the entries for that source term
// The file is the user's own glossary unless --file names another. It is written whole to a
// temporary file beside it and renamed over it, so a failed write leaves the old one.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "engine/base/encoding.h"
#include "engine/glossary.h"

namespace lexmira::cli {

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: lexmira-cli glossary list [--file FILE]\n"
               "       lexmira-cli glossary add SOURCE TARGET [noun|verb|adj|adv|name "
               "[masc|fem|neut]] [--file FILE]\n"
               "       lexmira-cli glossary remove SOURCE [--file FILE]\n");
  return 2;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::create_directories(fs::path(path).parent_path(), ignored);
  const std::string temporary = path + ".tmp." + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    out.flush();
    if (!out) {
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) fs::remove(temporary, ignored);
  return !error;
}

// The source term of a line, in the form terms are compared in; empty for a comment or a blank.
std::u16string SourceKeyOf(const std::string& line) {
  if (line.empty() || line[0] == '#') return {};
  return GlossaryKey(Utf8ToWide(line.substr(0, line.find('\t'))));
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
      std::fprintf(stderr, "lexmira-cli: %s:%d: %s (line skipped)\n", p.file.c_str(), p.line,
                   p.message.c_str());
    }
    return problems.empty() ? 0 : 1;
  }

  if (action == "add" && args.size() >= 3 && args.size() <= 5) {
    const std::string line =
        GlossaryLine(Utf8ToWide(args[1]), Utf8ToWide(args[2]), args.size() > 3 ? args[3] : "",
                     args.size() > 4 ? args[4] : "");
    Glossary check;
    std::vector<GlossaryProblem> problems;
    check.Parse(line, "the new entry", problems);
    if (!problems.empty() || line.find('\n') != std::string::npos) {
      std::fprintf(stderr, "lexmira-cli: %s\n",
                   problems.empty() ? "an entry is one line" : problems[0].message.c_str());
      return 1;
    }
    const std::u16string key = SourceKeyOf(line);
    std::vector<std::string> lines;
    for (std::string& old : ReadLines(file)) {
      if (SourceKeyOf(old) != key) lines.push_back(std::move(old));
    }
    lines.push_back(line);
    if (!WriteLines(file, lines)) {
      std::fprintf(stderr, "lexmira-cli: cannot write %s\n", file.c_str());
      return 1;
    }
    return 0;
  }

  if (action == "remove" && args.size() == 2) {
    const std::u16string key = GlossaryKey(Utf8ToWide(args[1]));
    std::vector<std::string> lines;
    std::size_t removed = 0;
    for (std::string& old : ReadLines(file)) {
      if (!key.empty() && SourceKeyOf(old) == key) {
        ++removed;
      } else {
        lines.push_back(std::move(old));
      }
    }
    if (removed == 0) {
      std::fprintf(stderr, "lexmira-cli: no entry for \"%s\" in %s\n", args[1].c_str(),
                   file.c_str());
      return 1;
    }
    if (!WriteLines(file, lines)) {
      std::fprintf(stderr, "lexmira-cli: cannot write %s\n", file.c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}

}  // namespace lexmira::cli
