// SPDX-License-Identifier: GPL-3.0-or-later
// The selection of a real Writer document, translated run by run: LibreOffice runs headless with
// a profile of its own, the translator is this process with the starter data set loaded, and the
// document is built and read back through python3-uno.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "integration/word/word_processor.h"
#include "integration/word/word_translation.h"
#include "tests/support/loaded_data_set.h"
#include "tests/word/batch_oracle.h"
#include "tests/word/headless_writer.h"

namespace lexmira {
namespace {

using nlohmann::json;

// A portion is the pair [text, formats], with an empty object for plain text. nlohmann::json reads
// a brace list of pairs that each begin with a string as an object, so the tests wrap lists of
// portions in json::array to keep them arrays.
json Piece(const std::string& text, json formats = json::object()) {
  return json::array({text, std::move(formats)});
}
const json kBold = {{"bold", true}};

// The data set and the Writer process are shared by all tests here. Translate builds a new
// document each time, so a test relies on nothing an earlier one typed.
class WriterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = new testing::LoadedDataSet(LEXMIRA_STARTER_DIR);
    writer_ = new testing::HeadlessWriter;
  }
  // Released in the reverse of the order they were made, so the data set outlives the Writer that
  // was started after it.
  static void TearDownTestSuite() {
    delete writer_;
    writer_ = nullptr;
    delete data_;
    data_ = nullptr;
  }
  // TargetLanguage is a global. The job names its language itself, but Batch is given none, so the
  // global is set again before each test.
  void SetUp() override { TargetLanguage = kBulgarian; }

  // Builds the document, translates its selection as the button does, and reads it back.
  static json Translate(const json& paragraphs, const json& select) {
    // "select" holds two [paragraph, character] positions, the start and the end of the selection.
    writer_->Build({{"paragraphs", paragraphs}, {"select", select}});
    std::string error;
    std::unique_ptr<WordSelection> selection =
        OpenWordSelection(LEXMIRA_BIN_DIR "/", writer_->Pipe(), &error);
    // A gtest ASSERT needs a function returning void, and this one returns json. The exception
    // ends the test and carries the reason along.
    if (selection == nullptr) throw std::runtime_error("no Writer selection: " + error);
    std::atomic<std::int32_t> progress{0};
    TranslateSelection(*selection, WordJob{kBulgarian, nullptr, &progress});
    // A finished selection need not stand at 100: three paragraphs end at 75 in the run tests. So
    // the check is just that progress moved, and this holds for an empty selection too.
    EXPECT_GT(progress.load(), 0);
    return writer_->Dump();
  }

  // The expected texts come from the engine itself, given the same runs as one batch. The tests
  // thus check how runs are cut, grouped and written back, and do not depend on the wording of the
  // data set.
  static std::vector<std::string> Batch(const std::vector<std::string>& runs) {
    return testing::TranslatedAsOneBatch(runs);
  }

  // Keeps the portions apart, so a comparison also shows where Writer sees a change of formatting
  // or language.
  static std::vector<std::string> Texts(const json& paragraph) {
    std::vector<std::string> texts;
    for (const json& portion : paragraph) texts.push_back(portion["text"]);
    return texts;
  }

  // For checks on the wording alone, where it does not matter how many portions Writer returns.
  static std::string Joined(const json& paragraph) {
    std::string text;
    for (const json& portion : paragraph) text += portion["text"].get<std::string>();
    return text;
  }

  static testing::LoadedDataSet* data_;
  static testing::HeadlessWriter* writer_;
};

testing::LoadedDataSet* WriterTest::data_ = nullptr;
testing::HeadlessWriter* WriterTest::writer_ = nullptr;

// The pieces are 24, 10 and 17 characters long, so the selection from 0 to 51 covers the whole
// paragraph.
TEST_F(WriterTest, PlainBoldPlainComesBackAsThreeTranslatedRunsTheMiddleOneBold) {
  const json doc = Translate(
      json::array({json::array({Piece("The young teacher reads "), Piece("a new book", kBold),
                                Piece(" in the big room.")})}),
      json::array({json::array({0, 0}), json::array({0, 51})}));
  // Indexing a const json array past its end is undefined, so the sizes are asserted before the
  // elements are read.
  ASSERT_EQ(doc.size(), 1u);
  const json& runs = doc[0];
  EXPECT_EQ(Texts(runs), Batch({"The young teacher reads ", "a new book", " in the big room."}));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_FALSE(runs[0]["bold"]);
  EXPECT_TRUE(runs[1]["bold"]);
  EXPECT_FALSE(runs[2]["bold"]);
  for (const json& run : runs) EXPECT_EQ(run["language"], "bg") << run["text"];
}

TEST_F(WriterTest, DifferentlyFormattedSingleSpaceSplitsTheParagraphIntoTwoBatches) {
  const json doc =
      Translate(json::array({json::array(
                    {Piece("I see"), Piece(" ", {{"underline", true}}), Piece("her every day.")})}),
                json::array({json::array({0, 0}), json::array({0, 20})}));
  std::vector<std::string> expected = Batch({"I see", " "});
  expected.push_back(Batch({"her every day."})[0]);
  // If one batch of three gave the same texts, the comparison below could not tell a split from no
  // split.
  ASSERT_NE(expected, Batch({"I see", " ", "her every day."}));
  EXPECT_EQ(Texts(doc[0]), expected);
  ASSERT_EQ(doc[0].size(), 3u);
  EXPECT_TRUE(doc[0][1]["underline"]);
}

// The selected sentence is 21 characters long and the one before it 29, so the selection is 29 to
// 50 in the first and last case and 0 to 21 in the second. The texts are ASCII, so size() in bytes
// equals the count of characters.
TEST_F(WriterTest, SelectionInsideAParagraphTranslatesOnlyTheSelectedPart) {
  const std::string before = "He does not like cold water. ";
  const std::string selected = "She is a good friend.";
  const std::string after = " We are students.";
  struct Case {
    std::string paragraph;
    std::size_t from, to;
    std::vector<std::string> expected;  // the portions: the untouched parts keep their language
  };
  const std::vector<Case> cases = {
      {before + selected,
       before.size(),
       before.size() + selected.size(),
       {before, Batch({selected})[0]}},
      {selected + after, 0, selected.size(), {Batch({selected})[0], after}},
      {before + selected + after,
       before.size(),
       before.size() + selected.size(),
       {before, Batch({selected})[0], after}},
  };
  for (const Case& c : cases) {
    // The paragraph goes in as one uniform piece. It comes back as two or three portions because
    // the translated part is now marked as Bulgarian and its neighbours are still English.
    const json doc = Translate(json::array({json::array({Piece(c.paragraph)})}),
                               json::array({json::array({0, c.from}), json::array({0, c.to})}));
    EXPECT_EQ(Texts(doc[0]), c.expected) << c.paragraph;
    for (const json& portion : doc[0])
      EXPECT_EQ(portion["language"], portion["text"] == Batch({selected})[0] ? "bg" : "en");
  }
}

TEST_F(WriterTest, LeadingTabsStayAndFormattingOfEveryKindIsKept) {
  // All set on the middle piece at once, so losing any one of them in the write-back shows.
  const json formats = {{"italic", true}, {"smallcaps", true}, {"strike", true},
                        {"red", true},    {"super", true},     {"big", true}};
  const json doc =
      Translate(json::array({json::array({Piece("\t\tThe doctor sees "),
                                          Piece("the old man", formats), Piece(" in the park.")})}),
                json::array({json::array({0, 0}), json::array({0, 42})}));
  const std::vector<std::string> expected =
      Batch({"The doctor sees ", "the old man", " in the park."});
  // The tabs are no run: they stay, in the source's language, a portion of their own.
  EXPECT_EQ(Texts(doc[0]),
            (std::vector<std::string>{"\t\t", expected[0], expected[1], expected[2]}));
  ASSERT_EQ(doc[0].size(), 4u);
  EXPECT_EQ(doc[0][0]["language"], "en");
  // Portion 2 is the formatted one, as the tabs are portion 0. Its neighbours are checked as well,
  // so formatting that spills over a run boundary is caught.
  for (const auto& [name, on] : formats.items()) {
    EXPECT_TRUE(doc[0][2][name]) << name;
    EXPECT_FALSE(doc[0][1][name]) << name;
    EXPECT_FALSE(doc[0][3][name]) << name;
  }
}

TEST_F(WriterTest, TablesInsideTheSelectionAreTranslatedAndFootnotesKeepTheirAnchor) {
  // The selection counts text paragraphs and passes over the table: [1, 28] is the end of "These
  // flowers are beautiful.", which is 28 characters long. The dump does count the table, so that
  // paragraph is doc[2] there.
  const json doc = Translate(
      json::array({json::array({Piece("The cat sleeps"), json{{"footnote", "A note."}},
                                Piece(" under the white chair.")}),
                   json{{"table", json::array({json::array({"The dog plays.", "We wait."})})}},
                   json::array({Piece("These flowers are beautiful.")}),
                   json::array({Piece("Not selected.")})}),
      json::array({json::array({0, 0}), json::array({1, 28})}));
  ASSERT_EQ(doc.size(), 4u);
  // The anchor stays where it was, its note untouched; the text around it is two runs.
  ASSERT_EQ(doc[0].size(), 3u);
  EXPECT_EQ(doc[0][1]["text"], "[footnote:A note.]");
  EXPECT_NE(doc[0][0]["text"], "The cat sleeps");
  EXPECT_NE(doc[0][2]["text"], " under the white chair.");
  // Each cell is compared with a batch of its own: text in one cell gives no context to the next.
  EXPECT_EQ(doc[1]["table"], json::array({Batch({"The dog plays."})[0], Batch({"We wait."})[0]}));
  EXPECT_EQ(Joined(doc[2]), Batch({"These flowers are beautiful."})[0]);
  EXPECT_EQ(Joined(doc[3]), "Not selected.");
}

TEST_F(WriterTest, CharactersBeyondTheBasicPlaneKeepTheRunsInTheirPlaces) {
  // One step of Writer's cursor is one character, whatever its length in UTF-16.
  const std::vector<std::string> runs = {"The cat 🐈 sleeps ", "under the white chair", " 🪑."};
  // In characters the bold run spans 17 to 38 and the text ends at 41. In UTF-16 units, where each
  // of the two emoji takes two, it would span 18 to 39 and end at 43, so mixing the two counts
  // would move the run boundaries.
  const json doc =
      Translate(json::array({json::array({Piece(runs[0]), Piece(runs[1], kBold), Piece(runs[2])})}),
                json::array({json::array({0, 0}), json::array({0, 41})}));
  EXPECT_EQ(Texts(doc[0]), Batch(runs));
  ASSERT_EQ(doc[0].size(), 3u);
  EXPECT_TRUE(doc[0][1]["bold"]);
}

// Both ends sit at character 4, before "red". Translate throws when no selection is opened, so an
// empty one must still open and be walked through without changing the text.
TEST_F(WriterTest, EmptySelectionChangesNothing) {
  const json doc = Translate(json::array({json::array({Piece("The red car is here.")})}),
                             json::array({json::array({0, 4}), json::array({0, 4})}));
  EXPECT_EQ(Joined(doc[0]), "The red car is here.");
}

}  // namespace
}  // namespace lexmira
