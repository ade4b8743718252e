// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-filter-info LIBRARY: describes one filter library for the program that lists the
// filters, which starts this in a process of its own. Writes the five description strings
// (UTF-8, each ended by a NUL byte) to standard output; exits with 3 for a library that is no
// filter.

#include <cstdio>

#include "filters/filter_describer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lexmira-filter-info LIBRARY\n");
    return 2;
  }
  const lexmira::DescribeOutcome outcome = lexmira::DescribeFilterLibrary(argv[1]);
  if (outcome.result != lexmira::DescribeResult::kDescribed) {
    return lexmira::kDescribeNotAFilterStatus;
  }
  const std::string answer = lexmira::EncodeDescription(outcome.description);
  if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() ||
      std::fflush(stdout) != 0) {
    return 1;
  }
  return 0;
}
