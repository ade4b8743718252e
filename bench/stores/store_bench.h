// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The stores' sides of the load benchmark. Each store writes the synthetic source files of its
// part of the data set and loads its store from the compiled program directory; the benchmark
// compiles the whole set once and times every load. Stores come in a fixed order: a store's
// sources may use what earlier stores put into SyntheticData (the collocations name the words
// by their dictionary forms).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lexmira::bench {

struct SyntheticData {
  std::size_t wordCount = 100'000;
  std::size_t collocationCount = 100'000;
  // Filled by the attribute side: category value names defined in attributes.tsv.
  std::vector<std::string> categories;
  // Filled by the word side: every dictionary form written to words.tsv (UTF-8), with the
  // category name of that word at the same index.
  std::vector<std::string> lemmas;
  std::vector<std::string> lemmaCategories;
};

struct StoreBench {
  std::string name;
  std::function<void(const std::filesystem::path& sourceDir, SyntheticData& data)> writeSources;
  std::function<void(const std::string& programDir)> load;  // programDir ends with "/"
  // Optional: work to time on the loaded store (lookups), reported with the count it returns.
  std::function<std::size_t(const SyntheticData& data)> exercise;
};

// attributes.tsv and the attribute tables.
StoreBench AttributeStoreBench();
// inflexions.tsv and words.tsv (data.wordCount words); the groups, details and word store.
StoreBench WordStoreBench();
// collocations.tsv (data.collocationCount entries over data.lemmas); the collocation store.
StoreBench CollocationStoreBench();
// relations.tsv over those entries' meanings; the relation stores and the context data.
StoreBench RelationStoreBench();

}  // namespace lexmira::bench
