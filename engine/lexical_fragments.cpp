#include "lexical_fragments.h"

#include <algorithm>
#include <string>

#include "database/attribute_ids.h"
#include "database/attributes.h"
#include "engine/base/encoding.h"
#include "engine/base/text_utils.h"
#include "engine/engine_state.h"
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

struct Enumeration {
  const SourcePhrase& window;
  int s;
  int a;
  std::vector<Fragment>& list;
  std::vector<const WordEntry*> chosen;

  static std::string Key(const std::vector<std::string>& ids) {
    std::string key;
    for (const std::string& id : ids) {
      if (!key.empty()) key += ';';
      key += id;
    }
    return key;
  }

  bool Viable(const std::string& key) { return LocateByWords(key) >= 0; }

  void BuildMatches(const std::string& key, const std::vector<const WordEntry*>& readings) {
    std::vector<std::int32_t> entries;
    ForEachByWords(key, [&](std::int32_t k) { entries.push_back(Collocations().Header(k).id); });
    for (std::int32_t id : entries) MatchEntry(id, readings, s, list);
  }

  void Extend(int p) {
    std::vector<std::string> all, skipping;
    std::vector<const WordEntry*> skippingReadings;
    for (int q = s; q < p; ++q) {
      const std::string id = std::to_string(chosen[static_cast<std::size_t>(q - s)]->Id);
      all.push_back(id);
      if (window[static_cast<std::size_t>(q)].Word != u"-") {
        skipping.push_back(id);
        skippingReadings.push_back(chosen[static_cast<std::size_t>(q - s)]);
      }
    }
    if (p > s) {
      const std::string k = Key(all), k2 = Key(skipping);
      if (!Viable(k) && !Viable(k2) && !Viable(k + ";") && !Viable(k2 + ";")) return;
      if (p > a) {
        BuildMatches(k2, skippingReadings);
        BuildMatches(k, chosen);
        return;
      }
    }
    for (const WordEntry& reading : window[static_cast<std::size_t>(p)].Meanings) {
      chosen.push_back(&reading);
      Extend(p + 1);
      chosen.pop_back();
    }
  }
};

}  // namespace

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
  Collocation entry;
  FetchCollocation(entryId, entry);
  ApplyCollocationTemplate(entry, entry.templateIndex);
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
  if (s < a) {
    std::u16string t;
    for (int p = s; p <= a; ++p) {
      if (p > s) t += u' ';
      t += window[static_cast<std::size_t>(p)].Word;
    }
    const std::u16string second =
        WideReplaceAll(WideReplaceAll(WideReplaceAll(t, u"--", u"-"), u"-", u" "), u"  ", u" ");
    const std::u16string third = WideReplaceAll(WideReplaceAll(t, u" - ", u""), u" -- ", u"");
    const std::u16string fourth = WideReplaceAll(WideReplaceAll(t, u" ", u""), u"  ", u"");
    const std::u16string fifth =
        WideReplaceAll(WideReplaceAll(WideReplaceAll(t, u"  ", u"-"), u" ", u"-"), u"--", u"-");
    const std::u16string forms[] = {t, second, third, fourth, fifth};
    for (int k = 0; k < 5; ++k) {
      if (forms[k].empty()) continue;
      WordEntryArr meanings = GetWordMeanings(forms[k]);
      for (WordEntry& r : meanings.Meanings) {
        // The spaced and hyphenated forms say nothing about the components' grammar.
        if (k < 3) r.Attributes.clear();
        std::vector<std::int32_t> entries;
        ForEachByWords(std::to_string(r.Id), [&](std::int32_t h) { entries.push_back(Collocations().Header(h).id); });
        for (std::int32_t id : entries) MatchEntry(id, {&r}, s, list);
      }
    }
  }
  if (a - s + 1 <= kEnumerationLimit) {
    Enumeration e{window, s, a, list, {}};
    e.Extend(s);
  }
  if (s == a) {
    const WordEntryArr& token = window[static_cast<std::size_t>(s)];
    for (const WordEntry& r : token.Meanings) {
      if (r.Category == kNumberCategory && IsAllDigits(token.Word)) {
        WordArray attributes;
        if (token.Word != u"1") attributes.push_back(kPluralValue);
        const std::size_t first = std::min(token.Word.find_first_not_of(u'0'), token.Word.size());
        const std::u16string digits = token.Word.substr(first);
        if (digits.size() <= 2 && ParseInt(WideToUtf8(digits)) < 32) attributes.push_back(kSmallNumberValue);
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
    if (list[i].SourceWord < 0) continue;
    const Collocation w = WordInstance(list[i].SourceWord);
    auto copyOfSource = [&](Fragment& f) {
      f.Translation = NewWordInstance(w, w.poolTag);
      ClearSet(f.RightSet);
      SetListInSet(f.RightSet, w.attributes);
    };
    if (w.id < 1) {
      copyOfSource(list[i]);
      continue;
    }
    int applied = 0;
    auto apply = [&](std::int32_t id) {
      if (applied > 0) list.push_back(list[i]);
      Fragment& f = applied > 0 ? list.back() : list[i];
      ++applied;
      Collocation e;
      FetchCollocation(id, e);
      ApplyCollocationTemplate(e, e.templateIndex);
      f.Score = w.weight + e.pairWeight;
      f.Translation = NewWordInstance(e, w.poolTag);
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
    for (std::int32_t id : TranslationIds(w.translations)) {
      const std::int32_t k = FindCollocationHeader(id);
      if (k >= 0 && Collocations().Header(k).language == target) apply(id);
    }
    auto walkGroup = [&](bool primary) {
      std::vector<std::int32_t> ids;
      ForEachByGlid(w.glid, [&](std::int32_t k) {
        const CollocationHeader& h = Collocations().Header(k);
        if (h.language == target && h.kind == w.kind && (h.primary != 0) == primary) ids.push_back(h.id);
      });
      for (std::int32_t id : ids) apply(id);
    };
    if (applied == 0 && w.glid > 0) walkGroup(true);
    if (applied == 0 && w.kind != kPrimaryOnlyKind && w.glid > 0) walkGroup(false);
    if (applied == 0) copyOfSource(list[i]);
  }
}

}  // namespace lexmira
