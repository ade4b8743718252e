// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-cli translate [--to bg|en] [--data DIR] [--max-plans N] [--complexity N]
//                       [--glossary FILE] [--filter NAME] [--encoding utf-8|cp1251|utf-16]
//                       [--jobs N] [-o FILE] [FILE|-]
// Translates a plain text (standard input by default) line by line, keeping every line break, or
// a document through a file filter in one pass: the one named, or for a file the one its
// extension asks for (".srt", ".sub", ".html", ".odt", ".docx", ".epub"). A ZIP package (a
// word-processor document, an e-book) goes through its filter as bytes and comes back as one.
// UTF-8 plain text is translated as it is read, with --jobs N worker processes (by default one
// per core for a text of more than 20,000 words). Input in UTF-16 (with its byte-order mark) or
// code page 1251 is read whole and written back in its own encoding unless --encoding names
// another.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/parallel_jobs.h"
#include "cli/translator_setup.h"
#include "database/data_dir.h"
#include "base/encoding.h"
#include "base/error.h"
#include "base/text_utils.h"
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
    "                             [--filter NAME] [--encoding utf-8|cp1251|utf-16] [--jobs N]\n"
    "                             [-o FILE] [FILE|-]";

// A document goes through a filter whole, in UTF-16 and in the filter's own copies: a few times
// its size in memory. Larger ones are refused rather than left to exhaust memory.
constexpr std::uint64_t kMaxFilterInputBytes = std::uint64_t{64} << 20;

std::string InputName(const std::string& path) {
  return path.empty() || path == "-" ? std::string("the input") : path;
}

// The input whole; at most limit bytes (more is an error saying so).
std::string ReadInput(const std::string& path, std::uint64_t limit) {
  const std::string name = InputName(path);
  auto tooLarge = [&](std::uint64_t size) {
    return Error(name + " is " + (size > limit ? std::to_string(size) + " bytes" : "too large") +
                 "; a document translated through a filter may be at most " +
                 std::to_string(limit >> 20) + " MiB");
  };
  std::FILE* in = stdin;
  if (!path.empty() && path != "-") {
    in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) throw Error("cannot read " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(::fileno(in), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) > limit) {
      std::fclose(in);
      throw tooLarge(static_cast<std::uint64_t>(st.st_size));
    }
  }
  std::string bytes;
  char block[1 << 16];
  bool failed = false;
  for (;;) {
    const std::size_t n = std::fread(block, 1, sizeof block, in);
    bytes.append(block, n);
    if (bytes.size() > limit) {
      if (in != stdin) std::fclose(in);
      throw tooLarge(bytes.size());
    }
    if (n < sizeof block) {
      failed = std::ferror(in) != 0;
      break;
    }
  }
  const int err = errno;
  if (in != stdin) std::fclose(in);
  if (failed) throw Error("cannot read " + name + ": " + std::strerror(err));
  return bytes;
}

// Text never holds a NUL character, and the filters' strings would end there: a file with one is
// refused, not cut short, naming the byte where it stands. In UTF-16 every other byte of Latin
// text is 0, so there the characters are looked at.
void RefuseNul(std::string_view bytes, const DecodedDocument& document, const std::string& name) {
  std::size_t at = std::string_view::npos;
  if (document.encoding == TextEncoding::kUtf16Le || document.encoding == TextEncoding::kUtf16Be) {
    const std::size_t character = document.text.find(u'\0');
    if (character != std::u16string::npos) at = 2 + 2 * character;  // after the byte-order mark
  } else {
    at = bytes.find('\0');
  }
  if (at == std::string_view::npos) return;
  throw Error(name + " holds a NUL byte at offset " + std::to_string(at) + "; it is not a text file");
}

// How many tokens the engine failed on: error pieces in the result that the source did not
// already hold as text of its own.
std::size_t CountFailedTokens(std::u16string_view source, std::u16string_view result) {
  // The tidying of spaces may close up the piece's end ("… Translated!!!"); its start stays.
  constexpr std::u16string_view kMark = u"!!! Not Translated";
  static_assert(kNotTranslated.starts_with(kMark));
  auto count = [&](std::u16string_view text) {
    std::size_t n = 0;
    for (std::size_t at = text.find(kMark); at != std::u16string_view::npos;
         at = text.find(kMark, at + kMark.size())) {
      ++n;
    }
    return n;
  };
  const std::size_t made = count(result), given = count(source);
  return made > given ? made - given : 0;
}

std::u16string TranslateWithFilter(const std::string& filterName, const std::u16string& text) {
  std::string problem;
  FilterHost host([&problem](const std::u16string& message) { problem = WideToUtf8(message); });
  host.LoadFilterList(FolderHome(ProgramDir(), "Filter"));
  const int index = host.FindFilter(filterName);
  if (index < 0)
    throw Error("no filter \"" + filterName + "\" is installed (see lexmira-cli filters)");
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

// Whether a plain-text file can be translated as it is read: its first block is UTF-8 (a
// character cut by the block's end aside) without a UTF-16 byte-order mark or a NUL byte.
bool StreamsAsUtf8(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  std::string head(1 << 16, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), in));
  const bool whole = std::feof(in) != 0;
  std::fclose(in);
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return false;
  if (head.find('\0') != std::string::npos) return false;
  if (!whole) {
    // Drop a multi-byte character the block's end may have cut.
    std::size_t cut = head.size();
    while (cut > 0 && head.size() - cut < 4 && (static_cast<unsigned char>(head[cut - 1]) & 0xC0) == 0x80) --cut;
    if (cut > 0 && static_cast<unsigned char>(head[cut - 1]) >= 0xC0) --cut;
    head.resize(cut);
  }
  bool valid = true;
  Utf8ToWide(head, &valid);
  return valid;
}

int RunTranslate(int argc, char** argv) {
  TranslatorOptions options;
  std::int32_t target = kBulgarian;
  std::string filter, input, output;
  std::optional<TextEncoding> outputEncoding;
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
      } else if (arg == "--to" || arg == "--filter" || arg == "--encoding" || arg == "-o") {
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
    const bool fromFile = !input.empty() && input != "-";
    if (filter.empty() && fromFile && DefaultFilterForFile(input) != "txt") {
      filter = DefaultFilterForFile(input);
    }
    auto load = [&] {
      LoadTranslator(options);
      TargetLanguage = target;
      ResetEngine();
    };
    // UTF-8 plain text streams through the reading loop, a paragraph at a time; anything else
    // (a filter, UTF-16, code page 1251, a NUL byte, another output encoding) is read whole.
    // Small texts are read whole, which also lets the exit status tell of a token that failed.
    constexpr std::uintmax_t kStreamFrom = 4u << 20;
    std::error_code sizeError;
    const bool large = fromFile && std::filesystem::file_size(input, sizeError) >= kStreamFrom;
    if (filter.empty() && (!outputEncoding || *outputEncoding == TextEncoding::kUtf8) &&
        fromFile && (jobs > 1 || (!sizeError && large)) &&
        StreamsAsUtf8(input)) {
      TranslatePlainText(input, output, jobs, load);
      return 0;
    }
    const std::string bytes = ReadInput(
        input, filter.empty() ? std::numeric_limits<std::uint64_t>::max() : kMaxFilterInputBytes);
    if (IsPackage(bytes)) {
      // A word-processor document or an e-book goes to its filter as it is, byte for byte.
      if (filter.empty() || filter == "txt") {
        throw Error("this is a ZIP package; name its filter: --filter docx, odt or epub");
      }
      load();
      const std::optional<std::string> package =
          TextToPackage(TranslateWithFilter(filter, PackageToText(bytes)));
      if (!package) throw Error("the filter \"" + filter + "\" does not read ZIP packages");
      WriteOutput(output, *package);
      return 0;
    }
    const DecodedDocument document = DecodeDocument(bytes);
    const std::u16string& text = document.text;
    RefuseNul(bytes, document, InputName(input));
    load();
    const std::u16string result =
        filter.empty() ? TranslateLines(text) : TranslateWithFilter(filter, text);
    WriteOutput(output, EncodeOutput(result, document.encoding, outputEncoding));
    // The translation is written whole, error pieces and all; the status says it is not sound.
    if (const std::size_t failed = CountFailedTokens(text, result); failed > 0) {
      std::fprintf(stderr, "lexmira-cli translate: %zu token(s) could not be translated\n", failed);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-cli translate: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace lexmira::cli
