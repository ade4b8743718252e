#include "lexical_cache.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "database/collocation_store.h"
#include "database/store_generation.h"
#include "engine/engine_state.h"
#include "engine/lexical_fragments.h"
#include "engine/word_instances.h"

namespace lexmira {

namespace {

// Bounds on what is kept; a text of everyday words stays far below them, and a long text of
// rare ones starts afresh now and then.
constexpr std::size_t kSpanLimit = 1 << 15;
constexpr std::size_t kRecordLimit = 1 << 16;

struct Recipe {
  std::vector<Collocation> records;  // in the order they became instances
  std::vector<Fragment> fragments;   // SourceWord and Translation: positions in records
};

// A span's key: the numbers BuildKey writes.
using SpanKey = std::vector<std::int32_t>;

struct SpanKeyHash {
  std::size_t operator()(const SpanKey& key) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
    for (std::int32_t v : key) {
      h ^= static_cast<std::uint32_t>(v);
      h *= 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
  }
};

struct Cache {
  std::unordered_map<SpanKey, Recipe, SpanKeyHash> spans;
  std::uint64_t generation = 0;
  std::size_t records = 0;
  LexicalCacheCounts counts;
  SpanKey key;                        // the key of the current span
  std::vector<std::int32_t> made;     // instances made by the stage, or by a replay
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

void Forget(Cache& cache) {
  cache.spans.clear();
  cache.records = 0;
}

// Everything of tokens s..a the stage reads: the words, and of each reading its id, category
// and attributes; lengths in front, so that no two spans share a key.
void BuildKey(SpanKey& key, int s, int a, const SourcePhrase& window) {
  key.clear();
  key.push_back(TargetLanguage);
  key.push_back(a - s);
  for (int p = s; p <= a; ++p) {
    const WordEntryArr& token = window[static_cast<std::size_t>(p)];
    key.push_back(static_cast<std::int32_t>(token.Word.size()));
    key.insert(key.end(), token.Word.begin(), token.Word.end());
    key.push_back(static_cast<std::int32_t>(token.Meanings.size()));
    for (const WordEntry& r : token.Meanings) {
      key.push_back(r.Id);
      key.push_back(r.Category);
      key.push_back(static_cast<std::int32_t>(r.Attributes.size()));
      key.insert(key.end(), r.Attributes.begin(), r.Attributes.end());
    }
  }
}

void Replay(const Recipe& recipe, int s, std::vector<std::int32_t>& made, std::vector<Fragment>& list) {
  made.clear();
  for (const Collocation& record : recipe.records) made.push_back(NewWordInstance(record, s));
  list.assign(recipe.fragments.begin(), recipe.fragments.end());
  for (Fragment& f : list) {
    if (f.SourceWord >= 0) {
      f.SourceWord = made[static_cast<std::size_t>(f.SourceWord)];
      // As the stage's fragments take it: the source's semantic object, when it has one.
      const std::int32_t object = WordInstance(f.SourceWord).semObject;
      f.SemSlots[0] = object;
      f.SemSlotCount = object >= 0 ? 1 : 0;
    }
    if (f.Translation >= 0) f.Translation = made[static_cast<std::size_t>(f.Translation)];
  }
}

// The recipe of what the stage just made; false when a fragment names an instance the stage did
// not make (then the span is not kept).
bool MakeRecipe(const std::vector<std::int32_t>& made, const std::vector<Fragment>& list, Recipe& recipe) {
  recipe.records.reserve(made.size());
  for (std::int32_t index : made) recipe.records.push_back(WordInstance(index));
  recipe.fragments = list;
  auto position = [&made](std::int32_t& instance) {
    if (instance < 0) return true;
    const auto it = std::find(made.begin(), made.end(), instance);
    if (it == made.end()) return false;
    instance = static_cast<std::int32_t>(it - made.begin());
    return true;
  };
  for (Fragment& f : recipe.fragments) {
    if (!position(f.SourceWord) || !position(f.Translation)) return false;
  }
  return true;
}

}  // namespace

void CachedLexicalStage(int s, int a, const SourcePhrase& window, std::vector<Fragment>& list) {
  Cache& cache = TheCache();
  if (cache.generation != StoreGeneration()) {
    Forget(cache);
    cache.generation = StoreGeneration();
  }
  BuildKey(cache.key, s, a, window);
  if (const auto it = cache.spans.find(cache.key); it != cache.spans.end()) {
    ++cache.counts.hits;
    Replay(it->second, s, cache.made, list);
    return;
  }
  ++cache.counts.misses;
  WordInstancePool& pool = WordInstances();
  cache.made.clear();
  pool.LogNewInstances(&cache.made);
  try {
    BuildLexicalFragments(s, a, window, list);
    AssignTranslations(list);
  } catch (...) {
    pool.LogNewInstances(nullptr);
    throw;
  }
  pool.LogNewInstances(nullptr);
  Recipe recipe;
  if (!MakeRecipe(cache.made, list, recipe)) return;
  if (cache.spans.size() >= kSpanLimit || cache.records + recipe.records.size() > kRecordLimit) {
    Forget(cache);
  }
  cache.records += recipe.records.size();
  cache.spans.emplace(cache.key, std::move(recipe));
}

LexicalCacheCounts LexicalCacheState() {
  LexicalCacheCounts counts = TheCache().counts;
  counts.spans = static_cast<std::int64_t>(TheCache().spans.size());
  counts.records = static_cast<std::int64_t>(TheCache().records);
  return counts;
}

void ClearLexicalCache() {
  Cache& cache = TheCache();
  Forget(cache);
  cache.counts = {};
}

}  // namespace lexmira
