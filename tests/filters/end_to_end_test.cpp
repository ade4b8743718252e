// SPDX-License-Identifier: GPL-3.0-or-later
// Real-looking subtitle files through the host, the delivered plug-ins and the translation
// service, with the scripted engine (it upper-cases) standing in for the translator: every
// number, time code and frame pair must come back byte for byte, and only the speech changes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/token_engine.h"
#include "filters/filter_host.h"
#include "tests/engine/scripted_engine.h"

namespace lexmira {
namespace {

std::u16string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(LEXMIRA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return Utf8ToWide(bytes.str());
}

// The fixtures are stored with LF line breaks; the Windows form of the same file.
std::u16string WithCrLf(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\n') out.push_back(u'\r');
    out.push_back(c);
  }
  return out;
}

class SubtitleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTokenEngine(&engine_);
    EngineReady = true;
    host_.LoadFilterList(std::string(LEXMIRA_BIN_DIR) + "/");
  }
  void TearDown() override { InstallTokenEngine(nullptr); }

  std::u16string Translate(const std::string& fileName, const std::u16string& document) {
    host_.SelectFilter(host_.FindFilter(DefaultFilterForFile(fileName)));
    EXPECT_TRUE(host_.BindSelectedFilter());
    std::u16string result;
    EXPECT_EQ(host_.RunFilterPass(document, result), FilterPassOutcome::kDone);
    host_.ReleaseFilter();
    return result;
  }

  // The only digit the speech of the fixtures holds is the 3 of "3 days": any other token with
  // a digit would be a number, time code or frame that reached the translator.
  void ExpectOnlySpeechTranslated() {
    int threes = 0;
    for (const std::u16string& token : engine_.translateCalls) {
      if (token.find_first_of(u"0123456789") == std::u16string::npos) continue;
      EXPECT_EQ(token, u"3");
      ++threes;
    }
    EXPECT_EQ(threes, 1);
    engine_.translateCalls.clear();
  }

  testing::ScriptedEngine engine_;
  std::vector<std::u16string> messages_;
  FilterHost host_{[this](const std::u16string& message) { messages_.push_back(message); }};
};

TEST_F(SubtitleFileTest, SubRipInEveryLineBreakStyleAndWithAByteOrderMark) {
  const std::u16string source = ReadFixture("sample.srt");
  const std::u16string translated = ReadFixture("sample.translated.srt");
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(Translate("sample.srt", source), translated);
  ExpectOnlySpeechTranslated();
  EXPECT_EQ(Translate("sample.srt", WithCrLf(source)), WithCrLf(translated));
  ExpectOnlySpeechTranslated();
  EXPECT_EQ(Translate("sample.srt", u"\uFEFF" + WithCrLf(source)),
            u"\uFEFF" + WithCrLf(translated));
  ExpectOnlySpeechTranslated();
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SubtitleFileTest, MicroDvdWithFrameRateStylesAndScreenLineBreaks) {
  const std::u16string source = ReadFixture("sample.sub");
  const std::u16string translated = ReadFixture("sample.translated.sub");
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(Translate("sample.sub", WithCrLf(source)), WithCrLf(translated));
  ExpectOnlySpeechTranslated();
  EXPECT_EQ(Translate("sample.sub", u"\uFEFF" + source), u"\uFEFF" + translated);
  ExpectOnlySpeechTranslated();
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SubtitleFileTest, PlainTextIsTheDefaultFilter) {
  EXPECT_EQ(host_.Filters()[static_cast<std::size_t>(host_.SelectedFilter())].fileName,
            "libtxtfilter.so");
  ASSERT_TRUE(host_.BindSelectedFilter());
  std::u16string result;
  ASSERT_EQ(host_.RunFilterPass(u"  First line, typed.\r\n\r\nSecond one\r\n", result),
            FilterPassOutcome::kDone);
  EXPECT_EQ(result, u"  FIRST LINE, TYPED.\r\n\r\nSECOND ONE\r\n");
}

}  // namespace
}  // namespace lexmira
