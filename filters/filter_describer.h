// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Describing a filter library (its WFPGetInfo) happens in a short-lived helper process, so that a
// library that crashes or never returns while describing itself costs only that process: the
// program that lists the filters goes on and leaves the library out, saying why. The helper is
// the small program lexmira-filter-info beside the executable; it runs DescribeFilterLibrary
// and writes the answer to its standard output.

#include <optional>
#include <string>

namespace lexmira {

struct FilterDescription {
  std::u16string name, version, description, author, email;
};

enum class DescribeResult {
  kDescribed,
  kNotAFilter,  // cannot be loaded, lacks WFPGetInfo or WFPFreeStr, or WFPGetInfo says false
  kCrashed,     // the helper died (a signal) or answered nonsense
  kTimedOut,    // the helper did not answer in time and was stopped
};

struct DescribeOutcome {
  DescribeResult result = DescribeResult::kNotAFilter;
  FilterDescription description;
  std::string problem;  // for kCrashed and kTimedOut: what happened, for the warning
};

// In this process: loads the library, asks WFPGetInfo, hands every string back, unloads.
DescribeOutcome DescribeFilterLibrary(const std::string& libraryPath);

// In a helper process started with posix_spawn (never fork: the desktop program has threads),
// which is stopped after timeoutMs.
DescribeOutcome DescribeFilterInHelper(const std::string& helperPath,
                                       const std::string& libraryPath, int timeoutMs);

// The helper's answer on its standard output, and its reading; shared by both sides.
std::string EncodeDescription(const FilterDescription& description);
std::optional<FilterDescription> DecodeDescription(const std::string& bytes);

// Exit status of the helper for a library that is no filter.
inline constexpr int kDescribeNotAFilterStatus = 3;

// lexmira-filter-info beside the running executable, or empty when it is not there.
std::string DefaultDescribeHelper();

}  // namespace lexmira
