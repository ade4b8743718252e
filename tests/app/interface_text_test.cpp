// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/interface_table.h"
#include "base/encoding.h"
#include "base/error.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/compile_interface.h"
#include "tools/datac/container_writer.h"
#include "tools/datac/data_set.h"

namespace lexmira {
namespace {

namespace fs = std::filesystem;

// The interface file as the compiler writes it, but with any text we like.
void WriteInterfaceFile(const std::string& programDir, const std::string& text) {
  // The path is joined without a separator, so programDir has to end with a slash.
  fs::create_directories(programDir + "DATA");
  std::ofstream out(programDir + "DATA/interface.dat", std::ios::binary);
  // The size is added to the plain text first and the result is then packed, so the loader has to
  // undo the two steps in the opposite order.
  const std::string bytes = datac::MaskedGzip(datac::SizedPayload(text));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives the message of a failed load, or an empty string when the load succeeds, so a comparison
// with an expected message also fails if nothing was thrown. An exception of another type passes
// through and fails the test.
std::string LoadError(const std::string& programDir) {
  InterfaceTexts texts;
  try {
    texts.LoadTranslations(programDir);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// Compiles one interface source into a fresh program directory.
void CompileInto(const std::string& sourceDir, const std::string& programDir) {
  // CompileInterface only fills the set through the context; the files appear in programDir with
  // Write, which therefore comes last.
  datac::DataSet set;
  datac::CompileContext context(sourceDir, set);
  datac::CompileInterface(context);
  set.Write(programDir);
}

// Each case is a single line and the caption it must give. In the sixth, blanks around the fields
// are dropped and the fourth field is ignored, which leaves path A, language 1 and the text
// without its quotes.
TEST(InterfaceTextTest, TextsFollowTheDelimitedTextRules) {
  const std::vector<std::pair<std::string, std::u16string>> cases = {
      {"A;1;Hello", u"Hello"},
      {"A;1;Hello World", u"Hello"},  // unquoted: the text ends at its first space
      {"A;1;\"Hello World\"", u"Hello World"},
      {"A;1;\"say \"\"hi\"\"\"", u"say \"hi\""},
      {"A;1;\"no closing quote", u"no closing quote"},
      {"  A ; 1 ;\t\"spaced\"  ;extra", u"spaced"},
      {"A;1;", u""},  // a ";" that ends the line adds an empty field
  };
  for (const auto& [line, caption] : cases) {
    const std::vector<ComponentTrRec> records = ParseInterfaceText(line);
    // ASSERT stops the test here, because the checks below read records[0], which an empty result
    // does not have.
    ASSERT_EQ(records.size(), 1u) << line;
    EXPECT_EQ(records[0].Path, "A") << line;
    EXPECT_EQ(records[0].Language, 1) << line;
    EXPECT_EQ(records[0].Caption, caption) << line;
  }
}

// The four records end in a lone CR, a lone LF and twice in CR LF. The pair has to count as one
// line end: taken as two, it would leave an empty line between them, and an empty line is refused.
TEST(InterfaceTextTest, LinesEndAtCrLfOrCrLfAndANulEndsTheText) {
  // The length 12 is given because a string built from the bare literal would stop at its leading
  // NUL. The count is one NUL and the eleven characters of E;1;ignored, which would be a fifth
  // record if reading went on.
  const std::string text = std::string("A;1;one\rB;2;two\nC;1;three\r\nD;2;\"\xE4\xE2\xE5\"\r\n") +
                           std::string("\0E;1;ignored", 12);
  const std::vector<ComponentTrRec> records = ParseInterfaceText(text);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].Path, "A");
  EXPECT_EQ(records[1].Language, 2);
  EXPECT_EQ(records[2].Caption, u"three");
  // Three bytes come back as three Cyrillic letters: the file holds Windows-1251, one byte to a
  // letter, and not UTF-8.
  EXPECT_EQ(records[3].Caption, u"две");
}

TEST(InterfaceTextTest, AMalformedLineSpoilsTheWholeFile) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A;1;one\r\n\r\nB;2;two", "line 2: fewer than three fields"},  // an empty line
      {"A;1", "line 1: fewer than three fields"},
      {"A;one;text", "line 1: the language \"one\" is not a decimal integer"},
      {"A;1x;text", "is not a decimal integer"},
  };
  for (const auto& [text, reason] : cases) {
    try {
      ParseInterfaceText(text);
      // Reached only when nothing was thrown. It records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

// FindText gives the position of a record in file order, or -1 when there is none. The English
// text is found at 2, not 1, so the repeated Bulgarian record stays in the table at 1 and is
// merely never found.
TEST(InterfaceTextTest, TheFirstRecordOfAPathAndLanguageWinsAndPathsAreCaseSensitive) {
  testing::TempDir dir;
  WriteInterfaceFile(dir.dir(),
                     "MainForm.Extras;2;first\r\nMainForm.Extras;2;second\r\n"
                     "MainForm.Extras;1;English\r\n");
  InterfaceTexts texts;
  texts.LoadTranslations(dir.dir());
  EXPECT_EQ(texts.FindText("MainForm.Extras", 2), 0);
  EXPECT_EQ(texts.FindText("MainForm.Extras", 1), 2);
  EXPECT_EQ(texts.FindText("mainform.extras", 2), -1);
  EXPECT_EQ(texts.FindText("MainForm.Extras", 3), -1);
}

TEST(InterfaceTextTest, LoadFailuresAreReportedAsLoadTranslations) {
  // Nothing is written here, so the expected message names the path in lower case, while the files
  // written below lie in DATA.
  testing::TempDir missing;
  // Paths as they are on this system, the file's own where it is there.
  EXPECT_EQ(LoadError(missing.dir()),
            "LoadTranslations:File not found: " + missing.dir() + "data/interface.dat");

  testing::TempDir truncated;
  WriteInterfaceFile(truncated.dir(), std::string(2000, 'x'));
  const std::string path = truncated.dir() + "DATA/interface.dat";
  // Cutting the packed file in half leaves a stream without its end, which cannot be unpacked.
  fs::resize_file(path, fs::file_size(path) / 2);
  // rfind with position 0 matches only at the start, so this checks the prefix and the path and
  // leaves the wording of the reason open. The whole message is printed if it differs.
  EXPECT_EQ(LoadError(truncated.dir()).rfind("LoadTranslations:" + path + ": ", 0), 0u)
      << LoadError(truncated.dir());

  testing::TempDir malformed;
  WriteInterfaceFile(malformed.dir(), "A;1;ok\r\nB;x;bad\r\n");
  EXPECT_EQ(LoadError(malformed.dir()),
            "LoadTranslations:line 2: the language \"x\" is not a decimal integer");

  // A failed load leaves the table it had.
  testing::TempDir good;
  WriteInterfaceFile(good.dir(), "A;1;ok\r\n");
  // One table takes both loads, so what is found at the end can be compared with what the first
  // load put there.
  InterfaceTexts texts;
  texts.LoadTranslations(good.dir());
  EXPECT_THROW(texts.LoadTranslations(malformed.dir()), Error);
  EXPECT_EQ(texts.FindText("A", 1), 0);
}

TEST(InterfaceTextTest, CompiledTextsReadBackExactly) {
  testing::TempDir dir;
  // Compiles the small source kept with the tests, so edits to the delivered texts do not disturb
  // the captions expected here.
  CompileInto(std::string(LEXMIRA_TEST_DATA_DIR) + "/", dir.dir());
  InterfaceTexts texts;
  texts.LoadTranslations(dir.dir());
  // Turns a missing record into a visible marker, so a failed lookup shows up as a wrong caption
  // and -1 is never used as an index.
  const auto caption = [&](const char* path, int language) {
    const int i = texts.FindText(path, language);
    return i < 0 ? std::u16string(u"<none>") : texts.Records()[static_cast<std::size_t>(i)].Caption;
  };
  EXPECT_EQ(caption("MainForm", 1), u"Main window");
  EXPECT_EQ(caption("MainForm.Extras", 2), u"Допълнения");
  EXPECT_EQ(caption("EoptionsForm.lTime", 1), u"Max. number - ");  // quotes keep the end space
  // The quotes are doubled when the file is written and halved when it is read, so the caption
  // returns with single ones.
  EXPECT_EQ(caption("AboutForm.Label3", 1), u"Say \"hi\"");
  EXPECT_EQ(caption("AboutForm.Label3", 2), u"Кажи \"здравей\"");
  // The total also catches records that no lookup above would notice. It has to change along with
  // the test source.
  EXPECT_EQ(texts.Records().size(), 16u);
}

// Every component the program puts a text on has one in both languages, so switching the
// language never leaves part of a window in the other one.
TEST(InterfaceTextTest, TheDeliveredTextsCoverEveryComponentInBothLanguages) {
  testing::TempDir dir;
  CompileInto(std::string(LEXMIRA_SOURCE_DIR) + "/data/", dir.dir());
  InterfaceTexts texts;
  texts.LoadTranslations(dir.dir());
  // The list is kept by hand: a component that is given a text has to be added here, or a missing
  // translation for it goes unnoticed.
  const std::vector<std::string> paths = {"MainForm",
                                          "MainForm.Extras",
                                          "MainForm.Options",
                                          "MainForm.DictionaryMI",
                                          "MainForm.Edit",
                                          "MainForm.CopyMI",
                                          "MainForm.Paste",
                                          "MainForm.Cut",
                                          "MainForm.Read1",
                                          "MainForm.Help",
                                          "MainForm.Contents",
                                          "MainForm.N6",
                                          "MainForm.About",
                                          "MainForm.WebSiteMI",
                                          "MainForm.Lng",
                                          "MainForm.N1",
                                          "MainForm.N2",
                                          "MainForm.N3",
                                          "MainForm.Read",
                                          "MainForm.Label1",
                                          "MainForm.Label2",
                                          "MainForm.btnLoad",
                                          "MainForm.btnSave",
                                          "MainForm.btnTranslate",
                                          "EoptionsForm",
                                          "EoptionsForm.Environment",
                                          "EoptionsForm.Label6",
                                          "EoptionsForm.MainDirLabel",
                                          "EoptionsForm.lTime",
                                          "EoptionsForm.lSec",
                                          "EoptionsForm.Label7",
                                          "EoptionsForm.lComp",
                                          "EoptionsForm.okBtn",
                                          "EoptionsForm.CancelBtn",
                                          "dlgProgress",
                                          "dlgProgress.BitBtn1",
                                          "AboutForm",
                                          "AboutForm.OKButton",
                                          "dlgFilters",
                                          "dlgFilters.BitBtn1",
                                          "DictionaryForm",
                                          "DictionaryForm.WordLabel"};
  for (const std::string& path : paths) {
    for (int language : {1, 2}) {
      // EXPECT lets the loops go on, so one run reports every gap with its path and language.
      EXPECT_GE(texts.FindText(path, language), 0) << path << " in language " << language;
    }
  }
  // The design texts of the Bulgarian interface, as the windows are built.
  const auto bulgarian = [&](const char* path) {
    // The path must have a Bulgarian record, since -1 would turn into a huge index. The paths used
    // below are all in the list above.
    return texts.Records()[static_cast<std::size_t>(texts.FindText(path, 2))].Caption;
  };
  // The space at the end is part of the text and is compared too, as is the run of spaces in the
  // next one.
  EXPECT_EQ(bulgarian("EoptionsForm.lTime"), u"Макс. брой на активни фрагменти - ");
  EXPECT_EQ(bulgarian("EoptionsForm.Label7"), u"Сложност на превода    - ");
  EXPECT_EQ(bulgarian("dlgProgress.BitBtn1"), u"Прекъсни");
  EXPECT_EQ(bulgarian("MainForm.Lng"), u"Interface in English");
}

TEST(InterfaceTextTest, TheCompilerRefusesSourcesTheProgramWouldMisread) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Main Form\tA\tБ", "is not a component path"},
      {"MainForm..Extras\tA\tБ", "is not a component path"},
      {"MainForm\tA", "expected 3 fields"},
      {"MainForm\t\tБ", "the English text is empty"},
      {"MainForm\tA\tБ\nMainForm\tB\tВ", "\"MainForm\" is given twice (first on line 1)"},
      {"MainForm\tA \xE2\x80\x94 B\tБ", "U+2014"},  // an em dash would show as a control character
      {"MainForm\tA\t\xD0\x81", "U+0401"},          // so would Ё
  };
  for (const auto& [source, reason] : cases) {
    // Every case gets a directory of its own, so no source is left over from the one before.
    testing::TempDir dir;
    fs::create_directories(dir.path() / "interface");
    // The temporary stream closes at the end of the statement, so the source is complete on disk
    // before the compiler reads it.
    std::ofstream(dir.path() / "interface" / "interface.tsv") << source << "\n";
    datac::DataSet set;
    datac::CompileContext context(dir.dir(), set);
    try {
      datac::CompileInterface(context);
      ADD_FAILURE() << "accepted: " << source;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
      // Besides the reason, the message has to name the source file, followed by a colon, so that
      // whoever edits the texts can find the place.
      EXPECT_NE(std::string(e.what()).find("interface.tsv:"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lexmira
