// SPDX-License-Identifier: GPL-3.0-or-later
// The run translation over a paragraph of our own making: a text with one formatting letter per
// character, so every run boundary, batch and write-back can be seen.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "integration/word/word_translation.h"
#include "tests/support/loaded_data_set.h"
#include "tests/word/batch_oracle.h"

namespace lexmira {
namespace {

// Positions are indices of the text. A range is mixed when its letters differ; the letter '!'
// stands for a character the word processor calls mixed even on its own.
class FakeParagraph : public WordParagraph {
 public:
  FakeParagraph(std::u16string text, std::string formats, std::int32_t start = 0,
                std::int32_t end = -1)
      : text_(std::move(text)),
        formats_(std::move(formats)),
        start_(start),
        end_(end < 0 ? static_cast<std::int32_t>(text_.size()) : end) {}

  std::int32_t Start() override { return start_; }
  std::int32_t End() override { return end_; }
  std::u16string Text(std::int32_t start, std::int32_t end) override {
    return text_.substr(start, end - start);
  }
  bool Mixed(std::int32_t start, std::int32_t end) override {
    ++probes;
    for (std::int32_t i = start; i < end; ++i)
      if (formats_[i] == '!' || formats_[i] != formats_[start]) return true;
    return false;
  }
  std::int32_t Replace(std::int32_t start, std::int32_t end, const std::u16string& text,
                       std::int32_t target) override {
    if (text_.substr(start, end - start) == failOn) throw std::runtime_error("write-back failed");
    languages.push_back(target);
    text_.replace(start, end - start, text);
    formats_.replace(start, end - start, std::string(text.size(), formats_[start]));
    return start + static_cast<std::int32_t>(text.size());
  }

  // The text cut where the formatting changes.
  std::vector<std::string> Pieces() const {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      if (i == 0 || formats_[i] != formats_[i - 1]) pieces.emplace_back();
      pieces.back() += WideToUtf8(text_.substr(i, 1));
    }
    return pieces;
  }

  std::u16string failOn = u"\uFFFF";
  std::vector<std::int32_t> languages;
  int probes = 0;

 private:
  std::u16string text_;
  std::string formats_;
  std::int32_t start_;
  std::int32_t end_;
};

class FakeSelection : public WordSelection {
 public:
  std::int32_t ParagraphCount() override { return static_cast<std::int32_t>(texts.size()); }
  std::unique_ptr<WordParagraph> Paragraph(std::int32_t i) override {
    if (texts[i - 1].empty()) throw std::runtime_error("the paragraph is gone");
    auto p = std::make_unique<FakeParagraph>(texts[i - 1], std::string(texts[i - 1].size(), 'a'));
    ++opened;
    return p;
  }
  std::vector<std::u16string> texts;
  int opened = 0;
};

std::u16string W(const std::string& s) { return Utf8ToWide(s); }

class WordRunsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { data_ = new testing::LoadedDataSet(LEXMIRA_STARTER_DIR); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override { TargetLanguage = kBulgarian; }

  static std::vector<std::string> Batch(const std::vector<std::string>& runs) {
    return testing::TranslatedAsOneBatch(runs);
  }

  static testing::LoadedDataSet* data_;
  WordJob job_{kBulgarian, nullptr, nullptr};
};

testing::LoadedDataSet* WordRunsTest::data_ = nullptr;

TEST_F(WordRunsTest, SplitRunsCutsAtFormattingAndSkipsControlCharacters) {
  struct Case {
    std::u16string text;
    std::string formats;
    std::int32_t start, end;  // the part in the selection; end -1: to the paragraph's end
    std::vector<std::pair<int, int>> runs;
  };
  const std::vector<Case> cases = {
      {u"all of it plain", "aaaaaaaaaaaaaaa", 0, -1, {{0, 15}}},
      {u"plain bold plain", "aaaaaabbbbaaaaaa", 0, -1, {{0, 6}, {6, 10}, {10, 16}}},
      // leading tabs belong to no run, nor does a trailing line break
      {u"\t\tindented\n", "aaaaaaaaaaa", 0, -1, {{2, 10}}},
      // an anchor (U+0002) formatted apart sits between two runs and in neither
      {u"word\x02more", "aaaabaaaa", 0, -1, {{0, 4}, {5, 9}}},
      {u"\t\x02\n", "aba", 0, -1, {}},
      // a single character the word processor calls mixed is still a run, and the rest follows
      {u"ab!cd", "aa!aa", 0, -1, {{0, 2}, {2, 3}, {3, 5}}},
      // only the part in the selection
      {u"plain bold plain", "aaaaaabbbbaaaaaa", 3, 8, {{3, 6}, {6, 8}}},
      {u"plain", "aaaaa", 2, 2, {}},
  };
  for (const Case& c : cases) {
    FakeParagraph paragraph(c.text, c.formats, c.start, c.end);
    std::vector<std::pair<int, int>> got;
    for (const RunEntry& run : SplitRuns(paragraph, job_)) got.emplace_back(run.start, run.end);
    EXPECT_EQ(got, c.runs) << WideToUtf8(c.text);
  }
}

TEST_F(WordRunsTest, HalvingFindsEachBoundaryInFewProbes) {
  // 4,000 characters in 40 runs: a linear walk would probe every character.
  std::u16string text;
  std::string formats;
  for (int run = 0; run < 40; ++run) {
    text += std::u16string(100, u'x');
    formats += std::string(100, run % 2 == 0 ? 'a' : 'b');
  }
  FakeParagraph paragraph(text, formats);
  const RunTable runs = SplitRuns(paragraph, job_);
  ASSERT_EQ(runs.size(), 40u);
  EXPECT_EQ(runs[17].start, 1700);
  EXPECT_EQ(runs[17].end, 1800);
  EXPECT_LT(paragraph.probes, 40 * 30);
}

TEST_F(WordRunsTest, EachRunGetsItsOwnPartOfTheBatchAndKeepsItsFormatting) {
  FakeParagraph paragraph(W("The young teacher reads a new book in the big room."),
                          std::string(24, 'a') + std::string(10, 'b') + std::string(17, 'a'));
  TranslateParagraph(paragraph, job_);
  const std::vector<std::string> expected =
      Batch({"The young teacher reads ", "a new book", " in the big room."});
  EXPECT_EQ(paragraph.Pieces(), expected);
  EXPECT_NE(expected[1], "a new book");
  EXPECT_EQ(paragraph.languages, std::vector<std::int32_t>(3, kBulgarian));
}

TEST_F(WordRunsTest, BlankRunOfItsOwnFormattingEndsTheBatch) {
  const std::string before = "I see";
  const std::string after = "her every day.";
  FakeParagraph paragraph(W(before + " " + after),
                          std::string(before.size(), 'a') + "b" + std::string(after.size(), 'a'));
  TranslateParagraph(paragraph, job_);
  std::vector<std::string> expected = Batch({before, " "});
  expected.push_back(Batch({after})[0]);
  // Were the three runs one batch, the sentence would read otherwise.
  ASSERT_NE(expected, Batch({before, " ", after}));
  EXPECT_EQ(paragraph.Pieces(), expected);
}

TEST_F(WordRunsTest, FailedWriteBackLeavesThatRunAndTheRestGoesOn) {
  FakeParagraph paragraph(W("The red car is in front of our house."),
                          std::string(12, 'a') + std::string(2, 'b') + std::string(23, 'a'));
  paragraph.failOn = u"is";
  TranslateParagraph(paragraph, job_);
  const std::vector<std::string> expected =
      Batch({"The red car ", "is", " in front of our house."});
  EXPECT_EQ(paragraph.Pieces(), (std::vector<std::string>{expected[0], "is", expected[2]}));
}

TEST_F(WordRunsTest, MoreThanAHundredRunsAreAllTranslated) {
  // 250 words, each formatted apart from the next: no blank run, so batches end at 100 runs.
  std::u16string text;
  std::string formats;
  for (int i = 0; i < 250; ++i) {
    text += u"house";
    formats += std::string(5, i % 2 == 0 ? 'a' : 'b');
  }
  FakeParagraph paragraph(text, formats);
  TranslateParagraph(paragraph, job_);
  const std::vector<std::string> pieces = paragraph.Pieces();
  ASSERT_EQ(pieces.size(), 250u);
  for (const std::string& piece : pieces) EXPECT_EQ(piece.find("house"), std::string::npos);
}

TEST_F(WordRunsTest, SelectionReportsProgressSkipsFailedParagraphsAndStops) {
  FakeSelection selection;
  selection.texts = {u"The cat sleeps.", u"", u"The dog plays."};
  std::atomic<std::int32_t> progress{0};
  WordJob job{kBulgarian, nullptr, &progress};
  TranslateSelection(selection, job);
  EXPECT_EQ(selection.opened, 2);
  EXPECT_EQ(progress.load(), 75);  // 3 · 100 / 4

  FakeSelection stopped;
  stopped.texts = {u"The cat sleeps."};
  std::atomic<bool> stop{true};
  TranslateSelection(stopped, WordJob{kBulgarian, &stop, nullptr});
  EXPECT_EQ(stopped.opened, 0);
}

}  // namespace
}  // namespace lexmira
