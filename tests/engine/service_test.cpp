// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "engine/engine_state.h"
#include "scripted_engine.h"

namespace lexmira {
namespace {

// Drives the translation service with a scripted engine in place of the real one, and checks the
// helpers that tidy spaces, strip markers and split joined output. A text first goes through a
// context pass and then a translation pass, where an empty token flushes what the engine holds.
// For a batch, markers around the words tell which segment each one returns to. Every fixture test
// gets a fresh engine, installed before it and uninstalled after it, and EngineReady must be true
// or calls wait.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTokenEngine(&engine_);
    EngineReady = true;
  }
  void TearDown() override { InstallTokenEngine(nullptr); }

  static SegmentBatch Batch(std::initializer_list<std::u16string> used) {
    // Slots past the given texts stay empty, and an empty slot is where the service stops taking
    // segments.
    SegmentBatch batch;
    std::size_t i = 0;
    for (const std::u16string& s : used) batch[i++] = s;
    return batch;
  }

  testing::ScriptedEngine engine_;
};

TEST_F(ServiceTest, EmptyTextGivesEmptyResult) {
  EXPECT_EQ(TranslateText(u""), u"");
  // The single empty token of the pass and the final flush both reach the engine.
  EXPECT_EQ(engine_.translateCalls, (std::vector<std::u16string>{u"", u""}));
}

TEST_F(ServiceTest, TranslatesAndTidies) {
  // The engine returns each token followed by a space, so the spaces inside the brackets and
  // before the marks are removed by the tidy pass.
  EXPECT_EQ(TranslateText(u"the house ( big ) , ok ."), u"THE HOUSE (BIG), OK.");
  EXPECT_EQ(engine_.contextResets, 1);
  // The context pass sees every token, then the empty token that flushes its window.
  EXPECT_EQ(engine_.contextFed.front(), u"the");
  EXPECT_EQ(engine_.contextFed.back(), u"");
}

TEST_F(ServiceTest, PassThroughPrefixReturnsTextUnchangedButDashes) {
  // A text with this prefix skips both passes, so the engine sees no token; only the long dash is
  // turned into a hyphen.
  const std::u16string text = PassThroughPrefix() + u"raw \u2014 text";
  EXPECT_EQ(TranslateText(text), PassThroughPrefix() + u"raw - text");
  EXPECT_TRUE(engine_.translateCalls.empty());
  EXPECT_TRUE(engine_.contextFed.empty());
}

TEST_F(ServiceTest, FailedTokenLeavesMessageAndTheRestGoesOn) {
  engine_.failOn = u"bad";
  // The tidy pass takes the space before "!!!" like before any exclamation mark.
  EXPECT_EQ(TranslateText(u"one bad two"),
            u"!!! Not Translated!!! Exception cannot translate bad ONE TWO");
}

TEST_F(ServiceTest, ContextErrorsAreIgnored) {
  // The scripted engine throws in the context pass only. That pass merely prepares the
  // translation, so the words still come out.
  engine_.failContextOn = u"two";
  EXPECT_EQ(TranslateText(u"one two"), u"ONE TWO");
}

TEST(TidySpaces, RemovesSpacesInsideParenthesesAndBeforeTheSevenMarks) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"  a  b  ", u"a b"},
      {u"word ( inner ) next", u"word (inner) next"},
      {u"a , b ; c . d ! e ? f \" g )", u"a, b; c. d! e? f\" g)"},
      {u"x :y", u"x:y"},  // a colon clings to the word before it, as a comma does
      {u"\n\t x \r", u"x"},
      {u"( ( a", u"((a"},
      {u"end   .", u"end."},  // a run of spaces before a mark goes entirely
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TidySpaces(in), out);
}

TEST(StripMarkers, RemovesEachMarkerAndKeepsTheSpacesAround) {
  EXPECT_EQ(StripMarkers(u"a ##1! b ##12! c"), u"a  b  c");
  EXPECT_EQ(StripMarkers(u"a # b"), u"a # b");
  EXPECT_EQ(StripMarkers(u"keep ##3 lost for ever"), u"keep ");  // unterminated: rest removed
}

TEST(SegmentMarker, NumberBetweenHashesAndBang) {
  EXPECT_EQ(SegmentMarker(1), "##1!");
  EXPECT_EQ(SegmentMarker(100), "##100!");
}

TEST(SplitSegment, FallsThroughToAHigherMarker) {
  // Segment 2 produced no marked words: segment 1 ends where segment 3 begins.
  std::u16string joined = u" ##1! A ##1!  ##3! C ##3!";
  // The space after the opening marker is dropped and the one before the closing marker stays,
  // hence "A " with a space at its end.
  EXPECT_EQ(SplitSegment(joined, 1, 100), u"A ");
  // There is no "##2!" in the text, so the request for segment 2 takes the words of segment 3.
  EXPECT_EQ(SplitSegment(joined, 2, 100), u"C ");
}

TEST(SplitSegment, CollectsWordsPlacedAfterALaterSegment) {
  std::u16string joined = u"##1! A ##1! ##2! C ##2! ##1! B ##1! ##2! D ##2!";
  // Segment 1 is in two pieces with a word of segment 2 between them; the pieces are joined in the
  // order in which they appear.
  EXPECT_EQ(SplitSegment(joined, 1, 100), u"A B ");
  EXPECT_EQ(SplitSegment(joined, 2, 100), u"C D ");
}

TEST_F(ServiceTest, BatchRoutesEachWordToItsSegment) {
  SegmentBatch batch = Batch({u"the big", u"house, ok", u"there"});
  TranslateSegments(batch);
  EXPECT_EQ(batch[0], u"THE BIG ");
  EXPECT_EQ(batch[1], u"HOUSE, OK ");
  EXPECT_EQ(batch[2], u"THERE ");
  EXPECT_EQ(batch[3], u"");
  // A single flush serves the whole batch, so the engine can treat the segments as one running
  // text.
  EXPECT_EQ(engine_.flushes, 1);
  EXPECT_EQ(engine_.Held(), 0u);
}

TEST_F(ServiceTest, BatchKeepsReorderingAcrossTheBoundary) {
  // The flush now gives "THE", "HOUSE", "BIG" in that order. "BIG" still carries marker 1, so it
  // goes back to the first segment although it follows a word of the second.
  engine_.postponed = {u"big"};
  SegmentBatch batch = Batch({u"the big", u"house"});
  TranslateSegments(batch);
  EXPECT_EQ(batch[0], u"THE BIG ");
  EXPECT_EQ(batch[1], u"HOUSE ");
}

TEST_F(ServiceTest, BatchFeedsContextSegmentBySegment) {
  SegmentBatch batch = Batch({u"a b", u"c"});
  TranslateSegments(batch);
  // An empty token closes the context after "b", before "c" is fed, so the first segment's window
  // is flushed before the second begins.
  EXPECT_EQ(engine_.contextFed,
            (std::vector<std::u16string>{u"a", u"b", u"", u"c", u"", u"", u""}));
}

TEST_F(ServiceTest, BatchWithEmptyFirstSegmentOnlyFlushes) {
  SegmentBatch batch = Batch({u"", u"later"});
  // The empty first slot ends the batch at once: "later" is neither translated nor split and keeps
  // its small letters, and the engine gets just the final flush.
  TranslateSegments(batch);
  EXPECT_EQ(batch[0], u"");
  EXPECT_EQ(batch[1], u"later");
  EXPECT_EQ(engine_.translateCalls, (std::vector<std::u16string>{u""}));
}

TEST_F(ServiceTest, WhitespaceSegmentStopsTranslationButNotSplitting) {
  SegmentBatch batch = Batch({u"one", u"   ", u"two"});
  TranslateSegments(batch);
  EXPECT_EQ(batch[0], u"ONE ");
  EXPECT_EQ(batch[1], u" ");  // split, with nothing of its own
  EXPECT_EQ(batch[2], u" ");  // split too, but never translated
  EXPECT_EQ(std::count(engine_.translateCalls.begin(), engine_.translateCalls.end(), u"two"), 0);
}

TEST_F(ServiceTest, FailedTokenStaysInItsSegment) {
  engine_.failOn = u"bad";
  SegmentBatch batch = Batch({u"one", u"bad two"});
  TranslateSegments(batch);
  // Here the message belongs to the segment of the failed token. Without that it would stand in
  // front of "ONE", as it does when a single text is translated.
  EXPECT_EQ(batch[0], u"ONE ");
  EXPECT_EQ(batch[1], u"!!! Not Translated!!! Exception cannot translate bad TWO ");
}

TEST_F(ServiceTest, FullBatchIsFlushedAtTheEnd) {
  SegmentBatch batch;
  // With all kMaxSegments slots in use, no empty slot ends the batch, so the flush has to come
  // after the last one. The letters repeat every 26 segments: 99 % 26 is 21, which is "v".
  for (int i = 0; i < kMaxSegments; ++i) batch[static_cast<std::size_t>(i)] = u"w" + std::u16string(1, u'a' + i % 26);
  TranslateSegments(batch);
  EXPECT_EQ(engine_.Held(), 0u);
  EXPECT_EQ(batch[0], u"WA ");
  EXPECT_EQ(batch[99], u"WV ");
}

TEST_F(ServiceTest, ResetEngineSwallowsErrors) {
  // With no engine installed the reset has nothing to act on and must still return quietly. The
  // second call, with the engine back, shows that the reset does reach it.
  InstallTokenEngine(nullptr);
  EXPECT_NO_THROW(ResetEngine());
  InstallTokenEngine(&engine_);
  ResetEngine();
  EXPECT_EQ(engine_.engineResets, 1);
}

TEST_F(ServiceTest, CallsWaitForTheDatabase) {
  EngineReady = false;
  auto result = std::async(std::launch::async, [] { return TranslateText(u"hi"); });
  // A check that lets the test go on is needed here: the future's destructor waits for the worker,
  // which is released only when EngineReady is set below.
  EXPECT_EQ(result.wait_for(std::chrono::milliseconds(450)), std::future_status::timeout);
  EngineReady = true;
  EXPECT_EQ(result.get(), u"HI");
}

TEST(ApplyComplexity, DerivesTheFourLimits) {
  SetComplexity(6);
  ApplyComplexity();
  const EngineLimits limits = CurrentLimits();
  // For complexity 6 these limits are 4, 7, 25 and 150 times the setting.
  EXPECT_EQ(limits.midSpanBeam, 24);
  EXPECT_EQ(limits.shortSpanBeam, 42);
  EXPECT_EQ(limits.firstSpanBeam, 150);
  EXPECT_EQ(limits.cellFragmentCap, 900);
  // The settings outlive the test, so the defaults are put back for those that run later.
  SetComplexity(kDefaultComplexity);
  ApplyComplexity();
  SetMaxPlans(99);
  // A request for 99 plans comes back as kMaxMaxPlans, and it takes effect without another
  // ApplyComplexity.
  EXPECT_EQ(CurrentLimits().activeStartLimit, kMaxMaxPlans);
  SetMaxPlans(kDefaultMaxPlans);
}

}  // namespace
}  // namespace lexmira
