// SPDX-License-Identifier: GPL-3.0-or-later

#include "database/data_dir.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace lexmira {
namespace {

// Turns names of data files and program folders into paths and checks the spelling that comes
// back. Every test except the ProgramDir one builds its own tree below a temporary root and
// appends names straight to the root string, so that string has to end in a separator. Lookup and
// display work on file names with either separator; the folder tests compare the program directory
// with the installed place.
TEST(ResolveDataPath, IgnoresCaseAndSeparatorsAndDoubledSeparators) {
  testing::TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "Data");
  for (const char* name : {"PHRS.DAT", "PHRCNDS.DAT", "cdhash.DAT", "cols.HDR"}) {
    std::ofstream(tmp.path() / "Data" / name) << "x";
  }
  const std::pair<const char*, const char*> cases[] = {
      {"\\DATA\\PHRS.DAT", "PHRS.DAT"},  // doubled separator after the program directory
      {"DATA\\PHRCNDS.DAT", "PHRCNDS.DAT"}, {"Data\\CDHash.dat", "cdhash.DAT"},
      {"data/cols.HDR", "cols.HDR"},        {"data//cols.hdr", "cols.HDR"},
  };
  for (const auto& [asked, found] : cases) {
    auto path = ResolveDataPath(tmp.dir(), asked);
    ASSERT_TRUE(path) << asked;
    // The result carries the spelling on disk, not the one asked for: DATA\PHRCNDS.DAT comes back
    // as PHRCNDS.DAT inside Data.
    EXPECT_EQ(path->filename(), found) << asked;
    EXPECT_EQ(path->parent_path().filename(), "Data") << asked;
  }
  EXPECT_FALSE(ResolveDataPath(tmp.dir(), "DATA/MISSING.DAT"));
  EXPECT_FALSE(ResolveDataPath(tmp.dir(), "DATA"));  // a directory is not a data file
}

TEST(DataFileDisplayPath, IsTheFileOnDiskOrTheNameWithThisSystemsSeparators) {
  testing::TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "DATA");
  std::ofstream(tmp.path() / "DATA" / "interface.dat") << "x";
  // Only the first row names an existing file, so its folder is shown as on disk. The others are
  // missing: separators are converted, leading and doubled ones dropped, and letter case stays as
  // given, so data/cols keeps its small letters although DATA exists.
  const std::pair<const char*, std::string> cases[] = {
      {"data\\interface.dat", "DATA/interface.dat"},
      {"DATA\\WORDS.DAT", "DATA/WORDS.DAT"},
      {"\\DATA\\\\PHRS.DAT", "DATA/PHRS.DAT"},
      {"data/cols", "data/cols"},
  };
  for (const auto& [name, shown] : cases) {
    EXPECT_EQ(DataFileDisplayPath(tmp.dir(), name), tmp.dir() + shown) << name;
  }
  try {
    ThrowFileNotFound(tmp.dir(), "DATA\\WORDS.DAT");
    // Reached only when nothing was thrown; otherwise a plain return would pass the test.
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "File not found: " + tmp.dir() + "DATA/WORDS.DAT");
  }
}

TEST(ProgramDir, IsTheExecutablesDirectoryWithASeparator) {
  const std::string dir = ProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

// The installed layout below a temporary root: the executables' folder with nothing beside them,
// each program folder in its installed place.
TEST(FolderHome, IsTheProgramDirectoryWhenItHoldsTheFolderAndTheInstalledPlaceOtherwise) {
  testing::TempDir tmp;
  const std::string bin = tmp.dir() + "usr/bin/";
  std::filesystem::create_directories(bin);
  for (const char* folder : {"DATA", "Filter", "manual"}) {
    const std::string installed = InstalledFolderHome(bin, folder);
    ASSERT_FALSE(installed.empty()) << folder;
    ASSERT_EQ(installed.back(), '/');
    // A prefix test. It must stop the test, because the next steps create directories at this
    // place and would otherwise write outside the temporary root.
    ASSERT_EQ(installed.rfind(tmp.dir(), 0), 0u) << installed << " lies outside the root";
    EXPECT_EQ(FolderHome(bin, folder), bin) << "nowhere: reported in the program directory";

    std::filesystem::create_directories(installed + folder);
    EXPECT_EQ(FolderHome(bin, folder), installed) << folder;

    std::filesystem::create_directories(bin + folder);
    EXPECT_EQ(FolderHome(bin, folder), bin) << "the program directory comes first";
  }
  EXPECT_NE(InstalledFolderHome(bin, "DATA"), InstalledFolderHome(bin, "Filter"));
  // A folder without an installed place gives an empty string, and FolderHome then falls back to
  // the program directory even though no Log exists there.
  EXPECT_EQ(InstalledFolderHome(bin, "Log"), "");
  EXPECT_EQ(FolderHome(bin, "Log"), bin);
}

TEST(FolderHome, WantsAFolderInAnyLetterCase) {
  testing::TempDir tmp;
  const std::string bin = tmp.dir() + "usr/bin/";
  std::filesystem::create_directories(bin + "Data");
  std::ofstream(bin + "Filter") << "a file, not the plug-in folder";
  // Asked for in small letters, while the folder is created as Filter. The last expectation
  // therefore also needs both spellings to lead to the same installed place.
  const std::string installed = InstalledFolderHome(bin, "filter");
  ASSERT_EQ(installed.rfind(tmp.dir(), 0), 0u) << installed << " lies outside the root";
  std::filesystem::create_directories(installed + "Filter");
  EXPECT_EQ(FolderHome(bin, "DATA"), bin);
  EXPECT_EQ(FolderHome(bin, "Filter"), installed);
}

}  // namespace
}  // namespace lexmira
