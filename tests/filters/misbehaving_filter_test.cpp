// SPDX-License-Identifier: GPL-3.0-or-later
// Filters that crash or hang while the list is built, or never end their units.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/token_engine.h"
#include "filters/filter_describer.h"
#include "filters/filter_host.h"
#include "filters/filter_messages.h"
#include "tests/engine/scripted_engine.h"

namespace lexmira {
namespace {

// Checks that a host keeps working when plug-ins crash, hang or never run out of units. Listing
// goes through a separate helper program with a time limit, so a crash or an endless wait happens
// outside the test process. The fixture sets that helper before any test loads the list, and
// gathers user messages and notices separately to show which channel each problem takes.
const std::string kProgramDir = LEXMIRA_MISBEHAVING_PROGRAM_DIR;
const std::string kHelper = std::string(LEXMIRA_BIN_DIR) + "/lexmira-filter-info";

class MisbehavingFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTokenEngine(&engine_);
    EngineReady = true;
    // A hanging library holds up listing for about this long, so a larger value slows the tests
    // that load the list.
    host_.SetDescribeHelper(kHelper, /*timeoutMs=*/1500);
  }
  void TearDown() override { InstallTokenEngine(nullptr); }

  testing::ScriptedEngine engine_;
  std::vector<std::u16string> messages_;
  std::vector<std::string> notices_;
  FilterHost host_{[this](const std::u16string& m) { messages_.push_back(m); },
                   [this](const std::string& n) { notices_.push_back(n); }};
};

TEST_F(MisbehavingFilters, ACrashOrAHangWhileDescribingLeavesOnlyThatLibraryOut) {
  host_.LoadFilterList(kProgramDir);
  std::vector<std::string> listed;
  for (const FilterRecord& r : host_.Filters()) listed.push_back(r.fileName);
  EXPECT_EQ(listed, (std::vector<std::string>{"lib3_endless.so", "lib4_probe.so"}));
  // Notices come in file-name order, the crash before the hang, and neither library produces a
  // user message.
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_NE(notices_[0].find("lib1_crashes.so crashed while describing itself"), std::string::npos)
      << notices_[0];
  EXPECT_NE(notices_[1].find("lib2_hangs.so did not describe itself"), std::string::npos)
      << notices_[1];
  EXPECT_TRUE(messages_.empty());
}

// Describes the same probe once inside this process and once through the helper, so a field lost
// or altered on the way back would show. The missing file must come out as not a filter, not as a
// crash or a timeout.
TEST_F(MisbehavingFilters, TheHelperDescribesAsTheLibraryItselfDoes) {
  const std::string probe = kProgramDir + "Filter/lib4_probe.so";
  const DescribeOutcome here = DescribeFilterLibrary(probe);
  const DescribeOutcome there = DescribeFilterInHelper(kHelper, probe, 5000);
  ASSERT_EQ(there.result, DescribeResult::kDescribed) << there.problem;
  EXPECT_EQ(there.description.name, here.description.name);
  EXPECT_EQ(there.description.email, u"tests@example.org");
  EXPECT_EQ(DescribeFilterInHelper(kHelper, kProgramDir + "Filter/missing.so", 5000).result,
            DescribeResult::kNotAFilter);
}

// The endless filter accepts every translated unit and keeps offering the same one with progress
// at 0, so the host itself has to end the pass. The text the filter would return on closing must
// not replace the caller's result.
TEST_F(MisbehavingFilters, APassWhoseUnitsNoLongerAdvanceIsStopped) {
  host_.LoadFilterList(kProgramDir);
  host_.SelectFilter(host_.FindFilter("Endless Units"));
  ASSERT_TRUE(host_.BindSelectedFilter());
  std::u16string result = u"as before";
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(host_.RunFilterPass(u"a short document", result), FilterPassOutcome::kStalled);
  // A generous upper bound for slow machines, measured with a clock that changes to the system
  // time do not affect.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(result, u"as before");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], FilterStalledMessage());
}

}  // namespace
}  // namespace lexmira
