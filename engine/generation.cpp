// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation.h"

#include "database/inflect_collocation.h"
#include "database/phrase_rules.h"
#include "base/error.h"
#include "base/text_utils.h"
#include "engine/chart.h"
#include "engine/phrase_rule_application.h"
#include "engine/engine_state.h"
#include "engine/segment_marker.h"
#include "engine/tokenizer.h"
#include "engine/word_instances.h"
#include "base/unicode_case.h"

namespace lexmira {

namespace {

// Kind 3 clears the value from the third set too; kind 2 sets it there only when setThird
// (assignments passed down to a constituent), not for the rule's own assignments.
void ApplyGenerationAssignments(const WordCondsArray& assignments, AttributeSet& source, AttributeSet& target,
                      AttributeSet& third, bool setThird) {
  // Assignments run in list order, so a later one on the same value has the last word; other kinds
  // change nothing.
  for (const WordCond& a : assignments) {
    switch (a.kind) {
      case kSourceHas:
        SetInSet(source, a.value);
        break;
      case kSourceLacks:
        ClearInSet(source, a.value);
        break;
      case kTargetHas:
        SetInSet(target, a.value);
        if (setThird) SetInSet(third, a.value);
        break;
      case kTargetLacks:
        ClearInSet(target, a.value);
        ClearInSet(third, a.value);
        break;
      default:
        break;
    }
  }
}

// Trims the whole output, not just the insertion, so a space left before an empty insertion goes
// too: "a " plus nothing becomes "a". Literal template text is added without this, which keeps the
// space between two references.
void Append(std::u16string& output, std::u16string_view insertion) {
  output += insertion;
  output = WideTrim(output);
}

// Only the text is folded to capitals, so the keyword itself must be given in capitals; "prev" in
// a template then matches PREV.
bool StartsWithKeyword(std::u16string_view text, std::size_t at, std::u16string_view keyword) {
  if (at + keyword.size() > text.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    char16_t c = text[at + i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    if (c != keyword[i]) return false;
  }
  return true;
}

// Reads decimal digits (with an optional sign) at `at`; the value, or nothing when none.
bool ReadNumber(std::u16string_view text, std::size_t& at, int& value) {
  std::size_t i = at;
  bool negative = false;
  if (i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  const std::size_t digits = i;
  long long v = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    // Stops growing at a million, so the value stays below ten million and fits an int, while the
    // remaining digits are still consumed.
    if (v < 1000000) v = v * 10 + (text[i] - u'0');
    ++i;
  }
  // On failure neither at nor value has changed, even when a lone minus sign was passed over.
  if (i == digits) return false;
  value = static_cast<int>(negative ? -v : v);
  at = i;
  return true;
}

// Templates number constituents from 1 while the array starts at 0; a number outside 1 to 21
// counts as an empty constituent instead of reading past the array.
FragmentRef Constituent(const Fragment& f, int n) {
  if (n < 1 || n > kFragmentConstituents) return kNoFragment;
  return f.Constituents[static_cast<std::size_t>(n - 1)];
}

// The first alternative of a translation: its text set without leading "|", up to the next "|".
std::u16string FirstAlternative(Chart& chart, FragmentRef ref) {
  const Fragment& f = chart.Get(ref);
  if (f.Translation < 0) return u"";
  const std::u16string& set = WordInstance(f.Translation).textSet;
  // Skipping the leading bars first keeps an empty alternative from being chosen: "||go|walk"
  // gives "go", and a set of bars alone gives nothing.
  std::size_t start = set.find_first_not_of(u'|');
  if (start == std::u16string::npos) return u"";
  const std::size_t end = set.find(u'|', start);
  return set.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

// One non-letter is enough to refuse the word, so "B2B" does not count, and neither does a single
// letter such as "I".
bool IsWordOfCapitals(std::u16string_view word) {
  int letters = 0;
  for (char16_t c : word) {
    if (!IsLetter(c)) return false;
    if (UpperCaseChar(c) != c) return false;
    ++letters;
  }
  return letters >= 2;
}

bool OpensWithCapitalLetter(std::u16string_view word) {
  return !word.empty() && IsLetter(word[0]) && UpperCaseChar(word[0]) == word[0];
}

// A name keeps the capitals its source is written with. An acronym ("USA", "НАСА") becomes one
// when the dictionary gives a short name for it; the words of a name of several words ("New
// York") each open with a capital when the translation has as many words, as a transcribed name
// does ("Ню Йорк"); otherwise the name's first word does ("Обединеното кралство").
void KeepSourceCapitals(const SourcePhrase& window, std::size_t first, std::size_t last,
                        std::u16string& text) {
  if (text.empty()) return;
  if (first == last) {
    const std::u16string& word = window[first].Word;
    constexpr std::size_t kAcronymLength = 6;
    // A Bulgarian word in capitals is nearly always an acronym ("ДДС" → "VAT"); an English one
    // may be a word shouted ("OK", "STOP"), so into Bulgarian only a name becomes capitals.
    if (IsWordOfCapitals(word) && text.find(u' ') == std::u16string::npos &&
        text.size() <= kAcronymLength &&
        (OpensWithCapitalLetter(text) || TargetLanguage == kEnglish)) {
      text = UpperCase(text);
    } else if (TargetLanguage == kEnglish && !window[first].OpensSentence &&
               OpensWithCapitalLetter(word) && IsLetter(text[0])) {
      // Inside a sentence a Bulgarian capital marks a name, which English writes with one too.
      text[0] = UpperCaseChar(text[0]);
    }
    return;
  }
  std::size_t sourceWords = 0;
  for (std::size_t p = first; p <= last; ++p) {
    const std::u16string& word = window[p].Word;
    // Tokens that open with a digit or a mark are not counted, but one word opening with a small
    // letter, as in "Bank of America", leaves the translation untouched.
    if (word.empty() || !IsLetter(word[0])) continue;
    if (!OpensWithCapitalLetter(word)) return;
    ++sourceWords;
  }
  if (sourceWords < 2) return;
  // Words are counted by their spaces, so "Ню Йорк" has two and matches "New York".
  std::size_t targetWords = 1;
  for (char16_t c : text) targetWords += c == u' ' ? 1 : 0;
  const bool everyWord = targetWords == sourceWords;
  bool wordStart = true;
  for (char16_t& c : text) {
    if (c == u' ') {
      wordStart = everyWord;
    } else if (wordStart) {
      if (IsLetter(c)) c = UpperCaseChar(c);
      // The first character that is not a space ends the word start even when it is no letter, so
      // a word behind an opening bracket keeps its small letter.
      wordStart = false;
    }
  }
}

// Inflects the translation under the imposed values, the fragment's own RightSet and then the
// third set. The third is laid on last, so values handed down for agreement come after the leaf's
// own.
std::u16string GenerateLexical(Chart& chart, const Fragment& f, const AttributeSet& target,
                               const AttributeSet& third) {
  // Assigned only by the last step, so an exception before it gives an empty text and the parent's
  // template carries on.
  std::u16string result;
  try {
    AttributeSet t = target;
    CopySet(t, f.RightSet);
    CopySet(t, third);
    if (f.Translation < 0) return std::u16string(kNoTranslation);
    std::u16string marker;
    std::u16string text = InflectCollocation(WordInstance(f.Translation), t);
    if (f.SourceWord >= 0) {
      const std::int32_t position = WordInstance(f.SourceWord).poolTag;
      const SourcePhrase& window = chart.Window();
      if (position >= 0 && position < static_cast<std::int32_t>(window.size())) {
        const auto first = static_cast<std::size_t>(position);
        // Span is last minus first: position 4 with Span 2 covers entries 4 to 6. The end is held
        // inside the window and a negative Span counts as 0.
        const std::size_t last = std::min(window.size() - 1, first + static_cast<std::size_t>(std::max<int>(f.Span, 0)));
        marker = window[first].Marker;
        const std::u16string& word = window[first].Word;
        if (first == last && AnalysisForm(word) != std::u16string_view(word)) {
          // A typographic mark was looked up as its plain form; the user's own mark comes back.
          text = word;
        } else {
          KeepSourceCapitals(window, first, last, text);
        }
      }
    }
    // The marker stands on both sides of the text; when it is empty, the trim removes the two
    // spaces it leaves.
    result = WideTrim(marker + u" " + text + u" " + marker);
  } catch (...) {
    // Generation never fails a piece: what was built stands.
  }
  return result;
}

}  // namespace

int GetProperBuildString(Chart& chart, int first, const Fragment& fragment, const AttributeSet& source,
                         const RoleRefs& roles, const AttributeSet& target) {
  try {
    if (fragment.RuleIndex < 0 || fragment.RuleIndex >= static_cast<int>(PhraseRules().size())) return -1;
    const PhraseEntry& rule = PhraseRules()[static_cast<std::size_t>(fragment.RuleIndex)];
    AttributeSet s = source;
    // The fragment's LeftSet is laid over the source values here, but target is tested as passed:
    // a caller that wants RightSet considered must merge it first, as Generate does.
    CopySet(s, fragment.LeftSet);
    const std::int32_t language = TargetLanguage;
    for (int i = std::max(first, 0); i < static_cast<int>(rule.BuildStrings.size()); ++i) {
      const BuildString& b = rule.BuildStrings[static_cast<std::size_t>(i)];
      // A build string with language 0 serves every target language.
      if (b.language != 0 && b.language != language) continue;
      if (!ConditionsHold(s, target, b.OwnConds)) continue;
      bool accepted = true;
      for (int j = 0; j < kFragmentRoles && accepted; ++j) {
        if (j >= static_cast<int>(b.ConstituentConds.size())) break;
        const WordCondsArray& conds = b.ConstituentConds[static_cast<std::size_t>(j)];
        if (conds.empty()) continue;
        // Entry j is tested on the filler of role j, not on constituent j. The filler is judged by
        // its own stored sets, without any values passed down, and an unfilled role fails whenever
        // it has conditions.
        const FragmentRef c = roles[static_cast<std::size_t>(j)];
        if (c == kNoFragment) {
          accepted = false;
        } else {
          const Fragment& cf = chart.Get(c);
          accepted = ConditionsHold(cf.LeftSet, cf.RightSet, conds);
        }
      }
      if (accepted) return i;
    }
    return -1;
  } catch (...) {
    RethrowWithPrefix("GetProperBuildString:");
  }
}

// Walks the fragment tree from the top: each level merges its values, picks build strings and
// expands their references by calling itself, until fragments without a valid rule index reach
// GenerateLexical. Sets are passed by const reference and copied before any change, so a child
// cannot alter its parent's values.
std::u16string Generate(Chart& chart, const Fragment& f, const AttributeSet& source, const AttributeSet& target,
                        const RoleRefs& parentRoles, const AttributeSet& third) {
  if (f.RuleIndex < 0 || f.RuleIndex >= static_cast<int>(PhraseRules().size())) {
    return GenerateLexical(chart, f, target, third);
  }
  const PhraseEntry& rule = PhraseRules()[static_cast<std::size_t>(f.RuleIndex)];
  AttributeSet s = source;
  CopySet(s, f.LeftSet);
  AttributeSet r = target;
  CopySet(r, f.RightSet);
  AttributeSet x = third;
  // Runs after the fragment's own sets are merged, so the rule's assignments can override them.
  // With setThird false a target value set here does not enter the third set, though a cleared one
  // leaves it.
  ApplyGenerationAssignments(rule.AttributeAssignments, s, r, x, false);

  RoleRefs c;
  for (int i = 0; i < kFragmentRoles; ++i) {
    const FragmentRef own = f.Roles[static_cast<std::size_t>(i)];
    // The fragment's own filler wins, and an empty role falls back to the parent's, so conditions
    // and agreements deep in the tree can refer to a role filled higher up.
    c[static_cast<std::size_t>(i)] = own != kNoFragment ? own : parentRoles[static_cast<std::size_t>(i)];
  }

  // Moves past each chosen build string, so a chain never picks the same one twice and must end.
  int next = 0;
  std::u16string previous, output;
  for (;;) {
    const int d = GetProperBuildString(chart, next, f, s, c, r);
    const BuildString* build = d >= 0 ? &rule.BuildStrings[static_cast<std::size_t>(d)] : nullptr;
    const std::u16string_view text = build != nullptr ? std::u16string_view(build->templateText)
                                                       : std::u16string_view(rule.DefaultTemplate);
    if (d >= 0) next = d + 1;
    // Each pass starts with an empty output, so earlier text survives only through "#!PREV": a
    // first string giving "gone" and a second "has #!PREV" make "has gone". If a chain goes on but
    // no further string matches, the default template runs last under the same rule.
    previous = output;
    output.clear();

    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t ref = text.find(u"#!", at);
      output.append(text.substr(at, ref == std::u16string_view::npos ? std::u16string_view::npos : ref - at));
      if (ref == std::u16string_view::npos) break;
      at = ref + 2;
      int n = 0;
      if (StartsWithKeyword(text, at, u"PREV")) {
        at += 4;
        Append(output, previous);
      } else if (StartsWithKeyword(text, at, u"PREP(")) {
        std::size_t p = at + 5;
        // at moves only once the number and the closing bracket are read; otherwise "PREP(" and
        // what follows come out as literal text. A number below 1 means constituent 1, and its
        // text is not inflected.
        if (ReadNumber(text, p, n) && p < text.size() && text[p] == u')') {
          at = p + 1;
          const FragmentRef k = Constituent(f, std::max(n, 1));
          if (k != kNoFragment) Append(output, FirstAlternative(chart, k));
        }
      } else if (StartsWithKeyword(text, at, u"SP(")) {
        std::size_t p = at + 3;
        if (ReadNumber(text, p, n) && p < text.size() && text[p] == u')') {
          at = p + 1;
          if (n < 0) n = 0;
          // Looks at the fragment's own roles, not at c: an inherited filler belongs to a level
          // above and adds no text here.
          if (n < kFragmentRoles && f.Roles[static_cast<std::size_t>(n)] != kNoFragment) {
            Append(output, Generate(chart, chart.Get(f.Roles[static_cast<std::size_t>(n)]), s, r, c, x));
          }
        }
      } else if (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        // Takes all the digits that follow, so "#!12" is constituent 12, not constituent 1
        // followed by "2".
        ReadNumber(text, at, n);
        const FragmentRef k = Constituent(f, n);
        if (k == kNoFragment) continue;
        // Fresh copies for each reference, so agreement values meant for one constituent do not
        // reach the next.
        AttributeSet s2 = s, r2 = r, x2 = x;
        bool raw = false;
        for (const Agreement& a : rule.Agreements) {
          if (a.constituent != n) continue;
          // A negative group suppresses the constituent: its reference then writes nothing.
          if (a.group < 0) {
            raw = true;
            continue;
          }
          if (a.roleSlot < 0 || a.roleSlot >= kFragmentRoles) continue;
          // Read from c, so the word to agree with may be a filler inherited from a parent.
          const FragmentRef filler = c[static_cast<std::size_t>(a.roleSlot)];
          if (filler == kNoFragment) continue;
          const Fragment& ff = chart.Get(filler);
          // With skip set, the filler's target-side value of the group goes into both r2 and x2,
          // and through x2 it reaches the leaf after the leaf's own RightSet; otherwise its
          // source-side value goes into s2 alone. A filler without a value in the group changes
          // nothing.
          if (a.skip) {
            const std::int32_t v = GroupValueInSet(ff.RightSet, a.group);
            if (v >= 0) {
              SetInSet(r2, v);
              SetInSet(x2, v);
            }
          } else {
            const std::int32_t v = GroupValueInSet(ff.LeftSet, a.group);
            if (v >= 0) SetInSet(s2, v);
          }
        }
        // Applied after the agreements, so the build string can override them. The list is indexed
        // by the constituent number itself, without subtracting 1, and the default template has no
        // such assignments.
        if (build != nullptr && n < static_cast<int>(build->ConstituentAssignments.size())) {
          ApplyGenerationAssignments(build->ConstituentAssignments[static_cast<std::size_t>(n)], s2, r2, x2, true);
        }
        if (!raw) Append(output, Generate(chart, chart.Get(k), s2, r2, c, x2));
      }
      // Anything else: the "#!" is dropped and the text goes on as literal text.
    }
    // The default template always ends the chain; a build string ends it unless its continue flag
    // is set.
    if (build == nullptr || build->continueFlag == 0) break;
  }
  RouteUnmarkedText(output);
  return output;
}

// Passing the fragment's own roles as the parent's adds nothing at the top level, since an empty
// role falls back to the same empty role.
std::u16string GeneratePathFragment(Chart& chart, const Fragment& fragment) {
  return Generate(chart, fragment, AttributeSet{}, AttributeSet{}, fragment.Roles, AttributeSet{});
}

}  // namespace lexmira
