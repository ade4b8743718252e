// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/quality/unknown_words.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/loaded_data_set.h"

namespace lexmira::quality {
namespace {

// The fixture's dictionary knows "house" (with its plural), "boat" and "къща".
class UnknownWordsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = new lexmira::testing::LoadedDataSet(LEXMIRA_TEST_DATA_DIR);
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }

 private:
  static lexmira::testing::LoadedDataSet* data_;
};

lexmira::testing::LoadedDataSet* UnknownWordsTest::data_ = nullptr;

TEST_F(UnknownWordsTest, CountsWordsWithoutAReading) {
  const struct {
    const char* line;
    std::int64_t words, unknown, splitCompounds;
    std::map<std::string, std::int64_t> occurrences;
  } cases[] = {
      {"", 0, 0, 0, {}},
      // Numbers, punctuation and web addresses are not words.
      {"42, 7! (www.boat.org)", 0, 0, 0, {}},
      {"Houses КЪЩА boat", 3, 0, 0, {}},
      // Unknown words are listed folded to lower case; a split into two known words is still
      // unknown, but counted apart.
      {"zzyx the boathouse, ZZYX", 4, 4, 1, {{"boathouse", 1}, {"the", 1}, {"zzyx", 2}}},
  };
  for (const auto& c : cases) {
    UnknownWordCount count;
    CountUnknownWords(c.line, count);
    EXPECT_EQ(count.words, c.words) << c.line;
    EXPECT_EQ(count.unknown, c.unknown) << c.line;
    EXPECT_EQ(count.splitCompounds, c.splitCompounds) << c.line;
    EXPECT_EQ(count.occurrences, c.occurrences) << c.line;
  }
}

}  // namespace
}  // namespace lexmira::quality
