// SPDX-License-Identifier: GPL-3.0-or-later
// The document filters: web pages, Word and OpenDocument text, e-books. Each fixture goes
// through its plug-in with a stand-in translator; the tests check which passages become units
// (a sentence broken by a link or by bold stays one unit, each piece its own segment), that
// every piece's translation lands in its own place, that every byte outside the text is as it
// was, and that the result opens in the tools of its kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/token_engine.h"
#include "filters/filter_host.h"
#include "filters/filter_plugin.h"
#include "tests/engine/scripted_engine.h"
#include "tests/filters/document_files.h"
#include "tests/filters/plugin_driver.h"

namespace lexmira {
namespace {

using testing::PluginDriver;

constexpr char16_t kSep = kSegmentSeparator;
constexpr const char* kEpubCheck = "/usr/share/java/epubcheck.jar";

std::vector<std::u16string> Split(const std::u16string& unit) {
  std::vector<std::u16string> pieces;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = unit.find(kSep, at);
    pieces.push_back(unit.substr(at, end == std::u16string::npos ? end : end - at));
    if (end == std::u16string::npos) return pieces;
    at = end + 1;
  }
}

// Each piece in square brackets with a Cyrillic mark, so a test sees where every piece went,
// what was escaped, and which language the document now says it is in.
std::u16string MarkPieces(const std::u16string& unit) {
  std::u16string out;
  for (const std::u16string& piece : Split(unit)) {
    if (!out.empty()) out += kSep;
    out += u"[Б " + piece + u"]";
  }
  return out;
}

std::string Utf8(const std::u16string& text) { return WideToUtf8(text); }

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

void ExpectTool(const std::string& name) {
  ASSERT_TRUE(testing::HaveProgram(name)) << name << " is not installed (scripts/packages.txt)";
}

// The package's entries after a pass; entries named in changed are returned for the test to
// check, every other must be byte for byte the source's.
std::map<std::string, std::string> ChangedEntries(const testing::ZipEntries& source,
                                                  const std::string& translated,
                                                  const std::vector<std::string>& changed) {
  const std::map<std::string, std::string> out = testing::ReadZip(translated);
  EXPECT_EQ(out.size(), source.size());
  std::map<std::string, std::string> result;
  for (const auto& [name, content] : source) {
    const auto found = out.find(name);
    if (found == out.end()) {
      ADD_FAILURE() << name << " is missing";
      continue;
    }
    if (std::find(changed.begin(), changed.end(), name) != changed.end()) {
      result[name] = found->second;
    } else {
      EXPECT_EQ(found->second, content) << name << " changed";
    }
  }
  return result;
}

// The package through the plug-in, as the host hands it over.
struct PackagePass {
  std::vector<std::u16string> units;
  std::string package;
};
PackagePass RunPackage(const PluginDriver& driver, const std::string& bytes) {
  const PluginDriver::Pass pass = driver.Run(PackageToText(bytes), MarkPieces);
  const std::optional<std::string> package = TextToPackage(pass.document);
  EXPECT_TRUE(package.has_value());
  return {pass.units, package.value_or("")};
}

std::string LibreOfficeText(const std::string& path) {
  // A profile of its own, so that runs beside other LibreOffice users never wait for each other.
  const std::string profile = "file://" + testing::WriteTempFile("lo-profile", "") + "-dir";
  std::string text;
  const int status = testing::RunCommand(
      "soffice -env:UserInstallation=" + profile + " --headless --cat '" + path + "' 2>/dev/null",
      &text);
  EXPECT_EQ(status, 0);
  return text;
}

TEST(HtmlFilter, TextNodesInBatchesAttributesAndLanguageEverythingElseAsWritten) {
  const PluginDriver driver("libhtmlfilter.so");
  ASSERT_TRUE(driver.Complete());
  const PluginDriver::Pass pass = driver.Run(Utf8ToWide(testing::kPage), MarkPieces);
  const std::vector<std::u16string> expected = {
      u"Garden",
      u"The man reads" + std::u16string(1, kSep) + u"a good book" + kSep + u"in the garden.",
      u"Cats & dogs",
      u"sleep here.",
      u"A black cat",
      u"First",
      u"Water",
      u"|"};
  EXPECT_EQ(pass.units, expected);

  std::string page = testing::kPage;
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"lang=\"en\"", "lang=\"bg\""},
           {">Garden<", ">[Б Garden]<"},
           {"The man reads <a", "[Б The man reads] <a"},
           {">a good book<", ">[Б a good book]<"},
           {"</a> in the garden.", "</a> [Б in the garden.]"},
           {"Cats &amp; dogs<br>", "[Б Cats &amp; dogs]<br>"},
           {"sleep here. <img", "[Б sleep here.] <img"},
           {"alt=\"A black cat\"", "alt=\"[Б A black cat]\""},
           {"title='First'>Water", "title='[Б First]'>[Б Water]"},
           {"<li>|</li>", "<li>[Б |]</li>"}}) {
    page = Replace(page, from, to);
  }
  EXPECT_EQ(Utf8(pass.document), page);

  ExpectTool("xmllint");
  const std::string path = testing::WriteTempFile("page.html", Utf8(pass.document));
  std::string report;
  EXPECT_EQ(testing::RunCommand("xmllint --html --noout '" + path + "' 2>&1", &report), 0);
  EXPECT_EQ(report, "");
}

TEST(HtmlFilter, TranslationsAreEscapedAndAMismatchedOneLeavesItsPassage) {
  const PluginDriver driver("libhtmlfilter.so");
  const PluginDriver::Pass escaped =
      driver.Run(u"<p title=\"Hi\">Tom <b>and</b> Jerry</p>", [](const std::u16string& unit) {
        return unit == u"Hi" ? u"\"<&'>\""
                             : u"a < b" + std::u16string(1, kSep) + u"&" + kSep + u"c";
      });
  EXPECT_EQ(Utf8(escaped.document),
            "<p title=\"&quot;&lt;&amp;&#39;&gt;&quot;\">a &lt; b <b>&amp;</b> c</p>");

  // A translation that comes back with fewer pieces than went out cannot be placed.
  driver.Start(u"<p>Tom <b>and</b> Jerry</p>");
  ASSERT_TRUE(driver.Next().has_value());
  EXPECT_FALSE(driver.Set(u"one piece"));
  EXPECT_FALSE(driver.Next().has_value());
  EXPECT_EQ(driver.Done(), u"<p>Tom <b>and</b> Jerry</p>");
}

TEST(HtmlFilter, XhtmlIsReadAsXmlAndRefusedWhenMalformed) {
  const PluginDriver driver("libhtmlfilter.so");
  const std::u16string xhtml =
      u"<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
      u"<p>One<br/>two <![CDATA[x < y]]> three</p></body></html>";
  const PluginDriver::Pass pass = driver.Run(xhtml, MarkPieces);
  EXPECT_EQ(pass.units,
            (std::vector<std::u16string>{u"One", u"two" + std::u16string(1, kSep) + u"three"}));
  EXPECT_EQ(Utf8(pass.document),
            "<?xml version=\"1.0\"?>\n<html lang=\"bg\" xml:lang=\"bg\" "
            "xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>[Б One]<br/>[Б two] <![CDATA[x < y]]> "
            "[Б three]</p></body></html>");

  EXPECT_FALSE(driver.Start(u"<?xml version=\"1.0\"?>\n<html><body><p>Open</body></html>"));
  EXPECT_FALSE(driver.Next().has_value());
  char16_t* document = nullptr;
  EXPECT_EQ(driver.Entry().done(&document), kWFPFalse);
  EXPECT_EQ(document, nullptr);
}

TEST(HtmlFilter, PassagesHoldAtMostOneHundredPiecesAndProgressGrows) {
  const PluginDriver driver("libhtmlfilter.so");
  std::u16string page = u"<p>";
  for (int i = 0; i < 250; ++i) page += u"word<b>bold</b>";
  page += u"</p>";
  ASSERT_TRUE(driver.Start(page));
  std::vector<std::size_t> sizes;
  std::vector<int> progress;
  while (true) {
    progress.push_back(driver.Progress());
    const std::optional<std::u16string> unit = driver.Next();
    if (!unit) break;
    sizes.push_back(Split(*unit).size());
    driver.Set(*unit);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 100, 100, 100}));
  EXPECT_EQ(progress, (std::vector<int>{0, 17, 33, 50, 67, 83}));
  EXPECT_EQ(driver.Done(), page);
}

TEST(HtmlFilter, ALongPageInAnyDeclaredEncodingIsWalkedToItsEnd) {
  // Longer than anything the parser reads in one go; the page says it is code page 1251, but
  // the program hands it over already decoded.
  const PluginDriver driver("libhtmlfilter.so");
  std::u16string page = u"<html><head><meta charset=\"windows-1251\"></head><body>\n";
  std::u16string expected = page;
  constexpr int kParagraphs = 900;  // the driver's limit is 1000 units
  const std::u16string words = u"Котка café and a rather long sentence that goes on, ";
  for (int i = 0; i < kParagraphs; ++i) {
    page += u"<p>" + words + words + u"<b>bold</b> end.</p>\n";
    expected +=
        u"<p>[Б " + words + words.substr(0, words.size() - 1) + u"] <b>[Б bold]</b> [Б end.]</p>\n";
  }
  page += u"</body></html>\n";
  expected += u"</body></html>\n";
  const PluginDriver::Pass pass = driver.Run(page, MarkPieces);
  EXPECT_EQ(pass.units.size(), static_cast<std::size_t>(kParagraphs));
  const std::string want = Replace(Utf8(expected), "<html>", "<html lang=\"bg\">");
  const std::string got = Utf8(pass.document);
  const auto differ = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
  EXPECT_TRUE(differ.first == want.end() && differ.second == got.end())
      << "the page differs from byte " << (differ.first - want.begin()) << ": "
      << got.substr(static_cast<std::size_t>(differ.second - got.begin()), 80);
}

TEST(DocxFilter, RunsKeepTheirFormattingInBodyTableHeaderAndFootnote) {
  const PluginDriver driver("libdocxfilter.so");
  ASSERT_TRUE(driver.Complete());
  const testing::ZipEntries source = testing::WordDocument();
  const PackagePass pass = RunPackage(driver, testing::MakeZip(source));
  EXPECT_EQ(pass.units,
            (std::vector<std::u16string>{u"The man reads" + std::u16string(1, kSep) + u"a good" +
                                             kSep + u"book in the garden.",
                                         u"Water", u"Bread & milk", u"A note on the book.",
                                         u"The header" + std::u16string(1, kSep) + u"text"}));

  std::map<std::string, std::string> changed = ChangedEntries(
      source, pass.package, {"word/document.xml", "word/footnotes.xml", "word/header1.xml"});
  std::string document = source[3].second;
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {">The man reads <", ">[Б The man reads] <"},
           {"<w:t>a good</w:t>", "<w:t>[Б a good]</w:t>"},
           // Two runs of one formatting are one piece: the first takes it, the second empties.
           {"> book in </w:t>", "> [Б book in the garden.]</w:t>"},
           {"<w:t>the garden.</w:t>", "<w:t></w:t>"},
           {"<w:t>Water</w:t>", "<w:t>[Б Water]</w:t>"},
           {"<w:t>Bread &amp; milk</w:t>", "<w:t>[Б Bread &amp; milk]</w:t>"}}) {
    document = Replace(document, from, to);
  }
  EXPECT_EQ(changed["word/document.xml"], document);
  EXPECT_EQ(changed["word/footnotes.xml"],
            Replace(source[4].second, "> A note on the book.<", "> [Б A note on the book.]<"));
  // The joined piece ends in a space, which Word keeps only where the element says so.
  EXPECT_EQ(changed["word/header1.xml"],
            Replace(source[5].second,
                    "<w:t>The</w:t></w:r><w:r><w:t xml:space=\"preserve\"> header </w:t></w:r>"
                    "<w:r><w:rPr><w:i/></w:rPr><w:t>text</w:t>",
                    "<w:t xml:space=\"preserve\">[Б The header] </w:t></w:r><w:r>"
                    "<w:t xml:space=\"preserve\"></w:t></w:r><w:r><w:rPr><w:i/></w:rPr>"
                    "<w:t>[Б text]</w:t>"));

  ExpectTool("soffice");
  const std::string text = LibreOfficeText(testing::WriteTempFile("out.docx", pass.package));
  for (const char* piece :
       {"[Б The man reads] [Б a good] [Б book in the garden.]", "[Б Water]", "[Б Bread & milk]"}) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece << " in:\n" << text;
  }
}

TEST(OdtFilter, SpansTablesNotesAndHeadersEachInTheirPlace) {
  const PluginDriver driver("libodtfilter.so");
  ASSERT_TRUE(driver.Complete());
  const testing::ZipEntries source = testing::OpenDocumentText();
  const PackagePass pass = RunPackage(driver, testing::MakeZip(source));
  EXPECT_EQ(pass.units,
            (std::vector<std::u16string>{u"The garden", u"A note on the book.",
                                         u"The man reads" + std::u16string(1, kSep) + u"a good" +
                                             kSep + u"book" + kSep + u"in the" + kSep + u"garden.",
                                         u"Water", u"Bread & milk", u"The header"}));

  std::map<std::string, std::string> changed =
      ChangedEntries(source, pass.package, {"content.xml", "styles.xml"});
  std::string content = source[1].second;
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {">The garden<", ">[Б The garden]<"},
           {"<text:p>The man reads <", "<text:p>[Б The man reads] <"},
           {">a good<", ">[Б a good]<"},
           {"> book<text:note", "> [Б book]<text:note"},
           {"<text:p>A note on the book.</text:p>", "<text:p>[Б A note on the book.]</text:p>"},
           {"> in the<text:s/>garden.<", "> [Б in the]<text:s/>[Б garden.]<"},
           {"<text:p>Water</text:p>", "<text:p>[Б Water]</text:p>"},
           {">Bread &amp; milk</text:p>", ">[Б Bread &amp; milk]</text:p>"}}) {
    content = Replace(content, from, to);
  }
  EXPECT_EQ(changed["content.xml"], content);
  EXPECT_EQ(changed["styles.xml"], Replace(source[2].second, ">The header<", ">[Б The header]<"));
  // The note's number stays a number.
  EXPECT_NE(changed["content.xml"].find("<text:note-citation>1</text:note-citation>"),
            std::string::npos);

  ExpectTool("soffice");
  const std::string text = LibreOfficeText(testing::WriteTempFile("out.odt", pass.package));
  for (const char* piece : {"[Б The garden]", "[Б a good]", "[Б Water]", "[Б Bread & milk]"}) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece << " in:\n" << text;
  }
}

TEST(EpubFilter, BothChaptersAndTheContentsInReadingOrderLanguageSetThroughout) {
  const PluginDriver driver("libepubfilter.so");
  ASSERT_TRUE(driver.Complete());
  const testing::ZipEntries source = testing::TwoChapterBook();
  const PackagePass pass = RunPackage(driver, testing::MakeZip(source));
  EXPECT_EQ(
      pass.units,
      (std::vector<std::u16string>{
          u"The river", u"The river",
          u"The water is" + std::u16string(1, kSep) + u"very" + kSep + u"cold today.", u"The hill",
          u"The hill", u"We walk to the" + std::u16string(1, kSep) + u"old" + kSep + u"house.",
          u"Contents", u"The river", u"The hill", u"Two Walks", u"The river", u"The hill"}));

  std::map<std::string, std::string> changed =
      ChangedEntries(source, pass.package,
                     {"OEBPS/content.opf", "OEBPS/nav.xhtml", "OEBPS/text/chapter 1.xhtml",
                      "OEBPS/text/chapter2.xhtml", "OEBPS/toc.ncx"});
  EXPECT_EQ(changed["OEBPS/content.opf"],
            Replace(source[2].second, "<dc:language>en<", "<dc:language>bg<"));
  std::string first =
      Replace(source[4].second, "lang=\"en\" xml:lang=\"en\"", "lang=\"bg\" xml:lang=\"bg\"");
  first = Replace(first, "<title>The river<", "<title>[Б The river]<");
  first = Replace(first, "<h1>The river<", "<h1>[Б The river]<");
  first = Replace(first, "<p>The water is <em>very</em> cold today.</p>",
                  "<p>[Б The water is] <em>[Б very]</em> [Б cold today.]</p>");
  EXPECT_EQ(changed["OEBPS/text/chapter 1.xhtml"], first);
  EXPECT_NE(changed["OEBPS/text/chapter2.xhtml"].find(
                "<a href=\"chapter%201.xhtml\">[Б old]</a> [Б house.]"),
            std::string::npos);

  // Debian ships epubcheck as a Java archive; it is run through Java, as no jar handler may be
  // registered with the kernel.
  EXPECT_NE(changed["OEBPS/toc.ncx"].find("<docTitle><text>[Б Two Walks]</text></docTitle>"),
            std::string::npos);
  EXPECT_NE(changed["OEBPS/toc.ncx"].find("<content src=\"text/chapter%201.xhtml\"/>"),
            std::string::npos);

  ExpectTool("java");
  ASSERT_TRUE(std::filesystem::exists(kEpubCheck)) << kEpubCheck << " is not installed";
  const std::string path = testing::WriteTempFile("out.epub", pass.package);
  std::string report;
  EXPECT_EQ(
      testing::RunCommand(std::string("java -jar ") + kEpubCheck + " '" + path + "' 2>&1", &report),
      0)
      << report;
  EXPECT_NE(report.find("0 fatals / 0 errors"), std::string::npos) << report;
}

TEST(PackageFilters, RefuseWhatTheyCannotReadAndWriteNothing) {
  const std::string word = testing::MakeZip(testing::WordDocument());
  testing::ZipEntries badXml = testing::WordDocument();
  badXml[3].second = "<w:document><w:body><w:p></w:body>";
  testing::ZipEntries noBody = testing::WordDocument();
  noBody.erase(noBody.begin() + 3);
  struct Case {
    const char* filter;
    std::u16string document;
  };
  const std::vector<Case> cases = {
      {"libdocxfilter.so", PackageToText(word.substr(0, word.size() / 2))},  // cut short
      {"libdocxfilter.so", PackageToText(testing::MakeZip(badXml))},
      {"libdocxfilter.so", PackageToText(testing::MakeZip(noBody))},
      {"libdocxfilter.so", u"Plain text, not the file itself"},
      {"libodtfilter.so", PackageToText(word)},  // a Word document is no OpenDocument
      {"libepubfilter.so", PackageToText(testing::MakeZip(testing::OpenDocumentText()))},
  };
  for (const Case& c : cases) {
    const PluginDriver driver(c.filter);
    EXPECT_FALSE(driver.Start(c.document)) << c.filter;
    EXPECT_FALSE(driver.Next().has_value());
    char16_t* document = nullptr;
    EXPECT_EQ(driver.Entry().done(&document), kWFPFalse);
  }
}

// Through the host and the translation service: each unit goes as one batch, each segment's
// translation back to its own piece, and packages cross as bytes.
class DocumentHostTest : public ::testing::Test {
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

  testing::ScriptedEngine engine_;
  FilterHost host_;
};

TEST_F(DocumentHostTest, ThePieceOfEachSegmentGoesBackToItsOwnNode) {
  EXPECT_EQ(Utf8(Translate("page.htm", u"<p>The <a href=\"x\">red</a> car.</p>")),
            "<p>THE <a href=\"x\">RED</a> CAR.</p>");
  // The whole sentence went to the engine as one batch, not node by node.
  EXPECT_EQ(engine_.flushes, 1);

  const std::string out =
      Utf8(Translate("a.docx", PackageToText(testing::MakeZip(testing::WordDocument()))));
  const std::optional<std::string> package = TextToPackage(Utf8ToWide(out));
  ASSERT_TRUE(package.has_value());
  const std::map<std::string, std::string> entries = testing::ReadZip(*package);
  EXPECT_NE(entries.at("word/document.xml").find("<w:t>A GOOD</w:t>"), std::string::npos);
}

// As a user runs it: lexmira-cli with the installed data set takes the file itself and writes
// a package back, or, for a document it cannot read, says why and writes nothing.
TEST(DocumentFilesThroughTheCommandLine, PackagesGoInAndComeOutWholeOrNotAtAll) {
  const std::string cli = std::string(LEXMIRA_BIN_DIR) + "/lexmira-cli translate ";
  const std::string word = testing::MakeZip(testing::WordDocument());
  const std::string input = testing::WriteTempFile("letter.docx", word);
  const std::string output = testing::WriteTempFile("letter.bg.docx", "");
  std::filesystem::remove(output);
  ASSERT_EQ(testing::RunCommand(cli + "'" + input + "' -o '" + output + "' 2>&1"), 0);
  std::ifstream in(output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Whatever the data set knows of these words, the body comes back in Bulgarian letters with
  // its mark-up, and the parts without text as they were.
  std::map<std::string, std::string> changed =
      ChangedEntries(testing::WordDocument(), bytes,
                     {"word/document.xml", "word/footnotes.xml", "word/header1.xml"});
  EXPECT_NE(changed["word/document.xml"].find("\xD0"), std::string::npos);
  EXPECT_NE(changed["word/document.xml"].find("<w:rPr><w:b/></w:rPr><w:t>"), std::string::npos);

  const std::string damaged = testing::WriteTempFile("damaged.docx", word.substr(0, 200));
  const std::string nowhere = testing::WriteTempFile("nowhere.docx", "");
  std::filesystem::remove(nowhere);
  std::string report;
  EXPECT_EQ(testing::RunCommand(cli + "'" + damaged + "' -o '" + nowhere + "' 2>&1", &report), 1);
  EXPECT_NE(report.find("damaged ZIP package"), std::string::npos) << report;
  EXPECT_FALSE(std::filesystem::exists(nowhere));

  // A package whose name asks for no document filter is not taken for text.
  const std::string unnamed = testing::WriteTempFile("letter.zip", word);
  EXPECT_EQ(testing::RunCommand(cli + "'" + unnamed + "' -o '" + nowhere + "' 2>&1", &report), 1);
  EXPECT_NE(report.find("--filter docx, odt or epub"), std::string::npos) << report;
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
}  // namespace lexmira
