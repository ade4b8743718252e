// SPDX-License-Identifier: GPL-3.0-or-later

#include "compile_collocations.h"

#include <set>

#include "database/collocation_store.h"
#include "database/delimited_text.h"
#include "database/record_layout.h"
#include "database/relations.h"
#include "database/slot_probe.h"
#include "base/encoding.h"

namespace lexmira::datac {

namespace {

// Compiles the collocation source table into headers, NUL-terminated text entries, templates and
// three slot tables that lead from an id, a meaning or the words to a header. A first pass over
// the records collects concepts, templates, references and given ids, then the remaining ids are
// assigned; only after that does a second pass build entries, so records can refer to later ones.
// The position of a collocation in the source order ties everything together: it is its header's
// record number and the value stored in the slots. Concept and context ids are returned to the
// caller.
constexpr char kFieldSeparator = '|';
constexpr char kWordSeparator = '/';  // between the per-word lists of wattrs= and agree=
constexpr std::int32_t kMaxLanguage = 9;
// Concepts are numbered this far apart. The relation indexes put a record at (type + 1) × end
// modulo their size; consecutive ids would fill one long run of slots that every unsuccessful
// lookup (the end of each ancestor chain) walks to its end. An odd step keeps the ids apart
// modulo every power of two, the semantic object cache's 16,384 included.
constexpr std::int32_t kConceptIdStep = 17;

// Empty parts are kept, so n separators give n + 1 parts and an empty text gives one empty part.
// "a//b" becomes "a", "" and "b"; the per-word lists need this, because a part's position says
// which word it belongs to.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.emplace_back(
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Keeps the order of the names and fails at the source line on an unknown group.
std::vector<std::int32_t> GroupNumbers(const AttributeNames& names, const SourceRecord& at,
                                       std::string_view text) {
  std::vector<std::int32_t> groups;
  for (const std::string& name : SplitNames(text)) groups.push_back(names.Group(at, name));
  return groups;
}

std::string IntegerList(const std::vector<std::int32_t>& values) { return WordIdKey(values); }

// The names en and bg are short for codes 1 and 2; other text must be a number from 1 to 9, so "1"
// means the same as "en".
std::int32_t Language(const SourceRecord& r) {
  const std::string& text = r.Field(2, "language");
  if (text == "en") return 1;
  if (text == "bg") return 2;
  const std::int32_t code = r.Int(2, "language (en, bg or a code 1-9)");
  if (code < 1 || code > kMaxLanguage) r.Fail("language code " + text + " is outside 1..9");
  return code;
}

// The options after the fixed fields: "key=value", or a bare flag.
struct Options {
  // The transparent comparison lets Option search with a string_view without building a string.
  std::map<std::string, std::string, std::less<>> values;
  bool primary = false;
};

// Reads from field number from to the end. Empty fields are skipped and "primary" may be repeated,
// but a key may be given only once.
Options ReadOptions(const SourceRecord& r, std::size_t from) {
  static const std::set<std::string, std::less<>> kKeys = {"id",    "text",     "attrs", "wattrs",
                                                           "agree", "template", "texts", "tr"};
  Options options;
  for (std::size_t i = from; i < r.fields.size(); ++i) {
    const std::string& option = r.fields[i];
    if (option.empty()) continue;
    if (option == "primary") {
      options.primary = true;
      continue;
    }
    const std::size_t eq = option.find('=');
    // Without "=", eq is npos and the key is the whole option, which the next test rejects. Only
    // the first "=" divides, so a value may contain more of them.
    const std::string key = option.substr(0, eq);
    if (eq == std::string::npos || kKeys.count(key) == 0) {
      r.Fail("unknown option \"" + option +
             "\" (expected primary, id=, text=, attrs=, wattrs=, agree=, "
             "template=, texts= or tr=)");
    }
    if (!options.values.emplace(key, option.substr(eq + 1)).second)
      r.Fail("option " + key + "= is given twice");
  }
  return options;
}

// A null result means the option was not given; "text=" gives a pointer to an empty string
// instead. The pointer leads into options and is valid only as long as that lives.
const std::string* Option(const Options& options, std::string_view key) {
  auto it = options.values.find(key);
  return it == options.values.end() ? nullptr : &it->second;
}

// Wraps the text in a one-field record with the same file and line, so Int parses it and reports
// errors at the right place.
std::int32_t ParseId(const SourceRecord& r, const std::string& text, std::string_view what) {
  SourceRecord one{r.file, r.line, {text}};
  return one.Int(0, what);
}

// A word of the words field: its dictionary form, or form:category when the form alone names
// more than one word.
std::int32_t ResolveWord(const CompileContext& context, const SourceRecord& r,
                         const std::string& word, std::string& form) {
  form = word;
  std::int32_t category = -1;
  // The last colon divides, so a form may contain colons itself. A word whose only colon comes
  // first is taken whole as a form.
  const std::size_t colon = word.rfind(':');
  if (colon != std::string::npos && colon > 0) {
    form = word.substr(0, colon);
    category = context.attributes.Value(r, word.substr(colon + 1));
  }
  // Several words can share a form. With category -1 all of them count; otherwise only those of
  // that category do.
  const auto [begin, end] = context.wordsByLemma.equal_range(form);
  const CompiledWord* found = nullptr;
  int matches = 0;
  for (auto it = begin; it != end; ++it) {
    if (category >= 0 && it->second.category != category) continue;
    found = &it->second;
    ++matches;
  }
  if (matches == 0) {
    r.Fail(category >= 0 ? "no word \"" + form + "\" of category " + word.substr(colon + 1)
                         : "unknown word \"" + form + "\"");
  }
  // An ambiguous word is refused rather than resolved to the first match. If "house" is both a
  // noun and a verb, it must be written as "house:noun" or "house:verb".
  if (matches > 1) {
    r.Fail("\"" + word + "\" names " + std::to_string(matches) + " words" +
           (category >= 0 ? " of that category" : "; write it as form:category"));
  }
  return found->wordId;
}

// A collocation between the two passes. The record pointer leads into the table read at the start,
// which must outlive it, and id stays -1 until one is given or assigned.
struct ColSource {
  const SourceRecord* record = nullptr;
  Options options;
  std::int32_t id = -1;
};

}  // namespace

// Keeps names and numbers one to one. Numbers run from 1 to just below kRelationInstanceBase, and
// highest_ follows the largest one because Id counts on from it.
void ConceptTable::Declare(const SourceRecord& at, const std::string& name, std::int32_t id) {
  if (id < 1 || id >= kRelationInstanceBase) {
    at.Fail("concept number " + std::to_string(id) + " is outside 1.." +
            std::to_string(kRelationInstanceBase - 1));
  }
  if (auto it = ids_.find(name); it != ids_.end()) {
    // Repeating a declaration with the same number is allowed and changes nothing.
    if (it->second == id) return;
    at.Fail("concept \"" + name + "\" already has the number " + std::to_string(it->second));
  }
  if (auto it = names_.find(id); it != names_.end()) {
    at.Fail("concept number " + std::to_string(id) + " is already \"" + it->second + "\"");
  }
  ids_.emplace(name, id);
  names_.emplace(id, name);
  if (id > highest_) highest_ = id;
}

// Returns the known number or creates one, kConceptIdStep above the highest so far: after 100 come
// 117 and 134. Declare applies its range check to new numbers too and raises highest_, which is
// why that is the result. Explicit numbers should be declared first, since a later one could meet
// a number already handed out here.
std::int32_t ConceptTable::Id(const SourceRecord& at, std::string_view name) {
  if (auto it = ids_.find(name); it != ids_.end()) return it->second;
  if (name.empty()) at.Fail("empty concept name");
  Declare(at, std::string(name), highest_ + kConceptIdStep);
  return highest_;
}

// Unlike Id, this never creates a concept; an unknown name gives -1.
std::int32_t ConceptTable::Find(std::string_view name) const {
  auto it = ids_.find(name);
  return it == ids_.end() ? -1 : it->second;
}

// A negative answer from FirstFreeSlot means that no slot is left, and it must be caught before
// the cast to an unsigned index.
void PlaceInSlots(std::vector<std::int32_t>& slots, std::size_t home, std::int32_t value) {
  const std::int64_t s = FirstFreeSlot(slots, home);
  if (s < 0) throw Error("slot table of " + std::to_string(slots.size()) + " slots is full");
  slots[static_cast<std::size_t>(s)] = value;
}

// The file is optional. With no records all outputs are still set: empty contents, and slot tables
// holding only -1.
CollocationNames CompileCollocations(CompileContext& context) {
  const std::string path = context.SourcePath("collocations.tsv");
  const std::vector<SourceRecord> records = ReadSourceTable(path, /*optional=*/true);
  const AttributeNames& names = context.attributes;
  CollocationNames out;

  // Concepts, templates and the collocations' references and ids first: every record may refer
  // to ones further down.
  std::map<std::string, std::int32_t, std::less<>> templateIndex;
  std::string templates;
  std::vector<ColSource> cols;
  std::map<std::string, std::size_t, std::less<>> colByRef;
  std::set<std::int32_t> usedIds;
  for (const SourceRecord& r : records) {
    const std::string& kind = r.Field(0, "kind");
    if (kind == "concept") {
      out.concepts.Declare(r, r.Field(1, "concept name"), r.Int(2, "concept number"));
    } else if (kind == "template") {
      const std::string& name = r.Field(1, "template name");
      // Two fields, kind and name, come before the lists, one list per word.
      if (r.fields.size() > 2 + CollocationTemplate::kWords) {
        r.Fail("a template serves at most " + std::to_string(CollocationTemplate::kWords) +
               " words");
      }
      CollocationTemplate t;
      t.active = 1;
      for (std::size_t i = 2; i < r.fields.size(); ++i) {
        // Field 2 belongs to word 1, which is entry 0 of agreement; the message below therefore
        // counts words as i - 1.
        std::string& list = t.agreement[i - 2];
        list = IntegerList(GroupNumbers(names, r, r.fields[i]));
        if (list.size() > CollocationTemplate::kListCapacity) {
          r.Fail("the groups of word " + std::to_string(i - 1) + " take " +
                 std::to_string(list.size()) + " characters; a template list holds " +
                 std::to_string(CollocationTemplate::kListCapacity));
        }
      }
      // Taken before the name is added, so it equals the template's record number in the file.
      // Headers keep it in 16 bits, hence the limit below.
      const auto index = static_cast<std::int32_t>(templateIndex.size());
      if (index > INT16_MAX) r.Fail("too many templates");
      if (!templateIndex.emplace(name, index).second)
        r.Fail("template \"" + name + "\" is defined twice");
      WriteRecord(templates, t);
    } else if (kind == "col") {
      const std::string& ref = r.Field(1, "reference name");
      // cols.size() is the position this collocation gets from the push_back below, so nothing may
      // be added to cols in between.
      if (!colByRef.emplace(ref, cols.size()).second)
        r.Fail("collocation \"" + ref + "\" is defined twice");
      // Fields 0 to 7 are fixed; options start at 8.
      ColSource col{&r, ReadOptions(r, 8), -1};
      if (const std::string* id = Option(col.options, "id")) {
        col.id = ParseId(r, *id, "id=");
        if (col.id < 0) r.Fail("a collocation id is never negative");
        if (!usedIds.insert(col.id).second) r.Fail("collocation id " + *id + " is used twice");
      }
      cols.push_back(std::move(col));
    } else {
      r.Fail("unknown record kind \"" + kind + "\" (expected concept, template or col)");
    }
  }
  // Each collocation takes at most one slot per table, so staying below the slot count leaves at
  // least one slot empty in each.
  if (cols.size() >= kCollocationSlots) {
    throw SourceError(path, 0,
                      std::to_string(cols.size()) +
                          " collocations; the slot tables hold fewer than " +
                          std::to_string(kCollocationSlots));
  }
  // Given ids are all known by now, so the others take the lowest free numbers from 1 in source
  // order. With 1 and 3 given, the rest become 2, 4, 5 and so on.
  std::int32_t nextId = 1;
  for (ColSource& col : cols) {
    if (col.id >= 0) continue;
    while (usedIds.count(nextId) != 0) ++nextId;
    col.id = nextId++;
    usedIds.insert(col.id);
  }
  // Must follow the assignment above, or collocations without a given id would be published as -1.
  for (const auto& [ref, index] : colByRef) out.contextIds.emplace(ref, cols[index].id);

  std::string headerBytes;
  std::string texts;
  // -1 marks a free slot; used slots hold header positions, which start at 0.
  std::vector<std::int32_t> byId(kCollocationSlots, -1), byGlid(kCollocationSlots, -1),
      byWords(kCollocationSlots, -1);
  for (std::size_t k = 0; k < cols.size(); ++k) {
    const SourceRecord& r = *cols[k].record;
    const Options& options = cols[k].options;
    CollocationHeader h;
    h.id = cols[k].id;
    h.language = static_cast<std::uint8_t>(Language(r));
    const std::int32_t kind = names.Value(r, r.Field(3, "kind"));
    if (names.GroupOfValue(kind) != kCategoryGroup)
      r.Fail("kind \"" + r.fields[3] + "\" is not a category");
    h.kind = static_cast<std::int16_t>(kind);
    h.primary = options.primary ? 1 : 0;
    h.weight = r.Real(6, "weight");
    h.pairWeight = r.Real(7, "pair weight");
    h.contextId = h.id;
    const std::string& meaning = r.Field(5, "meaning");
    // "-" stands for no meaning and gives 0, which keeps the collocation out of the meaning table
    // below. Another name that is not yet known becomes a new concept here.
    h.glid = meaning == "-" ? 0 : out.concepts.Id(r, meaning);
    if (const std::string* name = Option(options, "template")) {
      auto it = templateIndex.find(*name);
      if (it == templateIndex.end()) r.Fail("unknown template \"" + *name + "\"");
      h.templateIndex = static_cast<std::int16_t>(it->second);
    }

    // Field 0, the text, and field 1, the word ids.
    std::vector<std::int32_t> wordIds;
    // By default the text is the forms joined by spaces, without their ":category" parts. The
    // text= option replaces the text but leaves the word ids as they are.
    std::string text;
    for (const std::string& word : SplitNames(r.Field(4, "words"))) {
      std::string form;
      wordIds.push_back(ResolveWord(context, r, word, form));
      text += (text.empty() ? "" : " ") + form;
    }
    if (const std::string* given = Option(options, "text")) text = *given;
    if (text.empty()) r.Fail("a collocation without words needs text=");
    // The word-id walks take field 1 as what follows the first "|", quoting or not.
    if (text.find(kFieldSeparator) != std::string::npos) r.Fail("the text must not contain \"|\"");

    // Field 3, the texts of the phrase conditions, each followed by "|", in code page 1251.
    std::string textSet;
    if (const std::string* given = Option(options, "texts")) {
      for (const std::string& item : SplitAt(*given, kFieldSeparator)) {
        if (item.empty()) continue;
        bool valid = true;
        const std::u16string wide = Utf8ToWide(item, &valid);
        // Characters that code page 1251 lacks come back as NUL, which the test below looks for;
        // valid reports broken UTF-8.
        const std::string single = WideToCp1251(wide, '\0');
        if (!valid || single.find('\0') != std::string::npos) {
          r.Fail("texts=: \"" + item + "\" is not representable in code page 1251");
        }
        // The closing bar belongs to each text, so "a|b" is stored as "a|b|". The whole set is
        // quoted in the entry to keep these bars apart from the field separators.
        textSet += single + "|";
      }
    }

    // Fields 4 and 5: per word, value lists and agreement groups.
    auto perWord = [&](std::string_view key, auto resolve) {
      std::string field;
      const std::string* given = Option(options, key);
      if (given == nullptr) return field;
      const std::vector<std::string> parts = SplitAt(*given, kWordSeparator);
      if (parts.size() > wordIds.size()) {
        r.Fail(std::string(key) + "=: " + std::to_string(parts.size()) + " lists for " +
               std::to_string(wordIds.size()) + " words");
      }
      for (std::size_t i = 0; i < parts.size(); ++i)
        field += (i > 0 ? "#" : "") + IntegerList(resolve(parts[i]));
      return field;
    };
    const std::string wordAttributes =
        perWord("wattrs", [&](const std::string& part) { return names.Values(r, part); });
    const std::string agreement =
        perWord("agree", [&](const std::string& part) { return GroupNumbers(names, r, part); });

    // Field 6, the explicit translations.
    std::vector<std::int32_t> translations;
    if (const std::string* given = Option(options, "tr")) {
      for (const std::string& ref : SplitNames(*given)) {
        // References to later collocations work because the first pass has registered all of them
        // and their ids are final.
        auto it = colByRef.find(ref);
        if (it == colByRef.end()) r.Fail("tr=: unknown collocation \"" + ref + "\"");
        translations.push_back(cols[it->second].id);
      }
    }
    const std::string* attrs = Option(options, "attrs");

    // The seven fields are text, word ids, attributes, condition texts, word attributes, agreement
    // and translations. An option that is not given still leaves its field in place, since fields
    // are told apart by position.
    const std::string entry =
        QuoteDelimited(text, kFieldSeparator) + "|" + WordIdKey(wordIds) + "|" +
        IntegerList(attrs != nullptr ? names.Values(r, *attrs) : std::vector<std::int32_t>{}) +
        "|" + QuoteDelimited(textSet, kFieldSeparator) + "|" + wordAttributes + "|" + agreement +
        "|" + IntegerList(translations);
    // The reader takes at most 256 characters up to the NUL, and the word-id walk only 128: a
    // longer entry would read as empty, or never be found by its words.
    if (entry.size() >= kEntryReadLength) {
      r.Fail("the entry takes " + std::to_string(entry.size()) +
             " characters; it must stay below " + std::to_string(kEntryReadLength));
    }
    // Entries without words are not put in the words table, so only the wider limit above applies
    // to them.
    if (!wordIds.empty() && entry.size() >= kEntryLocateLength) {
      r.Fail("the entry takes " + std::to_string(entry.size()) +
             " characters; an entry with words must stay below " +
             std::to_string(kEntryLocateLength) + " to be found by them");
    }
    // The offset is taken before appending. If the first entry has 40 characters, the second
    // starts at 41, after the NUL.
    h.textOffset = static_cast<std::int32_t>(texts.size());
    texts += entry;
    texts.push_back('\0');
    WriteRecord(headerBytes, h);

    // The slots hold the header's record number, not the id, so headers must be written in the
    // order of cols.
    const auto index = static_cast<std::int32_t>(k);
    PlaceInSlots(byId, CollocationIdHome(h.id), index);
    if (h.glid >= 1) PlaceInSlots(byGlid, CollocationGlidHome(h.glid), index);
    // The slot depends on the first word and on whether more words follow, so collocations that
    // agree in both start from the same home slot.
    if (!wordIds.empty())
      PlaceInSlots(byWords, CollocationWordsHome(wordIds.front(), wordIds.size() > 1), index);
  }

  context.out.SetContent("data/cols.HDR", std::move(headerBytes));
  context.out.SetContent("data/cols.DAT", std::move(texts));
  context.out.SetSlots("data/colsBYID.HSH", std::move(byId));
  context.out.SetSlots("data/colsGLID.HSH", std::move(byGlid));
  context.out.SetSlots("data/colsWRDID.HSH", std::move(byWords));
  context.out.SetContent("DATA/COLTEMPS.DAT", std::move(templates));
  return out;
}

}  // namespace lexmira::datac
