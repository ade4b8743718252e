// SPDX-License-Identifier: GPL-3.0-or-later

#include "dictionary_lookup.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "database/sem_objects.h"
#include "engine/evaluation.h"
#include "engine/engine_state.h"
#include "engine/glossary.h"
#include "engine/lexical_fragments.h"
#include "engine/service.h"
#include "engine/tokenizer.h"
#include "engine/translation_engine.h"
#include "engine/word_instances.h"

namespace lexmira {

namespace {

// Turns the typed text into a card: its tokens fill the shared engine's window, the lexical stage
// runs over that window, and the resulting fragments are sorted by language and score. One pass
// over the sorted list then writes headings and translation lines; TranslationList overwrites the
// score of each fragment it takes up with this value, and the pass skips those later. LookUpWord
// wraps this with the service lock, the user's glossary entry and the not-found message.
// BuildDictionaryCard takes no lock itself although it resets the engine's context and chart, so
// its caller must hold it.
constexpr double kUsedScore = -9999.0;
constexpr std::int32_t kBulgarianInterface = 2;

// Bulgarian comes before English here, while LanguageLabel has them the other way round; both are
// plain string pointers, so a swapped row would still compile.
struct Abbreviation {
  std::int32_t value;
  const char16_t* bulgarian;
  const char16_t* english;
};

// Rows stay in ascending value order, because GrammarAbbreviations prints in table order without
// sorting. Values without a row are left out of the heading.
constexpr Abbreviation kAbbreviations[] = {
    {1, u"същ.", u"n."},           {2, u"прил.", u"adj."},          {3, u"гл.", u"v."},
    {4, u"нар.", u"adv."},         {5, u"мест.", u"pron."},         {8, u"м.р.", u"masc."},
    {9, u"ж.р.", u"femin."},       {10, u"с.р.", u"neuter"},        {11, u"ед.ч.", u"sg."},
    {12, u"мн.ч.", u"pl."},        {13, u"1 л.", u"1 p."},          {14, u"2 л.", u"2 p."},
    {15, u"3 л.", u"3 p."},        {16, u"п.чл.", u"full art."},    {18, u"чл.", u"art."},
    {19, u"сег.несв.", u"pres.infin."}, {20, u"мин.", u"past."},    {24, u"пов.накл.", u"imper."},
    {25, u"мин.прич.", u"past.part."}, {28, u"сег.св.", u"pres.fin."}, {40, u"present", u"present"},
    {41, u"pres.part.", u"pres.part."}, {42, u"past", u"past"},     {43, u"past.part.", u"past.part."},
    {93, u"сег.деят.прич.", u"pres.part."}, {94, u"деепричастие", u"gerund"},
    {140, u"им.пад.", u"nom.case"}, {141, u"вин.пад.", u"acc.case"}, {142, u"дат.пад.", u"dat.case"},
    {143, u"род.пад.", u"gen.case"}, {144, u"тв.пад.", u"instr.case"}, {145, u"предл.пад.", u"prep.case"},
    {448, u"несв.", u"infin."},    {450, u"страд.", u"passive"},    {506, u"отд.пад.", u"abl.case"},
    {507, u"лок.пад.", u"loc.case"},
};

struct LanguageLabel {
  const char16_t* english;
  const char16_t* bulgarian;
};

// The row is the language code minus one: code 3 reads row 2, Turkish. A row added at the end also
// needs the upper bound of 9 in LanguageName raised.
constexpr LanguageLabel kLanguages[] = {
    {u"English", u"английски"}, {u"Bulgarian", u"български"}, {u"Turkish", u"турски"},
    {u"German", u"немски"},     {u"Spanish", u"испански"},    {u"French", u"френски"},
    {u"Italian", u"италиански"}, {u"Greek", u"гръцки"},       {u"Russian", u"руски"},
};

// Ascending language; within one, descending score, scores within 0.001 counting as equal.
bool Misordered(const Fragment& a, const Fragment& b) {
  if (a.Language != b.Language) return a.Language > b.Language;
  // With scores 1.0, 1.0008 and 1.0016 the neighbours count as equal but the ends do not, so this
  // is not the strict weak ordering that std::sort requires.
  return b.Score - a.Score > 0.001;
}

// Joins the translations of one meaning in the order of the sorted list and marks every fragment
// it matches, even one whose text is already there. The match ignores category and source word, so
// a fragment of another category with the same meaning is taken up here too and gets no line of
// its own later.
std::u16string TranslationList(std::vector<Fragment>& fragments, std::uint8_t language, std::int32_t meaning) {
  std::u16string list;
  for (Fragment& f : fragments) {
    if (f.Language != language || f.SemSlots[0] != meaning || f.Translation < 0) continue;
    const std::u16string& text = WordInstance(f.Translation).text;
    if (list.find(text) == std::u16string::npos) {
      if (!list.empty()) list += u", ";
      list += text;
    }
    f.Score = kUsedScore;
  }
  return list;
}

// Frees, when the card is made, every word instance and semantic object of the window's positions.
struct ReleaseWindowInstances {
  std::int32_t windowLength;
  // Runs on either return of BuildDictionaryCard, after the returned string is built, so the word
  // instances stay readable while the card is written.
  ~ReleaseWindowInstances() {
    if (windowLength <= 0) return;
    ReleaseSemObjects(windowLength);
    WordInstances().Shift(windowLength);
  }
};

}  // namespace

// Values outside the attribute store or the bit set are ignored silently. For v = 141 this sets
// bit 13 of words[4].
void AddToSet(AttributeSet& set, std::int32_t v) {
  if (v < 0 || v >= Attributes().ValueCount() || v >= kAttributeSetBits) return;
  set.words[static_cast<std::size_t>(v / 32)] |= 1u << (v % 32);
}

// Goes value by value through AddToSet instead of merging whole words, so values at or above
// ValueCount() are not carried over.
void AddAllToSet(AttributeSet& dest, const AttributeSet& src) {
  for (std::int32_t v = 0; v < kAttributeSetBits; ++v) {
    if (TestInSet(src, v)) AddToSet(dest, v);
  }
}

// A set holding 1 and 11 gives "n.,sg." in the English interface; a set with no value in the table
// gives an empty string.
std::u16string GrammarAbbreviations(const AttributeSet& set, std::int32_t ui) {
  std::u16string out;
  for (const Abbreviation& a : kAbbreviations) {
    if (!TestInSet(set, a.value)) continue;
    if (!out.empty()) out += u",";
    out += ui == kBulgarianInterface ? a.bulgarian : a.english;
  }
  return out;
}

std::u16string LanguageName(std::int32_t code, std::int32_t ui) {
  if (code < 1 || code > 9) return ui == kBulgarianInterface ? u"<неопределен>" : u"<undefined>";
  const LanguageLabel& l = kLanguages[code - 1];
  return ui == kBulgarianInterface ? l.bulgarian : l.english;
}

std::u16string BuildDictionaryCard(const std::u16string& text, std::int32_t ui) {
  TranslationEngine& engine = Engine();
  engine.ResetContext();
  engine.TheChart().ResetEngine();
  int position = 1;
  do {
    SkipToToken(text, position);
    const std::u16string token = ReadToken(text, position);
    // The chart takes an empty token as a flush, which would generate output instead of leaving
    // the tokens in the window for the lexical stage.
    if (token.empty()) break;
    engine.TranslateToken(token, "");
  } while (position < static_cast<int>(text.size()));

  std::vector<Fragment> fragments;
  const SourcePhrase& window = engine.TheChart().Window();
  // Copied now because window is a reference into the chart, which ResetEngine empties below,
  // while the release still needs the old length.
  const auto windowLength = static_cast<std::int32_t>(window.size());
  if (!window.empty()) {
    // Both ends are inclusive: three tokens ask for positions 0 to 2, the whole text as one piece.
    BuildLexicalFragments(0, windowLength - 1, window, fragments);
    AssignTranslations(fragments);
  }
  engine.TheChart().ResetEngine();
  // The word instances and semantic objects the lexical stage made for the window are no longer
  // needed once the card is written: a window that never moves on would otherwise keep them all,
  // and a few thousand look-ups would fill the semantic object cache.
  const ReleaseWindowInstances release{windowLength};
  if (fragments.empty()) return text;

  // Sorting has to come before the card loop: that loop finds groups only by comparing a fragment
  // with the last one listed, and TranslationList destroys the scores.
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    for (std::size_t j = i + 1; j < fragments.size(); ++j) {
      if (Misordered(fragments[i], fragments[j])) std::swap(fragments[i], fragments[j]);
    }
  }

  // Read once, so that the filter and the headings agree even if the direction changes during the
  // look-up.
  const std::int32_t target = TargetLanguage;
  std::u16string card;
  // Lies outside the language codes 1 to 9, so the first fragment listed opens a heading.
  int previousLanguage = -10;
  std::int32_t previousMeaning = -10;
  std::int32_t previousCategory = -1;
  std::u16string previousText;
  for (Fragment& f : fragments) {
    if (f.Translation < 0 || WordInstance(f.Translation).language != target) continue;
    if (std::fabs(f.Score - kUsedScore) <= 0.1) continue;
    const std::int32_t meaning = f.SemSlots[0];
    const std::u16string source = f.SourceWord >= 0 ? WordInstance(f.SourceWord).text : u"";
    // A new language, source text or category opens a heading; a new meaning alone only starts
    // another translation line under the current one.
    const bool heading = f.Language != previousLanguage || source != previousText || f.Category != previousCategory;
    std::u16string head;
    if (heading) {
      AttributeSet all;
      // Fragments already marked as used still count here, so a singular form (11) and a plural
      // form (12) of the same meaning together give "sg.,pl.".
      for (const Fragment& g : fragments) {
        if (g.Language == f.Language && g.SemSlots[0] == meaning && g.Category == f.Category) {
          AddAllToSet(all, g.LeftSet);
        }
      }
      head = u"\r\n\"" + source + u"\" (" + GrammarAbbreviations(all, ui) +
             (ui == kBulgarianInterface ? u") преведено от " : u") translated from ") + LanguageName(f.Language, ui) +
             (ui == kBulgarianInterface ? u" означава на " : u" means in ") + LanguageName(target, ui) + u":\r\n";
    }
    if (meaning != previousMeaning || heading || f.Category != previousCategory) {
      card += head + u"     " + TranslationList(fragments, f.Language, meaning) + u"\r\n";
    }
    // Reached only by fragments that pass both filters above, so a skipped fragment does not break
    // up a group.
    previousMeaning = meaning;
    previousText = source;
    previousCategory = f.Category;
    previousLanguage = f.Language;
  }
  return card;
}

std::u16string LookUpWord(const std::u16string& text, std::int32_t ui) {
  std::lock_guard lock(ServiceLock());
  RefreshGlossary();
  // The user's own entry comes first, marked as the user's: it is what every translation uses.
  std::u16string own;
  if (const GlossaryEntry* entry = ActiveGlossary().Find(text, TargetLanguage)) {
    own = u"\r\n\"" + entry->source + u"\" (" +
          (ui == kBulgarianInterface ? u"моите думи" : u"my words") + u"):\r\n     " + entry->target;
    // When both sides of the entry share a key the word is kept as it is, and the note about
    // inflection does not apply.
    const bool kept = GlossaryKey(entry->target) == GlossaryKey(entry->source);
    if (!kept && FindLexiconEntry(entry->target, TargetLanguage, entry->category) < 0) {
      own += ui == kBulgarianInterface ? u" (не се изменя: речникът няма такава дума)"
                                       : u" (not inflected: the dictionary has no such word)";
    }
    own += u"\r\n";
  }
  std::u16string card = BuildDictionaryCard(text, ui);
  // An empty card (fragments, but none translated into the target language: an unknown word, a
  // number, a word of the target language itself) would leave the window blank.
  if (card == text || card.empty()) {
    // The user's entry is answer enough, so the not-found message appears only without one.
    if (!own.empty()) return own;
    card = u"\"" + text + u"\"" +
           (ui == kBulgarianInterface ? u" е непозната дума или словосъчетание" : u" is an unknown word or collocation");
  }
  return own + card;
}

}  // namespace lexmira
