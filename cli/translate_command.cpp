// lexmira-cli translate [--to bg|en] [--data DIR] [--max-plans N] [--complexity N]
//                       [--filter NAME] [--encoding utf-8|cp1251|utf-16] [-o FILE] [FILE|-]
// Translates a text (standard input by default) line by line, keeping every line break, or a
// document through a file filter: the one named, or for a file the one its extension asks for
// (".srt", ".sub", otherwise plain text). The input may be UTF-8, UTF-16 with its byte-order mark
// or code page 1251; the output is written in the input's encoding unless --encoding names one.

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/translator_setup.h"
#include "database/data_dir.h"
#include "engine/base/encoding.h"
#include "engine/base/error.h"
#include "engine/base/text_utils.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "filters/document_encoding.h"
#include "filters/filter_host.h"

namespace lexmira::cli {

namespace {

constexpr int kUsageError = 2;
constexpr const char* kUsage =
    "usage: lexmira-cli translate [--to bg|en] [--data DIR] [--max-plans N] [--complexity N]\n"
    "                             [--glossary FILE]\n"
    "                             [--filter NAME] [--encoding utf-8|cp1251|utf-16] [-o FILE]\n"
    "                             [FILE|-]";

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

// Each line through TranslateText; line breaks and blank lines stay as they are.
std::u16string TranslateLines(const std::u16string& text) {
  std::u16string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = text.substr(at, end - at);
    if (!WideTrim(line).empty()) out += TranslateText(line);
    std::size_t next = end;
    while (next < text.size() && (text[next] == u'\r' || text[next] == u'\n')) ++next;
    out.append(text, end, next - end);
    at = next;
  }
  return out;
}

std::u16string TranslateWithFilter(const std::string& filterName, const std::u16string& text) {
  std::string problem;
  FilterHost host([&problem](const std::u16string& message) { problem = WideToUtf8(message); });
  host.LoadFilterList(FolderHome(ProgramDir(), "Filter"));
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

// The translation in the input's own encoding, or in the one asked for. UTF-8 asked of a UTF-8
// input keeps its byte-order mark, if it had one.
std::string EncodeOutput(const std::u16string& text, TextEncoding inputEncoding,
                         std::optional<TextEncoding> asked) {
  TextEncoding encoding = asked.value_or(inputEncoding);
  if (encoding == TextEncoding::kUtf8 && inputEncoding == TextEncoding::kUtf8WithBom) {
    encoding = inputEncoding;
  }
  TextEncoding written = encoding;
  std::string bytes = EncodeDocumentWhole(text, encoding, &written);
  if (written != encoding) {
    std::fprintf(stderr,
                 "lexmira-cli translate: the translation holds characters that code page 1251 "
                 "cannot hold, so it is written as UTF-8\n");
  }
  return bytes;
}

}  // namespace

int RunTranslate(int argc, char** argv) {
  TranslatorOptions options;
  std::int32_t target = kBulgarian;
  std::string filter, input, output;
  std::optional<TextEncoding> outputEncoding;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (TakeTranslatorOption(argc, argv, i, options)) continue;
      if (arg == "--to" || arg == "--filter" || arg == "--encoding" || arg == "-o") {
        if (i + 1 >= argc) throw Error(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--encoding") {
          TextEncoding encoding{};
          if (!ParseTextEncoding(value, encoding)) {
            throw Error("--encoding takes utf-8, cp1251 or utf-16");
          }
          outputEncoding = encoding;
        } else if (arg == "--filter") {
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
    const std::string bytes = ReadInput(input);
    const DecodedDocument document = DecodeDocument(bytes);
    const std::u16string& text = document.text;
    if (filter.empty() && !input.empty() && input != "-") filter = DefaultFilterForFile(input);

    LoadTranslator(options);
    TargetLanguage = target;
    ResetEngine();
    const std::u16string result = filter.empty() ? TranslateLines(text) : TranslateWithFilter(filter, text);
    WriteOutput(output, EncodeOutput(result, document.encoding, outputEncoding));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-cli translate: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace lexmira::cli
