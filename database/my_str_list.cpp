// SPDX-License-Identifier: GPL-3.0-or-later

#include "my_str_list.h"

#include <algorithm>

#include "base/error.h"

namespace lexmira {

// Keeps strings with their integer objects in one vector, and rests every ordered operation on
// this comparison. In a sorted list Find is a binary search whose result also serves Add as the
// insertion point, which puts a new string in front of its equals. EqualRange and NarrowPrefix
// rely on equal strings and shared prefixes lying side by side. AddAll reproduces the positions
// that single insertions would give.
int MyStrList::Compare(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<std::uint16_t>(a[i]);
    const auto y = static_cast<std::uint16_t>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {
bool Less(const MyStrList::Entry& a, const MyStrList::Entry& b) {
  // Objects take no part, so entries with equal text count as equivalent.
  return MyStrList::Compare(a.text, b.text) < 0;
}
}  // namespace

void MyStrList::SetSorted(bool sorted) {
  // Sorts only when the list was unsorted before; switching off leaves the entries where they are.
  if (sorted && !sorted_) std::sort(entries_.begin(), entries_.end(), Less);
  sorted_ = sorted;
}

// Entries before low are less than text, and those from high on are not. Searching b in a, b, b, c
// moves high to 2, then to 1, then low to 1: the first b.
std::size_t MyStrList::LowerBound(std::u16string_view text) const {
  std::size_t low = 0;
  std::size_t high = entries_.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (Compare(entries_[mid].text, text) < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

bool MyStrList::Find(std::u16string_view text, std::size_t* position) const {
  std::size_t at;
  bool found;
  if (sorted_) {
    at = LowerBound(text);
    // The insertion point may be one past the last entry, so it is tested before the entry is
    // read.
    found = at < entries_.size() && Compare(entries_[at].text, text) == 0;
  } else {
    at = 0;
    while (at < entries_.size() && Compare(entries_[at].text, text) != 0) ++at;
    found = at < entries_.size();
  }
  if (position != nullptr) *position = at;
  return found;
}

std::pair<std::size_t, std::size_t> MyStrList::EqualRange(std::u16string_view text) const {
  std::size_t first;
  // Find sets first even when text is absent, so the empty range still marks the insertion point.
  if (!Find(text, &first)) return {first, first};
  while (first > 0 && Compare(entries_[first - 1].text, text) == 0) --first;
  std::size_t last = first + 1;
  while (last < entries_.size() && Compare(entries_[last].text, text) == 0) ++last;
  return {first, last};
}

// In a, ab, abc, b, the range [0, 4) at depth 0 with c = a narrows to [0, 3), and that at depth 1
// with c = b to [1, 3).
std::pair<std::size_t, std::size_t> MyStrList::NarrowPrefix(std::size_t first, std::size_t last,
                                                            std::size_t depth, char16_t c) const {
  // Within a block sharing `depth` units the order is that of the unit at `depth`, an entry that
  // ends there (the prefix itself) sorting first.
  auto unitAt = [depth](const Entry& e) -> std::int32_t {
    // -1 lies below every code unit, which matches a prefix sorting first.
    return e.text.size() > depth ? static_cast<std::uint16_t>(e.text[depth]) : -1;
  };
  const std::int32_t key = static_cast<std::uint16_t>(c);
  const auto begin = entries_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(last);
  const auto low =
      std::partition_point(begin, end, [&](const Entry& e) { return unitAt(e) < key; });
  const auto high =
      std::partition_point(low, end, [&](const Entry& e) { return unitAt(e) == key; });
  return {static_cast<std::size_t>(low - entries_.begin()),
          static_cast<std::size_t>(high - entries_.begin())};
}

std::size_t MyStrList::Add(std::u16string text, std::int32_t object) {
  if (!sorted_) {
    entries_.push_back({std::move(text), object});
    return entries_.size() - 1;
  }
  std::size_t at;
  // Find comes first in the test because it sets at for the insertion too. A refused duplicate
  // keeps its old object.
  if (Find(text, &at) && !acceptDuplicates_) return at;
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at),
                  Entry{std::move(text), object});
  return at;
}

void MyStrList::AddAll(std::vector<Entry> entries) {
  // The bulk path holds only for a sorted list that accepts duplicates; otherwise entries are
  // appended or refused one by one.
  if (!sorted_ || !acceptDuplicates_) {
    for (Entry& e : entries) Add(std::move(e.text), e.object);
    return;
  }
  // Each insertion lands in front of the equal strings already there, so among equal strings the
  // last added comes first and the entries already present come last: the added entries reversed,
  // then the present ones, stably sorted.
  std::reverse(entries.begin(), entries.end());
  entries.reserve(entries.size() + entries_.size());
  for (Entry& e : entries_) entries.push_back(std::move(e));
  // With b/1 present and b/2, b/3 added, the order going in is b/3, b/2, b/1. Only a stable sort
  // is sure to keep it.
  std::stable_sort(entries.begin(), entries.end(), Less);
  entries_ = std::move(entries);
}

void MyStrList::CheckPosition(std::size_t position) const {
  if (position >= entries_.size()) {
    throw Error("List index out of bounds (" + std::to_string(position) + ")");
  }
}

const std::u16string& MyStrList::String(std::size_t position) const {
  CheckPosition(position);
  return entries_[position].text;
}

std::int32_t MyStrList::Object(std::size_t position) const {
  CheckPosition(position);
  return entries_[position].object;
}

void MyStrList::SetObject(std::size_t position, std::int32_t object) {
  CheckPosition(position);
  // The order depends on text alone, so a sorted list stays sorted.
  entries_[position].object = object;
}

}  // namespace lexmira
