// SPDX-License-Identifier: GPL-3.0-or-later
// The filter host against the test program directory's broken and recording filters.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/token_engine.h"
#include "filters/filter_host.h"
#include "filters/filter_messages.h"
#include "filters/interface_language.h"
#include "tests/engine/scripted_engine.h"

namespace lexmira {
namespace {

// Drives a filter host over a directory of small plug-in libraries and checks which are listed,
// the exact order of calls a pass makes into the probe, and what is reported when a step fails.
// The fixture installs a scripted engine, opens the probe itself to read its call log and
// live-string count, and lets the host load the same library. A typical test selects and binds the
// probe, clears the log, runs a document through it, then compares result, log and messages. The
// engine and the interface language are global state, so they are put back after each test.
const std::string kProgramDir = LEXMIRA_TEST_PROGRAM_DIR;
const std::string kProbePath = kProgramDir + "Filter/liba_probe.so";
const std::string kNoNextUnitPath = kProgramDir + "Filter/libc_nonext.so";

// The scripted engine, which also raises a stop request when it meets a chosen word.
class StoppingEngine : public testing::ScriptedEngine {
 public:
  // While this is empty no token raises the stop, so tests that leave it alone get the plain
  // scripted engine.
  std::u16string stopOn;
  std::atomic<bool> stop{false};

  std::u16string TranslateToken(const std::u16string& token, const std::string& marker) override {
    // The flag goes up before the token is translated, so the request arrives while a unit is
    // still being worked on.
    if (!stopOn.empty() && token == stopOn) stop = true;
    return ScriptedEngine::TranslateToken(token, marker);
  }
};

class FilterHostTest : public ::testing::Test {
 protected:
  // Listing calls into the probe as well, so the log is cleared last and each test starts with an
  // empty one. A failed assertion here makes the framework skip the test body, so the three probe
  // pointers are never called while null.
  void SetUp() override {
    InstallTokenEngine(&engine_);
    EngineReady = true;
    // Our own hold on the probe keeps its record alive while the host loads and unloads it.
    ASSERT_TRUE(probe_.Open(kProbePath)) << probe_.LastError();
    probeCalls_ = probe_.Resolve<const char*()>("ProbeCalls");
    probeLiveStrings_ = probe_.Resolve<int()>("ProbeLiveStrings");
    probeClearCalls_ = probe_.Resolve<void()>("ProbeClearCalls");
    ASSERT_TRUE(probeCalls_ && probeLiveStrings_ && probeClearCalls_);
    host_.LoadFilterList(kProgramDir);
    probeClearCalls_();
  }
  void TearDown() override {
    InstallTokenEngine(nullptr);
    // The message tests expect Bulgarian text, so a language changed by one test must not reach
    // the next.
    InterfaceLanguage = kBulgarian;
  }

  std::string Calls() const { return probeCalls_(); }

  // Binds the probe and runs one pass over document.
  FilterPassOutcome RunProbe(const std::u16string& document, std::u16string& result,
                             const FilterPassControl& control = {}) {
    host_.SelectFilter(host_.FindFilter("Probe"));
    EXPECT_TRUE(host_.BindSelectedFilter());
    // Cleared after binding, so the log holds just the calls of the pass itself.
    probeClearCalls_();
    return host_.RunFilterPass(document, result, control);
  }

  StoppingEngine engine_;
  std::vector<std::u16string> messages_;
  // The callback writes to messages_, which must therefore be declared first: members are built in
  // this order and destroyed in reverse.
  FilterHost host_{[this](const std::u16string& message) { messages_.push_back(message); }};
  SharedLibrary probe_;
  // These point into the probe library and are valid only while probe_ keeps it open.
  const char* (*probeCalls_)() = nullptr;
  int (*probeLiveStrings_)() = nullptr;
  void (*probeClearCalls_)() = nullptr;
};

TEST_F(FilterHostTest, ListsUsableFiltersInFileNameOrderAndSelectsTheLast) {
  // Not listed: the library whose WFPGetInfo says false, the file that is no library and the
  // directory; the two usable ones are numbered from 1.
  ASSERT_EQ(host_.Filters().size(), 2u);
  const FilterRecord& probe = host_.Filters()[0];
  EXPECT_EQ(probe.number, u"1");
  EXPECT_EQ(probe.name, u"Probe");
  EXPECT_EQ(probe.version, u"0.1");
  EXPECT_EQ(probe.description, u"Records its calls");
  EXPECT_EQ(probe.author, u"Tests");
  EXPECT_EQ(probe.email, u"tests@example.org");
  EXPECT_EQ(probe.fileName, "liba_probe.so");
  EXPECT_EQ(probe.libraryPath, kProbePath);
  EXPECT_EQ(host_.Filters()[1].number, u"2");
  EXPECT_EQ(host_.Filters()[1].name, u"No Next Unit");
  // Selection is a zero-based index while the number field is text counted from 1, so index 1 is
  // the filter numbered 2.
  EXPECT_EQ(host_.SelectedFilter(), 1);
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(host_.IsBound());
}

TEST_F(FilterHostTest, ListingHandsEveryDescriptionStringBack) {
  probeClearCalls_();
  host_.LoadFilterList(kProgramDir);
  EXPECT_EQ(Calls(), "GetInfo");
  // All six, Reserved included.
  EXPECT_EQ(probeLiveStrings_(), 0);
}

// Each round expects exactly one message, which is why the list is emptied before every load.
TEST_F(FilterHostTest, NoFiltersIsReportedInTheInterfaceLanguage) {
  const std::pair<std::int32_t, std::u16string> cases[] = {
      {kEnglish, u"No filters are found!"},
      {kBulgarian, u"Не са намерени никакви филтри!"},
      {0, u"Не са намерени никакви филтри!"},  // anything but English is Bulgarian
  };
  for (const auto& [language, message] : cases) {
    InterfaceLanguage = language;
    messages_.clear();
    host_.LoadFilterList("/nonexistent-lexmira-program-dir/");
    EXPECT_TRUE(host_.Filters().empty());
    EXPECT_EQ(host_.SelectedFilter(), -1);
    EXPECT_EQ(messages_, std::vector<std::u16string>{message});
  }
}

// The library without a next-unit function can be listed, because describing it succeeds, but it
// cannot be bound. The attempted path stays readable through BindingPath after the failure.
TEST_F(FilterHostTest, BindingFailsWithThePathInTheMessage) {
  host_.SelectFilter(host_.FindFilter("c_nonext"));
  EXPECT_FALSE(host_.BindSelectedFilter());
  EXPECT_FALSE(host_.IsBound());
  const std::u16string path = Utf8ToWide(kNoNextUnitPath);
  EXPECT_EQ(host_.BindingPath(), path);
  EXPECT_EQ(messages_,
            std::vector<std::u16string>{u"Грешка при зареждане на филтър [" + path + u"]."});

  messages_.clear();
  // With nothing selected there is no path to show, so the message carries the text No Filter. in
  // its place.
  host_.SelectFilter(-1);
  EXPECT_FALSE(host_.BindSelectedFilter());
  EXPECT_EQ(messages_,
            std::vector<std::u16string>{u"Грешка при зареждане на филтър [No Filter.]."});

  // Filled beforehand, so a pass that wrote to it without a bound filter would be noticed.
  std::u16string result = u"unchanged";
  EXPECT_EQ(host_.RunFilterPass(u"a|b", result), FilterPassOutcome::kNotBound);
  EXPECT_EQ(result, u"unchanged");
}

// Two units need three requests, since the last one is what reports that no units are left. Status
// is asked before each request, giving three progress values, 0, 10 and 20, for two translated
// units.
TEST_F(FilterHostTest, PassTranslatesEveryUnitAndAsksForProgressBeforeEachRequest) {
  std::vector<std::int32_t> progress;
  FilterPassControl control;
  control.progress = [&](std::int32_t value) { progress.push_back(value); };
  std::u16string result;
  EXPECT_EQ(RunProbe(u"one word|two words", result, control), FilterPassOutcome::kDone);
  EXPECT_EQ(result, u"ONE WORD|TWO WORDS");
  EXPECT_EQ(Calls(), "Start Status Next Set Status Next Set Status Next Done");
  EXPECT_EQ(progress, (std::vector<std::int32_t>{0, 10, 20}));
  EXPECT_EQ(probeLiveStrings_(), 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FilterHostTest, AFirstNullUnitStillClosesThePass) {
  std::u16string result = u"old result";
  EXPECT_EQ(RunProbe(u"#no units here", result), FilterPassOutcome::kDone);
  EXPECT_EQ(Calls(), "Start Status Next Done");
  EXPECT_EQ(result, u"#no units here");
  EXPECT_TRUE(engine_.translateCalls.empty());
}

// The stop is raised while the second unit is translated. That unit is still handed back with Set,
// then the pass goes straight to Done with no further Status or Next, so the third unit keeps its
// original text.
TEST_F(FilterHostTest, AStopRequestFinishesTheUnitInHandThenCloses) {
  engine_.stopOn = u"two";
  FilterPassControl control;
  control.stopRequested = &engine_.stop;
  std::u16string result;
  EXPECT_EQ(RunProbe(u"one|two|three", result, control), FilterPassOutcome::kDone);
  EXPECT_EQ(Calls(), "Start Status Next Set Status Next Set Done");
  EXPECT_EQ(result, u"ONE|TWO|three");
  EXPECT_EQ(probeLiveStrings_(), 0);
}

// A failed start ends the pass at once, without Done. A failed close comes after both units,
// fail-done and x, were translated, yet the caller's text is still left alone. The messages of the
// two passes add up in one list, in order.
TEST_F(FilterHostTest, StartAndCloseFailuresAreReportedAndLeaveTheResult) {
  std::u16string result = u"unchanged";
  EXPECT_EQ(RunProbe(u"fail-start|x", result), FilterPassOutcome::kStartFailed);
  EXPECT_EQ(Calls(), "Start");
  EXPECT_EQ(result, u"unchanged");

  EXPECT_EQ(RunProbe(u"fail-done|x", result), FilterPassOutcome::kCloseFailed);
  EXPECT_EQ(Calls(), "Start Status Next Set Status Next Set Status Next Done");
  EXPECT_EQ(result, u"unchanged");
  EXPECT_EQ(probeLiveStrings_(), 0);

  // The brackets carry no filter name.
  EXPECT_EQ(messages_,
            (std::vector<std::u16string>{u"Възникна грешка при стартиране на филтър [].",
                                         u"Възникна грешка при затваряне на филтър []."}));
}

// The two failures differ in what they leave behind: an editor that says false keeps the filter
// selected but unbound, while a failed bind resets the selection to -1.
TEST_F(FilterHostTest, FilterOptions) {
  // The probe's option editor says false.
  host_.SelectFilter(host_.FindFilter("a_probe"));
  host_.ShowFilterOptions();
  const std::u16string probePath = Utf8ToWide(kProbePath);
  EXPECT_EQ(Calls(), "SetOptions");
  EXPECT_FALSE(host_.IsBound());
  EXPECT_EQ(host_.SelectedFilter(), 0);

  // A filter that cannot be bound loses its selection.
  host_.SelectFilter(host_.FindFilter("c_nonext"));
  host_.ShowFilterOptions();
  EXPECT_EQ(host_.SelectedFilter(), -1);

  const std::u16string noNextPath = Utf8ToWide(kNoNextUnitPath);
  EXPECT_EQ(messages_, (std::vector<std::u16string>{
                           u"Грешка при зареждане на SetOptions от филтър [" + probePath + u"].",
                           u"Грешка при зареждане на филтър [" + noNextPath + u"]."}));
}

// The expected indexes follow the file-name order of the delivered plug-ins, so adding or removing
// one can shift them. Lookup ignores case and accepts a short name, a file name or the display
// name. A short name must match whole: doc finds nothing although docx exists.
TEST(FilterNames, FindAndDefaultFilter) {
  FilterHost host;
  host.LoadFilterList(std::string(LEXMIRA_BIN_DIR) + "/");
  const std::pair<const char*, int> found[] = {
      {"docx", 0},
      {"html", 2},
      {"srt", 4},
      {"SUB", 5},
      {"txtfilter", 6},
      {"libsrtfilter.so", 4},
      {"Plain Text (.txt)", 6},
      {"doc", -1},
      {"", -1},
  };
  for (const auto& [what, index] : found) EXPECT_EQ(host.FindFilter(what), index) << what;

  // Only the text after the last dot counts, so archive.sub.gz is judged by gz and a bare srt has
  // no extension. Both fall back to txt, as does the unknown doc.
  const std::pair<const char*, const char*> defaults[] = {
      {"movie.srt", "srt"},    {"MOVIE.SUB", "sub"},      {"notes.txt", "txt"},
      {"srt", "txt"},          {"archive.sub.gz", "txt"}, {"page.html", "html"},
      {"PAGE.HTM", "html"},    {"chapter.xhtml", "html"}, {"letter.odt", "odt"},
      {"letter.docx", "docx"}, {"letter.doc", "txt"},     {"book.epub", "epub"}};
  for (const auto& [file, filter] : defaults) EXPECT_EQ(DefaultFilterForFile(file), filter) << file;
}

}  // namespace
}  // namespace lexmira
