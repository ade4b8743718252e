// SPDX-License-Identifier: GPL-3.0-or-later
// The attribute and word sides of the store benchmark: a synthetic dictionary shaped like the
// real one (Bulgarian nouns and verbs with full paradigms, English nouns and verbs, stemless
// irregular verbs), generated deterministically.

#include <array>
#include <fstream>
#include <stdexcept>

#include "bench/stores/store_bench.h"
#include "database/attributes.h"
#include "database/inflexions.h"
#include "database/word_store.h"
#include "base/encoding.h"

namespace lexmira::bench {

namespace {

// Binary mode writes the bytes as given, so line ends stay a single "\n" on every platform. A
// failed open also leaves the stream in a failed state, so the check after the write catches it
// too.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The i-th word built from syllables: distinct for distinct i.
std::string Syllables(std::size_t i, const std::vector<std::string>& syllables) {
  std::string out;
  const std::size_t base = syllables.size();
  std::size_t n = i + base;  // at least two syllables
  // Writes n in base `base`, lowest digit first, one syllable a digit. With the 20 Latin
  // syllables, i = 0 gives n = 20, digits 0 and 1, "bace"; i = 380 gives n = 400 and the first
  // three-syllable word, "babace". The list must hold at least two syllables: with one, n would
  // never reach zero.
  while (n > 0) {
    out += syllables[n % base];
    n /= base;
  }
  return out;
}

// Both lists hold 20 syllables, the same number as the cycle of i % 20 that picks the kind of word
// in WordStoreBench. The first syllable of a regular word therefore follows from its kind:
// Bulgarian nouns start with the first nine, Bulgarian verbs with the next five.
const std::vector<std::string> kCyrillicSyllables = {"ба", "ве", "ги", "до", "жу", "за", "ки",
                                                     "ло", "ми", "на", "по", "ру", "си", "ту",
                                                     "фа", "хо", "це", "чи", "ша", "щу"};
const std::vector<std::string> kLatinSyllables = {"ba", "ce", "di", "fo", "gu", "ha", "ke",
                                                  "li", "mo", "nu", "pa", "re", "si", "to",
                                                  "vu", "wa", "xe", "yi", "zo", "tru"};

// groups and bases run in parallel: entry g of both describes the same group, so each group name
// pushed needs its base pushed as well. wordClass is the inflexion class number used in the
// "inflexion" lines.
struct GroupKind {
  std::string prefix;  // group names are prefix + number
  std::string category;
  int wordClass;
  std::vector<std::string> groups;  // filled while writing inflexions.tsv
  std::vector<std::string> bases;   // the base ending of each group
};

}  // namespace

// Fills data.categories as well as writing the attribute source. The value names defined here are
// the ones that WordStoreBench uses in its inflexion descriptions, such as "verb present p3 sg",
// so a name changed here must be changed there too.
StoreBench AttributeStoreBench() {
  StoreBench b;
  b.name = "attributes";
  b.writeSources = [](const std::filesystem::path& dir, SyntheticData& data) {
    data.categories = {"noun", "adj", "verb", "adv", "pron", "conj"};
    std::string s =
        "group\t1\tcategory\ngroup\t2\tgender\ngroup\t3\tnumber\ngroup\t4\tdefiniteness\n"
        "group\t5\ttense\ngroup\t6\tperson\ngroup\t7\tverbform\ngroup\t214\tlettercase\n";
    // Category values are numbered from 1 in list order: "noun" gets 1 and "conj" 6. The fixed
    // values below start at 8, so the list has room for only one more category before the numbers
    // collide.
    for (std::size_t i = 0; i < data.categories.size(); ++i) {
      s += "value\t" + std::to_string(i + 1) + "\t" + data.categories[i] + "\tcategory\n";
    }
    s += "value\t8\tmasc\tgender\nvalue\t9\tfem\tgender\nvalue\t10\tneut\tgender\n"
         "value\t11\tsg\tnumber\nvalue\t12\tpl\tnumber\nvalue\t13\tcount\tnumber\n"
         "value\t20\tindef\tdefiniteness\nvalue\t21\tdef\tdefiniteness\nvalue\t22\tdef_"
         "full\tdefiniteness\n"
         "value\t30\tpresent\ttense\nvalue\t31\tpast\ttense\nvalue\t32\taorist\ttense\n"
         "value\t40\tp1\tperson\nvalue\t41\tp2\tperson\nvalue\t42\tp3\tperson\n"
         "value\t50\tparticiple\tverbform\nvalue\t51\tgerund\tverbform\n"
         "value\t303\tnumber_token\tcategory\nvalue\t531\tunknown\tcategory\n"
         "value\t768\tcompound_part\tcategory\nvalue\t769\tcapital_first\tlettercase\n"
         "value\t770\tall_capitals\tlettercase\n"
         "default\t3\tnoun\tsg\ndefault\t1\tnoun\tsg\n";
    WriteFile(dir / "attributes.tsv", s);
  };
  b.load = [](const std::string& programDir) {
    Attributes().LoadAttributeTables(programDir);
    Attributes().LoadCategoryDefaults(programDir);
    Attributes().LoadSpTable(programDir);
  };
  return b;
}

// The source writer first collects the inflexion groups of each kind in GroupKind records, then
// deals the words out over those groups. Both files are built as strings and written at the end,
// because the irregular verbs add a group and a word at the same time.
StoreBench WordStoreBench() {
  StoreBench b;
  b.name = "inflexions and words";
  b.writeSources = [](const std::filesystem::path& dir, SyntheticData& data) {
    std::string infl;
    // Inflexion classes: 1 English noun, 2 English verb, 3 Bulgarian noun, 4 Bulgarian verb.
    infl += "inflexion\ten_pl\t1\tnoun pl\n";
    infl += "inflexion\ten_3sg\t2\tverb present p3 sg\ninflexion\ten_past\t2\tverb past\n";
    infl += "inflexion\ten_pp\t2\tverb participle past\ninflexion\ten_ing\t2\tverb gerund\n";
    infl += "inflexion\tbg_def_sg\t3\tnoun sg def\ninflexion\tbg_def_full\t3\tnoun sg def_full\n";
    infl +=
        "inflexion\tbg_pl\t3\tnoun pl\ninflexion\tbg_def_pl\t3\tnoun pl "
        "def\ninflexion\tbg_count\t3\tnoun count\n";
    // The nesting fixes the order of verbInflexions: tense outermost, then number, then person.
    // Entries 0 to 5 are the present (three singular, three plural), 6 to 11 the past and 12 to 17
    // the aorist; verbEndings relies on this order.
    const std::array<std::string, 3> tenses = {"present", "past", "aorist"};
    const std::array<std::string, 3> persons = {"p1", "p2", "p3"};
    const std::array<std::string, 2> numbers = {"sg", "pl"};
    std::vector<std::string> verbInflexions;
    for (const std::string& t : tenses) {
      for (const std::string& n : numbers) {
        for (const std::string& p : persons) {
          verbInflexions.push_back("bg_" + t + "_" + p + n);
          infl +=
              "inflexion\t" + verbInflexions.back() + "\t4\tverb " + t + " " + p + " " + n + "\n";
        }
      }
    }
    for (const char* g : {"masc", "fem", "neut"}) {
      for (const char* d : {"indef", "def"}) {
        verbInflexions.push_back(std::string("bg_part_") + g + "_" + d);
        infl +=
            "inflexion\t" + verbInflexions.back() + "\t4\tverb participle " + g + " sg " + d + "\n";
      }
    }
    // The plural participle has no gender, so its two forms are added outside the gender loop.
    // With the gerund the total is 18 + 6 + 2 + 1 = 27.
    verbInflexions.push_back("bg_part_pl_indef");
    infl += "inflexion\tbg_part_pl_indef\t4\tverb participle pl indef\n";
    verbInflexions.push_back("bg_part_pl_def");
    infl += "inflexion\tbg_part_pl_def\t4\tverb participle pl def\n";
    verbInflexions.push_back("bg_gerund");
    infl += "inflexion\tbg_gerund\t4\tverb gerund\n";
    // Endings in the order of verbInflexions; the first is the dictionary form's.
    const std::vector<std::string> verbEndings = {
        "я",    "еш",    "е",   "ем",    "ете", "ят",    "ях",   "еше",   "еше",
        "яхме", "яхте",  "яха", "их",    "и",   "и",     "ихме", "ихте",  "иха",
        "ил",   "илият", "ила", "илата", "ило", "илото", "или",  "илите", "ейки"};
    // Guards the parallel indexing by k below. Only the lengths are compared, so a change of order
    // in one list has to be repeated by hand in the other.
    if (verbEndings.size() != verbInflexions.size())
      throw std::logic_error("verb paradigm out of step");

    // Each theme goes between the stem and the ending, which multiplies a few paradigms into many
    // groups: 6 noun paradigms give 120 groups, and 4 verb vowels give 80.
    const std::vector<std::string> themes = {"",  "в", "н", "ж", "ч", "ш", "д", "т",  "л",  "р",
                                             "с", "з", "к", "г", "п", "б", "м", "ст", "зд", "щ"};
    GroupKind bgNoun{"bgn", "noun", 3, {}, {}};
    GroupKind bgVerb{"bgv", "verb", 4, {}, {}};
    GroupKind enNoun{"enn", "noun", 1, {}, {}};
    GroupKind enVerb{"env", "verb", 2, {}, {}};
    struct NounParadigm {
      std::string base;
      std::vector<std::pair<std::string, std::string>> endings;
    };
    // The endings replace the base rather than follow it: with base "а" and ending "ата", a stem
    // takes one or the other.
    const std::vector<NounParadigm> nouns = {
        {"а", {{"ата", "bg_def_sg"}, {"и", "bg_pl"}, {"ите", "bg_def_pl"}}},
        {"я", {{"ята", "bg_def_sg"}, {"и", "bg_pl"}, {"ите", "bg_def_pl"}}},
        {"",
         {{"а", "bg_def_sg"},
          {"ът", "bg_def_full"},
          {"ове", "bg_pl"},
          {"овете", "bg_def_pl"},
          {"а", "bg_count"}}},
        {"о", {{"ото", "bg_def_sg"}, {"а", "bg_pl"}, {"ата", "bg_def_pl"}}},
        {"е", {{"ето", "bg_def_sg"}, {"ета", "bg_pl"}, {"етата", "bg_def_pl"}}},
        {"ие", {{"ието", "bg_def_sg"}, {"ия", "bg_pl"}, {"ията", "bg_def_pl"}}},
    };
    for (const NounParadigm& p : nouns) {
      for (const std::string& theme : themes) {
        const std::string name = bgNoun.prefix + std::to_string(bgNoun.groups.size());
        // An empty base is written as "-". This happens for one noun group only, bgn40, where both
        // the theme and the base are empty.
        infl += "group\t" + name + "\t" + ((theme + p.base).empty() ? "-" : theme + p.base);
        for (const auto& [ending, inflexion] : p.endings)
          infl += "\t" + theme + ending + ":" + inflexion;
        infl += "\n";
        bgNoun.groups.push_back(name);
        // The real ending is kept here, not the "-" of the file, since it is appended to the stem
        // to form the lemma.
        bgNoun.bases.push_back(theme + p.base);
      }
    }
    for (const std::string& theme : themes) {
      for (const char* vowel : {"", "а", "у", "ува"}) {
        const std::string name = bgVerb.prefix + std::to_string(bgVerb.groups.size());
        const std::string stemEnd = theme + vowel;
        infl += "group\t" + name + "\t" + stemEnd + verbEndings[0];
        // Starts at 1 because ending 0 is already the group's base. For theme "в" and vowel "а"
        // the group is bgv5, with base "вая" and first further form "ваеш:bg_present_p2sg".
        for (std::size_t k = 1; k < verbEndings.size(); ++k) {
          infl += "\t" + stemEnd + verbEndings[k] + ":" + verbInflexions[k];
        }
        infl += "\n";
        bgVerb.groups.push_back(name);
        bgVerb.bases.push_back(stemEnd + verbEndings[0]);
      }
    }
    const std::vector<std::pair<std::string, std::string>> enNouns = {
        {"", "s"}, {"", "es"}, {"y", "ies"}, {"f", "ves"}};
    for (const auto& [base, plural] : enNouns) {
      const std::string name = enNoun.prefix + std::to_string(enNoun.groups.size());
      infl += "group\t" + name + "\t" + (base.empty() ? "-" : base) + "\t" + plural + ":en_pl\n";
      enNoun.groups.push_back(name);
      enNoun.bases.push_back(base);
    }
    // Columns: base, third person singular, past, gerund. The past ending also serves as the past
    // participle, so it is written once with two inflexions.
    const std::vector<std::vector<std::string>> enVerbs = {{"", "s", "ed", "ing"},
                                                           {"e", "es", "ed", "ing"},
                                                           {"y", "ies", "ied", "ying"},
                                                           {"", "es", "ed", "ing"}};
    for (const std::vector<std::string>& v : enVerbs) {
      const std::string name = enVerb.prefix + std::to_string(enVerb.groups.size());
      infl += "group\t" + name + "\t" + (v[0].empty() ? "-" : v[0]) + "\t" + v[1] + ":en_3sg\t" +
              v[2] + ":en_past,en_pp\t" + v[3] + ":en_ing\n";
      enVerb.groups.push_back(name);
      enVerb.bases.push_back(v[0]);
    }

    // Irregular English verbs are stemless: one group each, every form whole.
    std::string words;
    data.lemmas.clear();
    data.lemmaCategories.clear();
    // Keeps words.tsv and the two lists in data in step: index n of lemmas and lemmaCategories
    // describes the same line of the file.
    auto addWord = [&](const std::string& form, const std::string& group,
                       const std::string& category, int wordClass) {
      words += form + "\t" + group + "\t" + category + "\t" + std::to_string(wordClass) + "\n";
      data.lemmas.push_back(form);
      data.lemmaCategories.push_back(category);
    };
    // At most a tenth of the words, capped at 200: 100,000 words give 200, 500 give 50, and fewer
    // than 10 give none. The next loop starts at this number, so the total stays wordCount.
    const std::size_t irregular = std::min<std::size_t>(200, data.wordCount / 10);
    for (std::size_t i = 0; i < irregular; ++i) {
      const std::string verb = "ir" + Syllables(i, kLatinSyllables);
      const std::string name = "irr" + std::to_string(i);
      // The whole verb stands as the group's base, so the group serves this word alone. For i = 0
      // the forms are "irbace", "irbaces", "irbaceew", "irbaceen" and "irbaceing".
      infl += "group\t" + name + "\t" + verb + "\t" + verb + "s:en_3sg\t" + verb + "ew:en_past\t" +
              verb + "en:en_pp\t" + verb + "ing:en_ing\n";
      addWord(verb, name, "verb", 2);
    }
    // The rest: 45% Bulgarian nouns, 25% Bulgarian verbs, 20% English nouns, 10% English verbs.
    for (std::size_t i = irregular; i < data.wordCount; ++i) {
      const std::size_t share = i % 20;
      GroupKind& kind = share < 9 ? bgNoun : share < 14 ? bgVerb : share < 18 ? enNoun : enVerb;
      // Uses i / 20 because i % 20 is already spent on the kind: taking i itself would reach only
      // 54 of the 120 Bulgarian noun groups. For i = 200 the share is 0 and g is 10, so the stem
      // "бару" takes the base "са" of bgn10 and the lemma is "баруса".
      const std::size_t g = (i / 20) % kind.groups.size();
      const bool cyrillic = kind.wordClass >= 3;
      const std::string stem = Syllables(i, cyrillic ? kCyrillicSyllables : kLatinSyllables);
      addWord(stem + kind.bases[g], kind.groups[g], kind.category, kind.wordClass);
    }
    WriteFile(dir / "inflexions.tsv", infl);
    WriteFile(dir / "words.tsv", words);
  };
  b.load = [](const std::string& programDir) {
    LoadInflexionGroups(programDir);
    LoadInflexionDetails(programDir);
    LoadWords(programDir);
  };
  // Looks up every lemma written and returns the total number of results, which the benchmark
  // prints beside the time. The conversion from UTF-8 to a wide string is part of the time
  // measured.
  b.exercise = [](const SyntheticData& data) {
    std::size_t candidates = 0;
    for (const std::string& lemma : data.lemmas)
      candidates += GetInflexionData(Utf8ToWide(lemma)).size();
    return candidates;
  };
  return b;
}

}  // namespace lexmira::bench
