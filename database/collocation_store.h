// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The collocation store: every dictionary entry of one or more words in one language. The
// fixed-size headers are kept as records; the entry texts stay one block of 8-bit text, split
// into fields the first time an entry is fetched and kept so; three prebuilt slot tables find an
// entry by its id, by its meaning group (glid) and by its word ids. The tables are loaded as they
// are, never rebuilt, so the home-slot formulas below bind the data compiler as much as the
// reader.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/attributes.h"
#include "database/file_set.h"
#include "database/slot_probe.h"
#include "database/key_answers.h"

namespace lexmira {

// Header of one entry in "data/cols" + ".HDR" (a sized payload of 38-byte records); its position
// is its header index.
//   0  int32   offset of the entry's first character in the text block
//   4  int32   id
//   8  uint8   language (1 English, 2 Bulgarian)
//   9  int32   glid, the meaning group shared with the translations; below 1 for none
//  13  int16   kind (the collocation's category)
//  15  uint8   primary flag: the preferred translation within its meaning group
//  16  int16   template index, negative for none
//  18  double  weight
//  26  double  pairWeight, added to the source's weight when this is chosen as its translation
//  34  int32   contextId, the key in the extended relations and the context data
struct CollocationHeader {
  static constexpr std::size_t kSize = 38;
  std::int32_t textOffset = 0;
  std::int32_t id = 0;
  std::uint8_t language = 0;
  std::int32_t glid = 0;
  std::int16_t kind = 0;
  std::uint8_t primary = 0;
  std::int16_t templateIndex = -1;
  double weight = 0;
  double pairWeight = 0;
  std::int32_t contextId = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(textOffset);
    f.I32(id);
    f.U8(language);
    f.I32(glid);
    f.I16(kind);
    f.U8(primary);
    f.I16(templateIndex);
    f.F64(weight);
    f.F64(pairWeight);
    f.I32(contextId);
  }
};

// A template of "DATA/COLTEMPS.DAT" (plain file of 1559-byte records); its position is its index.
//   0  8 bytes              not read
//   8  uint8                active flag; 0 adds nothing
//   9  40 bytes             not read
//  49 + 151·i, i = 0..9     short string of capacity 150: for word i, the integer list of the
//                           attribute groups in which the word agrees with its context
struct CollocationTemplate {
  static constexpr std::size_t kSize = 1559;
  static constexpr std::size_t kWords = 10;
  static constexpr std::size_t kListCapacity = 150;
  std::uint8_t active = 0;
  std::string agreement[kWords];

  template <typename F>
  void Layout(F& f) {
    f.Ignored(8);
    f.U8(active);
    f.Ignored(40);
    for (std::string& list : agreement) f.ShortString(list, kListCapacity);
  }
};

// A dictionary entry as the engine works with it, filled from a header and its entry text.
struct Collocation {
  std::u16string text;                    // entry field 0
  WordArray wordIds;                      // entry field 1
  std::vector<WordArray> wordAttributes;  // entry field 4, one sorted list per word
  std::vector<WordArray> agreementTypes;  // entry field 5, one list per word, then the template's
  WordArray attributes;                   // entry field 2
  std::int32_t id = 0;
  std::int32_t kind = 0;
  std::int32_t language = 0;
  std::int32_t templateIndex = -1;  // `template` of the header (a keyword here)
  std::int32_t glid = 0;
  std::int32_t semObject = -1;  // the semantic object cache slot, set when pooled
  std::u16string textSet;       // "|" + entry field 3 (code page 1251) + "|"
  std::string translations;     // entry field 6, ids of explicit translations as text
  double weight = 0;            // kMissingCollocationWeight when the id is not in the store
  double pairWeight = 0;
  std::int32_t poolTag = -1;  // window position of the word instance holding the record
  std::int32_t contextId = 0;
};

inline constexpr double kMissingCollocationWeight = -100.0;

// An entry is read as at most this many characters from its offset, up to its NUL; an entry
// without a NUL among them reads as empty.
inline constexpr std::size_t kEntryReadLength = 256;
// Locating by word ids reads only this many, so a longer entry is never found by its words.
inline constexpr std::size_t kEntryLocateLength = 128;

// --- Home slots, shared with the data compiler ---

inline constexpr std::uint32_t kCollocationSlotMask = kCollocationSlots - 1;
static_assert((kCollocationSlots & kCollocationSlotMask) == 0, "the slot count is a power of two");

// CollocationsById: id mod 1,048,576 (ids are never negative).
constexpr std::uint32_t CollocationIdHome(std::int32_t id) {
  return static_cast<std::uint32_t>(id) & kCollocationSlotMask;
}

// CollocationsByGlid: (glid × 63) mod 1,048,576 in 64-bit arithmetic (glids are at least 1).
constexpr std::uint32_t CollocationGlidHome(std::int32_t glid) {
  return static_cast<std::uint32_t>((std::int64_t{glid} * 63) % std::int64_t{kCollocationSlots});
}

// CollocationsByWords: (first word id × 127 + 31 for several ids, + 0 for one) mod 1,048,576,
// in 32-bit arithmetic. Taken unsigned, which gives the same slot wherever the signed value
// stays below 2^31 (first ids up to 16,909,319) and a slot inside the table beyond.
constexpr std::uint32_t CollocationWordsHome(std::int32_t firstWordId, bool several) {
  return (static_cast<std::uint32_t>(firstWordId) * 127u + (several ? 31u : 0u)) &
         kCollocationSlotMask;
}

// The canonical text of a word-id list, as entry field 1 holds it and as keys are written: the
// decimal ids separated by ";" ("12;345").
std::string WordIdKey(const WordArray& wordIds);

// --- The store ---

class CollocationStore {
 public:
  // base + ".HDR", ".DAT", "BYID.HSH", "GLID.HSH", "WRDID.HSH", in that order; errors are raised
  // again with "LoadCollocations:" in front. Replaces what was loaded before.
  void Load(const std::string& base);
  void LoadTemplates(const std::string& programDir);

  std::int32_t HeaderCount() const { return static_cast<std::int32_t>(headers_.size()); }
  const CollocationHeader& Header(std::int32_t k) const {
    return headers_[static_cast<std::size_t>(k)];
  }
  // The entry of a header, read as at most limit characters and cut at its NUL; empty when no
  // NUL lies among them or the offset is outside the block.
  std::string_view Entry(std::int32_t k, std::size_t limit = kEntryReadLength) const;

  std::int32_t FindHeader(std::int32_t id) const;
  // Fills record from header k as ReadCollocation describes: a copy of Record(k), the record's
  // poolTag and semObject left as they were.
  void Read(std::int32_t k, Collocation& record) const;
  // Header k with its entry's fields, parsed the first time it is asked for and kept until the
  // store loads again (the engine meets the same few thousand entries over and over). Safe from
  // any thread; k must be a valid header index.
  const Collocation& Record(std::int32_t k) const;
  std::int32_t LocateByWords(std::string_view key) const;
  // Calls deliver(header index) for every entry from slot start whose field 1 equals key.
  template <typename F>
  void ForEachByWords(std::string_view key, F&& deliver) const;
  template <typename F>
  void ForEachByGlid(std::int32_t glid, F&& deliver) const;

  std::int32_t TemplateCount() const { return static_cast<std::int32_t>(templates_.size()); }
  void ApplyTemplate(Collocation& record, std::int32_t t) const;

  // The slot tables as loaded, for tests and tools.
  const std::vector<std::int32_t>& ByIdSlots() const { return byId_; }
  const std::vector<std::int32_t>& ByGlidSlots() const { return byGlid_; }
  const std::vector<std::int32_t>& ByWordsSlots() const { return byWords_; }

 private:
  // The header index in a slot, or -1 when the slot ends a probe. A damaged slot naming no
  // header is occupied but matches nothing.
  bool ValidHeader(std::int32_t k) const { return k >= 0 && k < HeaderCount(); }
  // The entry's fields parsed from its text; what Read copies.
  void Parse(std::int32_t k, Collocation& record) const;
  // Field 1 of the entry as the locating walk (limit kEntryLocateLength) and the delivering walk
  // (limit kEntryReadLength) see it, found once at load instead of on every probe.
  std::string_view LocateIds(std::int32_t k) const { return IdsView(locateIds_, k); }
  std::string_view DeliverIds(std::int32_t k) const { return IdsView(deliverIds_, k); }

  // Where field 1 lies in the text block: an offset and a length, so that the spans stay right
  // however the store is moved or copied.
  struct TextSpan {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  std::string_view IdsView(const std::vector<TextSpan>& spans, std::int32_t k) const {
    if (!ValidHeader(k)) return {};
    const TextSpan& span = spans[static_cast<std::size_t>(k)];
    return std::string_view(texts_).substr(span.offset, span.length);
  }
  std::vector<TextSpan> IdSpans(std::size_t limit) const;

  std::int32_t LocateInTable(std::string_view key) const;

  std::vector<CollocationHeader> headers_;
  std::string texts_;  // L characters, then one NUL
  std::vector<std::int32_t> byId_, byGlid_, byWords_;
  // Answers of LocateByWords: the lexical stage asks about the same id lists again and again.
  // Emptied when the store loads, and when it grows past a bound.
  static constexpr std::size_t kLocatedLimit = 1 << 16;
  mutable std::mutex locatedLock_;
  mutable KeyAnswers located_{kLocatedLimit};
  mutable std::mutex recordsLock_;
  mutable std::vector<std::unique_ptr<const Collocation>> records_;  // header k once parsed
  std::vector<TextSpan> locateIds_, deliverIds_;
  std::vector<CollocationTemplate> templates_;
  // Of template t, word i: the agreement groups as AddUnique receives them (unsigned 16-bit);
  // empty for an inactive template or a list that does not parse.
  std::vector<std::array<WordArray, CollocationTemplate::kWords>> templateGroups_;
};

// The store of the process; inline, as the lexical stage asks for it at every entry.
inline CollocationStore& Collocations() {
  static CollocationStore store;
  return store;
}

// Field 1 of an entry as the word-id walks see it: the text between its first and second "|",
// found by plain search without the quoting rules.
std::string_view EntryWordIds(std::string_view entry);

void LoadCollocations(const std::string& base);
// "DATA/COLTEMPS.DAT"; a missing file raises "File not found".
void LoadCollocationTemplates(const std::string& programDir);
// The header index of the id, or -1.
std::int32_t FindCollocationHeader(std::int32_t id);
// Fills record from header k and its entry. A field that cannot be read (missing, or an item
// that is not an integer) ends the reading silently; the fields read so far stay.
void ReadCollocation(std::int32_t k, Collocation& record);
// Sets weight to -100.0, then reads the entry if the id is in the store.
void FetchCollocation(std::int32_t id, Collocation& record);
// The first slot of the key's probe cluster whose entry's field 1 contains key, or -1. A key
// ending in ";" asks whether some entry begins with those words. The test is a substring test
// on the first 128 characters of each entry, so "12;3" also stops at "12;345".
std::int32_t LocateByWords(std::string_view key);
template <typename F>
void ForEachByWords(std::string_view key, F&& deliver) {
  Collocations().ForEachByWords(key, deliver);
}
// Every header index in the glid's probe cluster whose glid equals it; the callers choose by
// language, kind and the primary flag.
template <typename F>
void ForEachByGlid(std::int32_t glid, F&& deliver) {
  Collocations().ForEachByGlid(glid, deliver);
}
// Completes the record's agreementTypes from template t.
void ApplyCollocationTemplate(Collocation& record, std::int32_t t);

// --- Template bodies ---

template <typename F>
void CollocationStore::ForEachByWords(std::string_view key, F&& deliver) const {
  const std::int32_t start = LocateByWords(key);
  if (start < 0) return;
  ProbeSlots(byWords_, static_cast<std::size_t>(start), headers_.size(), [&](std::int32_t k) {
    if (DeliverIds(k) == key) deliver(k);
    return false;
  });
}

template <typename F>
void CollocationStore::ForEachByGlid(std::int32_t glid, F&& deliver) const {
  if (glid < 1 || byGlid_.size() != kCollocationSlots) return;
  ProbeSlots(byGlid_, CollocationGlidHome(glid), headers_.size(), [&](std::int32_t k) {
    if (headers_[static_cast<std::size_t>(k)].glid == glid) deliver(k);
    return false;
  });
}

}  // namespace lexmira
