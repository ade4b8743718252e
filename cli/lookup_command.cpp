// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-cli lookup [--ui en|bg] [--to bg|en] [--data DIR] TEXT: the dictionary card of a word or
// collocation, in UTF-8.

#include <cstdio>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "cli/translator_setup.h"
#include "base/encoding.h"
#include "base/error.h"
#include "engine/dictionary_lookup.h"
#include "engine/engine_state.h"

namespace lexmira::cli {

// Works in two stages that decide the exit status. The arguments are parsed first, and a failure
// there prints the usage and returns 2; then the text is checked, the translator loaded and the
// card printed, and a failure there returns 1. Nothing is loaded until the arguments have parsed.
int RunLookup(int argc, char** argv) {
  TranslatorOptions options;
  std::int32_t ui = kBulgarian;
  std::int32_t target = kBulgarian;
  std::string text;
  bool haveText = false;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      // Tried before the command's own options, so an argument taken here never becomes part of
      // the text.
      if (TakeTranslatorOption(argc, argv, i, options)) continue;
      if (arg == "--ui" || arg == "--to") {
        if (i + 1 >= argc) throw Error(arg + " needs a value");
        const std::string value = argv[++i];
        if (value != "bg" && value != "en") throw Error(arg + " takes bg or en");
        (arg == "--ui" ? ui : target) = value == "en" ? kEnglish : kBulgarian;
      } else if (!haveText) {
        text = arg;
        haveText = true;
      } else {
        // Words given as separate arguments are joined by one space: look and up become "look up".
        text += " " + arg;
      }
    }
    // The flag, not text.empty(), decides: an empty argument still counts as given.
    if (!haveText) throw Error("a word or collocation to look up is needed");
  } catch (const std::exception& e) {
    std::fprintf(stderr,
                 "lexmira-cli lookup: %s\nusage: lexmira-cli lookup [--ui en|bg] [--to bg|en] [--data DIR] TEXT\n",
                 e.what());
    return 2;
  }
  try {
    bool valid = true;
    const std::u16string wide = Utf8ToWide(text, &valid);
    if (!valid) throw Error("the text is not valid UTF-8");
    LoadTranslator(options);
    // LookUpWord receives only the interface language, so the target is set in this shared
    // variable before the call.
    TargetLanguage = target;
    std::printf("%s\n", WideToUtf8(LookUpWord(wide, ui)).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-cli lookup: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace lexmira::cli
