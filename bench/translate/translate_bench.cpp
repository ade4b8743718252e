// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-bench-translate [--eval DIR] [--cli PATH] [--data DIR] [--runs N] [--keep DIR]
//                         [--no-callgrind] [--jobs-table] [--generated-words N]
//
// Speed of `lexmira-cli translate` on real text. The first case is the source sentences of the
// evaluation sets (tatoeba-dev and flores-dev in DIR, one sentence per line), each once, in both
// directions, with the default settings and one worker: text that never repeats, so no cache of
// the engine can flatter it. The second, labelled case is a generated English text of short
// everyday sentences, whose few hundred distinct spans the engine's lexical cache replays.
//
// For each case: the best of N runs (3 by default) of the child process; words/s counts the
// translation alone (the run's time less the load time, which is the time of translating an empty
// file); the peak memory is the child's largest resident set. Then, when valgrind is installed,
// callgrind counts the instructions of one run of each direction and of an empty run: their
// difference divided by the words is the figure that does not swing with the machine's load.
//
// --jobs-table translates the English text with --jobs 1, 2, 4, ... up to the cores and reports
// words/s and the peak of the workers' total proportional memory (PSS, the shared pages of the
// data set counted once over all processes).
//
// Every run's output is compared with the first run's of its case (and of --jobs 1), and a
// difference fails the benchmark. --keep DIR keeps the texts and the translations, so that two
// builds can be checked for identical output.

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string evalDir = LEXMIRA_DEFAULT_EVAL_DIR;
  std::string cli;
  std::string dataDir;
  std::string keep;
  int runs = 3;
  bool callgrind = true;
  bool jobsTable = false;
  long generatedWords = 100000;
};

constexpr const char* kUsage =
    "usage: lexmira-bench-translate [--eval DIR] [--cli PATH] [--data DIR] [--runs N] [--keep "
    "DIR]\n"
    "                               [--no-callgrind] [--jobs-table] [--generated-words N]";

// A fixed vocabulary and a fixed seed: every run translates the same text.
const std::vector<std::vector<std::string>> kSentenceParts = {
    {"the", "a", "this", "my", "our", "every"},
    {"big", "small", "old", "new", "red", "good", "long"},
    {"house", "dog", "city", "river", "book", "friend", "road", "table", "child", "tree"},
    {"is", "was", "has", "sees", "likes", "needs", "finds", "opens"},
    {"the", "a", "his", "her", "their"},
    {"window", "garden", "letter", "car", "door", "school", "bank", "water"},
};

std::string MakeGeneratedText(long words) {
  std::mt19937 rng(20261221);
  std::string text;
  long count = 0;
  while (count < words) {
    std::string sentence;
    for (const auto& choices : kSentenceParts) {
      const std::string& w = choices[rng() % choices.size()];
      if (!sentence.empty()) sentence += ' ';
      sentence += w;
      ++count;
    }
    sentence[0] = static_cast<char>(sentence[0] - 32);
    text += sentence + ".";
    text += count % 60 < 6 ? "\n" : " ";
  }
  return text + "\n";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The sets' source sentences one after the other, each ending in a line break.
std::string RealText(const Options& o, const std::string& extension) {
  std::string text;
  for (const char* set : {"flores-dev", "tatoeba-dev"}) {
    std::string part = ReadFile(fs::path(o.evalDir) / (std::string(set) + extension));
    if (!part.empty() && part.back() != '\n') part.push_back('\n');
    text += part;
  }
  return text;
}

long CountWords(const std::string& text) {
  long words = 0;
  bool inWord = false;
  for (unsigned char c : text) {
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

// The proportional memory of a process and of its children (the workers of --jobs), in kB.
long TreePss(pid_t pid) {
  long total = 0;
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long value = 0;
  std::string unit;
  while (rollup >> key) {
    if (key == "Pss:") {
      rollup >> value >> unit;
      total += value;
      break;
    }
    rollup.ignore(1 << 20, '\n');
  }
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child = 0;
  while (children >> child) total += TreePss(child);
  return total;
}

struct Run {
  double seconds = 0;
  long peakKb = 0;  // the largest resident set of the child or of any of its children
  long peakPssKb = 0;
  std::string stderrText;
};

// Runs argv as a child; its standard error is kept. With samplePss the memory of the child's
// process tree is read every few milliseconds.
Run RunChild(std::vector<std::string> args, bool samplePss) {
  const fs::path errPath =
      fs::temp_directory_path() /
      ("lexmira-bench-err-" + std::to_string(getpid()) + "-" + std::to_string(std::rand()));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    if (!std::freopen(errPath.c_str(), "w", stderr)) _exit(126);
    execv(argv[0], argv.data());
    std::perror(argv[0]);
    _exit(127);
  }
  Run run;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(child, &status, samplePss ? WNOHANG : 0, &usage);
    if (done == child) break;
    if (done < 0) throw std::runtime_error("lost the child " + args[0]);
    run.peakPssKb = std::max(run.peakPssKb, TreePss(child));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKb = usage.ru_maxrss;
  run.stderrText = ReadFile(errPath);
  fs::remove(errPath);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(args[0] + " failed (status " + std::to_string(status) +
                             "): " + run.stderrText);
  }
  return run;
}

std::vector<std::string> TranslateArgs(const Options& o, const std::string& target,
                                       const fs::path& input, const fs::path& output, int jobs) {
  std::vector<std::string> args = {o.cli,    "translate",          "--to", target,
                                   "--jobs", std::to_string(jobs), "-o",   output.string()};
  if (!o.dataDir.empty()) args.insert(args.end(), {"--data", o.dataDir});
  args.push_back(input.string());
  return args;
}

struct Case {
  std::string label;
  std::string target;  // "bg" or "en"
  fs::path input;
  long words = 0;
  bool callgrind = false;
};

struct Timing {
  double seconds = 1e30;
  long peakKb = 0;
  long peakPssKb = 0;
};

// The best of o.runs runs; every output must equal the first one (or `expected` when given).
Timing TimeCase(const Options& o, const Case& c, const fs::path& output, int jobs, bool samplePss,
                const std::string* expected = nullptr) {
  Timing best;
  std::string first;
  for (int i = 0; i < o.runs; ++i) {
    const Run run = RunChild(TranslateArgs(o, c.target, c.input, output, jobs), samplePss);
    best.seconds = std::min(best.seconds, run.seconds);
    best.peakKb = std::max(best.peakKb, run.peakKb);
    best.peakPssKb = std::max(best.peakPssKb, run.peakPssKb);
    const std::string bytes = ReadFile(output);
    const std::string& reference = expected != nullptr ? *expected : (i == 0 ? bytes : first);
    if (i == 0) first = bytes;
    if (bytes != reference) {
      throw std::runtime_error(c.label + ": the output of run " + std::to_string(i + 1) +
                               " with --jobs " + std::to_string(jobs) + " differs");
    }
  }
  return best;
}

// callgrind's total of instructions executed ("Collected : N"), or -1 without valgrind.
long long CountInstructions(const Options& o, const std::string& target, const fs::path& input,
                            const fs::path& output) {
  std::vector<std::string> args = {"/usr/bin/valgrind", "--tool=callgrind",
                                   "--callgrind-out-file=/dev/null"};
  for (std::string& a : TranslateArgs(o, target, input, output, 1)) args.push_back(a);
  const Run run = RunChild(args, false);
  const std::size_t at = run.stderrText.rfind("Collected :");
  if (at == std::string::npos) throw std::runtime_error("callgrind reported no count");
  return std::atoll(run.stderrText.c_str() + at + 11);
}

std::string Thousands(long long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > (n < 0 ? 1 : 0); at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

int Cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0)
    o.cli = fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path() / ".." / "bin" /
            "lexmira-cli";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-callgrind") {
      o.callgrind = false;
      continue;
    }
    if (arg == "--jobs-table") {
      o.jobsTable = true;
      continue;
    }
    if (i + 1 >= argc) throw std::runtime_error(arg == "--help" ? "" : arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--eval")
      o.evalDir = value;
    else if (arg == "--cli")
      o.cli = value;
    else if (arg == "--data")
      o.dataDir = value;
    else if (arg == "--keep")
      o.keep = value;
    else if (arg == "--runs")
      o.runs = std::max(1, std::atoi(value.c_str()));
    else if (arg == "--generated-words")
      o.generatedWords = std::max(1L, std::atol(value.c_str()));
    else
      throw std::runtime_error("unknown option " + arg);
  }
  if (o.callgrind && access("/usr/bin/valgrind", X_OK) != 0) {
    std::fprintf(stderr, "valgrind is not installed: no instruction counts\n");
    o.callgrind = false;
  }
  return o;
}

double LoadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

void Bench(const Options& o) {
  const fs::path dir =
      o.keep.empty() ? fs::temp_directory_path() / ("lexmira-bench-" + std::to_string(getpid()))
                     : fs::path(o.keep);
  fs::create_directories(dir);
  const fs::path empty = dir / "empty.txt";
  WriteFile(empty, "");
  std::vector<Case> cases = {
      {"real text", "bg", dir / "real.eng", 0, true},
      {"real text", "en", dir / "real.bul", 0, true},
      {"generated text (repeats)", "bg", dir / "generated.eng", 0, false},
  };
  WriteFile(cases[0].input, RealText(o, ".eng"));
  WriteFile(cases[1].input, RealText(o, ".bul"));
  WriteFile(cases[2].input, MakeGeneratedText(o.generatedWords));
  for (Case& c : cases) c.words = CountWords(ReadFile(c.input));
  auto outputOf = [&](const Case& c) { return fs::path(c.input.string() + ".to-" + c.target); };

  std::printf("load average at the start: %.1f on %d cores\n\n", LoadAverage(), Cores());
  Timing load;
  for (int i = 0; i < o.runs; ++i) {
    const Run run = RunChild(TranslateArgs(o, "bg", empty, dir / "empty.out", 1), false);
    load.seconds = std::min(load.seconds, run.seconds);
    load.peakKb = std::max(load.peakKb, run.peakKb);
  }
  std::printf("load (an empty file): %.3f s, %.1f MB\n\n", load.seconds, load.peakKb / 1024.0);

  std::printf(
      "| text | direction | words | seconds | words/s | peak memory "
      "|\n|---|---|---|---|---|---|\n");
  for (const Case& c : cases) {
    const Timing t = TimeCase(o, c, outputOf(c), 1, false);
    const double translating = std::max(1e-6, t.seconds - load.seconds);
    std::printf("| %s | %s | %s | %.2f | %s | %.1f MB |\n", c.label.c_str(),
                c.target == "bg" ? "en→bg" : "bg→en", Thousands(c.words).c_str(), t.seconds,
                Thousands(static_cast<long long>(c.words / translating)).c_str(),
                t.peakKb / 1024.0);
    std::fflush(stdout);
  }

  if (o.callgrind) {
    // The counts do not depend on what else runs, so the three runs go side by side.
    std::vector<long long> counts(cases.size() + 1, -1);
    std::vector<std::thread> threads;
    std::vector<std::string> errors(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (i < cases.size() && !cases[i].callgrind) continue;
      threads.emplace_back([&, i] {
        try {
          if (i == cases.size()) {
            counts[i] = CountInstructions(o, "bg", empty, dir / "empty.callgrind");
          } else {
            counts[i] =
                CountInstructions(o, cases[i].target, cases[i].input,
                                  dir / (outputOf(cases[i]).filename().string() + ".callgrind"));
          }
        } catch (const std::exception& e) {
          errors[i] = e.what();
        }
      });
    }
    for (std::thread& t : threads) t.join();
    for (const std::string& e : errors) {
      if (!e.empty()) throw std::runtime_error(e);
    }
    const long long loading = counts.back();
    std::printf(
        "\ncallgrind: loading %s instructions\n\n| text | direction | instructions per word "
        "|\n|---|---|---|\n",
        Thousands(loading).c_str());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      if (!cases[i].callgrind) continue;
      std::printf("| %s | %s | %s |\n", cases[i].label.c_str(),
                  cases[i].target == "bg" ? "en→bg" : "bg→en",
                  Thousands((counts[i] - loading) / cases[i].words).c_str());
    }
  }

  if (o.jobsTable) {
    const Case& c = cases[0];
    const std::string one = ReadFile(outputOf(c));
    std::printf("\n--jobs on the real English text (%s words), load average %.1f:\n\n",
                Thousands(c.words).c_str(), LoadAverage());
    std::printf(
        "| --jobs | seconds | words/s | speed-up | peak PSS of all processes "
        "|\n|---|---|---|---|---|\n");
    double single = 0;
    const int cores = Cores();
    std::vector<int> counts;
    for (int n = 1; n < cores; n *= 2) counts.push_back(n);
    counts.push_back(cores);
    for (int n : counts) {
      const Timing t = TimeCase(o, c, dir / "jobs.out", n, true, &one);
      const double rate = c.words / std::max(1e-6, t.seconds - load.seconds);
      if (n == 1) single = rate;
      std::printf("| %d | %.2f | %s | %.2f× | %.1f MB |\n", n, t.seconds,
                  Thousands(static_cast<long long>(rate)).c_str(), rate / single,
                  t.peakPssKb / 1024.0);
      std::fflush(stdout);
    }
  }
  std::printf("\nload average at the end: %.1f\n", LoadAverage());
  if (o.keep.empty()) fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Bench(ParseOptions(argc, argv));
  } catch (const std::exception& e) {
    if (*e.what() != '\0') std::fprintf(stderr, "lexmira-bench-translate: %s\n", e.what());
    std::fprintf(stderr, "%s\n", kUsage);
    return 1;
  }
  return 0;
}
