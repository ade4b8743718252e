// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The word store: every single word of the dictionary as a stem plus an inflexion group, and
// the analysis that turns a form of the source text into the (word, inflexion) pairs it can be.
// The group gives the base ending (the ending of the dictionary form) and the endings of the
// other forms; analysis tries every split of the form into stem and ending, walking the sorted
// stems one unit of the form at a time (the stems that begin with a prefix form one block, which
// each further unit narrows). Words with an empty stem have all their forms given by the group's
// endings, so their full forms get an index of their own.
//
// The record layouts below are shared by the loader and the data compiler. The store is built
// once at start-up (groups, then words) and is read-only afterwards: any number of readers may
// use it without locking once the engine is ready.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/my_str_list.h"

namespace lexmira {

// Analysis keeps at most this many candidates; later ones are dropped.
inline constexpr std::size_t kMaxInflexionCandidates = 500;
// Group ids of words that do not inflect.
inline constexpr std::uint16_t kNoInflexionGroup = 0;
inline constexpr std::uint16_t kNoInflexionGroupAlt = 65535;
// Endings are stored as hexadecimal text of their UTF-8 bytes in a short string of this capacity,
// so an ending holds at most 40 bytes of UTF-8.
inline constexpr std::size_t kEndingHexCapacity = 80;

// "DATA\WORDS" + ".DAT", a sized payload of 13-byte records in ascending wordId.
//   0 int32  wordId          the word's id (collocations and the engine refer to it)
//   4 uint8  wordClass       inflexion class: key of the inflexion details and category defaults
//   5 uint16 inflexionGroup  0 and 65535: the word does not inflect
//   7 int16  category        part of speech as an attribute value, carried in all forms
//   9 uint32 stemIndex       position of the word's stem in the stem list once loaded
struct WordRecord {
  static constexpr std::size_t kSize = 13;
  std::int32_t wordId = 0;
  std::uint8_t wordClass = 0;
  std::uint16_t inflexionGroup = 0;
  std::int16_t category = 0;
  std::uint32_t stemIndex = 0;

  template <typename F>
  void Layout(F& f) {
    f.I32(wordId);
    f.U8(wordClass);
    f.U16(inflexionGroup);
    f.I16(category);
    f.U32(stemIndex);
  }
};

// "Data/INFLGR.DAT", a sized payload of 85-byte records in ascending unsigned group id.
//   0 int32                 group id
//   4 short string (80)     base ending, hexadecimal text of its UTF-8 bytes
struct InflexionGroupRecord {
  static constexpr std::size_t kSize = 85;
  std::int32_t id = 0;
  std::string baseEndingHex;

  template <typename F>
  void Layout(F& f) {
    f.I32(id);
    f.ShortString(baseEndingHex, kEndingHexCapacity);
  }
};

// "Data/INFLGRE.DAT", a sized payload of 89-byte records; a group's endings in its order.
//   0 int32                 inflexion id (position in the inflexion details)
//   4 int32                 group id
//   8 short string (80)     ending, hexadecimal text of its UTF-8 bytes
struct GroupEndingRecord {
  static constexpr std::size_t kSize = 89;
  std::int32_t inflexion = 0;
  std::int32_t group = 0;
  std::string endingHex;

  template <typename F>
  void Layout(F& f) {
    f.I32(inflexion);
    f.I32(group);
    f.ShortString(endingHex, kEndingHexCapacity);
  }
};

struct GroupEnding {
  std::int32_t inflexion = 0;
  std::u16string ending;
};

struct InflexionGroup {
  std::int32_t id = 0;
  std::u16string baseEnding;
  std::vector<GroupEnding> endings;  // in file order
};

// A full form of a stemless word: its group and the inflexion it realises (-1: the base form).
struct StemlessForm {
  std::int32_t group = 0;
  std::int32_t inflexion = -1;
};

// One candidate of analysis.
struct InflexionData {
  std::u16string form;          // the dictionary form, or the form itself (see GetInflexionData)
  std::int32_t category = 0;    // the word's category
  std::int32_t inflexion = -1;  // inflexion id; -1 for the base form
  std::int32_t group = 0;       // the word's group; -1 for a word matched whole without a group
  std::int32_t wordClass = 0;
  std::int32_t wordId = 0;
};
using InflArray = std::vector<InflexionData>;

// The stems of "DATA\WORDS" + ".STR", decoded by the payload's first bytes (FF FE UTF-16LE, FE FF
// UTF-16BE, EF BB BF UTF-8, otherwise code page 1251) and split into lines at CR, LF or U+2028,
// where CR LF U+2028 in this order is one break. A NUL character ends the text; a break at the
// very end adds no empty line.
std::vector<std::u16string> StemLines(std::string_view payload);

// The stem list as loading builds it: sorted, duplicates in front of their equals. Each entry's
// object is its line number, which the compiler uses to learn every stem's final position.
MyStrList BuildStemList(std::vector<std::u16string> lines);

// Endings as stored: pairs of hexadecimal digits (either case) of the UTF-8 bytes; an odd final
// digit is ignored. Encoding writes upper-case digits.
std::u16string DecodeHexEnding(std::string_view hex);
std::string EncodeHexEnding(std::u16string_view ending);

// The two 80-character alphabets of case folding: position k of the upper folds to position k of
// the lower, the first occurrence deciding (I and Ö occur twice). The Cyrillic part is the
// Bulgarian alphabet, so Ё, Ы and Э are not folded.
inline constexpr std::u16string_view kFoldUpperAlphabet =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯÄÖÜİIĞŞÇÀÁÂÈÉÊËÌÍÎÏÒÓÔÕÖ";
inline constexpr std::u16string_view kFoldLowerAlphabet =
    u"abcdefghijklmnopqrstuvwxyzабвгдежзийклмнопрстуфхцчшщъьюяäöüiığşçàáâèéêëìíîïòóôõö";
static_assert(kFoldUpperAlphabet.size() == 80 && kFoldLowerAlphabet.size() == 80);

class WordStore {
 public:
  // "Data/INFLGR.DAT" and "Data/INFLGRE.DAT"; replaces the previous groups. Missing files raise
  // "File not found: …". An ending whose group does not exist is ignored.
  void LoadInflexionGroups(const std::string& programDir);
  // programDir + "DATA\WORDS" + ".STR" and + ".DAT", then the stemless form index, which needs
  // the groups. Missing files raise "File not found: …"; a stemIndex outside the stem list raises
  // "List index out of bounds (n)", a stem without a word record an error naming the stem.
  void LoadWords(const std::string& programDir);

  const InflexionGroup* FindGroup(std::int32_t groupId) const;
  // Position in the word table, or -1.
  std::int32_t FindWordRecord(std::int32_t wordId) const;
  // The dictionary form; "--" with category 531 for an id no record has.
  InflexionData GetBaseForm(std::int32_t wordId) const;
  // Every (word, inflexion) the form can be, at most 500, in the order of the splits. Errors are
  // raised as "GetInflexionData:" + the cause.
  InflArray GetInflexionData(const std::u16string& form) const;

  const std::vector<InflexionGroup>& Groups() const { return groups_; }
  const std::vector<WordRecord>& Table() const { return table_; }
  const MyStrList& Stems() const { return stems_; }
  const MyStrList& StemlessForms() const { return stemlessForms_; }
  const std::vector<StemlessForm>& StemlessTable() const { return stemlessTable_; }

 private:
  // The word record of a stem list entry; raises when the entry names no word (a damaged set).
  const WordRecord& WordOfStem(std::size_t position) const;
  void BuildStemlessIndex();
  // The look-up aids of analysis below, from the stems, the groups and the stemless forms as they
  // stand.
  void BuildAnalysisIndex();
  void AddCandidate(InflArray& out, std::u16string form, std::int32_t inflexion, std::int32_t group,
                    const WordRecord& r) const;

  std::vector<InflexionGroup> groups_;
  // (group id, index in groups_), ascending by unsigned id.
  std::vector<std::pair<std::uint32_t, std::int32_t>> groupLookup_;
  // The same lookup by direct index for the ids a word record can carry (16 bits), -1 where no
  // group has the id: analysis asks for the group of every stem it meets.
  std::vector<std::int32_t> groupByWordId_;
  MyStrList stems_{true, true};
  std::vector<WordRecord> table_;
  MyStrList stemlessForms_{false, true};
  std::vector<StemlessForm> stemlessTable_;
  std::size_t stemlessWords_ = 0;  // the empty stems at the front of the stem list
  // Bit u set when code unit u occurs in some stem, ending or stemless form. Every candidate of
  // analysis is a stem and an ending (or a stemless form), so a form with a unit outside the set
  // has none: most of the multi-word forms the engine asks about end at their space here. Empty,
  // which turns the test off, while the stores are being loaded and for a damaged stem list.
  std::vector<std::uint64_t> unitsPresent_;
  // The length of the longest stemless form: a longer form is none of them.
  std::size_t longestStemlessForm_ = 0;
  // The block of stems beginning with unit u is [stemsByFirstUnit_[u], stemsByFirstUnit_[u + 1]);
  // the first step of the prefix walk without a search. Empty while loading.
  std::vector<std::uint32_t> stemsByFirstUnit_;
  // Of every stem, the units at depths 1 to kHeadDepths as 17-bit numbers (unit + 1, or 0 once
  // the stem has ended) packed low to high: the next steps of the walk and the test for stems
  // that end there read this one array instead of reaching into the text of each stem. Empty
  // while loading.
  static constexpr std::size_t kHeadDepths = 3;
  static constexpr unsigned kHeadBits = 17;
  std::vector<std::uint64_t> stemHeads_;
  // The head value at depth 1..kHeadDepths.
  static std::uint32_t HeadValue(std::uint64_t heads, std::size_t depth) {
    return static_cast<std::uint32_t>(heads >> (kHeadBits * (depth - 1))) & ((1u << kHeadBits) - 1);
  }
  // NarrowPrefix on the packed units, for depths 1..kHeadDepths.
  std::pair<std::size_t, std::size_t> NarrowByHeads(std::size_t first, std::size_t last,
                                                    std::size_t depth, char16_t c) const;
};

WordStore& Words();

// The process's word store, as the engine calls it.
void LoadInflexionGroups(const std::string& programDir);
void LoadWords(const std::string& programDir);
const InflexionGroup* FindGroup(std::int32_t groupId);
std::int32_t FindWordRecord(std::int32_t wordId);
InflexionData GetBaseForm(std::int32_t wordId);
InflArray GetInflexionData(const std::u16string& form);

// Every character of the upper alphabet replaced by its partner in the lower; others unchanged.
std::u16string LowerCaseWord(const std::u16string& w);

}  // namespace lexmira
