// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged data: bounded probes over damaged slot tables, the manifest that names a damaged file,
// values out of range refused at load, and the data set swapped in whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/attributes.h"
#include "database/collocation_store.h"
#include "database/data_file.h"
#include "database/load_warnings.h"
#include "database/manifest.h"
#include "database/phrase_rules.h"
#include "database/record_layout.h"
#include "database/relations.h"
#include "database/slot_probe.h"
#include "base/error.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/container_writer.h"
#include "tools/datac/data_set.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;

// Puts bad data in front of the loaders and compares the exception text or the queued warnings
// with what a user should be told. The fixture keeps one generated set and one temporary root.
// SetContent changes the set in memory and needs a Write to reach the disk, which also brings the
// manifest into line; Overwrite changes a file behind the manifest's back. Which of the two a test
// uses decides whether the manifest check or a later check has to find the fault.
std::string MessageOf(const std::function<void()>& load) {
  try {
    load();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on file
// before the next load opens it.
void Overwrite(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(SlotProbe, WalksARunAndNeverMoreThanTheEntriesThereAre) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> slots;
    std::size_t home, entries;
    std::vector<std::int32_t> visited;
  };
  // In the first case the probe starts at slot 1, visits entries 2 and 0, and stops at the empty
  // slot 3 without reaching entry 1 in slot 4. In the second it starts at the last slot and
  // continues at slot 0. The number of entries bounds the visits, which is what ends a probe over
  // a table with no empty slot.
  const Case cases[] = {
      {"a run ends at an empty slot", {-1, 2, 0, -1, 1}, 1, 3, {2, 0}},
      {"the run goes round the end", {1, -1, -1, 0}, 3, 2, {0, 1}},
      {"a slot naming no entry matches nothing", {7, 9, 0, -1}, 0, 3, {0}},
      {"any negative slot is empty", {1, -5, 0, -1}, 0, 2, {1}},
      // Every slot entry 0, as a zero-filled table reads: one visit, not one per slot.
      {"an all-zero table", std::vector<std::int32_t>(1000, 0), 17, 1, {0}},
      {"an all-zero table, three entries", std::vector<std::int32_t>(1000, 0), 999, 3, {0, 0, 0}},
      {"no entries", {0, 0}, 0, 0, {}},
      {"no slots", {}, 0, 5, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> visited;
    // The callback records an entry and refuses it, so the probe runs to its own limit and has to
    // report -1.
    EXPECT_EQ(ProbeSlots(c.slots, c.home, c.entries,
                         [&](std::int32_t e) {
                           visited.push_back(e);
                           return false;
                         }),
              -1)
        << c.what;
    EXPECT_EQ(visited, c.visited) << c.what;
  }
  const std::vector<std::int32_t> slots = {-1, 4, 2, 3, -1};
  // From slot 1 the probe passes entries 4 and 2 before 3 is accepted. FirstFreeSlot follows the
  // same run to the empty slot 4, and gives -1 when the table has none.
  EXPECT_EQ(ProbeSlots(slots, 1, 5, [](std::int32_t e) { return e == 3; }), 3);
  EXPECT_EQ(FirstFreeSlot(slots, 1), 4);
  EXPECT_EQ(FirstFreeSlot(std::vector<std::int32_t>{1, 2}, 0), -1);
}

// Writes a fresh set into a new root for each test, so damage done in one cannot reach the next.
class DamagedDataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taking the warnings also empties the queue, so tests that count them see none from earlier
    // loads.
    TakeLoadWarnings();
    set_.Write(tmp_.dir());
  }
  fs::path File(const std::string& name) const { return tmp_.path() / "DATA" / name; }

  datac::DataSet set_;
  testing::TempDir tmp_;
};

TEST_F(DamagedDataSet, AShortSlotTableIsAnErrorNotAZeroFilledTable) {
  // Without the manifest the reader itself finds the table short.
  fs::remove(File("MANIFEST.TXT"));
  // The container itself is well formed and holds just three slots, so the fault shows up when the
  // reader wants more slots than the stream has.
  Overwrite(File("colsWRDID.HSH"), datac::MaskedGzip(datac::SlotTable({-1, -1, -1})));
  const std::string message = MessageOf([&] { LoadCollocations(tmp_.dir() + "data/cols"); });
  EXPECT_EQ(message.rfind("LoadCollocations:", 0), 0u) << message;
  EXPECT_NE(message.find("DATA/colsWRDID.HSH: stream ends early"), std::string::npos) << message;
}

TEST_F(DamagedDataSet, TheManifestNamesAFileThatDiffersFromTheSet) {
  const std::string attrs = "DATA\\ATTRS.DAT";
  // These 288 bytes are the size that the message for the emptied file quotes below.
  std::string bytes(144 * 2, '\x01');
  set_.SetContent(attrs, bytes);
  set_.Write(tmp_.dir());
  auto load = [&] { Attributes().LoadAttributeTables(tmp_.dir()); };
  // The baseline: the changed content loads after Write, so the failures that follow come from the
  // damage alone.
  EXPECT_EQ(MessageOf(load), "(no error)");

  bytes[200] ^= 0x10;  // same size, one bit changed
  Overwrite(File("ATTRS.DAT"), bytes);
  EXPECT_EQ(MessageOf(load), "DATA/ATTRS.DAT: damaged (checksum mismatch)");
  Overwrite(File("ATTRS.DAT"), "");  // emptied
  EXPECT_EQ(MessageOf(load), "DATA/ATTRS.DAT: damaged (0 bytes, the data set has 288)");
  // A masked file cut short is found by its size before anything else.
  const std::string words = datac::DataSet().FileBytes(datac::FindDataFile("DATA\\WORDS.DAT"));
  Overwrite(File("WORDS.DAT"), words.substr(0, words.size() - 3));
  EXPECT_NE(
      MessageOf([&] { ReadSizedPayload(tmp_.dir(), "DATA\\WORDS.DAT"); }).find("DATA/WORDS.DAT: "),
      std::string::npos);

  // The second line gives a checksum that is not hexadecimal. ATTRS.DAT is still empty at this
  // point, yet the manifest line is what gets reported, so a damaged entry is found before sizes
  // are compared.
  Overwrite(File("MANIFEST.TXT"), "# Lexmira data set manifest\nATTRS.DAT 288 nothex!\n");
  EXPECT_EQ(MessageOf(load), "DATA/ATTRS.DAT: MANIFEST.TXT: line 2 is damaged");
}

TEST_F(DamagedDataSet, AnOptionalFileThatFailsIsAWarningAndLoadingGoesOn) {
  Overwrite(File("RELS.DAT"), "not what was written");
  LoadRelations(tmp_.dir());
  // The failed file leaves the store empty rather than partly filled.
  EXPECT_EQ(RelationStore().Count(), 0);
  const std::vector<std::string> warnings = TakeLoadWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("DATA/RELS.DAT: damaged", 0), 0u) << warnings[0];

  // A missing file is treated like a damaged one here: loading returns normally and leaves one
  // warning.
  fs::remove(File("PHRCNDS.DAT"));
  LoadPhraseRules(tmp_.dir(), {});
  const std::vector<std::string> rules = TakeLoadWarnings();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_NE(rules[0].find("PHRCNDS.DAT"), std::string::npos) << rules[0];
}

TEST_F(DamagedDataSet, ARuleRelationNamingARoleOutsideTheSlotsStopsLoading) {
  // One value below the range, the first one above it, and one far beyond it.
  for (const std::int32_t role : {-5, 21, 1 << 30}) {
    std::string rules, relations;
    WriteRecord(rules, PhraseRecord{});
    WriteRecord(relations, RuleRelationRecord{0, 1, 2, role, 0});
    set_.SetContent(kPhraseRuleFile, rules);
    set_.SetContent(kRuleRelationFile, relations);
    // Write makes the manifest match the bad record, so the checksum passes and the range check is
    // what must refuse the role.
    set_.Write(tmp_.dir());
    const std::string message = MessageOf([&] { LoadPhraseRules(tmp_.dir(), {}); });
    EXPECT_EQ(message, std::string(kRuleRelationFile) + ": record 0 names role " +
                           std::to_string(role) + ", outside 0..20");
  }
}

TEST(DataSetWrite, SwapsTheWholeSetAndClearsWhatKilledRunsLeft) {
  testing::TempDir tmp;
  // An earlier set under another letter case, the folders of a run that was killed (no such
  // process) and those of one still running (our parent), which stay.
  fs::create_directories(tmp.path() / "data");
  Overwrite(tmp.path() / "data" / "OLD.TXT", "old");
  // Signal 0 delivers nothing and only asks whether a process can be signalled. The loop counts
  // down past numbers that answer, so the leftover folders carry one that does not.
  pid_t gone = 999'999;
  while (::kill(gone, 0) == 0) --gone;
  for (const char* kind : {"DATA.tmp.", "DATA.old."}) {
    fs::create_directories(tmp.path() / (kind + std::to_string(gone)));
  }
  const fs::path live = tmp.path() / ("DATA.tmp." + std::to_string(getppid()));
  fs::create_directories(live);

  datac::DataSet set;
  set.Write(tmp.dir());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(tmp.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, so the names are sorted before the comparison; capital
  // D comes before small d.
  std::sort(names.begin(), names.end());
  // The new set takes over the existing spelling, data, and no second folder DATA appears beside
  // it.
  EXPECT_EQ(names, (std::vector<std::string>{"DATA.tmp." + std::to_string(getppid()), "data"}));
  EXPECT_FALSE(fs::exists(tmp.path() / "data" / "OLD.TXT"));
  EXPECT_TRUE(fs::exists(tmp.path() / "data" / "MANIFEST.TXT"));
  // The manifest is the one file beyond kDataFiles. An exact count also shows that nothing else of
  // the earlier set remained.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path() / "data"), {}),
            static_cast<std::ptrdiff_t>(kDataFiles.size() + 1));
}

}  // namespace
}  // namespace lexmira
