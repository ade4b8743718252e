// SPDX-License-Identifier: GPL-3.0-or-later

#include "lexical_cache.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <unordered_map>

#include "database/collocation_store.h"
#include "database/store_generation.h"
#include "engine/engine_state.h"
#include "engine/lexical_fragments.h"
#include "engine/word_instances.h"

namespace lexmira {

namespace {

// Opens the key of a span whose tokens all carry a number of this epoch; a key of readings opens
// with the target language.
constexpr std::int32_t kNumberedKey = -0x7FFFFFFF;

// What the stage made of a span, as ranges of the cache's two arenas (RecipeArena).
struct Recipe {
  std::uint32_t firstRecord = 0;  // the instance records, in the order they became instances
  std::uint32_t records = 0;
  std::uint32_t firstFragment = 0;  // the fragments; SourceWord and Translation: positions in
  std::uint32_t fragments = 0;      // the recipe's records
};

// The records and fragments of every recipe kept, one after the other. When the cache starts
// afresh the arenas are filled again from their start, and a record copied into the arena
// reuses the buffers of the record it overwrites: recording a span allocates next to nothing,
// and forgetting frees nothing.
struct RecipeArena {
  std::vector<Collocation> records;  // the first recordsUsed belong to kept recipes
  std::size_t recordsUsed = 0;
  std::vector<Fragment> fragments;

  void Clear() {
    recordsUsed = 0;
    fragments.clear();
  }
  const Collocation* Records(const Recipe& r) const { return records.data() + r.firstRecord; }
  const Fragment* Fragments(const Recipe& r) const { return fragments.data() + r.firstFragment; }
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

// The spans kept: their recipes in a list, found through an open-addressing table of the hashes
// of their keys. The slots are small, so that the table stays in the processor's caches; a key
// of a few numbers (a span of numbered tokens) is kept beside its recipe, a longer one (tokens
// found by their readings) in a map.
class SpanTable {
 public:
  static constexpr std::size_t kShortKey = 12;

  // Empty, with room for spanLimit spans at most half filling the table.
  void Reset(std::size_t spanLimit) {
    std::size_t size = 16;
    while (size < 2 * spanLimit + 2) size *= 2;
    slots_.assign(size, Slot{});
    recipes_.clear();
    long_.clear();
  }
  void Clear() {
    if (recipes_.empty()) return;
    std::fill(slots_.begin(), slots_.end(), Slot{});
    recipes_.clear();
    long_.clear();
  }
  std::size_t Size() const { return recipes_.size(); }

  const Recipe* Find(const SpanKey& key) const {
    if (key.size() > kShortKey) {
      const auto it = long_.find(key);
      return it == long_.end() ? nullptr : &recipes_[it->second].recipe;
    }
    const std::uint64_t hash = SpanKeyHash{}(key);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (slot.recipe < 0) return nullptr;
      if (slot.hash != hash) continue;
      const Kept& kept = recipes_[static_cast<std::size_t>(slot.recipe)];
      if (kept.length == static_cast<std::int32_t>(key.size()) &&
          std::equal(key.begin(), key.end(), kept.key.begin())) {
        return &kept.recipe;
      }
    }
  }

  // The caller keeps the spans below the limit given to Reset, and inserts no key twice.
  void Insert(const SpanKey& key, const Recipe& recipe) {
    const auto index = static_cast<std::int32_t>(recipes_.size());
    Kept& kept = recipes_.emplace_back();
    kept.recipe = recipe;
    if (key.size() > kShortKey) {
      long_.emplace(key, static_cast<std::size_t>(index));
      return;
    }
    kept.length = static_cast<std::int32_t>(key.size());
    std::copy(key.begin(), key.end(), kept.key.begin());
    const std::uint64_t hash = SpanKeyHash{}(key);
    std::size_t i = hash & (slots_.size() - 1);
    while (slots_[i].recipe >= 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {hash, index};
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::int32_t recipe = -1;  // -1: an empty slot
  };
  struct Kept {
    Recipe recipe;
    std::int32_t length = 0;  // of a short key; 0 for a key in the map
    std::array<std::int32_t, kShortKey> key{};
  };

  std::vector<Slot> slots_;
  std::vector<Kept> recipes_;
  std::unordered_map<SpanKey, std::size_t, SpanKeyHash> long_;
};

struct Cache {
  Cache() { spans.Reset(limits.spans); }
  LexicalCacheLimits limits;
  SpanTable spans;
  RecipeArena arena;
  // The readings of every token numbered in this epoch, and their numbers (from 1). Numbers are
  // given anew after the epoch changes, so the spans keyed by them go with it.
  std::unordered_map<SpanKey, std::uint32_t, SpanKeyHash> tokens;
  std::uint32_t epoch = 1;
  std::uint64_t generation = 0;
  std::size_t records = 0;
  LexicalCacheCounts counts;
  SpanKey key;                     // the key of the current span
  std::vector<std::int32_t> made;  // instances made by the stage, or by a replay
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

void Forget(Cache& cache) {
  cache.spans.Clear();
  cache.arena.Clear();
  cache.records = 0;
  cache.tokens.clear();
  ++cache.epoch;
}

// The cache, emptied first when the stores have changed since it was filled.
Cache& CurrentCache() {
  Cache& cache = TheCache();
  if (cache.generation != StoreGeneration()) {
    Forget(cache);
    cache.generation = StoreGeneration();
  }
  return cache;
}

// Everything of a token the stage reads: the word, and of each reading its id, category and
// attributes; lengths in front, so that no two tokens (or spans) write the same numbers.
void AppendToken(SpanKey& key, const WordEntryArr& token) {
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

// The target language, the span's length and its tokens: by their numbers when all of them
// carry one of this epoch, otherwise by all they hold.
void BuildKey(const Cache& cache, SpanKey& key, int s, int a, const SourcePhrase& window) {
  key.clear();
  bool numbered = true;
  for (int p = s; p <= a && numbered; ++p) {
    numbered = window[static_cast<std::size_t>(p)].ReadingsKey >> 32 == cache.epoch;
  }
  if (numbered) key.push_back(kNumberedKey);
  key.push_back(TargetLanguage);
  key.push_back(a - s);
  for (int p = s; p <= a; ++p) {
    const WordEntryArr& token = window[static_cast<std::size_t>(p)];
    if (numbered) {
      key.push_back(static_cast<std::int32_t>(token.ReadingsKey & 0xFFFFFFFFu));
    } else {
      AppendToken(key, token);
    }
  }
}

void Replay(const RecipeArena& arena, const Recipe& recipe, int s, std::vector<std::int32_t>& made,
            std::vector<Fragment>& list) {
  made.clear();
  const Collocation* records = arena.Records(recipe);
  for (std::uint32_t i = 0; i < recipe.records; ++i) made.push_back(NewWordInstance(records[i], s));
  list.assign(arena.Fragments(recipe), arena.Fragments(recipe) + recipe.fragments);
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

void ReplayForContext(const RecipeArena& arena, const Recipe& recipe, int s,
                      std::vector<std::int32_t>& made, std::vector<ContextPiece>& pieces) {
  WordInstancePool& pool = WordInstances();
  made.clear();
  const Collocation* records = arena.Records(recipe);
  for (std::uint32_t i = 0; i < recipe.records; ++i)
    made.push_back(pool.NewContextInstance(records[i], s));
  pieces.clear();
  const Fragment* fragments = arena.Fragments(recipe);
  for (const Fragment& f : std::span(fragments, recipe.fragments)) {
    pieces.push_back({f.Translation >= 0 ? made[static_cast<std::size_t>(f.Translation)] : -1,
                      f.SourceWord >= 0 ? made[static_cast<std::size_t>(f.SourceWord)] : -1});
  }
}

// The recipe of what the stage just made, at the arenas' ends; false when a fragment names an
// instance the stage did not make (then the span is not kept, and the arenas' ends are free
// again).
bool MakeRecipe(const std::vector<std::int32_t>& made, const std::vector<Fragment>& list,
                RecipeArena& arena, Recipe& recipe) {
  recipe.firstRecord = static_cast<std::uint32_t>(arena.recordsUsed);
  recipe.records = static_cast<std::uint32_t>(made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    const std::size_t at = arena.recordsUsed + i;
    if (at < arena.records.size()) {
      arena.records[at] = WordInstance(made[i]);
    } else {
      arena.records.push_back(WordInstance(made[i]));
    }
  }
  recipe.firstFragment = static_cast<std::uint32_t>(arena.fragments.size());
  recipe.fragments = static_cast<std::uint32_t>(list.size());
  arena.fragments.insert(arena.fragments.end(), list.begin(), list.end());
  auto position = [&made](std::int32_t& instance) {
    if (instance < 0) return true;
    const auto it = std::find(made.begin(), made.end(), instance);
    if (it == made.end()) return false;
    instance = static_cast<std::int32_t>(it - made.begin());
    return true;
  };
  for (std::size_t i = recipe.firstFragment; i < arena.fragments.size(); ++i) {
    Fragment& f = arena.fragments[i];
    if (!position(f.SourceWord) || !position(f.Translation)) {
      arena.fragments.resize(recipe.firstFragment);
      return false;
    }
  }
  return true;
}

}  // namespace

void KeyReadings(WordEntryArr& token) {
  Cache& cache = CurrentCache();
  if (cache.tokens.size() >= cache.limits.tokens) Forget(cache);
  cache.key.clear();
  AppendToken(cache.key, token);
  const auto next = static_cast<std::uint32_t>(cache.tokens.size() + 1);
  const std::uint32_t number = cache.tokens.try_emplace(cache.key, next).first->second;
  token.ReadingsKey = std::uint64_t{cache.epoch} << 32 | number;
}

namespace {

void RecordStage(Cache& cache, int s, int a, const SourcePhrase& window,
                 std::vector<Fragment>& list) {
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
  if (!MakeRecipe(cache.made, list, cache.arena, recipe)) return;
  if (cache.spans.Size() >= cache.limits.spans ||
      cache.records + recipe.records > cache.limits.records) {
    // This span is not kept: its key may hold token numbers of the epoch that ends here.
    Forget(cache);
    return;
  }
  cache.records += recipe.records;
  cache.arena.recordsUsed += recipe.records;
  cache.spans.Insert(cache.key, recipe);
}

}  // namespace

void CachedLexicalStage(int s, int a, const SourcePhrase& window, std::vector<Fragment>& list) {
  Cache& cache = CurrentCache();
  BuildKey(cache, cache.key, s, a, window);
  if (const Recipe* recipe = cache.spans.Find(cache.key)) {
    ++cache.counts.hits;
    Replay(cache.arena, *recipe, s, cache.made, list);
    return;
  }
  RecordStage(cache, s, a, window, list);
}

void CachedLexicalContext(int s, int a, const SourcePhrase& window,
                          std::vector<ContextPiece>& pieces) {
  Cache& cache = CurrentCache();
  BuildKey(cache, cache.key, s, a, window);
  if (const Recipe* recipe = cache.spans.Find(cache.key)) {
    ++cache.counts.hits;
    ReplayForContext(cache.arena, *recipe, s, cache.made, pieces);
    return;
  }
  thread_local std::vector<Fragment> list;
  RecordStage(cache, s, a, window, list);
  pieces.clear();
  for (const Fragment& f : list) pieces.push_back({f.Translation, f.SourceWord});
}

LexicalCacheCounts LexicalCacheState() {
  LexicalCacheCounts counts = TheCache().counts;
  counts.spans = static_cast<std::int64_t>(TheCache().spans.Size());
  counts.records = static_cast<std::int64_t>(TheCache().records);
  return counts;
}

void SetLexicalCacheLimits(const LexicalCacheLimits& limits) {
  Cache& cache = TheCache();
  cache.limits = limits;
  Forget(cache);
  cache.spans.Reset(limits.spans);
}

void ClearLexicalCache() {
  Cache& cache = TheCache();
  Forget(cache);
  cache.counts = {};
}

}  // namespace lexmira
