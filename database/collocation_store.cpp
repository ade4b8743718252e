// SPDX-License-Identifier: GPL-3.0-or-later

#include "collocation_store.h"

#include <algorithm>

#include "database/data_file.h"
#include "database/delimited_text.h"
#include "database/record_layout.h"
#include "database/store_generation.h"
#include "base/encoding.h"
#include "base/error.h"

namespace lexmira {

namespace {

constexpr char kFieldSeparator = '|';
constexpr std::size_t kEntryFields = 7;

// The base path is ProgramDir + "data/cols": the program directory is taken as the root from
// which the rest is resolved, so "data" finds DATA/ whatever its letter case.
void SplitBase(const std::string& base, std::string& root, std::string& rest) {
  // An absolute base such as "/opt/lex/data/cols" gives root "/" and rest "opt/lex/data/cols". A
  // relative one keeps an empty root and passes whole into rest.
  if (!base.empty() && base.front() == '/') {
    root = "/";
    rest = base.substr(1);
  } else {
    root.clear();
    rest = base;
  }
}

// Returns false, with id untouched, when the text does not hold exactly one integer. A parse error
// counts as a refusal and does not reach the caller.
bool ParseWordId(std::string_view text, std::int32_t& id) {
  // Keys are written as plain decimal ids; up to nine digits cannot overflow, and anything else
  // takes the general reading below.
  constexpr std::size_t kPlainDigits = 9;
  // The largest nine-digit value, 999,999,999, still fits in 32 bits, so the loop below needs no
  // overflow check.
  if (!text.empty() && text.size() <= kPlainDigits &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::int32_t value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    id = value;
    return true;
  }
  try {
    const WordArray one = ParseIntegerList(text);
    if (one.size() != 1) return false;
    id = one.front();
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Splits at "#", one list per word: "12#7" gives two lists. An empty field gives no lists at all,
// not one empty list. An Error from a bad item passes through to Parse, which ends its reading
// there.
std::vector<WordArray> ParseListGroups(const std::string& field) {
  std::vector<WordArray> lists;
  if (field.empty()) return lists;
  std::size_t start = 0;
  for (;;) {
    const std::size_t hash = field.find('#', start);
    lists.push_back(ParseIntegerList(std::string_view(field).substr(
        start, hash == std::string::npos ? std::string::npos : hash - start)));
    if (hash == std::string::npos) break;
    start = hash + 1;
  }
  return lists;
}

}  // namespace

// The separator goes before every id but the first, so the key never ends in ";", which would ask
// LocateByWords about a beginning. An empty list gives an empty key, which LocateByWords answers
// with -1.
std::string WordIdKey(const WordArray& wordIds) {
  std::string key;
  for (std::size_t i = 0; i < wordIds.size(); ++i) {
    if (i > 0) key.push_back(';');
    key += std::to_string(wordIds[i]);
  }
  return key;
}

// The result is a view into entry, not a copy; IdSpans relies on this to turn it into an offset.
// In "a|12;345|x" the bars are at 1 and 8, so six characters from position 2 are returned. Without
// a second bar the rest of the entry is taken.
std::string_view EntryWordIds(std::string_view entry) {
  const std::size_t first = entry.find(kFieldSeparator);
  if (first == std::string_view::npos) return {};
  const std::size_t second = entry.find(kFieldSeparator, first + 1);
  return entry.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
}

void CollocationStore::Load(const std::string& base) {
  NoteStoreChange();
  try {
    std::string root, rest;
    SplitBase(base, root, rest);
    std::vector<CollocationHeader> headers =
        ReadRecords<CollocationHeader>(ReadSizedPayload(root, rest + ".HDR"));
    std::string texts = ReadSizedPayload(root, rest + ".DAT");
    // Entry accepts a text only if it finds a NUL, so this one closes the last entry when the file
    // does not.
    texts.push_back('\0');
    std::vector<std::int32_t> byId = ReadSlotTable(root, rest + "BYID.HSH", kCollocationSlots);
    std::vector<std::int32_t> byGlid = ReadSlotTable(root, rest + "GLID.HSH", kCollocationSlots);
    std::vector<std::int32_t> byWords = ReadSlotTable(root, rest + "WRDID.HSH", kCollocationSlots);
    // Members are replaced only after all five files have been read into locals, so a failed read
    // leaves the earlier tables in place. These moves take no lock, so no lookup may run at the
    // same time.
    headers_ = std::move(headers);
    texts_ = std::move(texts);
    byId_ = std::move(byId);
    byGlid_ = std::move(byGlid);
    byWords_ = std::move(byWords);
    {
      // Parsed records belong to the old headers. Clearing before resizing leaves every slot null,
      // meaning not yet parsed, and ends the life of references that Record gave out.
      std::lock_guard lock(recordsLock_);
      records_.clear();
      records_.resize(headers_.size());
    }
    {
      std::lock_guard lock(locatedLock_);
      // Remembered answers are slot numbers of the previous word table and would send walks to the
      // wrong place.
      located_.Clear();
    }
    // The spans are computed from headers_ and texts_, so this must follow the moves above.
    locateIds_ = IdSpans(kEntryLocateLength);
    deliverIds_ = IdSpans(kEntryReadLength);
  } catch (...) {
    RethrowWithPrefix("LoadCollocations:");
  }
}

std::vector<CollocationStore::TextSpan> CollocationStore::IdSpans(std::size_t limit) const {
  std::vector<TextSpan> spans(headers_.size());
  for (std::int32_t k = 0; k < HeaderCount(); ++k) {
    const std::string_view ids = EntryWordIds(Entry(k, limit));
    // An empty result may be a default view whose data pointer is not inside texts_, so it must
    // not reach the subtraction below. The span stays at length 0, which matches no non-empty key.
    if (ids.empty()) continue;
    spans[static_cast<std::size_t>(k)] = {static_cast<std::uint32_t>(ids.data() - texts_.data()),
                                          static_cast<std::uint32_t>(ids.size())};
  }
  return spans;
}

void CollocationStore::LoadTemplates(const std::string& programDir) {
  NoteStoreChange();
  templates_ = ReadRecords<CollocationTemplate>(ReadPlainFile(programDir, "DATA/COLTEMPS.DAT"));
  templateGroups_.assign(templates_.size(), {});
  for (std::size_t t = 0; t < templates_.size(); ++t) {
    // The lists of an inactive template stay empty, but its position is kept so that both vectors
    // share one index.
    if (templates_[t].active == 0) continue;
    for (std::size_t i = 0; i < CollocationTemplate::kWords; ++i) {
      try {
        for (std::int32_t g : ParseIntegerList(templates_[t].agreement[i])) {
          // The narrowing wraps values outside 0..65535: 65537 becomes 1 and -1 becomes 65535.
          templateGroups_[t][i].push_back(static_cast<std::uint16_t>(g));
        }
      } catch (const Error&) {
        templateGroups_[t][i].clear();  // a damaged list adds nothing
      }
    }
  }
}

// The NUL must itself lie within limit, so the longest readable entry is 255 characters at the
// default limit and 127 when locating.
std::string_view CollocationStore::Entry(std::int32_t k, std::size_t limit) const {
  if (!ValidHeader(k)) return {};
  const std::int32_t offset = headers_[static_cast<std::size_t>(k)].textOffset;
  if (offset < 0 || static_cast<std::size_t>(offset) >= texts_.size()) return {};
  const std::string_view window =
      std::string_view(texts_).substr(static_cast<std::size_t>(offset), limit);
  const std::size_t nul = window.find('\0');
  return nul == std::string_view::npos ? std::string_view() : window.substr(0, nul);
}

std::int32_t CollocationStore::FindHeader(std::int32_t id) const {
  // The size test also covers a store not yet loaded, whose table is empty.
  if (id < 0 || byId_.size() != kCollocationSlots) return -1;
  const std::int64_t s =
      ProbeSlots(byId_, CollocationIdHome(id), headers_.size(),
                 [&](std::int32_t k) { return headers_[static_cast<std::size_t>(k)].id == id; });
  // The probe yields a slot; the header index is what that slot holds.
  return s < 0 ? -1 : byId_[static_cast<std::size_t>(s)];
}

void CollocationStore::Read(std::int32_t k, Collocation& record) const {
  // This test must come first, because Record throws on an index outside the table.
  if (!ValidHeader(k)) return;
  const std::int32_t poolTag = record.poolTag;
  const std::int32_t semObject = record.semObject;
  record = Record(k);
  record.poolTag = poolTag;
  record.semObject = semObject;
}

// The lock is held while parsing, so two threads never parse the same header twice. Each record is
// allocated on its own, so its address stays fixed until the next Load.
const Collocation& CollocationStore::Record(std::int32_t k) const {
  std::lock_guard lock(recordsLock_);
  std::unique_ptr<const Collocation>& slot = records_.at(static_cast<std::size_t>(k));
  if (!slot) {
    auto parsed = std::make_unique<Collocation>();
    Parse(k, *parsed);
    slot = std::move(parsed);
  }
  return *slot;
}

void CollocationStore::Parse(std::int32_t k, Collocation& record) const {
  if (!ValidHeader(k)) return;
  const CollocationHeader& h = headers_[static_cast<std::size_t>(k)];
  // Header values are set before the text is read, so they hold even when the entry is empty or
  // damaged.
  record.id = h.id;
  record.kind = h.kind;
  record.language = h.language;
  record.templateIndex = h.templateIndex;
  record.glid = h.glid;
  record.weight = h.weight;
  record.pairWeight = h.pairWeight;
  record.contextId = h.contextId;

  // A reused record must not keep a previous entry's fields when this one stops early.
  record.text.clear();
  record.wordIds.clear();
  record.attributes.clear();
  record.wordAttributes.clear();
  record.agreementTypes.clear();
  record.textSet.clear();
  record.translations.clear();
  try {
    const std::vector<std::string> fields = SplitDelimited(Entry(k), kFieldSeparator);
    // A missing field throws, so it ends the reading in the same way as a malformed number.
    auto field = [&fields](std::size_t i) -> const std::string& {
      if (i >= fields.size()) throw Error("missing entry field " + std::to_string(i));
      return fields[i];
    };
    // The order of reading decides what survives an error: a bad field 4 leaves the text, word ids
    // and attributes filled, but textSet and translations empty.
    record.text = Utf8ToWide(field(0));
    record.wordIds = ParseIntegerList(field(1));
    record.attributes = ParseIntegerList(field(2));
    record.wordAttributes = ParseListGroups(field(4));
    for (WordArray& list : record.wordAttributes) std::sort(list.begin(), list.end());
    record.agreementTypes = ParseListGroups(field(5));
    record.textSet = u"|" + Cp1251ToWide(field(3)) + u"|";
    record.translations = field(kEntryFields - 1);
    // Gives every word a list, though possibly an empty one; surplus lists are kept. An earlier
    // error skips this step, so code indexing by word must still check the size.
    if (record.wordAttributes.size() < record.wordIds.size())
      record.wordAttributes.resize(record.wordIds.size());
    if (record.agreementTypes.size() < record.wordIds.size())
      record.agreementTypes.resize(record.wordIds.size());
  } catch (const Error&) {
    // An entry that cannot be parsed leaves a partly filled record, without error.
  }
}

std::int32_t CollocationStore::LocateByWords(std::string_view key) const {
  if (key.empty() || key == ";" || byWords_.size() != kCollocationSlots) return -1;
  std::lock_guard lock(locatedLock_);
  // Misses are remembered too, as -1. The answer is copied out while the lock is held.
  if (const std::int32_t* known = located_.Find(key)) return *known;
  const std::int32_t slot = LocateInTable(key);
  located_.Add(key, slot);
  return slot;
}

// The home slot depends on the first id and on whether a ";" follows: "12" starts at 12 × 127 =
// 1524, while "12;" and "12;345" start at 1555. A substring hit may be a different entry, so
// ForEachByWords compares the whole field again from this slot on.
std::int32_t CollocationStore::LocateInTable(std::string_view key) const {
  const std::size_t semicolon = key.find(';');
  std::int32_t first = 0;
  if (!ParseWordId(key.substr(0, semicolon), first) || first < 0) return -1;
  // The answer is the slot, not the entry: the delivering walk starts there.
  return static_cast<std::int32_t>(ProbeSlots(
      byWords_, CollocationWordsHome(first, semicolon != std::string_view::npos), headers_.size(),
      [&](std::int32_t k) { return LocateIds(k).find(key) != std::string_view::npos; }));
}

void CollocationStore::ApplyTemplate(Collocation& record, std::int32_t t) const {
  if (t < 0 || t >= TemplateCount()) return;
  if (templates_[static_cast<std::size_t>(t)].active == 0) return;
  const auto& lists = templateGroups_[static_cast<std::size_t>(t)];
  // A template has ten lists, so in a twelve-word entry the last two words gain nothing.
  const std::size_t words = std::min(record.wordIds.size(), CollocationTemplate::kWords);
  for (std::size_t i = 0; i < words; ++i) {
    const WordArray& groups = lists[i];
    if (groups.empty()) continue;
    // The record may have fewer lists than words if its parsing stopped early.
    if (record.agreementTypes.size() <= i) record.agreementTypes.resize(i + 1);
    for (std::int32_t g : groups) AddUnique(record.agreementTypes[i], g);
  }
}

void LoadCollocations(const std::string& base) { Collocations().Load(base); }

void LoadCollocationTemplates(const std::string& programDir) {
  Collocations().LoadTemplates(programDir);
}

std::int32_t FindCollocationHeader(std::int32_t id) { return Collocations().FindHeader(id); }

void ReadCollocation(std::int32_t k, Collocation& record) { Collocations().Read(k, record); }

void FetchCollocation(std::int32_t id, Collocation& record) {
  // Set before the lookup so that it remains as the sign of a miss; a hit overwrites it with the
  // header's weight. On a miss the other fields keep their previous contents, so callers must test
  // the weight first.
  record.weight = kMissingCollocationWeight;
  const std::int32_t k = FindCollocationHeader(id);
  if (k >= 0) ReadCollocation(k, record);
}

std::int32_t LocateByWords(std::string_view key) { return Collocations().LocateByWords(key); }

void ApplyCollocationTemplate(Collocation& record, std::int32_t t) {
  Collocations().ApplyTemplate(record, t);
}

}  // namespace lexmira
