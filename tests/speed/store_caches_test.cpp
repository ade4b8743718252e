// SPDX-License-Identifier: GPL-3.0-or-later
// The collocation store keeps what it has worked out (entries once parsed, answers of the
// word-id walk, the spans of the word-id fields): none of it may outlive the store it came from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/collocation_store.h"
#include "database/key_answers.h"
#include "database/record_layout.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/compile_collocations.h"
#include "tools/datac/data_set.h"

namespace lexmira {
namespace {

// A store written record by record: each entry found by its id and, when it has word ids, by
// them.
class SmallStore {
 public:
  void Add(std::int32_t id, const std::string& entry, const WordArray& wordIds) {
    CollocationHeader h;
    h.textOffset = static_cast<std::int32_t>(texts_.size());
    h.id = id;
    h.language = 2;
    texts_ += entry;
    texts_.push_back('\0');
    const auto k = static_cast<std::int32_t>(headers_.size() / CollocationHeader::kSize);
    WriteRecord(headers_, h);
    datac::PlaceInSlots(byId_, CollocationIdHome(id), k);
    datac::PlaceInSlots(byWords_, CollocationWordsHome(wordIds[0], wordIds.size() > 1), k);
  }
  void Load() {
    datac::DataSet set;
    set.SetContent("data/cols.HDR", headers_);
    set.SetContent("data/cols.DAT", texts_);
    set.SetSlots("data/colsBYID.HSH", byId_);
    set.SetSlots("data/colsWRDID.HSH", byWords_);
    set.Write(dir_.dir());
    LoadCollocations(dir_.dir() + "data/cols");
  }

 private:
  testing::TempDir dir_;
  std::string headers_, texts_;
  std::vector<std::int32_t> byId_ = std::vector<std::int32_t>(kCollocationSlots, -1);
  std::vector<std::int32_t> byWords_ = std::vector<std::int32_t>(kCollocationSlots, -1);
};

std::vector<std::int32_t> IdsByWords(const std::string& key) {
  std::vector<std::int32_t> ids;
  ForEachByWords(key, [&](std::int32_t k) { ids.push_back(Collocations().Header(k).id); });
  return ids;
}

TEST(StoreCaches, ALoadReplacesWhatTheLastStoreAnswered) {
  SmallStore first;
  first.Add(1, "first|12;34|5||||", {12, 34});
  first.Add(2, "other|56|7||||", {56});
  first.Load();
  Collocation c;
  FetchCollocation(1, c);
  EXPECT_EQ(c.text, u"first");
  EXPECT_GE(LocateByWords("12;34"), 0);
  EXPECT_EQ(LocateByWords("12;99"), -1);
  EXPECT_EQ(IdsByWords("56"), std::vector<std::int32_t>{2});

  // The same ids with other entries, and a longer text in the block before them.
  SmallStore second;
  second.Add(3, std::string(40, 'z') + "|77|||||", {77});
  second.Add(1, "second|12;99|6||||", {12, 99});
  second.Add(2, "moved|57|8||||", {57});
  second.Load();
  FetchCollocation(1, c);
  EXPECT_EQ(c.text, u"second");
  EXPECT_EQ(c.wordIds, (WordArray{12, 99}));
  EXPECT_EQ(c.attributes, (WordArray{6}));
  EXPECT_EQ(LocateByWords("12;34"), -1);
  EXPECT_GE(LocateByWords("12;99"), 0);
  EXPECT_TRUE(IdsByWords("56").empty());
  EXPECT_EQ(IdsByWords("57"), std::vector<std::int32_t>{2});
  EXPECT_EQ(IdsByWords("12;99"), std::vector<std::int32_t>{1});
}

TEST(StoreCaches, ARecordReadAgainKeepsItsPoolFields) {
  SmallStore store;
  store.Add(1, "word|12|5||||9", {12});
  store.Add(2, "pair|12;13|6||||", {12, 13});
  store.Load();
  Collocation c;
  c.poolTag = 7;
  c.semObject = 3;
  for (std::int32_t id : {1, 2, 1}) {
    FetchCollocation(id, c);
    EXPECT_EQ(c.id, id);
    EXPECT_EQ(c.poolTag, 7);
    EXPECT_EQ(c.semObject, 3);
  }
  // The second reading of entry 1 is whole again after entry 2 filled the same record.
  EXPECT_EQ(c.text, u"word");
  EXPECT_EQ(c.wordIds, (WordArray{12}));
  EXPECT_EQ(c.translations, "9");
  EXPECT_EQ(Collocations().Record(Collocations().FindHeader(2)).text, u"pair");
}

// The word-id walk's answers: a key is told apart from every key it begins or ends like, and an
// answer given after the table has forgotten everything is the new one.
TEST(StoreCaches, RememberedAnswersKeepEachKeyApart) {
  KeyAnswers answers(4);
  const std::vector<std::pair<std::string, std::int32_t>> asked = {
      {"12", 1}, {"12;", 2}, {"12;3", 3}, {"2;3", 4}};
  for (const auto& [key, answer] : asked) {
    EXPECT_EQ(answers.Find(key), nullptr) << key;
    answers.Add(key, answer);
  }
  for (const auto& [key, answer] : asked) {
    ASSERT_NE(answers.Find(key), nullptr) << key;
    EXPECT_EQ(*answers.Find(key), answer) << key;
  }
  EXPECT_EQ(answers.Find("12;34"), nullptr);
  EXPECT_EQ(answers.Find(""), nullptr);

  answers.Add("99;1", -1);  // past the limit: the others are forgotten
  EXPECT_EQ(answers.Size(), 1u);
  EXPECT_EQ(answers.Find("12"), nullptr);
  ASSERT_NE(answers.Find("99;1"), nullptr);
  EXPECT_EQ(*answers.Find("99;1"), -1);
  answers.Add("12", 7);
  EXPECT_EQ(*answers.Find("12"), 7);
}

}  // namespace
}  // namespace lexmira
