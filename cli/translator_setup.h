// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What every translating command does before it starts: read the engine options, find the data
// set and load it.

#include <string>
#include <vector>

namespace lexmira::cli {

struct TranslatorOptions {
  std::string dataDir;  // --data: a program directory holding DATA/, or DATA/ itself
  int maxPlans = -1;    // --max-plans, -1 for the default
  int complexity = -1;  // --complexity, -1 for the default
  std::vector<std::string> glossaries;  // --glossary, read after the user's own
};

// Takes option argv[i] (and its value) when it is one of --data, --max-plans, --complexity,
// --glossary;
// false when it is not. Throws lexmira::Error for a missing or out-of-range value.
bool TakeTranslatorOption(int argc, char** argv, int& i, TranslatorOptions& options);

// Applies the engine limits, then loads the data set (the --data directory, or the program
// directory by default) and installs the engine, and reads the glossaries (the user's own and
// those of --glossary), telling standard error of every line it skips. Throws lexmira::Error
// naming what is missing.
void LoadTranslator(const TranslatorOptions& options);

}  // namespace lexmira::cli
