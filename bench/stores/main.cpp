// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-bench-stores [words [collocations]]: generates a synthetic source data set of
// dictionary size (100,000 words by default), compiles it with the data compiler, and times
// loading each store from the compiled files, as start-up does. Loading should stay well under a
// second in all.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>

#include "bench/stores/store_bench.h"
#include "tools/datac/compiler.h"
#include "tools/datac/data_set.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;  // every load is repeated; the median is reported

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <typename F>
double Time(F&& f) {
  const auto start = Clock::now();
  f();
  return Milliseconds(Clock::now() - start);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct TempDir {
  TempDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("lexmira-bench-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace lexmira;
  try {
    bench::SyntheticData data;
    if (argc > 1) data.wordCount = static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10));
    if (argc > 2) data.collocationCount = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));

    // In load order; a store's sources may use what the stores before it generated.
    std::vector<bench::StoreBench> stores = {bench::AttributeStoreBench(), bench::WordStoreBench(),
                                             bench::CollocationStoreBench(), bench::RelationStoreBench()};

    TempDir source;
    TempDir program;
    const double generate = Time([&] {
      for (bench::StoreBench& s : stores) s.writeSources(source.path, data);
    });
    datac::DataSet set;
    const double compile = Time([&] { datac::CompileDataSet(source.path.string() + "/", set); });
    const double write = Time([&] { set.Write(program.path.string() + "/"); });
    std::printf("synthetic data set: %zu words, %zu collocations; generated in %.0f ms, compiled in %.0f ms, written in %.0f ms\n",
                data.lemmas.size(), data.collocationCount, generate, compile, write);

    const std::string programDir = program.path.string() + "/";
    std::vector<std::vector<double>> times(stores.size());
    std::vector<double> totals;
    for (int round = 0; round < kRounds; ++round) {
      double total = 0;
      for (std::size_t i = 0; i < stores.size(); ++i) {
        const double t = Time([&] { stores[i].load(programDir); });
        times[i].push_back(t);
        total += t;
      }
      totals.push_back(total);
    }
    std::printf("load (median of %d rounds):\n", kRounds);
    for (std::size_t i = 0; i < stores.size(); ++i) {
      std::printf("  %-24s %8.1f ms\n", stores[i].name.c_str(), Median(times[i]));
    }
    std::printf("  %-24s %8.1f ms (slowest round %.1f ms)\n", "all stores", Median(totals),
                *std::max_element(totals.begin(), totals.end()));

    for (const bench::StoreBench& s : stores) {
      if (!s.exercise) continue;
      std::size_t results = 0;
      const double t = Time([&] { results = s.exercise(data); });
      std::printf("lookups, %s: %zu results in %.1f ms\n", s.name.c_str(), results, t);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-bench-stores: %s\n", e.what());
    return 1;
  }
}
