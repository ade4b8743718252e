// SPDX-License-Identifier: GPL-3.0-or-later

#include "compile_words.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "database/attribute_ids.h"
#include "database/inflexions.h"
#include "database/record_layout.h"
#include "database/word_store.h"
#include "base/encoding.h"

namespace lexmira::datac {

namespace {

// Compiles the inflexion and word sources into five dictionary files and fills the context's map
// of words by lemma. Inflexions are read first, then the groups that pair endings with them, then
// the words, which refer to groups by name. Words are then numbered, sorted by id and written,
// with the stem text in the same order. Inflexion and group ids come from source order, so
// rearranging files or records changes the output.
constexpr std::int32_t kMaxWordClass = 255;  // a word's class is one byte
// Group ids 0 and 65535 mean "does not inflect", and a word holds its group in 16 bits.
constexpr std::int32_t kMaxGroups = 65534;
// Stands for an empty base ending in a group record and for the lack of a group in a word record.
constexpr std::string_view kEmptyMark = "-";

// name.tsv first, then name.*.tsv in name order, so generated dictionaries can sit beside the
// hand-written file.
std::vector<std::string> SourceFiles(const CompileContext& context, const std::string& name) {
  namespace fs = std::filesystem;
  std::vector<std::string> files{context.SourcePath(name + ".tsv")};
  std::vector<std::string> more;
  for (const fs::directory_entry& e : fs::directory_iterator(context.sourceDir)) {
    const std::string file = e.path().filename().string();
    // For the name words, "words.birds.tsv" is wanted. The main file "words.tsv" also begins with
    // "words." and ends with ".tsv", so it is excluded by name, or it would be read twice.
    if (e.is_regular_file() && file.starts_with(name + ".") && file.ends_with(".tsv") &&
        file != name + ".tsv") {
      more.push_back(e.path().string());
    }
  }
  // Directory iteration has no defined order. Sorting keeps the record order, and the ids drawn
  // from it, the same from run to run.
  std::sort(more.begin(), more.end());
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

std::vector<SourceRecord> ReadAll(const CompileContext& context, const std::string& name) {
  std::vector<SourceRecord> records;
  for (const std::string& file : SourceFiles(context, name)) {
    std::vector<SourceRecord> part = ReadSourceTable(file, /*optional=*/true);
    records.insert(records.end(), std::make_move_iterator(part.begin()),
                   std::make_move_iterator(part.end()));
  }
  return records;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// An ending as the store will hold it: lower case (analysis folds its input before comparing, so
// an upper-case letter could never match) and within the short string's 80 hexadecimal digits.
std::u16string CheckedEnding(const SourceRecord& r, std::string_view text) {
  const std::u16string ending = Utf8ToWide(text);
  if (LowerCaseWord(ending) != ending) r.Fail("ending " + Quoted(text) + " is not lower case");
  // The limit applies to the encoded form, at two digits per byte: 20 Cyrillic letters of two
  // bytes each fill the 80 digits exactly.
  if (EncodeHexEnding(ending).size() > kEndingHexCapacity) {
    r.Fail("ending " + Quoted(text) + " is " + std::to_string(text.size()) +
           " bytes of UTF-8; an ending holds at most " + std::to_string(kEndingHexCapacity / 2));
  }
  return ending;
}

struct Inflexion {
  std::int32_t id = 0;
  std::int32_t inflexionClass = 0;
};

// Ids run from 1 in source order. The endings keep the order of their fields, and within a field
// that of the inflexion names.
struct Group {
  std::int32_t id = 0;
  std::u16string baseEnding;
  std::vector<GroupEnding> endings;
  std::int32_t inflexionClass = -1;  // the class of its inflexions; -1 without endings
};

struct Word {
  const SourceRecord* at = nullptr;
  std::string form;  // UTF-8, as written
  std::u16string stem;
  std::int32_t group = kNoInflexionGroup;
  std::int32_t category = 0;
  std::int32_t wordClass = 0;
  std::int32_t id = -1;  // -1 until assigned
};

// Used for a single run: the tables below fill up as records are read. Words and explicit ids
// point at source records that live in Run, so they are of use only until Run returns.
class WordCompiler {
 public:
  explicit WordCompiler(CompileContext& context) : context_(context) {}

  void Run() {
    const std::vector<SourceRecord> inflexionSource = ReadAll(context_, "inflexions");
    // Inflexions first, so a group may name an inflexion defined further down.
    for (const SourceRecord& r : inflexionSource) {
      const std::string& kind = r.Field(0, "kind");
      if (kind == "inflexion") {
        AddInflexion(r);
      } else if (kind != "group") {
        r.Fail("unknown record kind " + Quoted(kind) + " (expected inflexion or group)");
      }
    }
    for (const SourceRecord& r : inflexionSource) {
      // The first field can be indexed directly, since the loop above has fetched it through Field
      // and refused other kinds.
      if (r.fields[0] == "group") AddGroup(r);
    }
    const std::vector<SourceRecord> wordSource = ReadAll(context_, "words");
    for (const SourceRecord& r : wordSource) AddWord(r);
    AssignWordIds();
    Write();
  }

 private:
  void AddInflexion(const SourceRecord& r) {
    const std::string& name = r.Field(1, "inflexion name");
    if (inflexions_.count(name) != 0) r.Fail("inflexion " + Quoted(name) + " is defined twice");
    const std::int32_t inflexionClass = r.Int(2, "inflexion class");
    if (inflexionClass < 0 || inflexionClass > kMaxWordClass) {
      r.Fail("inflexion class " + std::to_string(inflexionClass) + " is outside 0.." +
             std::to_string(kMaxWordClass));
    }
    const std::vector<std::int32_t> values = r.fields.size() > 3
                                                 ? context_.attributes.Values(r, r.fields[3])
                                                 : std::vector<std::int32_t>{};
    // Checked before the values are copied, because detail.values has a fixed number of slots.
    if (values.size() > kInflexionValueSlots) {
      r.Fail("an inflexion holds at most " + std::to_string(kInflexionValueSlots) +
             " attribute values, not " + std::to_string(values.size()));
    }
    InflexionDetail detail;
    detail.inflexionClass = inflexionClass;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // 0 marks an empty slot in the record.
      if (values[i] == 0) r.Fail("attribute value 0 cannot be stored in an inflexion");
      detail.values[i] = static_cast<std::uint16_t>(values[i]);
    }
    // The id is the position the detail is about to take, so it must be read before the push_back
    // below. Write emits the details in this order, which makes the id also the position of the
    // record in its file.
    inflexions_.emplace(name,
                        Inflexion{static_cast<std::int32_t>(details_.size()), inflexionClass});
    details_.push_back(detail);
  }

  void AddGroup(const SourceRecord& r) {
    const std::string& name = r.Field(1, "group name");
    if (name == kEmptyMark)
      r.Fail("\"-\" cannot name a group: it marks a word that does not inflect");
    if (groups_.count(name) != 0) r.Fail("group " + Quoted(name) + " is defined twice");
    // The test comes before the id is formed as size + 1: with 65533 groups present the new one
    // gets 65534, the highest id allowed, and the next is refused.
    if (groupOrder_.size() >= static_cast<std::size_t>(kMaxGroups)) {
      r.Fail("more than " + std::to_string(kMaxGroups) + " inflexion groups");
    }
    const std::string& base = r.Field(2, "base ending");
    Group g;
    g.id = static_cast<std::int32_t>(groupOrder_.size()) + 1;
    g.baseEnding =
        CheckedEnding(r, base == kEmptyMark ? std::string_view() : std::string_view(base));
    // Only the pair of ending and inflexion must be unique. One ending may serve several
    // inflexions, and one inflexion may have several endings.
    std::set<std::pair<std::u16string, std::int32_t>> seen;
    for (std::size_t f = 3; f < r.fields.size(); ++f) {
      const std::string& endingField = r.fields[f];
      // The last colon separates the two parts, so the ending may itself hold a colon but an
      // inflexion name used here may not.
      const std::size_t colon = endingField.rfind(':');
      if (colon == std::string::npos)
        r.Fail("ending " + Quoted(endingField) + " needs \":inflexion\" after it");
      const std::u16string ending =
          CheckedEnding(r, std::string_view(endingField).substr(0, colon));
      const std::string names = endingField.substr(colon + 1);
      std::size_t start = 0;
      // For "sg,pl" the first pass takes "sg" and sets start to 3; the second takes "pl" and sets
      // start to 6, past the size of 5, which ends the loop. With nothing after the colon the body
      // still runs once and looks up an empty name.
      do {
        const std::size_t comma = names.find(',', start);
        const std::string inflexionName =
            names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? names.size() + 1 : comma + 1;
        auto it = inflexions_.find(inflexionName);
        if (it == inflexions_.end()) r.Fail("unknown inflexion " + Quoted(inflexionName));
        const Inflexion& infl = it->second;
        // The first inflexion fixes the class of the group and the later ones must agree with it;
        // the -1 of a new group lets the first one through.
        if (g.inflexionClass >= 0 && infl.inflexionClass != g.inflexionClass) {
          r.Fail("group " + Quoted(name) + " mixes inflexion classes " +
                 std::to_string(g.inflexionClass) + " and " + std::to_string(infl.inflexionClass) +
                 " (" + inflexionName + ")");
        }
        g.inflexionClass = infl.inflexionClass;
        if (!seen.emplace(ending, infl.id).second) {
          r.Fail("ending " + Quoted(endingField.substr(0, colon)) + " for " + inflexionName +
                 " is listed twice");
        }
        g.endings.push_back({infl.id, ending});
      } while (start <= names.size());
    }
    groupOrder_.push_back(name);
    groups_.emplace(name, std::move(g));
  }

  void AddWord(const SourceRecord& r) {
    Word w;
    w.at = &r;
    w.form = r.Field(0, "dictionary form");
    const std::u16string form = Utf8ToWide(w.form);
    if (form.empty()) r.Fail("empty dictionary form");
    // The explicit length 2 keeps the NUL in the search set. Measured as a C string the literal
    // would be empty, and the search would find nothing.
    if (form.find_first_of(std::u16string_view(u"\0\u2028", 2)) != std::u16string::npos) {
      r.Fail("dictionary form " + Quoted(w.form) + " holds a line separator or NUL");
    }
    if (LowerCaseWord(form) != form) {
      r.Fail("dictionary form " + Quoted(w.form) + " is not lower case (analysis folds its input)");
    }
    const std::string& groupName = r.Field(1, "inflexion group");
    const Group* g = nullptr;
    if (groupName != kEmptyMark) {
      auto it = groups_.find(groupName);
      if (it == groups_.end()) r.Fail("unknown inflexion group " + Quoted(groupName));
      g = &it->second;
      w.group = g->id;
    }
    // A word without a group gets an empty base ending, which fits every form, so its stem is the
    // whole form.
    const std::u16string_view base =
        g != nullptr ? std::u16string_view(g->baseEnding) : std::u16string_view();
    if (!std::u16string_view(form).ends_with(base)) {
      r.Fail("dictionary form " + Quoted(w.form) + " does not end with the base ending " +
             Quoted(WideToUtf8(base)) + " of group " + groupName);
    }
    // With the base ending "y", the form "city" leaves the stem "cit", to which an ending such as
    // "ies" can be added. A form equal to its base ending leaves an empty stem.
    w.stem = form.substr(0, form.size() - base.size());

    w.category = context_.attributes.Value(r, r.Field(2, "category"));
    if (context_.attributes.GroupOfValue(w.category) != kCategoryGroup) {
      r.Fail(Quoted(r.fields[2]) + " is not a category");
    }
    w.wordClass = r.Int(3, "word class");
    if (w.wordClass < 0 || w.wordClass > kMaxWordClass) {
      r.Fail("word class " + std::to_string(w.wordClass) + " is outside 0.." +
             std::to_string(kMaxWordClass));
    }
    // Synthesis picks inflexions of the word's class, so a group of another class could never
    // give the word its forms.
    if (g != nullptr && g->inflexionClass >= 0 && g->inflexionClass != w.wordClass) {
      r.Fail("word class " + std::to_string(w.wordClass) + " differs from the class " +
             std::to_string(g->inflexionClass) + " of the inflexions of group " + groupName);
    }
    // An empty fifth field counts as no id. An explicit id may be 0, which automatic numbering
    // does not hand out.
    if (r.fields.size() > 4 && !r.fields[4].empty()) {
      w.id = r.Int(4, "word id");
      if (w.id < 0) r.Fail("word id " + std::to_string(w.id) + " is negative");
      // On a clash emplace keeps the earlier entry, so the message can point to the first use.
      auto [it, fresh] = explicitIds_.emplace(w.id, &r);
      if (!fresh) {
        r.Fail("word id " + std::to_string(w.id) + " is used twice (first at " + it->second->file +
               ":" + std::to_string(it->second->line) + ")");
      }
    }
    words_.push_back(std::move(w));
  }

  // Words without an explicit id are numbered from 1 in source order, around the explicit ones.
  void AssignWordIds() {
    // With 2 and 4 taken explicitly, the words without an id get 1, 3, 5 and so on. All words must
    // have been read by now, or an explicit id further down could clash with one given here.
    std::int32_t next = 1;
    for (Word& w : words_) {
      if (w.id >= 0) continue;
      while (explicitIds_.count(next) != 0) ++next;
      w.id = next++;
    }
    // Write relies on this order: position i in words_ is also the line of the stem in the stem
    // text. Ids are unique, so the order has no ties.
    std::sort(words_.begin(), words_.end(),
              [](const Word& a, const Word& b) { return a.id < b.id; });
  }

  void Write() {
    std::string details;
    for (const InflexionDetail& d : details_) WriteRecord(details, d);

    std::string groupRecords;
    std::string endingRecords;
    // The map is sorted by name, so the separate list is walked to write the groups by rising id.
    for (const std::string& name : groupOrder_) {
      const Group& g = groups_.at(name);
      WriteRecord(groupRecords, InflexionGroupRecord{g.id, EncodeHexEnding(g.baseEnding)});
      for (const GroupEnding& e : g.endings) {
        WriteRecord(endingRecords, GroupEndingRecord{e.inflexion, g.id, EncodeHexEnding(e.ending)});
      }
    }

    // The stem text lists the stems in word-id order; the loader's own list says where each one
    // ends up, duplicates included.
    std::vector<std::u16string> lines;
    lines.reserve(words_.size());
    // The three bytes are the UTF-8 byte order mark, which opens the stem text.
    std::string stemText = "\xEF\xBB\xBF";
    for (const Word& w : words_) {
      lines.push_back(w.stem);
      stemText += WideToUtf8(w.stem);
      stemText += "\r\n";
    }
    const MyStrList stems = BuildStemList(std::move(lines));
    std::vector<std::uint32_t> positions(words_.size(), 0);
    for (std::size_t p = 0; p < stems.Count(); ++p) {
      positions[static_cast<std::size_t>(stems.Object(p))] = static_cast<std::uint32_t>(p);
    }
    std::string wordRecords;
    for (std::size_t i = 0; i < words_.size(); ++i) {
      const Word& w = words_[i];
      // The narrowing casts for class and group lose nothing: AddWord keeps the class within one
      // byte, and AddGroup keeps group ids within 16 bits.
      WriteRecord(wordRecords, WordRecord{w.id, static_cast<std::uint8_t>(w.wordClass),
                                          static_cast<std::uint16_t>(w.group),
                                          static_cast<std::int16_t>(w.category), positions[i]});
      // Keyed by the full dictionary form as written, not by the stem.
      context_.wordsByLemma.emplace(w.form, CompiledWord{w.id, w.category, w.wordClass});
    }

    context_.out.SetContent("DATA\\INFLDETS.DAT", std::move(details));
    context_.out.SetContent("Data/INFLGR.DAT", std::move(groupRecords));
    context_.out.SetContent("Data/INFLGRE.DAT", std::move(endingRecords));
    context_.out.SetContent("DATA\\WORDS.STR", std::move(stemText));
    context_.out.SetContent("DATA\\WORDS.DAT", std::move(wordRecords));
  }

  CompileContext& context_;
  std::map<std::string, Inflexion, std::less<>> inflexions_;
  std::vector<InflexionDetail> details_;
  std::map<std::string, Group, std::less<>> groups_;
  std::vector<std::string> groupOrder_;
  std::vector<Word> words_;
  std::map<std::int32_t, const SourceRecord*> explicitIds_;
};

}  // namespace

// The attributes in the context must be loaded before this call, since inflexion values and word
// categories are looked up there. The compiler object and its tables go away on return; the
// results stay in the context.
void CompileWords(CompileContext& context) { WordCompiler(context).Run(); }

}  // namespace lexmira::datac
