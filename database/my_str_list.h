// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The string list the word store is built on: Unicode strings with an integer object each,
// compared ordinally (code unit by code unit, unsigned), optionally kept sorted. Its own header
// because the data compiler uses the very same list to work out where each stem will sit after
// loading: the loader and the compiler must agree on every position, duplicates included.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexmira {

class MyStrList {
 public:
  struct Entry {
    std::u16string text;
    std::int32_t object = -1;
  };

  // -1, 0 or 1. Code units compare as unsigned 16-bit numbers; a proper prefix sorts first;
  // letter case matters.
  static int Compare(std::u16string_view a, std::u16string_view b);

  explicit MyStrList(bool sorted = false, bool acceptDuplicates = true)
      : sorted_(sorted), acceptDuplicates_(acceptDuplicates) {}

  bool Sorted() const { return sorted_; }
  // Switching on sorts the entries with Compare; the order of equal strings is not defined.
  void SetSorted(bool sorted);

  // Sorted: inserted where Find puts it, so in front of the strings equal to it. Unsorted:
  // appended. A string already present in a sorted list that refuses duplicates is not added
  // again. Returns the entry's position.
  std::size_t Add(std::u16string text, std::int32_t object);
  // The same list as Add of each entry in order, in O(n log n) rather than one insertion each.
  void AddAll(std::vector<Entry> entries);

  // Whether text is present, and where: the first equal entry, or the insertion point when it
  // is absent (Count() in an unsorted list, which is searched from the front).
  bool Find(std::u16string_view text, std::size_t* position) const;
  // The positions [first, last) of the entries equal to text: the found entry, stepped back over
  // equal predecessors and forward over equal successors.
  std::pair<std::size_t, std::size_t> EqualRange(std::u16string_view text) const;
  // Sorted lists only. The entries [first, last) all begin with the same `depth` code units; of
  // them, the block whose next code unit is c, which holds exactly the entries beginning with
  // those units followed by c. Walking a word one unit at a time this way finds every stem that
  // is a prefix of it with short searches over a shrinking block, instead of one search of the
  // whole list per prefix. An empty block means no longer prefix can match either.
  std::pair<std::size_t, std::size_t> NarrowPrefix(std::size_t first, std::size_t last,
                                                   std::size_t depth, char16_t c) const;

  // A position outside the list raises "List index out of bounds (n)".
  const std::u16string& String(std::size_t position) const;
  std::int32_t Object(std::size_t position) const;
  void SetObject(std::size_t position, std::int32_t object);

  std::size_t Count() const { return entries_.size(); }
  void Clear() { entries_.clear(); }
  void Reserve(std::size_t n) { entries_.reserve(n); }

 private:
  void CheckPosition(std::size_t position) const;
  // The first position whose string is not less than text (sorted lists only).
  std::size_t LowerBound(std::u16string_view text) const;

  std::vector<Entry> entries_;
  bool sorted_;
  bool acceptDuplicates_;
};

}  // namespace lexmira
