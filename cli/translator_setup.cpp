// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/translator_setup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "database/data_dir.h"
#include "base/error.h"
#include "engine/engine_state.h"
#include "engine/glossary.h"
#include "engine/load_database.h"

namespace lexmira::cli {

namespace {

// Turns the shared command-line options into a loaded engine. A command's argument loop offers
// each argument to TakeTranslatorOption, which moves the caller's index onto the value it consumed
// and fills TranslatorOptions; LoadTranslator then sets the limits, finds the program directory,
// loads the data and last the glossaries. Numbers must be whole and within the caller's bounds, so
// "12x" is refused, and problems are raised as Error.
int TakeNumber(int argc, char** argv, int& i, const std::string& option, int low, int high) {
  if (i + 1 >= argc) throw Error(option + " needs a value");
  const std::string text = argv[++i];
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > high) {
    throw Error(option + " takes a number from " + std::to_string(low) + " to " +
                std::to_string(high));
  }
  return static_cast<int>(value);
}

// The program directory whose DATA/ holds the data set: dir itself when it has DATA/ below it,
// its parent when dir is the DATA/ directory.
std::string ProgramDirFor(const std::string& dir) {
  namespace fs = std::filesystem;
  std::string base = dir;
  if (!base.empty() && base.back() != '/') base.push_back('/');
  // Tried first, so a directory that has DATA/ below it is taken as it stands even if it also
  // holds ATTRS.DAT itself.
  if (ResolveDataPath(base, "DATA/ATTRS.DAT")) return base;
  if (ResolveDataPath(base, "ATTRS.DAT")) {
    const fs::path parent = fs::path(dir).lexically_normal().parent_path();
    // A bare "DATA" has an empty parent, which means the current directory; "/opt/x/DATA" gives
    // "/opt/x/".
    return parent.empty() ? std::string("./") : parent.string() + "/";
  }
  throw Error("no data set in " + dir + " (DATA/ATTRS.DAT is missing)");
}

}  // namespace

bool TakeTranslatorOption(int argc, char** argv, int& i, TranslatorOptions& options) {
  const std::string option = argv[i];
  if (option == "--data") {
    if (i + 1 >= argc) throw Error("--data needs a directory");
    options.dataDir = argv[++i];
  } else if (option == "--max-plans") {
    options.maxPlans = TakeNumber(argc, argv, i, option, kMinMaxPlans, kMaxMaxPlans);
  } else if (option == "--glossary") {
    if (i + 1 >= argc) throw Error("--glossary needs a file");
    options.glossaries.push_back(argv[++i]);
  } else if (option == "--complexity") {
    options.complexity = TakeNumber(argc, argv, i, option, kMinComplexity, kMaxComplexity);
  } else {
    return false;
  }
  return true;
}

void LoadTranslator(const TranslatorOptions& options) {
  if (options.complexity > 0) SetComplexity(options.complexity);
  ApplyComplexity();
  // Comes after ApplyComplexity, so an explicit --max-plans has the last word; without one the
  // current limit is passed back in.
  SetMaxPlans(options.maxPlans > 0 ? options.maxPlans : MaxPlans.load());
  const std::string programDir =
      ProgramDirFor(options.dataDir.empty() ? FolderHome(ProgramDir(), "DATA") : options.dataDir);
  // Qualified because the plain name would find this function, not the engine's.
  lexmira::LoadTranslator(programDir);
  std::vector<std::string> files = {UserGlossaryPath()};
  for (const std::string& file : options.glossaries) {
    // Only files named by option must exist; the user's own glossary is listed unchecked. A
    // missing one raises before any list is installed.
    if (!std::filesystem::exists(file)) throw Error("glossary " + file + " does not exist");
    files.push_back(file);
  }
  SetGlossaryFiles(std::move(files));
  for (const GlossaryProblem& p : GlossaryProblems()) {
    std::fprintf(stderr, "lexmira-cli: %s:%d: %s (line skipped)\n", p.file.c_str(), p.line,
                 p.message.c_str());
  }
}

}  // namespace lexmira::cli
