// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/settings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters/interface_language.h"
#include "tests/support/temp_dir.h"

namespace lexmira {
namespace {

// Runs a Settings object against an INI file in a fresh temporary directory, then checks both the
// fields it loaded and what is left on disk. A test writes a file or leaves it absent, builds the
// object on its path, loads, and compares the stored values, read back through QSettings. Messages
// the object would show go into shown_ instead, so an empty list means nothing was reported.
// InterfaceLanguage is a global that a save stores, so it is put back to Bulgarian around each
// test.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { InterfaceLanguage = kBulgarian; }
  void TearDown() override { InterfaceLanguage = kBulgarian; }

  // Only builds the path. The Norvane folder does not exist until WriteFile creates it, so a test
  // that skips WriteFile starts with neither folder nor file.
  QString File() const {
    return QString::fromStdString((dir_.path() / "Norvane" / "Lexmira2.5.ini").string());
  }
  void WriteFile(const std::string& text) const {
    std::filesystem::create_directories(dir_.path() / "Norvane");
    std::ofstream(File().toStdString()) << text;
  }
  Settings Make(const QString& file) {
    return Settings(file, [this](const std::u16string& m) { shown_.push_back(m); });
  }
  // Every value the file holds, "name=value" in name order.
  std::vector<std::string> Stored() const {
    QSettings key(File(), QSettings::IniFormat);
    std::vector<std::string> out;
    // QSettings gives keys of the [General] section without a section prefix and with escapes
    // decoded, so "Max%20Plans" in the file appears here as "Max Plans".
    for (const QString& name : key.allKeys()) {
      out.push_back((name + "=" + key.value(name).toString()).toStdString());
    }
    return out;
  }

  testing::TempDir dir_;
  std::vector<std::u16string> shown_;
};

TEST_F(SettingsTest, AFirstStartCreatesTheKeyWithTheDefaults) {
  Settings settings = Make(File());
  settings.LoadSettings();
  // No SaveSettings call comes before this check: the load itself has to write the defaults when
  // it finds nothing.
  EXPECT_EQ(Stored(),
            (std::vector<std::string>{"Complexity=5", "InterfaceLanguage=2", "Max Plans=25",
                                      "Program Name=Norvane Lexmira", "Version=2.5.0:12"}));
  EXPECT_EQ(settings.maxPlans, 25);
  EXPECT_EQ(settings.complexity, 5);
  EXPECT_EQ(settings.storedInterfaceLanguage, 2);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(SettingsTest, NamesAreWrittenAsTheyReadAndEscapedOnesStillRead) {
  WriteFile("[General]\nMax%20Plans=33\nComplexity=7\nInterfaceLanguage=1\n");
  Settings settings = Make(File());
  settings.LoadSettings();
  EXPECT_EQ(settings.maxPlans, 33);
  // The folder name mixes a non-ASCII letter, a backslash, a line break, an equals sign and a
  // semicolon, which would all be misread in an INI line if written raw.
  settings.place.lastFolder = QString::fromUtf8("/home/у/a\\b\nc=d; e");
  settings.place.geometry = QByteArray("\x01\x02\xff", 3);
  settings.SaveSettings();
  settings.SaveWindowPlace();
  // The raw text is read here because QSettings decodes both spellings of the name and would hide
  // which one was written.
  std::ifstream in(File().toStdString());
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("\nMax Plans=33\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("%20"), std::string::npos) << text;

  Settings again = Make(File());
  again.LoadSettings();
  EXPECT_EQ(again.maxPlans, 33);
  EXPECT_EQ(again.complexity, 7);
  EXPECT_EQ(again.place.lastFolder, settings.place.lastFolder);
  EXPECT_EQ(again.place.geometry, settings.place.geometry);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(SettingsTest, ReadingStopsAtTheFirstBadValueAndTheSetIsWrittenBack) {
  struct Case {
    std::string file;
    int maxPlans, complexity, language;
    std::vector<std::string> stored;
  };
  const std::vector<Case> cases = {
      // "Max Plans" alone: the rest take their defaults and are written.
      {"[General]\nMax%20Plans=40\n",
       40,
       5,
       2,
       {"Complexity=5", "InterfaceLanguage=2", "Max Plans=40", "Program Name=Norvane Lexmira",
        "Version=2.5.0:12"}},
      // Not an integer: "Complexity" after it is not read even though it is good.
      {"[General]\nMax%20Plans=many\nComplexity=7\nInterfaceLanguage=1\n",
       25,
       5,
       2,
       {"Complexity=5", "InterfaceLanguage=2", "Max Plans=25", "Program Name=Norvane Lexmira",
        "Version=2.5.0:12"}},
  };
  // Opening the file for writing truncates it, so nothing stored by the previous case carries over
  // to the next.
  for (const Case& c : cases) {
    WriteFile(c.file);
    Settings settings = Make(File());
    settings.LoadSettings();
    EXPECT_EQ(settings.maxPlans, c.maxPlans) << c.file;
    EXPECT_EQ(settings.complexity, c.complexity) << c.file;
    EXPECT_EQ(settings.storedInterfaceLanguage, c.language) << c.file;
    EXPECT_EQ(Stored(), c.stored) << c.file;
  }
  EXPECT_TRUE(shown_.empty());
}

TEST_F(SettingsTest, ACompleteKeyIsReadAndNotRewritten) {
  WriteFile("[General]\nMax%20Plans=12\nComplexity=9\nInterfaceLanguage=1\n");
  Settings settings = Make(File());
  settings.LoadSettings();
  EXPECT_EQ(settings.maxPlans, 12);
  EXPECT_EQ(settings.complexity, 9);
  EXPECT_EQ(settings.storedInterfaceLanguage, 1);
  // No save: the product name and version are written only by a save.
  EXPECT_EQ(Stored(),
            (std::vector<std::string>{"Complexity=9", "InterfaceLanguage=1", "Max Plans=12"}));
}

TEST_F(SettingsTest, ASaveStoresTheLanguageInForceNotTheOneRead) {
  WriteFile("[General]\nMax%20Plans=12\nComplexity=9\nInterfaceLanguage=1\n");
  Settings settings = Make(File());
  settings.LoadSettings();
  // The file says 1, but the global is still the 2 from SetUp, so this save replaces the 1 with 2.
  settings.SaveSettings();  // before the stored language was put in force
  EXPECT_EQ(QSettings(File(), QSettings::IniFormat).value("InterfaceLanguage").toInt(), 2);
  InterfaceLanguage = kEnglish;
  settings.SaveSettings();
  EXPECT_EQ(QSettings(File(), QSettings::IniFormat).value("InterfaceLanguage").toInt(), 1);
}

TEST_F(SettingsTest, AKeyThatCannotBeOpenedIsReportedByTheLoadAndByItsSave) {
  // A regular file stands where the path needs a folder, so the INI file below it can be neither
  // opened nor created, whatever the permissions.
  std::ofstream(dir_.path() / "file") << "not a folder";
  Settings settings =
      Make(QString::fromStdString((dir_.path() / "file" / "Lexmira2.5.ini").string()));
  settings.LoadSettings();
  // Has to be an ASSERT, since the lines below index both entries. The first message comes from
  // the load, the second from the save that the load makes of its defaults.
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0],
            u"Неможе да бъде отворен регистрационни ключ \"Software\\Norvane\\Lexmira2.5\". "
            u"Зареждане на стандартни настройки.");
  EXPECT_EQ(shown_[1], shown_[0]);
  settings.SaveWindowPlace();  // quietly
  EXPECT_EQ(shown_.size(), 2u);
  EXPECT_EQ(settings.maxPlans, 25);
  EXPECT_EQ(settings.complexity, 5);
}

}  // namespace
}  // namespace lexmira
