// SPDX-License-Identifier: GPL-3.0-or-later

#include "lexical_fragments.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>

#include "database/attribute_ids.h"
#include "database/attributes.h"
#include "database/word_store.h"
#include "base/encoding.h"
#include "base/text_utils.h"
#include "engine/engine_state.h"
#include "engine/glossary.h"
#include "engine/tokenizer.h"
#include "engine/word_instances.h"
#include "engine/word_meanings.h"

namespace lexmira {

namespace {

// Kinds whose translations inherit the source's values of the carried groups.
bool CarriesGroups(std::int32_t kind) { return kind == 1 || kind == 257 || kind == 300 || kind == 303; }
// The kind that never takes a non-primary member of its meaning group as translation.
constexpr std::int32_t kPrimaryOnlyKind = 257;
constexpr int kEnumerationLimit = 20;

Fragment FragmentOf(std::int32_t instance) {
  const Collocation& w = WordInstance(instance);
  Fragment f;
  f.SourceWord = instance;
  if (w.semObject >= 0) {
    f.SemSlots[0] = w.semObject;
    f.SemSlotCount = 1;
  }
  f.Category = w.kind;
  f.RuleIndex = -1;
  f.Unified = 1;
  f.Score = w.weight;
  return f;
}

void SyntheticFragment(const std::u16string& token, std::int32_t kind, WordArray attributes, double weight,
                       bool kindInLeftSet, int s, std::vector<Fragment>& list) {
  Collocation c;
  c.text = token;
  c.attributes = std::move(attributes);
  c.kind = kind;
  c.id = -1;
  c.language = 0;
  c.templateIndex = -1;
  c.weight = weight;
  c.pairWeight = weight;
  const std::int32_t instance = NewWordInstance(c, s);
  Fragment f = FragmentOf(instance);
  if (kindInLeftSet) SetInSet(f.LeftSet, kind);
  SetListInSet(f.LeftSet, WordInstance(instance).attributes);
  list.push_back(f);
}

// Fills record as FetchCollocation and then ApplyCollocationTemplate would. The caller keeps the
// record from call to call, so the copy out of the store reuses its buffers.
void FetchWithTemplate(std::int32_t id, Collocation& record) {
  const std::int32_t k = FindCollocationHeader(id);
  if (k < 0) {
    record = Collocation{};
    record.weight = kMissingCollocationWeight;
  } else {
    record.poolTag = -1;
    record.semObject = -1;
    ReadCollocation(k, record);
  }
  ApplyCollocationTemplate(record, record.templateIndex);
}

constexpr int kForms = 5;

// Buffers of the lexical stage, kept from span to span so that charting a span allocates little.
// The stage never enters itself again, so one set per thread serves every call.
struct LexicalScratch {
  std::u16string joined;
  std::u16string squeezed;    // the tokens run together
  std::u16string hyphenated;  // the tokens joined by hyphens
  std::u16string replaced[kForms];
  std::vector<WordEntry> meanings[kForms];
  std::vector<std::int32_t> entries;
  std::vector<const WordEntry*> chosen;
  std::vector<const WordEntry*> skippingReadings;
  std::string all;
  std::string skipping;
  std::string probe;
};

LexicalScratch& Scratch() {
  thread_local LexicalScratch scratch;
  return scratch;
}

// Every combination of readings of tokens s..a whose word ids some entry begins with, matched
// against the entries with exactly those words. The keys of the combination so far (all ids, and
// the ids of the tokens other than "-") grow and shrink with the walk instead of being joined
// anew at every step.
struct Enumeration {
  Enumeration(const SourcePhrase& window, int s, int a, std::vector<Fragment>& list,
              LexicalScratch& scratch)
      : window(window),
        s(s),
        a(a),
        list(list),
        entries(scratch.entries),
        chosen(scratch.chosen),
        skippingReadings(scratch.skippingReadings),
        all(scratch.all),
        skipping(scratch.skipping),
        probe(scratch.probe) {
    chosen.clear();
    skippingReadings.clear();
    all.clear();
    skipping.clear();
  }

  const SourcePhrase& window;
  int s;
  int a;
  std::vector<Fragment>& list;
  std::vector<std::int32_t>& entries;
  std::vector<const WordEntry*>& chosen;
  std::vector<const WordEntry*>& skippingReadings;
  std::string& all;
  std::string& skipping;
  std::string& probe;

  static void AppendId(std::string& key, std::int32_t id) {
    if (!key.empty()) key += ';';
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, id);
    key.append(digits, end);
  }

  bool Viable(std::string_view key) { return LocateByWords(key) >= 0; }
  bool ViableAsBeginning(const std::string& key) {
    probe.assign(key);
    probe += ';';
    return Viable(probe);
  }

  void BuildMatches(const std::string& key, const std::vector<const WordEntry*>& readings) {
    entries.clear();
    ForEachByWords(key, [&](std::int32_t k) { entries.push_back(Collocations().Header(k).id); });
    for (std::int32_t id : entries) MatchEntry(id, readings, s, list);
  }

  void Extend(int p) {
    if (p > s) {
      // Looking an id list up has no effect but its answer, so when both keys are one string the
      // second question is not asked again.
      const bool same = all == skipping;
      if (!Viable(all) && (same || !Viable(skipping)) && !ViableAsBeginning(all) &&
          (same || !ViableAsBeginning(skipping))) {
        return;
      }
      if (p > a) {
        BuildMatches(skipping, skippingReadings);
        BuildMatches(all, chosen);
        return;
      }
    }
    // A hyphen between two words may join them ("e-mail"); one at either end of the span, or a
    // dash, is a mark of its own and never vanishes into the word beside it.
    const bool skipped = p > s && p < a && window[static_cast<std::size_t>(p)].Word == u"-";
    const std::size_t allLength = all.size();
    const std::size_t skippingLength = skipping.size();
    for (const WordEntry& reading : window[static_cast<std::size_t>(p)].Meanings) {
      chosen.push_back(&reading);
      AppendId(all, reading.Id);
      if (!skipped) {
        AppendId(skipping, reading.Id);
        skippingReadings.push_back(&reading);
      }
      Extend(p + 1);
      if (!skipped) {
        skippingReadings.pop_back();
        skipping.resize(skippingLength);
      }
      all.resize(allLength);
      chosen.pop_back();
    }
  }
};

// A glossary entry for tokens s..a outweighs every dictionary reading of them: one fragment,
// already translated, with the source's grammar (so the rules and the inflection still see the
// number, the person, the tense of what the user wrote).
void AddGlossaryFragment(int s, int a, const SourcePhrase& window, std::vector<Fragment>& list) {
  const Glossary& glossary = ActiveGlossary();
  if (glossary.Empty() || static_cast<std::size_t>(a - s + 1) > glossary.LongestTerm()) return;
  std::u16string written;
  for (int p = s; p <= a; ++p) {
    const std::u16string& word = window[static_cast<std::size_t>(p)].Word;
    if (InTargetScript(word)) return;
    if (p > s) written += u' ';
    written += AnalysisForm(word);
  }
  const std::int32_t target = TargetLanguage;
  const WordEntryArr& last = window[static_cast<std::size_t>(a)];
  const GlossaryEntry* entry = glossary.Find(written, target);
  const WordEntry* reading = nullptr;
  if (entry == nullptr && s == a) {
    // One word also by its dictionary form: "bats" finds the entry for "bat".
    for (const WordEntry& r : last.Meanings) {
      entry = glossary.Find(r.Lemma, target);
      if (entry != nullptr && (entry->category == 0 || entry->category == r.Category)) {
        reading = &r;
        break;
      }
      entry = nullptr;
    }
  }
  if (entry == nullptr) return;
  if (reading == nullptr) {
    for (const WordEntry& r : last.Meanings) {
      if (entry->category == 0 || r.Category == entry->category) {
        reading = &r;
        break;
      }
    }
  }
  const std::int32_t kind = entry->category != 0 ? entry->category
                            : reading != nullptr && reading->Id >= 0 ? reading->Category
                                                                    : 1;  // a noun by default

  Collocation source;
  source.text = written;
  source.kind = kind;
  source.language = entry->sourceLanguage;
  source.id = -1;
  source.templateIndex = -1;
  if (reading != nullptr) source.attributes = reading->Attributes;
  SetAttribute(source.attributes, kind);
  SortAttributes(source.attributes);
  const std::int32_t sourceInstance = NewWordInstance(source, s);

  Collocation translation;
  const bool keep = GlossaryKey(entry->target) == GlossaryKey(entry->source);
  const std::int32_t id = keep ? -1 : FindLexiconEntry(entry->target, target, kind);
  if (id >= 0) {
    FetchWithTemplate(id, translation);
  } else {
    // Not a word of the lexicon: written as the glossary has it (or as the user wrote it, for a
    // term kept untranslated).
    translation.text = keep ? written : entry->target;
    if (keep && s == a) translation.text = last.Word;
    translation.kind = kind;
    translation.language = target;
    translation.id = -1;
    translation.templateIndex = -1;
    if (entry->gender != 0) translation.attributes.push_back(entry->gender);
  }
  if (entry->gender != 0) SetAttribute(translation.attributes, entry->gender);

  Fragment f = FragmentOf(sourceInstance);
  SetListInSet(f.LeftSet, WordInstance(sourceInstance).attributes);
  f.Language = static_cast<std::uint8_t>(entry->sourceLanguage);
  f.Complete = 1;
  constexpr double kGlossaryWeight = 2.0;
  constexpr double kGlossaryWordBonus = 1.5;
  f.Score = kGlossaryWeight + kGlossaryWordBonus * (a - s + 1);
  f.Translation = NewWordInstance(translation, s);
  if (CarriesGroups(translation.kind)) {
    for (std::int32_t group : kCarriedGroups) {
      const std::int32_t v = GroupValueInSet(f.LeftSet, group);
      if (v >= 0) SetInSet(f.RightSet, v);
    }
  }
  SetListInSet(f.RightSet, WordInstance(f.Translation).attributes);
  list.push_back(f);
}

}  // namespace

std::int32_t FindLexiconEntry(const std::u16string& term, std::int32_t language, std::int32_t kind) {
  WordArray ids;
  std::size_t at = 0;
  const std::u16string key = GlossaryKey(term);
  const bool single = key.find(u' ') == std::u16string::npos;
  while (at <= key.size()) {
    std::size_t end = key.find(u' ', at);
    if (end == std::u16string::npos) end = key.size();
    const std::u16string word = key.substr(at, end - at);
    std::int32_t id = -1;
    for (const InflexionData& d : GetInflexionData(word)) {
      if (LowerCaseWord(d.form) != word) continue;
      if (single && kind != 0 && d.category != kind) continue;
      id = d.wordId;
      break;
    }
    if (id < 0) return -1;
    ids.push_back(id);
    at = end + 1;
  }
  std::int32_t found = -1;
  ForEachByWords(WordIdKey(ids), [&](std::int32_t k) {
    const CollocationHeader& h = Collocations().Header(k);
    if (found < 0 && h.language == language && (kind == 0 || h.kind == kind || !single)) found = h.id;
  });
  return found;
}

std::vector<std::int32_t> TranslationIds(const std::string& translations) {
  std::vector<std::int32_t> ids;
  std::size_t i = 0;
  while (i < translations.size()) {
    while (i < translations.size() && !(translations[i] >= '0' && translations[i] <= '9') && translations[i] != '-') ++i;
    std::size_t j = i;
    if (j < translations.size() && translations[j] == '-') ++j;
    while (j < translations.size() && translations[j] >= '0' && translations[j] <= '9') ++j;
    if (j > i && !(j == i + 1 && translations[i] == '-')) ids.push_back(ParseInt(translations.substr(i, j - i)));
    i = j > i ? j : i + 1;
  }
  return ids;
}

bool MatchEntry(std::int32_t entryId, const std::vector<const WordEntry*>& readings, int s,
                std::vector<Fragment>& list) {
  thread_local Collocation entry;
  FetchWithTemplate(entryId, entry);
  const std::size_t components = readings.size();
  for (std::size_t i = 0; i < components; ++i) {
    const WordArray& r = readings[i]->Attributes;
    if (i < entry.wordAttributes.size()) {
      for (std::int32_t v : entry.wordAttributes[i]) {
        if (std::find(r.begin(), r.end(), v) == r.end()) return false;
      }
    }
    if (i >= entry.agreementTypes.size()) continue;
    for (std::int32_t group : entry.agreementTypes[i]) {
      const std::int32_t x = FindGroupValue(r, group);
      if (x < 0) continue;
      auto y = std::find_if(entry.attributes.begin(), entry.attributes.end(),
                            [&](std::int32_t v) { return Attributes().GroupOf(v) == group; });
      if (y == entry.attributes.end()) {
        entry.attributes.push_back(x);
      } else if (*y != x) {
        if (entry.wordIds.size() > 1) return false;
        *y = x;
      }
    }
  }
  SetAttribute(entry.attributes, entry.kind);
  SortAttributes(entry.attributes);

  const std::int32_t instance = NewWordInstance(entry, s);
  Fragment f = FragmentOf(instance);
  SetListInSet(f.LeftSet, WordInstance(instance).attributes);
  f.Language = static_cast<std::uint8_t>(entry.language);
  f.Complete = 1;
  list.push_back(f);
  return true;
}

void BuildLexicalFragments(int s, int a, const SourcePhrase& window, std::vector<Fragment>& list) {
  list.clear();
  AddGlossaryFragment(s, a, window, list);
  LexicalScratch& scratch = Scratch();
  // Words kept in the target language are no part of a source phrase.
  bool kept = false;
  for (int p = s; p <= a && s < a && !kept; ++p) kept = InTargetScript(window[static_cast<std::size_t>(p)].Word);
  if (s < a && !kept) {
    std::u16string& t = scratch.joined;
    t.clear();
    for (int p = s; p <= a; ++p) {
      if (p > s) t += u' ';
      t += AnalysisForm(window[static_cast<std::size_t>(p)].Word);
    }
    const std::u16string* forms[kForms];
    if (t.find(u'-') == std::u16string::npos && t.find(u"  ") == std::u16string::npos) {
      // Without hyphens or double spaces the replacements below come down to these: the first
      // three forms are the text itself.
      scratch.squeezed.clear();
      std::copy_if(t.begin(), t.end(), std::back_inserter(scratch.squeezed),
                   [](char16_t c) { return c != u' '; });
      scratch.hyphenated = t;
      std::replace(scratch.hyphenated.begin(), scratch.hyphenated.end(), u' ', u'-');
      forms[0] = forms[1] = forms[2] = &t;
      forms[3] = &scratch.squeezed;
      forms[4] = &scratch.hyphenated;
    } else {
      std::u16string* replaced = scratch.replaced;
      replaced[0] = t;
      replaced[1] =
          WideReplaceAll(WideReplaceAll(WideReplaceAll(t, u"--", u"-"), u"-", u" "), u"  ", u" ");
      replaced[2] = WideReplaceAll(WideReplaceAll(t, u" - ", u""), u" -- ", u"");
      replaced[3] = WideReplaceAll(WideReplaceAll(t, u" ", u""), u"  ", u"");
      replaced[4] =
          WideReplaceAll(WideReplaceAll(WideReplaceAll(t, u"  ", u"-"), u" ", u"-"), u"--", u"-");
      for (int k = 0; k < kForms; ++k) forms[k] = &replaced[k];
    }
    // The readings of a form depend on the form alone, so a form met before is not looked up
    // again.
    for (int k = 0; k < kForms; ++k) {
      if (forms[k]->empty()) continue;
      int earlier = 0;
      while (earlier < k && !(forms[earlier] == forms[k] || *forms[earlier] == *forms[k])) {
        ++earlier;
      }
      if (earlier == k) scratch.meanings[k] = GetWordMeanings(*forms[k]).Meanings;
      for (const WordEntry& found : scratch.meanings[earlier]) {
        WordEntry r = found;
        // The spaced and hyphenated forms say nothing about the components' grammar.
        if (k < 3) r.Attributes.clear();
        std::vector<std::int32_t>& entries = scratch.entries;
        entries.clear();
        char digits[16];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, r.Id);
        ForEachByWords(std::string_view(digits, static_cast<std::size_t>(end - digits)),
                       [&](std::int32_t h) { entries.push_back(Collocations().Header(h).id); });
        for (std::int32_t id : entries) MatchEntry(id, {&r}, s, list);
      }
    }
  }
  if (a - s + 1 <= kEnumerationLimit) {
    Enumeration e(window, s, a, list, scratch);
    e.Extend(s);
  }
  if (s == a) {
    const WordEntryArr& token = window[static_cast<std::size_t>(s)];
    for (const WordEntry& r : token.Meanings) {
      if (r.Category == kNumberCategory && IsNumberToken(token.Word)) {
        // The count decides the noun's form: "1 book", "1,000 books", "3 книги".
        WordArray attributes;
        const NumberCount count = CountOfNumber(token.Word);
        if (token.Word != u"1" && !count.one) attributes.push_back(kPluralValue);
        if (count.whole < 32) attributes.push_back(kSmallNumberValue);
        SyntheticFragment(token.Word, kNumberCategory, attributes, 0, true, s, list);
      } else if (r.Category == kCompoundPartCategory) {
        SyntheticFragment(token.Word, kCompoundPartCategory, {}, 0, true, s, list);
      }
    }
    if (list.empty()) {
      SyntheticFragment(token.Word, kUnknownWordCategory, {kUnknownWordCategory}, -1.0, false, s, list);
    }
  }
}

void AssignTranslations(std::vector<Fragment>& list) {
  const std::size_t original = list.size();
  for (std::size_t i = 0; i < original; ++i) {
    // A glossary fragment comes translated.
    if (list[i].SourceWord < 0 || list[i].Translation >= 0) continue;
    const std::int32_t source = list[i].SourceWord;
    // What is needed of the source entry, read before any instance is made: making one may move
    // the pool. The records are kept from call to call so that filling them reuses their buffers.
    thread_local Collocation w;
    thread_local Collocation e;
    const Collocation& sourceRecord = WordInstance(source);
    const std::int32_t sourceId = sourceRecord.id;
    const std::int32_t glid = sourceRecord.glid;
    const std::int32_t kind = sourceRecord.kind;
    const std::int32_t poolTag = sourceRecord.poolTag;
    const double weight = sourceRecord.weight;
    auto copyOfSource = [&](Fragment& f) {
      w = WordInstance(source);
      f.Translation = NewWordInstance(w, poolTag);
      ClearSet(f.RightSet);
      SetListInSet(f.RightSet, w.attributes);
    };
    if (sourceId < 1) {
      copyOfSource(list[i]);
      continue;
    }
    const std::vector<std::int32_t> explicitIds = TranslationIds(sourceRecord.translations);
    int applied = 0;
    auto apply = [&](std::int32_t id) {
      if (applied > 0) list.push_back(list[i]);
      Fragment& f = applied > 0 ? list.back() : list[i];
      ++applied;
      FetchWithTemplate(id, e);
      f.Score = weight + e.pairWeight;
      f.Translation = NewWordInstance(e, poolTag);
      ClearSet(f.RightSet);
      if (CarriesGroups(e.kind)) {
        for (std::int32_t group : kCarriedGroups) {
          const std::int32_t v = GroupValueInSet(f.LeftSet, group);
          if (v >= 0) SetInSet(f.RightSet, v);
        }
      }
      SetListInSet(f.RightSet, e.attributes);
      f.Complete = 1;
    };
    const std::int32_t target = TargetLanguage;
    for (std::int32_t id : explicitIds) {
      const std::int32_t k = FindCollocationHeader(id);
      if (k >= 0 && Collocations().Header(k).language == target) apply(id);
    }
    auto walkGroup = [&](bool primary) {
      std::vector<std::int32_t> ids;
      ForEachByGlid(glid, [&](std::int32_t k) {
        const CollocationHeader& h = Collocations().Header(k);
        if (h.language == target && h.kind == kind && (h.primary != 0) == primary) {
          ids.push_back(h.id);
        }
      });
      for (std::int32_t id : ids) apply(id);
    };
    if (applied == 0 && glid > 0) walkGroup(true);
    if (applied == 0 && kind != kPrimaryOnlyKind && glid > 0) walkGroup(false);
    if (applied == 0) copyOfSource(list[i]);
  }
}

}  // namespace lexmira
