// lexmira-cli translate [--to bg|en] [--data DIR] [--max-plans N] [--complexity N]
//                       [--filter NAME] [--jobs N] [-o FILE] [FILE|-]
// Translates a plain text (UTF-8, standard input by default) line by line as it is read, keeping
// every line break, with --jobs N worker processes (by default one per core for a text of more
// than 20,000 words); or a document through a file filter, in one pass: the one named, or for a
// file the one its extension asks for (".srt", ".sub").

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "cli/commands.h"
#include "cli/parallel_jobs.h"
#include "cli/translator_setup.h"
#include "database/data_dir.h"
#include "engine/base/encoding.h"
#include "engine/base/error.h"
#include "engine/base/text_utils.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "filters/filter_host.h"

namespace lexmira::cli {

namespace {

constexpr int kUsageError = 2;
constexpr const char* kUsage =
    "usage: lexmira-cli translate [--to bg|en] [--data DIR] [--max-plans N] [--complexity N]\n"
    "                             [--filter NAME] [--jobs N] [-o FILE] [FILE|-]";

std::string ReadInput(const std::string& path) {
  if (path.empty() || path == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), {});
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteOutput(const std::string& path, const std::string& bytes) {
  if (path.empty() || path == "-") {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Error("cannot write " + path);
}

std::u16string TranslateWithFilter(const std::string& filterName, const std::u16string& text) {
  std::string problem;
  FilterHost host([&problem](const std::u16string& message) { problem = WideToUtf8(message); });
  host.LoadFilterList(ProgramDir());
  const int index = host.FindFilter(filterName);
  if (index < 0) throw Error("no filter \"" + filterName + "\" is installed (see lexmira-cli filters)");
  host.SelectFilter(index);
  if (!host.BindSelectedFilter()) throw Error(problem.empty() ? "cannot load the filter" : problem);
  std::u16string result;
  const FilterPassOutcome outcome = host.RunFilterPass(text, result);
  host.ReleaseFilter();
  if (outcome != FilterPassOutcome::kDone) {
    throw Error(problem.empty() ? "the filter could not translate the document" : problem);
  }
  return result;
}

}  // namespace

int RunTranslate(int argc, char** argv) {
  TranslatorOptions options;
  std::int32_t target = kBulgarian;
  std::string filter, input, output;
  int jobs = kDefaultJobs;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (TakeTranslatorOption(argc, argv, i, options)) continue;
      if (arg == "--jobs") {
        const std::string value = i + 1 < argc ? argv[++i] : "";
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || n < 1 || n > kMaxJobs) {
          throw Error("--jobs takes a number from 1 to " + std::to_string(kMaxJobs));
        }
        jobs = static_cast<int>(n);
      } else if (arg == "--to" || arg == "--filter" || arg == "-o") {
        if (i + 1 >= argc) throw Error(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--filter") {
          filter = value;
        } else if (arg == "-o") {
          output = value;
        } else if (value == "bg") {
          target = kBulgarian;
        } else if (value == "en") {
          target = kEnglish;
        } else {
          throw Error("--to takes bg or en");
        }
      } else if (arg.size() > 1 && arg[0] == '-') {
        throw Error("unknown option \"" + arg + "\"");
      } else if (input.empty()) {
        input = arg;
      } else {
        throw Error("one input file at a time");
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-cli translate: %s\n%s\n", e.what(), kUsage);
    return kUsageError;
  }

  try {
    const bool fromFile = !input.empty() && input != "-";
    // Plain text goes through the reading loop below; a subtitle file through its filter.
    if (filter.empty() && fromFile && DefaultFilterForFile(input) != "txt") {
      filter = DefaultFilterForFile(input);
    }
    auto load = [&] {
      LoadTranslator(options);
      TargetLanguage = target;
      ResetEngine();
    };
    if (filter.empty()) {
      TranslatePlainText(input, output, jobs, load);
      return 0;
    }
    const std::string bytes = ReadInput(input);
    bool valid = true;
    const std::u16string text = Utf8ToWide(bytes, &valid);
    if (!valid) throw Error((fromFile ? input : std::string("the input")) + " is not valid UTF-8");
    load();
    WriteOutput(output, WideToUtf8(TranslateWithFilter(filter, text)));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-cli translate: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace lexmira::cli
