#include "word_meanings.h"

#include <unordered_map>

#include "database/attribute_ids.h"
#include "database/attributes.h"
#include "database/inflexions.h"
#include "database/store_generation.h"
#include "database/word_store.h"
#include "engine/base/error.h"
#include "engine/base/unicode_case.h"
#include "engine/chart.h"
#include "engine/lexical_cache.h"
#include "engine/tokenizer.h"

namespace lexmira {

namespace {

// The category of a word the dictionary does not know, and its only attribute.
constexpr std::int32_t kUnknownCategory = 1;

WordEntry CompoundPartReading(const std::u16string& part) {
  return WordEntry{-1, part, kCompoundPartCategory, 0, {kCompoundPartCategory}};
}

}  // namespace

WordEntryArr GetWordMeanings(const std::u16string& token) {
  try {
    WordEntryArr entry;
    entry.Word = token;

    for (const InflexionData& d : GetInflexionData(token)) {
      WordEntry reading{d.wordId, d.form, d.category, d.wordClass, {}};
      if (d.inflexion >= 0) {
        try {
          reading.Attributes = InflexionAttributes(d.inflexion);
        } catch (...) {
          RethrowWithPrefix("Getwordmeanings/InflDetList:");
        }
      }
      entry.Meanings.push_back(std::move(reading));
    }
    if (!token.empty() && IsAllDigits(token)) {
      entry.Meanings.push_back(WordEntry{-1, token, kNumberCategory, 0, {}});
    }

    if (entry.Meanings.empty()) return entry;  // most spans of several tokens end here

    const std::u16string lower = LowerCaseWord(token);
    const bool capitalFirst = !token.empty() && lower[0] != token[0];
    const bool allCapitals = UpperCase(token) == token;
    for (WordEntry& reading : entry.Meanings) {
      WordArray attributes = Attributes().CategoryDefaults(static_cast<std::uint32_t>(reading.WordClass),
                                                           static_cast<std::uint32_t>(reading.Category));
      MergeAttributes(attributes, reading.Attributes);
      SetAttribute(attributes, reading.Category);
      if (allCapitals) {
        SetAttribute(attributes, kAllCapitals);
      } else if (capitalFirst) {
        SetAttribute(attributes, kCapitalFirst);
      }
      SortAttributes(attributes);
      reading.Attributes = std::move(attributes);
    }
    return entry;
  } catch (...) {
    RethrowWithPrefix("GetWordMeanings:");
  }
}

const WordEntryArr& TokenMeanings(const std::u16string& token) {
  constexpr std::size_t kTokenLimit = 1 << 16;
  struct Memo {
    std::unordered_map<std::u16string, WordEntryArr> tokens;
    std::uint64_t generation = 0;
  };
  static Memo memo;
  if (memo.generation != StoreGeneration() || memo.tokens.size() >= kTokenLimit) {
    memo.tokens.clear();
    memo.generation = StoreGeneration();
  }
  if (const auto it = memo.tokens.find(token); it != memo.tokens.end()) return it->second;
  return memo.tokens.emplace(token, GetWordMeanings(token)).first->second;
}

void SplitCompound(std::u16string& token, WordEntryArr& entry) {
  entry.Meanings.clear();
  for (int n = static_cast<int>(token.size()) - 1; n >= 2; --n) {
    const std::u16string first = token.substr(0, static_cast<std::size_t>(n));
    const std::u16string rest = token.substr(static_cast<std::size_t>(n));
    if (GetInflexionData(LowerCaseWord(first)).empty() || GetInflexionData(LowerCaseWord(rest)).empty()) {
      continue;
    }
    const std::u16string marker = entry.Marker;
    entry = GetWordMeanings(first);
    entry.Marker = marker;
    token = rest;
    return;
  }
}

void AddTokenEntry(const std::u16string& token, const std::u16string& marker, SourcePhrase& window) {
  if (token.empty() || static_cast<int>(window.size()) >= kWindowLimit) return;
  WordEntryArr entry = TokenMeanings(token);
  entry.Marker = marker;
  if (!entry.Meanings.empty()) {
    KeyReadings(entry);
    window.push_back(std::move(entry));
    return;
  }
  std::u16string rest = token;
  SplitCompound(rest, entry);
  if (rest == token) {
    entry.Word = token;
    entry.Meanings = {WordEntry{-1, token, kUnknownCategory, 0, {kUnknownCategory}}};
    KeyReadings(entry);
    window.push_back(std::move(entry));
    return;
  }
  entry.Meanings.push_back(CompoundPartReading(entry.Word));
  KeyReadings(entry);
  window.push_back(std::move(entry));
  WordEntryArr second = GetWordMeanings(rest);
  second.Marker = marker;
  second.Meanings.push_back(CompoundPartReading(rest));
  KeyReadings(second);
  window.push_back(std::move(second));
}

}  // namespace lexmira
