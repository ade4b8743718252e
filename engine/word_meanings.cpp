// SPDX-License-Identifier: GPL-3.0-or-later

#include "word_meanings.h"

#include <unordered_map>

#include "database/attribute_ids.h"
#include "database/attributes.h"
#include "database/inflexions.h"
#include "database/store_generation.h"
#include "database/word_store.h"
#include "base/error.h"
#include "base/unicode_case.h"
#include "engine/chart.h"
#include "engine/engine_state.h"
#include "engine/lexical_cache.h"
#include "engine/tokenizer.h"

namespace lexmira {

namespace {

// The category of a word the dictionary does not know, and its only attribute.
constexpr std::int32_t kUnknownCategory = 1;

// Id -1 and class 0 mark a reading made here, not found in the dictionary; the category is its
// only attribute.
WordEntry CompoundPartReading(const std::u16string& part) {
  return WordEntry{-1, part, kCompoundPartCategory, 0, {kCompoundPartCategory}};
}

WordEntry UnknownReading(const std::u16string& token) {
  return WordEntry{-1, token, kUnknownCategory, 0, {kUnknownCategory}};
}

bool IsCyrillicLetter(char16_t c) { return c >= u'\u0400' && c <= u'\u04FF'; }
// The accented range runs through U+024F, but the multiplication and division signs lie inside it
// and are no letters.
bool IsLatinLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         (c >= u'\u00C0' && c <= u'\u024F' && c != u'\u00D7' && c != u'\u00F7');
}

// The length of the longest word form the word store can analyse: a stem and its longest
// ending. A token more than twice as long is no two words either.
std::size_t LongestWordForm() {
  // The starting value, all bits set, makes the first call measure the stores; later calls reuse
  // the result until the generation changes.
  static std::uint64_t generation = ~std::uint64_t{0};
  static std::size_t longest = 0;
  if (generation != StoreGeneration()) {
    const WordStore& words = Words();
    std::size_t stem = 0;
    for (std::size_t i = 0; i < words.Stems().Count(); ++i) stem = std::max(stem, words.Stems().String(i).size());
    std::size_t ending = 0;
    for (const InflexionGroup& g : words.Groups()) {
      ending = std::max(ending, g.baseEnding.size());
      for (const GroupEnding& e : g.endings) ending = std::max(ending, e.ending.size());
    }
    std::size_t stemless = 0;
    for (std::size_t i = 0; i < words.StemlessForms().Count(); ++i) {
      stemless = std::max(stemless, words.StemlessForms().String(i).size());
    }
    // An upper bound, as the longest stem and the longest ending need not belong to one word:
    // stems up to 12, endings up to 4 and stemless forms up to 10 give 16.
    longest = std::max(stem + ending, stemless);
    generation = StoreGeneration();
  }
  return longest;
}

// Whether one of the word's readings is a name: only names make the halves of a capitalised
// compound ("НАСА" is no "на" + "са").
bool IsKnownName(const std::u16string& part) {
  for (const InflexionData& d : GetInflexionData(LowerCaseWord(part))) {
    if (d.category == kNameCategory) return true;
  }
  return false;
}

}  // namespace

// One character outside the script is enough for false, so a word with a digit or hyphen goes on
// to the dictionary. An empty token is false too.
bool InTargetScript(std::u16string_view token) {
  bool any = false;
  for (char16_t c : token) {
    const bool target = TargetLanguage == kBulgarian ? IsCyrillicLetter(c) : IsLatinLetter(c);
    if (!target) return false;
    any = true;
  }
  return any;
}

namespace {

}  // namespace

// Collects the dictionary readings first, then a number reading, and completes the attributes of
// all of them in one pass at the end. A word nobody knows comes back with no readings;
// AddTokenEntry relies on that to try a split.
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
    if (IsNumberToken(token)) {
      entry.Meanings.push_back(WordEntry{-1, token, kNumberCategory, 0, {}});
    }

    if (entry.Meanings.empty()) return entry;  // most spans of several tokens end here

    const std::u16string lower = LowerCaseWord(token);
    const bool capitalFirst = !token.empty() && lower[0] != token[0];
    const bool allCapitals = UpperCase(token) == token;
    for (WordEntry& reading : entry.Meanings) {
      // Built up from the defaults of the class and category, then the attributes of the
      // inflexion, then the category itself. The sort comes after the last addition because
      // WordEntry promises a sorted array.
      WordArray attributes = Attributes().CategoryDefaults(static_cast<std::uint32_t>(reading.WordClass),
                                                           static_cast<std::uint32_t>(reading.Category));
      MergeAttributes(attributes, reading.Attributes);
      SetAttribute(attributes, reading.Category);
      // A single capital letter passes both tests and counts as all capitals, since that is asked
      // first.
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
  // Readings hold word ids and attributes taken from the stores, so a new generation makes them
  // all stale. At 65536 words the whole memo is emptied and starts again.
  if (memo.generation != StoreGeneration() || memo.tokens.size() >= kTokenLimit) {
    memo.tokens.clear();
    memo.generation = StoreGeneration();
  }
  if (const auto it = memo.tokens.find(token); it != memo.tokens.end()) return it->second;
  // The readings are worked out before anything is inserted, so an error leaves no entry behind.
  return memo.tokens.emplace(token, GetWordMeanings(token)).first->second;
}

// On failure token is unchanged and entry has no readings. On success token is always shorter, so
// the caller can tell the two apart by comparing it with the original.
void SplitCompound(std::u16string& token, WordEntryArr& entry) {
  entry.Meanings.clear();
  if (token.size() > 2 * LongestWordForm()) return;
  // A name or an acronym the dictionary lacks is kept whole, unless it is two names run together.
  const bool capitalised = !token.empty() && LowerCaseWord(token.substr(0, 1)) != token.substr(0, 1);
  // For a five-letter word the cuts tried are 4+1, 3+2 and 2+3. The first part keeps at least two
  // characters, so a token of one or two is never split.
  for (int n = static_cast<int>(token.size()) - 1; n >= 2; --n) {
    const std::u16string first = token.substr(0, static_cast<std::size_t>(n));
    const std::u16string rest = token.substr(static_cast<std::size_t>(n));
    if (GetInflexionData(LowerCaseWord(first)).empty() || GetInflexionData(LowerCaseWord(rest)).empty()) {
      continue;
    }
    if (capitalised && !(IsKnownName(first) && IsKnownName(rest))) continue;
    // The assignment below replaces the whole entry, so the marker is carried across it.
    const std::u16string marker = entry.Marker;
    entry = GetWordMeanings(first);
    entry.Marker = marker;
    token = rest;
    return;
  }
}

void AddTokenEntry(const std::u16string& token, const std::u16string& marker, SourcePhrase& window) {
  if (token.empty() || static_cast<int>(window.size()) >= kWindowLimit) return;
  if (InTargetScript(token)) {
    // A word already in the target language is not translated: it comes back as written.
    WordEntryArr kept;
    kept.Word = token;
    kept.Marker = marker;
    kept.Meanings = {UnknownReading(token)};
    KeyReadings(kept);
    window.push_back(std::move(kept));
    return;
  }
  // Only a typographic mark is looked up under another form than its own.
  const std::u16string_view form = AnalysisForm(token);
  // Copied out of the memo, because the word, marker and readings are changed below and the
  // remembered entry must stay as it was.
  WordEntryArr entry = form == std::u16string_view(token) ? TokenMeanings(token)
                                                          : TokenMeanings(std::u16string(form));
  // The token as written, not the form looked up, so a typographic mark comes back in the output.
  entry.Word = token;
  entry.Marker = marker;
  if (!entry.Meanings.empty()) {
    KeyReadings(entry);
    window.push_back(std::move(entry));
    return;
  }
  // SplitCompound eats into its argument, so it works on a copy and token stays for the
  // comparison.
  std::u16string rest = token;
  SplitCompound(rest, entry);
  if (rest == token) {
    entry.Word = token;
    entry.Meanings = {UnknownReading(token)};
    KeyReadings(entry);
    window.push_back(std::move(entry));
    return;
  }
  // Each half keeps its dictionary readings and gains one as a compound part. The key is given
  // after this, since it stands for the readings and a later change would void it.
  entry.Meanings.push_back(CompoundPartReading(entry.Word));
  KeyReadings(entry);
  window.push_back(std::move(entry));
  WordEntryArr second = GetWordMeanings(rest);
  // Both halves carry the marker of the token they came from; the first kept it through
  // SplitCompound.
  second.Marker = marker;
  second.Meanings.push_back(CompoundPartReading(rest));
  KeyReadings(second);
  window.push_back(std::move(second));
}

}  // namespace lexmira
