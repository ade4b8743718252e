// SPDX-License-Identifier: GPL-3.0-or-later

#include "word_store.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "database/attribute_ids.h"
#include "database/data_file.h"
#include "database/record_layout.h"
#include "database/store_generation.h"
#include "base/encoding.h"
#include "base/error.h"
#include "base/text_utils.h"

namespace lexmira {

namespace {

// Loads stems, word records and inflexion groups, and analyses a text form by splitting it into a
// stem and an ending of that stem's group. LoadInflexionGroups must run before LoadWords, because
// the full forms of words with an empty stem are put together from the groups while the words
// load. Both loaders finish with BuildAnalysisIndex, whose tables let GetInflexionData reject or
// narrow a form quickly. Stems are addressed by their position in the sorted list, and the object
// stored at a position is the index of its word record. The free functions at the end forward to
// the single store that Words returns.
constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr char16_t kLineSeparator = u'\u2028';

// Each pair of bytes becomes one unit: 10 04 read low byte first is U+0410. The casts to unsigned
// char keep bytes from 0x80 up from being sign-extended into the other half.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out(bytes.size() / 2, u'\0');  // an odd final byte is dropped
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    out[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  return out;
}

std::u16string DecodeStemText(std::string_view payload) {
  std::u16string text;
  if (payload.starts_with("\xFF\xFE")) {
    text = DecodeUtf16(payload.substr(2), false);
  } else if (payload.starts_with("\xFE\xFF")) {
    text = DecodeUtf16(payload.substr(2), true);
  } else if (payload.starts_with("\xEF\xBB\xBF")) {
    text = Utf8ToWide(payload.substr(3));
  } else {
    // Without a byte-order mark the stems are 8-bit Cyrillic text.
    text = Cp1251ToWide(payload);
  }
  // The search runs on the decoded text, since in UTF-16 a zero byte is an ordinary half of many
  // characters. Whatever follows the first zero unit is ignored.
  if (const std::size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  return text;
}

// Folding by table: the alphabets hold nothing above U+042F.
class FoldTable {
 public:
  // A zero in the table means that the unit has no folding, so Fold returns it unchanged. The size
  // test must come first in the condition, as it guards the array access after it.
  FoldTable() {
    for (std::size_t k = 0; k < kFoldUpperAlphabet.size(); ++k) {
      const char16_t upper = kFoldUpperAlphabet[k];
      if (upper >= lower_.size() || lower_[upper] != 0) continue;  // the first occurrence decides
      lower_[upper] = kFoldLowerAlphabet[k];
    }
  }
  char16_t Fold(char16_t c) const { return c < lower_.size() && lower_[c] != 0 ? lower_[c] : c; }

 private:
  std::array<char16_t, 0x0430> lower_{};
};

const FoldTable& Folding() {
  static const FoldTable table;
  return table;
}

}  // namespace

// One CR, LF and U+2028 in that order, each of them optional, end a line together, so CR LF counts
// once, while two LFs enclose an empty line. Empty lines are kept as empty stems. A terminator at
// the very end adds no further line.
std::vector<std::u16string> StemLines(std::string_view payload) {
  const std::u16string text = DecodeStemText(payload);
  std::vector<std::u16string> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t start = p;
    while (p < text.size() && text[p] != kCr && text[p] != kLf && text[p] != kLineSeparator) ++p;
    lines.emplace_back(text, start, p - start);
    if (p < text.size() && text[p] == kCr) ++p;
    if (p < text.size() && text[p] == kLf) ++p;
    if (p < text.size() && text[p] == kLineSeparator) ++p;
  }
  return lines;
}

// Each stem enters with its line number as its object; LoadWords replaces these numbers with word
// record indexes. Duplicates are accepted because two words may share a stem.
MyStrList BuildStemList(std::vector<std::u16string> lines) {
  std::vector<MyStrList::Entry> entries;
  entries.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    entries.push_back({std::move(lines[i]), static_cast<std::int32_t>(i)});
  }
  MyStrList list(/*sorted=*/true, /*acceptDuplicates=*/true);
  list.AddAll(std::move(entries));
  return list;
}

std::u16string DecodeHexEnding(std::string_view hex) { return Utf8ToWide(HexPairsToBytes(hex)); }

// The inverse of DecodeHexEnding, with two upper-case digits for each UTF-8 byte: U+0430 is the
// bytes D0 B0 and is written "D0B0".
std::string EncodeHexEnding(std::u16string_view ending) {
  std::string hex;
  for (unsigned char b : WideToUtf8(ending)) {
    hex.push_back("0123456789ABCDEF"[b >> 4]);
    hex.push_back("0123456789ABCDEF"[b & 0x0F]);
  }
  return hex;
}

// Folds unit by unit, so the length stays the same and an offset in the result is the same offset
// in the input.
std::u16string LowerCaseWord(const std::u16string& w) {
  const FoldTable& folding = Folding();
  std::u16string out(w);
  for (char16_t& c : out) c = folding.Fold(c);
  return out;
}

WordStore& Words() {
  static WordStore store;
  return store;
}

// Everything derived from the groups is dropped before the files are read, so a failed read leaves
// no index describing groups that are gone. The stemless forms are not rebuilt here: LoadWords
// makes them from the groups it finds.
void WordStore::LoadInflexionGroups(const std::string& programDir) {
  NoteStoreChange();
  unitsPresent_.clear();
  stemsByFirstUnit_.clear();
  stemHeads_.clear();
  groups_.clear();
  groupLookup_.clear();
  groupByWordId_.clear();
  const auto records =
      ReadRecords<InflexionGroupRecord>(ReadSizedPayload(programDir, "Data/INFLGR.DAT"));
  const auto endings =
      ReadRecords<GroupEndingRecord>(ReadSizedPayload(programDir, "Data/INFLGRE.DAT"));
  groups_.reserve(records.size());
  groupLookup_.reserve(records.size());
  for (const InflexionGroupRecord& r : records) {
    groupLookup_.emplace_back(static_cast<std::uint32_t>(r.id),
                              static_cast<std::int32_t>(groups_.size()));
    groups_.push_back({r.id, DecodeHexEnding(r.baseEndingHex), {}});
  }
  // The lookup keeps each id's own group, so a file out of order still finds the right one; of
  // two groups with one id the first in the file is found.
  std::stable_sort(groupLookup_.begin(), groupLookup_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // A direct table for ids below 65,536, with -1 for an id without a group; larger ids go through
  // the binary search in groupLookup_. Walking backwards lets the first of several equal ids be
  // written last.
  groupByWordId_.assign(std::size_t{1} << 16, -1);
  for (auto it = groupLookup_.rbegin(); it != groupLookup_.rend(); ++it) {
    if (it->first < groupByWordId_.size()) groupByWordId_[it->first] = it->second;  // first wins
  }
  for (const GroupEndingRecord& e : endings) {
    // Among equal ids the search lands on the first, the same group that FindGroup returns, so
    // endings go where look-ups will see them. An ending whose group is not in the table is
    // skipped.
    auto it = std::lower_bound(
        groupLookup_.begin(), groupLookup_.end(), static_cast<std::uint32_t>(e.group),
        [](const auto& entry, std::uint32_t id) { return entry.first < id; });
    if (it == groupLookup_.end() || it->first != static_cast<std::uint32_t>(e.group)) continue;
    groups_[static_cast<std::size_t>(it->second)].endings.push_back(
        {e.inflexion, DecodeHexEnding(e.endingHex)});
  }
  BuildAnalysisIndex();
}

const InflexionGroup* WordStore::FindGroup(std::int32_t groupId) const {
  // As an unsigned value a negative id is very large (-1 becomes 4,294,967,295), so it passes by
  // the direct table and is searched for in the order the lookup was sorted by. Before a load both
  // tables are empty and the result is null.
  const auto id = static_cast<std::uint32_t>(groupId);
  if (id < groupByWordId_.size()) {
    const std::int32_t at = groupByWordId_[id];
    return at < 0 ? nullptr : &groups_[static_cast<std::size_t>(at)];
  }
  auto it =
      std::lower_bound(groupLookup_.begin(), groupLookup_.end(), id,
                       [](const auto& entry, std::uint32_t key) { return entry.first < key; });
  if (it == groupLookup_.end() || it->first != id) return nullptr;
  return &groups_[static_cast<std::size_t>(it->second)];
}

// The members are emptied first and the new data is built in locals, so a read error or a stem
// without a word leaves the store without words, not with a mixture of two sets.
void WordStore::LoadWords(const std::string& programDir) {
  NoteStoreChange();
  const std::string base = "DATA\\WORDS";
  unitsPresent_.clear();
  stemsByFirstUnit_.clear();
  stemHeads_.clear();
  stems_ = MyStrList(true, true);
  table_.clear();
  stemlessForms_ = MyStrList(false, true);
  stemlessTable_.clear();
  stemlessWords_ = 0;

  MyStrList stems = BuildStemList(StemLines(ReadSizedPayload(programDir, base + ".STR")));
  // -1 stands for "no word yet" and replaces the line numbers from BuildStemList, which would
  // otherwise pass for record indexes in the check below.
  for (std::size_t i = 0; i < stems.Count(); ++i) stems.SetObject(i, -1);
  std::vector<WordRecord> table =
      ReadRecords<WordRecord>(ReadSizedPayload(programDir, base + ".DAT"));
  // A later record naming the same position overwrites an earlier one.
  for (std::size_t i = 0; i < table.size(); ++i) {
    // stemIndex is a position in the sorted list, not a line number of the file, so the list must
    // already be in its final order here.
    stems.SetObject(table[i].stemIndex, static_cast<std::int32_t>(i));
  }
  // Every stem has its word: found here, rather than as an error at the first token that
  // reaches the stem.
  for (std::size_t i = 0; i < stems.Count(); ++i) {
    if (stems.Object(i) < 0) {
      throw Error("DATA/WORDS.DAT: the stem \"" + WideToUtf8(stems.String(i)) +
                  "\" of DATA/WORDS.STR has no word record");
    }
  }
  stems_ = std::move(stems);
  table_ = std::move(table);
  // This order matters: BuildAnalysisIndex marks the units of the stemless forms and measures the
  // longest one, so the forms must exist by then.
  BuildStemlessIndex();
  BuildAnalysisIndex();
}

// Derives the look-up aids from the stems, stemless forms and groups as they stand, so it must run
// again whenever one of these changes. The results are built in locals and moved into the members
// at the end.
void WordStore::BuildAnalysisIndex() {
  constexpr std::size_t kUnits = std::size_t{1} << 16;
  std::vector<std::uint64_t> present(kUnits / 64, 0);
  // One bit for each UTF-16 unit: the upper bits choose the 64-bit word and the lower six the bit.
  // U+0430 is 1,072, which is bit 48 of word 16.
  auto mark = [&present](std::u16string_view text) {
    for (char16_t c : text) present[c >> 6] |= std::uint64_t{1} << (c & 63);
  };
  for (std::size_t i = 0; i < stems_.Count(); ++i) mark(stems_.String(i));
  for (std::size_t i = 0; i < stemlessForms_.Count(); ++i) mark(stemlessForms_.String(i));
  for (const InflexionGroup& g : groups_) {
    mark(g.baseEnding);
    for (const GroupEnding& e : g.endings) mark(e.ending);
  }

  // The list is sorted, so the blocks follow one another; an empty stem sorts before them all.
  std::vector<std::uint32_t> starts(kUnits + 1, static_cast<std::uint32_t>(stems_.Count()));
  // starts[u] becomes the position of the first stem whose first unit is u or higher, so the block
  // of u runs from starts[u] up to starts[u + 1]. For the stems "", "ab", "ac", "b" the entry of
  // 'a' is 1, of 'b' 3 and of 'c' 4, so 'a' owns positions 1 and 2. Units past the last stem keep
  // the stem count, which gives them empty blocks.
  std::size_t unit = 0;
  for (std::size_t i = 0; i < stems_.Count(); ++i) {
    const std::u16string& stem = stems_.String(i);
    if (stem.empty()) continue;
    const auto first = static_cast<std::size_t>(stem.front());
    while (unit <= first) starts[unit++] = static_cast<std::uint32_t>(i);
  }
  // Packs the units after the first into one integer per stem, the unit at depth 1 in the lowest
  // bits. Each is stored plus 1, so that 0 can mean that the stem has ended; 'b' (0x62) is stored
  // as 0x63. The sum reaches 65,536, so a field needs 17 bits.
  std::vector<std::uint64_t> heads(stems_.Count(), 0);
  for (std::size_t i = 0; i < stems_.Count(); ++i) {
    const std::u16string& stem = stems_.String(i);
    for (std::size_t depth = 1; depth <= kHeadDepths && depth < stem.size(); ++depth) {
      heads[i] |= std::uint64_t{static_cast<std::uint16_t>(stem[depth]) + 1u}
                  << (kHeadBits * (depth - 1));
    }
  }
  longestStemlessForm_ = 0;
  for (std::size_t i = 0; i < stemlessForms_.Count(); ++i) {
    longestStemlessForm_ = std::max(longestStemlessForm_, stemlessForms_.String(i).size());
  }
  // A stem without a word fails the analysis of every form that reaches it (a damaged set); with
  // one in the list the unit test stays off, so that such a form still fails as it always did.
  bool everyStemHasAWord = true;
  for (std::size_t i = 0; i < stems_.Count(); ++i) {
    const std::int32_t word = stems_.Object(i);
    if (word < 0 || static_cast<std::size_t>(word) >= table_.size()) everyStemHasAWord = false;
  }
  // Otherwise unitsPresent_ stays empty, as both loaders leave it before calling, and
  // GetInflexionData takes that as "no unit test".
  if (everyStemHasAWord) unitsPresent_ = std::move(present);
  stemsByFirstUnit_ = std::move(starts);
  stemHeads_ = std::move(heads);
}

// The stems in [first, last) must agree in their first depth units, or the head values are not in
// order and the binary searches fail. In the block "ab", "abc", "ad" at depth 1, 'b' keeps the
// first two stems; 'c' gives an empty range, with both ends at "ad".
std::pair<std::size_t, std::size_t> WordStore::NarrowByHeads(std::size_t first, std::size_t last,
                                                             std::size_t depth, char16_t c) const {
  // As MyStrList::NarrowPrefix: within the block the order is that of the unit at this depth, a
  // stem that ends there first (head value 0).
  const std::uint32_t key = static_cast<std::uint16_t>(c) + 1u;
  const auto begin = stemHeads_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = stemHeads_.begin() + static_cast<std::ptrdiff_t>(last);
  const auto low = std::partition_point(
      begin, end, [&](std::uint64_t heads) { return HeadValue(heads, depth) < key; });
  const auto high = std::partition_point(
      low, end, [&](std::uint64_t heads) { return HeadValue(heads, depth) == key; });
  return {static_cast<std::size_t>(low - stemHeads_.begin()),
          static_cast<std::size_t>(high - stemHeads_.begin())};
}

// Lists every full form of the words whose stem is empty, which the search by stem prefix cannot
// reach. Empty stems sort first, so these words are the first stemlessWords_ positions. The count
// and the forms are expected to be zero and empty on entry, as LoadWords sets them.
void WordStore::BuildStemlessIndex() {
  while (stemlessWords_ < stems_.Count() && stems_.String(stemlessWords_).empty()) ++stemlessWords_;

  // The index records the group, not the word: two stemless words of one group contribute the
  // same forms twice, and each occurrence later matches both words.
  std::size_t count = 0;
  // Counts first, so that the table gets its exact size: a group gives its base ending plus each
  // of its endings. Two words whose groups have 3 and 2 endings need 4 + 3 = 7 rows. The second
  // pass must skip the same words as this one, or n would not match the size.
  for (std::size_t s = 0; s < stemlessWords_; ++s) {
    const std::int32_t word = stems_.Object(s);
    if (word < 0) continue;
    if (const InflexionGroup* g =
            FindGroup(table_[static_cast<std::size_t>(word)].inflexionGroup)) {
      count += 1 + g->endings.size();
    }
  }
  stemlessTable_.assign(count, StemlessForm{});
  stemlessForms_.Reserve(count);
  std::size_t n = 0;
  for (std::size_t s = 0; s < stemlessWords_; ++s) {
    const std::int32_t word = stems_.Object(s);
    if (word < 0) continue;
    const std::int32_t groupId = table_[static_cast<std::size_t>(word)].inflexionGroup;
    const InflexionGroup* g = FindGroup(groupId);
    if (g == nullptr) continue;
    // The object of a form is its row in stemlessTable_, so the link survives the sorting at the
    // end. Inflexion -1 marks the base ending.
    stemlessForms_.Add(g->baseEnding, static_cast<std::int32_t>(n));
    stemlessTable_[n++] = {groupId, -1};
    for (const GroupEnding& e : g->endings) {
      stemlessForms_.Add(e.ending, static_cast<std::int32_t>(n));
      stemlessTable_[n++] = {groupId, e.inflexion};
    }
  }
  // Sorted once after the last form; EqualRange in GetInflexionData relies on that order.
  stemlessForms_.SetSorted(true);
}

// The binary search needs the records in ascending order of wordId, and they are kept in the order
// of the file. The result is a position in table_, not a word id.
std::int32_t WordStore::FindWordRecord(std::int32_t wordId) const {
  auto it = std::lower_bound(table_.begin(), table_.end(), wordId,
                             [](const WordRecord& r, std::int32_t id) { return r.wordId < id; });
  if (it == table_.end() || it->wordId != wordId) return -1;
  return static_cast<std::int32_t>(it - table_.begin());
}

// For an unknown word the defaults set first are returned, with form "--" and wordId -1, so
// callers can tell by the id. When the group is not found the form is the stem alone.
InflexionData WordStore::GetBaseForm(std::int32_t wordId) const {
  InflexionData d;
  d.form = u"--";
  d.category = kUnknownWordCategory;
  d.inflexion = -1;
  d.group = -1;
  d.wordClass = 0;
  d.wordId = -1;
  const std::int32_t at = FindWordRecord(wordId);
  if (at < 0) return d;
  const WordRecord& r = table_[static_cast<std::size_t>(at)];
  d.form = stems_.String(r.stemIndex);
  if (const InflexionGroup* g = FindGroup(r.inflexionGroup)) d.form += g->baseEnding;
  d.category = r.category;
  d.wordClass = r.wordClass;
  d.group = r.inflexionGroup;
  d.inflexion = 0;  // not -1: callers of the base form never read it as an inflexion
  d.wordId = wordId;
  return d;
}

// Throws instead of returning a default, so a stem without a record surfaces as an error naming
// the stem and its position.
const WordRecord& WordStore::WordOfStem(std::size_t position) const {
  const std::int32_t word = stems_.Object(position);
  if (word < 0 || static_cast<std::size_t>(word) >= table_.size()) {
    throw Error("the stem \"" + WideToUtf8(stems_.String(position)) + "\" at position " +
                std::to_string(position) + " of the stem list has no word record");
  }
  return table_[static_cast<std::size_t>(word)];
}

void WordStore::AddCandidate(InflArray& out, std::u16string form, std::int32_t inflexion,
                             std::int32_t group, const WordRecord& r) const {
  // Beyond the limit candidates are dropped without an error; the loops of GetInflexionData test
  // the same limit to stop early.
  if (out.size() >= kMaxInflexionCandidates) return;
  out.push_back({std::move(form), r.category, inflexion, group, r.wordClass, r.wordId});
}

InflArray WordStore::GetInflexionData(const std::u16string& form) const {
  try {
    InflArray out;
    const bool indexed = !stemsByFirstUnit_.empty();  // the look-up aids are built
    if (!unitsPresent_.empty()) {
      const FoldTable& folding = Folding();
      // A form matches only if it is put together from stems, endings and stemless forms, so one
      // unit that occurs in none of them rules it out. The test folds each unit because the marks
      // are compared with the folded form.
      for (char16_t unit : form) {
        const char16_t c = folding.Fold(unit);
        if ((unitsPresent_[c >> 6] >> (c & 63) & 1) == 0) return out;
      }
    }
    const std::u16string w = LowerCaseWord(form);
    const std::u16string_view word(w);
    auto full = [&out] { return out.size() >= kMaxInflexionCandidates; };

    // The empty prefix: full forms of the stemless words (none is longer than the longest).
    const auto [formsFirst, formsLast] = !indexed || word.size() <= longestStemlessForm_
                                             ? stemlessForms_.EqualRange(word)
                                             : std::pair<std::size_t, std::size_t>{0, 0};
    // Each matching row names a group, and each stemless word of that group becomes a candidate.
    // The form itself is reported, since there is no stem to rebuild a dictionary form from.
    for (std::size_t k = formsFirst; k < formsLast && !full(); ++k) {
      const StemlessForm& f = stemlessTable_.at(static_cast<std::size_t>(stemlessForms_.Object(k)));
      for (std::size_t s = 0; s < stemlessWords_ && !full(); ++s) {
        const WordRecord& r = WordOfStem(s);
        if (r.inflexionGroup == f.group) AddCandidate(out, w, f.inflexion, r.inflexionGroup, r);
      }
    }

    // The stems beginning with the first i units form one block of the sorted list, and the
    // stems equal to that prefix lead it; each longer prefix narrows the block of the last.
    std::size_t blockFirst = 0;
    std::size_t blockLast = stems_.Count();
    for (std::size_t i = 1; i <= word.size() && !full(); ++i) {
      const std::u16string_view prefix = word.substr(0, i);
      const std::u16string_view suffix = word.substr(i);
      const std::size_t depth = i - 1;
      // Three ways to narrow to the same block: the first unit by direct table, the next ones by
      // the packed heads, and deeper ones, or a store without the tables, by comparing the
      // strings.
      if (i == 1 && indexed) {
        blockFirst = stemsByFirstUnit_[word[0]];
        blockLast = stemsByFirstUnit_[static_cast<std::size_t>(word[0]) + 1];
      } else if (indexed && depth <= kHeadDepths) {
        std::tie(blockFirst, blockLast) = NarrowByHeads(blockFirst, blockLast, depth, word[depth]);
      } else {
        std::tie(blockFirst, blockLast) =
            stems_.NarrowPrefix(blockFirst, blockLast, depth, word[depth]);
      }
      // No stem begins with this prefix, so none can begin with a longer one.
      if (blockFirst == blockLast) break;
      const std::size_t first = blockFirst;
      std::size_t last = first;
      // A head value of 0 at depth i says that the stem has no unit there; as the whole block
      // shares i units, its length is exactly i.
      if (indexed && i <= kHeadDepths) {
        while (last < blockLast && HeadValue(stemHeads_[last], i) == 0) ++last;
      } else {
        while (last < blockLast && stems_.String(last).size() == i) ++last;
      }
      for (std::size_t s = first; s < last && !full(); ++s) {
        const WordRecord& r = WordOfStem(s);
        if (const InflexionGroup* g = FindGroup(r.inflexionGroup)) {
          // The remainder equals the base ending, so the word is already in its dictionary form;
          // inflexion -1 says so. The endings are still tried, because one of them may be spelled
          // the same.
          if (g->baseEnding == suffix) AddCandidate(out, w, -1, r.inflexionGroup, r);
          for (const GroupEnding& e : g->endings) {
            if (e.ending != suffix) continue;
            // With stem "cit", base ending "y" and ending "ies", the form "cities" matches at i =
            // 3 with suffix "ies", and the dictionary form becomes "city".
            std::u16string dictionaryForm(prefix);
            dictionaryForm += g->baseEnding;
            AddCandidate(out, std::move(dictionaryForm), e.inflexion, r.inflexionGroup, r);
          }
        }
        const bool inflects =
            r.inflexionGroup != kNoInflexionGroup && r.inflexionGroup != kNoInflexionGroupAlt;
        // A word that does not inflect matches only when the stem covers the whole form; it is
        // reported with group -1.
        if (!inflects && suffix.empty()) AddCandidate(out, w, -1, -1, r);
      }
    }
    return out;
  } catch (...) {
    RethrowWithPrefix("GetInflexionData:");
  }
}

// These all work on the one store, so a load replaces the data for every later look-up.
void LoadInflexionGroups(const std::string& programDir) { Words().LoadInflexionGroups(programDir); }
void LoadWords(const std::string& programDir) { Words().LoadWords(programDir); }
const InflexionGroup* FindGroup(std::int32_t groupId) { return Words().FindGroup(groupId); }
std::int32_t FindWordRecord(std::int32_t wordId) { return Words().FindWordRecord(wordId); }
InflexionData GetBaseForm(std::int32_t wordId) { return Words().GetBaseForm(wordId); }
InflArray GetInflexionData(const std::u16string& form) { return Words().GetInflexionData(form); }

}  // namespace lexmira
