// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-bench-quality [--eval DIR] [--cli PATH] [--data DIR] [--keep DIR] [--show-unknown]
//
// Translates each evaluation set (tatoeba-dev and flores-dev in DIR, one sentence per line, .eng
// and .bul line-aligned) in both directions with `lexmira-cli translate` as a child process, and
// prints one Markdown table: the corpus chrF++ of the output against the other side, the share of
// source words the dictionary has no reading for, the share of output words still written in the
// source language's alphabet, and the child's wall-clock seconds (loading the data set included).
// The output must keep the source's lines one to one; a row whose output does not is reported as
// such and not scored, and the program then exits with status 1.
//
//   --eval DIR       the evaluation sets (by default shared/eval beside the repository)
//   --cli PATH       the command line to run (by default bin/lexmira-cli of the same build)
//   --data DIR       the program directory whose DATA/ to translate with and count words against
//                    (by default bin/ of the same build), handed to the command line as well
//   --keep DIR       keep the translations there as SET.en-bg.txt and SET.bg-en.txt
//   --show-unknown   after the table, the 30 most frequent unknown words of each direction
//
// A report, not a test: it asserts nothing about the figures.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench/quality/chrf.h"
#include "bench/quality/script_words.h"
#include "bench/quality/unknown_words.h"
#include "database/data_dir.h"
#include "base/error.h"
#include "engine/load_database.h"

namespace {

namespace fs = std::filesystem;
using lexmira::Error;
using lexmira::quality::UnknownWordCount;

constexpr int kUsageError = 2;
constexpr std::size_t kShownUnknownWords = 30;
constexpr const char* kUsage =
    "usage: lexmira-bench-quality [--eval DIR] [--cli PATH] [--data DIR] [--keep DIR] "
    "[--show-unknown]";
constexpr const char* kSets[] = {"tatoeba-dev", "flores-dev"};
// The failure text the service puts in place of a token the engine could not translate.
constexpr std::string_view kNotTranslated = "!!! Not Translated !!!";

struct Direction {
  const char* label;
  const char* fileTag;
  const char* sourceExtension;
  const char* referenceExtension;
  const char* target;
  lexmira::quality::Script sourceScript;
};
constexpr Direction kDirections[] = {
    {"en→bg", "en-bg", ".eng", ".bul", "bg", lexmira::quality::Script::kLatin},
    {"bg→en", "bg-en", ".bul", ".eng", "en", lexmira::quality::Script::kCyrillic},
};

struct Options {
  std::string evalDir = LEXMIRA_DEFAULT_EVAL_DIR;
  std::string cli;
  std::string dataDir;
  std::string keepDir;
  bool showUnknown = false;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  o.cli = lexmira::ProgramDir() + "../bin/lexmira-cli";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--show-unknown") {
      o.showUnknown = true;
      continue;
    }
    std::string* value = arg == "--eval"   ? &o.evalDir
                         : arg == "--cli"  ? &o.cli
                         : arg == "--data" ? &o.dataDir
                         : arg == "--keep" ? &o.keepDir
                                           : nullptr;
    if (value == nullptr) throw Error("unknown option \"" + arg + "\"");
    if (i + 1 >= argc) throw Error(arg + " needs a value");
    *value = argv[++i];
  }
  return o;
}

// The program directory to load in this process: the one given (holding DATA/, or DATA/ itself,
// as the command line accepts it), or bin/ of this build.
std::string ProgramDirToLoad(const Options& o) {
  if (o.dataDir.empty()) return lexmira::ProgramDir() + "../bin/";
  std::string base = o.dataDir;
  if (base.back() != '/') base.push_back('/');
  if (lexmira::ResolveDataPath(base, "DATA/ATTRS.DAT")) return base;
  if (lexmira::ResolveDataPath(base, "ATTRS.DAT")) {
    const fs::path parent = fs::path(o.dataDir).lexically_normal().parent_path();
    return parent.empty() ? std::string("./") : parent.string() + "/";
  }
  throw Error("no data set in " + o.dataDir + " (DATA/ATTRS.DAT is missing)");
}

// Lines without their break (LF or CR LF); a final break opens no further line.
std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot read " + path.string());
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string Thousands(long long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

struct Run {
  int status = -1;  // the child's exit status, or -1 when it did not exit normally
  double seconds = 0.0;
};

Run RunCli(const Options& o, const Direction& d, const fs::path& source, const fs::path& output) {
  std::vector<std::string> args = {o.cli, "translate", "--to", d.target, "-o", output.string()};
  if (!o.dataDir.empty()) args.insert(args.end(), {"--data", o.dataDir});
  args.push_back(source.string());
  std::vector<char*> argvChild;
  for (std::string& a : args) argvChild.push_back(a.data());
  argvChild.push_back(nullptr);

  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) throw Error("cannot start " + o.cli);
  if (child == 0) {
    execv(argvChild[0], argvChild.data());
    std::perror(argvChild[0]);
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0) throw Error("lost the child " + o.cli);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// One row of the table; false when the row could not be scored.
bool MeasureRow(const Options& o, const fs::path& workDir, const char* set, const Direction& d,
                UnknownWordCount& unknownOfDirection) {
  const fs::path source = fs::path(o.evalDir) / (std::string(set) + d.sourceExtension);
  const fs::path reference = fs::path(o.evalDir) / (std::string(set) + d.referenceExtension);
  const std::vector<std::string> sourceLines = ReadLines(source);
  const std::vector<std::string> referenceLines = ReadLines(reference);
  if (sourceLines.size() != referenceLines.size()) {
    throw Error(source.string() + " has " + std::to_string(sourceLines.size()) + " lines but " +
                reference.string() + " has " + std::to_string(referenceLines.size()));
  }

  UnknownWordCount unknown;
  for (const std::string& line : sourceLines) lexmira::quality::CountUnknownWords(line, unknown);
  unknownOfDirection.Merge(unknown);
  const double unknownPercent =
      unknown.words == 0 ? 0.0 : 100.0 * static_cast<double>(unknown.unknown) / unknown.words;
  char unknownCell[96];
  std::snprintf(unknownCell, sizeof unknownCell, "%.2f %% (%s of %s)", unknownPercent,
                Thousands(unknown.unknown).c_str(), Thousands(unknown.words).c_str());

  const fs::path output = workDir / (std::string(set) + "." + d.fileTag + ".txt");
  const Run run = RunCli(o, d, source, output);
  std::string scoreCell;
  std::string scriptCell = "-";
  bool scored = false;
  if (run.status != 0) {
    scoreCell = "lexmira-cli failed (status " + std::to_string(run.status) + ")";
  } else {
    const std::vector<std::string> outputLines = ReadLines(output);
    if (outputLines.size() != sourceLines.size()) {
      scoreCell = "not scored: " + Thousands(static_cast<long long>(sourceLines.size())) +
                  " source lines, " + Thousands(static_cast<long long>(outputLines.size())) +
                  " translated";
      std::fprintf(stderr, "%s %s: the translation does not keep the source's lines one to one\n",
                   set, d.label);
    } else {
      lexmira::quality::ChrfCorpus corpus;
      lexmira::quality::ScriptWordCount script;
      long failedLines = 0;
      for (std::size_t i = 0; i < outputLines.size(); ++i) {
        corpus.Add(outputLines[i], referenceLines[i]);
        lexmira::quality::CountScriptWords(outputLines[i], d.sourceScript, script);
        if (outputLines[i].find(kNotTranslated) != std::string::npos) ++failedLines;
      }
      char cell[32];
      std::snprintf(cell, sizeof cell, "%.2f", corpus.Score());
      scoreCell = cell;
      scored = true;
      char left[96];
      std::snprintf(
          left, sizeof left, "%.2f %% (%s of %s)",
          script.words == 0 ? 0.0 : 100.0 * static_cast<double>(script.inScript) / script.words,
          Thousands(script.inScript).c_str(), Thousands(script.words).c_str());
      scriptCell = left;
      if (failedLines > 0) {
        std::fprintf(stderr, "%s %s: %ld lines hold \"%s\"\n", set, d.label, failedLines,
                     kNotTranslated.data());
      }
    }
  }
  std::printf("| %s | %s | %s | %s | %s | %.1f |\n", set, d.label, scoreCell.c_str(), unknownCell,
              scriptCell.c_str(), run.seconds);
  std::fflush(stdout);
  return scored;
}

void ShowUnknownWords(const Direction& d, const UnknownWordCount& count) {
  std::vector<std::pair<std::string, std::int64_t>> words(count.occurrences.begin(),
                                                          count.occurrences.end());
  std::stable_sort(words.begin(), words.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::printf(
      "\n%s: %s unknown of %s source words, %s distinct; %s of the unknown the engine splits into "
      "two dictionary words%s\n",
      d.label, Thousands(count.unknown).c_str(), Thousands(count.words).c_str(),
      Thousands(static_cast<long long>(words.size())).c_str(),
      Thousands(count.splitCompounds).c_str(), words.empty() ? "." : ". The most frequent:");
  for (std::size_t i = 0; i < words.size() && i < kShownUnknownWords; ++i) {
    std::printf("  %6s  %s\n", Thousands(words[i].second).c_str(), words[i].first.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    o = ParseOptions(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-bench-quality: %s\n%s\n", e.what(), kUsage);
    return kUsageError;
  }

  fs::path workDir;
  bool temporary = false;
  try {
    if (!o.keepDir.empty()) {
      workDir = o.keepDir;
      fs::create_directories(workDir);
    } else {
      std::string pattern = (fs::temp_directory_path() / "lexmira-quality-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) throw Error("cannot make a temporary directory");
      workDir = pattern;
      temporary = true;
    }

    lexmira::LoadTranslator(ProgramDirToLoad(o));

    bool allScored = true;
    UnknownWordCount unknownByDirection[std::size(kDirections)];
    std::printf(
        "| set | direction | chrF++ | unknown words | source-script words left | seconds |\n"
        "|---|---|---|---|---|---|\n");
    for (const char* set : kSets) {
      for (std::size_t d = 0; d < std::size(kDirections); ++d) {
        allScored &= MeasureRow(o, workDir, set, kDirections[d], unknownByDirection[d]);
      }
    }
    if (o.showUnknown) {
      for (std::size_t d = 0; d < std::size(kDirections); ++d) {
        ShowUnknownWords(kDirections[d], unknownByDirection[d]);
      }
    }
    if (temporary) fs::remove_all(workDir);
    return allScored ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-bench-quality: %s\n", e.what());
    if (temporary) {
      std::error_code ignored;
      fs::remove_all(workDir, ignored);
    }
    return 1;
  }
}
