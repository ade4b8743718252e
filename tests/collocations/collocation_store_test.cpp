// SPDX-License-Identifier: GPL-3.0-or-later

#include "database/collocation_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "database/context_data.h"
#include "database/delimited_text.h"
#include "database/record_layout.h"
#include "lexicon_fixture.h"

namespace lexmira {
namespace {

using testing::Lexicon;

// Each row pairs a text with the exact fields it must split into, so both a lost field and an
// extra empty one fail. Blanks around a separator belong to it: "  a |\t b" gives two fields,
// while the blank in "look after" ends a field by itself.
TEST(DelimitedText, SplitsByTheRulesOfTheEntries) {
  using Fields = std::vector<std::string>;
  // The row with a NUL passes its length, 7, because a std::string made from the bare literal
  // would end at the NUL and the row would only test "a|b".
  const std::pair<std::string, Fields> cases[] = {
      {"a|b|c", {"a", "b", "c"}},
      {"  a |\t b", {"a", "b"}},
      {"a||b", {"a", "", "b"}},
      {"a|", {"a", ""}},  // a separator that ends the text adds an empty field
      {"a| ", {"a"}},     // one followed by blanks does not
      {"|", {"", ""}},
      {"look after|1", {"look", "after", "1"}},  // a blank ends an unquoted field
      {"\"look after\"|1", {"look after", "1"}},
      {"\"say \"\"hi\"\"\"|x", {"say \"hi\"", "x"}},
      {"\"a|b\"c|d", {"a|b", "c", "d"}},  // a field may follow a quoted one without a separator
      {"\"open", {"open"}},               // an unclosed quote runs to the end
      {"x\"y|z", {"x\"y", "z"}},          // a mark inside an unquoted field is plain
      {std::string("a|b\0c|d", 7), {"a", "b"}},  // a NUL ends the text
      {"", {}},
      {" \x01 ", {}},
  };
  for (const auto& [text, fields] : cases) EXPECT_EQ(SplitDelimited(text, '|'), fields) << text;
}

TEST(DelimitedText, IntegerLists) {
  // A blank parts numbers as a semicolon does, so "1 2" holds two values. The last row takes both
  // ends of the 32-bit range.
  const std::pair<std::string, WordArray> lists[] = {
      {"12;345", {12, 345}},
      {"", {}},
      {" 1 ; -2 ;+3", {1, -2, 3}},
      {"1 2", {1, 2}},
      {"-2147483648;2147483647", {INT32_MIN, INT32_MAX}},
  };
  for (const auto& [text, values] : lists) EXPECT_EQ(ParseIntegerList(text), values) << text;
  // An empty list is valid but an empty item is not, so "12;" and "1;;2" throw. 2147483648 is one
  // above INT32_MAX and must throw instead of wrapping to a negative id.
  for (const char* bad : {"12;", "1;;2", "a", "1;x", "2147483648", "-", "0x10", "1.5"}) {
    EXPECT_THROW(ParseIntegerList(bad), Error) << bad;
  }
}

TEST(DelimitedText, QuotingGivesTheTextBack) {
  for (const std::string text :
       {"house", "look after", "\"Quoted\" thing", "", " lead", "a|b", "x\"y"}) {
    // The added "|x" shows that the quoted text ends where it should. It also keeps the empty text
    // visible: "" alone splits into no fields, while "|x" splits into an empty field and "x".
    const std::vector<std::string> fields = SplitDelimited(QuoteDelimited(text, '|') + "|x", '|');
    EXPECT_EQ(fields, (std::vector<std::string>{text, "x"})) << text;
  }
}

TEST(CollocationRecords, LayoutsMatchTheFileRecords) {
  // The width summed from a record's layout must equal its kSize, since offsets into the files are
  // counted in whole records. A field added to one and not the other would shift each record after
  // the first.
  EXPECT_EQ(LayoutWidth<CollocationHeader>(), CollocationHeader::kSize);
  EXPECT_EQ(LayoutWidth<CollocationTemplate>(), CollocationTemplate::kSize);
  EXPECT_EQ(LayoutWidth<RelationRecord>(), RelationRecord::kSize);
  EXPECT_EQ(LayoutWidth<RelationKind>(), RelationKind::kSize);
  EXPECT_EQ(LayoutWidth<ContextHead>(), ContextHead::kSize);
  EXPECT_EQ(LayoutWidth<ContextPair>(), ContextPair::kSize);

  CollocationHeader h;
  h.textOffset = 1;
  h.id = 2;
  h.language = 3;
  h.glid = 4;
  h.kind = -5;
  h.primary = 1;
  h.templateIndex = 6;
  h.weight = 0.5;
  h.pairWeight = -2;
  h.contextId = 7;
  std::string bytes;
  WriteRecord(bytes, h);
  ASSERT_EQ(bytes.size(), 38u);
  // Offset 9 is not a multiple of four, so the record is packed and cannot be copied from a padded
  // struct in one piece. The least significant byte comes first, and the length 4 keeps the NULs
  // of the literal.
  EXPECT_EQ(bytes.substr(9, 4), std::string("\x04\0\0\0", 4));  // glid at offset 9
  // -5 in 16 bits is 0xFFFB, written low byte first as FB FF. Reading it back as unsigned would
  // give 65531, which the check of back.kind below would catch.
  EXPECT_EQ(bytes.substr(13, 2), "\xFB\xFF");                   // kind at 13, signed
  const auto back = ReadRecord<CollocationHeader>(bytes.data(), bytes.size());
  EXPECT_EQ(back.kind, -5);
  EXPECT_EQ(back.templateIndex, 6);
  EXPECT_EQ(back.pairWeight, -2);
  EXPECT_EQ(back.contextId, 7);
}

TEST(CollocationHomeSlots, FormulasOfTheThreeTables) {
  // The expected slots are worked out by hand as remainders modulo 1,048,576: the id itself, glid
  // * 63, and first word * 127 with 31 added when there are more words. The compiler places
  // entries by these functions and lookups start from them, so a changed formula makes data sets
  // already written unsearchable.
  EXPECT_EQ(CollocationIdHome(5), 5u);
  EXPECT_EQ(CollocationIdHome(5 + 1'048'576), 5u);
  EXPECT_EQ(CollocationGlidHome(7), 441u);
  EXPECT_EQ(CollocationGlidHome(7 + 1'048'576), 441u);
  // 2,000,000,000 * 63 is 126,000,000,000. Taking away 120,162 * 1,048,576 leaves 1,010,688.
  EXPECT_EQ(CollocationGlidHome(2'000'000'000), 1'010'688u);  // the product needs 64 bits
  EXPECT_EQ(CollocationWordsHome(12, false), 1524u);
  EXPECT_EQ(CollocationWordsHome(12, true), 1555u);
  // 16,909,319 * 127 + 31 is 2,147,483,544, just within a signed 32-bit number. The next id gives
  // 2,147,483,671, which is 2^31 + 23 and so lands on slot 23; a product that wrapped to a
  // negative number could give a slot outside the table.
  EXPECT_EQ(CollocationWordsHome(16'909'319, true), 1'048'472u);  // the largest signed product
  EXPECT_EQ(CollocationWordsHome(16'909'320, true), 23u);         // beyond it, still in the table
  EXPECT_EQ(WordIdKey({12, 345}), "12;345");
  EXPECT_EQ(WordIdKey({}), "");
}

TEST(CollocationStore, FetchesEntriesWithEveryField) {
  Lexicon lexicon;
  const Collocation house = lexicon.Fetch("house_en");
  EXPECT_EQ(house.text, u"house");
  EXPECT_EQ(house.wordIds, (WordArray{12}));
  EXPECT_EQ(house.attributes, (WordArray{11}));
  // One empty list for the one word, which is not the same as no lists. After a complete read the
  // per-word lists run parallel to wordIds.
  EXPECT_EQ(house.wordAttributes, (std::vector<WordArray>{{}}));
  EXPECT_EQ(house.agreementTypes, (std::vector<WordArray>{{}}));
  EXPECT_EQ(house.id, lexicon.Id("house_en"));
  EXPECT_EQ(house.kind, 1);
  EXPECT_EQ(house.language, 1);
  // -1 stands for no template; 0 is a real index, as red_house shows below.
  // ApplyCollocationTemplate accepts -1 and changes nothing.
  EXPECT_EQ(house.templateIndex, -1);
  EXPECT_EQ(house.glid, lexicon.Concept("building"));
  // The value contains the separator of the entry format, so it comes back whole only if the field
  // was quoted when the entry was written.
  EXPECT_EQ(house.textSet, u"|of|for||");
  EXPECT_EQ(house.translations, "");
  EXPECT_EQ(house.weight, 1.5);
  EXPECT_EQ(house.pairWeight, 0.25);
  EXPECT_EQ(house.contextId, house.id);
  EXPECT_EQ(house.semObject, -1);
  EXPECT_EQ(house.poolTag, -1);
  EXPECT_EQ(Collocations().Header(FindCollocationHeader(house.id)).primary, 1);

  const Collocation kashta = lexicon.Fetch("kashta");
  EXPECT_EQ(kashta.text, u"къща");
  EXPECT_EQ(kashta.language, 2);
  EXPECT_EQ(kashta.attributes, (WordArray{9, 11}));
  EXPECT_EQ(kashta.glid, house.glid);
  EXPECT_EQ(kashta.translations, std::to_string(house.id));

  // Per-word values sorted ascending; fewer lists than words padded with empty ones.
  const Collocation red = lexicon.Fetch("red_house");
  EXPECT_EQ(red.text, u"червената къща");
  EXPECT_EQ(red.wordIds, (WordArray{101, 100}));
  EXPECT_EQ(red.wordAttributes, (std::vector<WordArray>{{8, 11, 21}, {9}}));
  EXPECT_EQ(red.agreementTypes, (std::vector<WordArray>{{}, {}}));
  EXPECT_EQ(red.templateIndex, 0);
  EXPECT_EQ(red.glid, 0);
  // Translations stay a text of ids joined by semicolons, in the order checked here, and are not
  // parsed into numbers by the fetch.
  EXPECT_EQ(red.translations,
            std::to_string(house.id) + ";" + std::to_string(lexicon.Id("house_party")));
  EXPECT_EQ(Collocations().Header(FindCollocationHeader(red.id)).primary, 0);

  const Collocation party = lexicon.Fetch("house_party");
  EXPECT_EQ(party.wordAttributes, (std::vector<WordArray>{{11}, {12, 21}}));
  EXPECT_EQ(party.agreementTypes, (std::vector<WordArray>{{}, {3}}));

  // Texts with blanks and marks are quoted in the entry and read back as written.
  EXPECT_EQ(lexicon.Fetch("look_after").text, u"look after");
  EXPECT_EQ(lexicon.Fetch("look_after").wordIds, (WordArray{40, 41}));
  EXPECT_EQ(lexicon.Fetch("quoted").text, u"\"Quoted\" thing");
  EXPECT_TRUE(lexicon.Fetch("quoted").wordIds.empty());
  EXPECT_EQ(lexicon.Fetch("bank_noun").wordIds, (WordArray{70}));
}

TEST(CollocationStore, AnAbsentIdOnlySetsTheWeight) {
  Lexicon lexicon;
  Collocation c;
  c.text = u"kept";
  c.id = 77;
  // The record keeps whatever it held before, so a caller that reuses one must test the weight.
  // The id and text would still look like a valid entry.
  FetchCollocation(999'999, c);
  EXPECT_EQ(c.weight, kMissingCollocationWeight);
  EXPECT_EQ(c.text, u"kept");
  EXPECT_EQ(c.id, 77);
  EXPECT_EQ(FindCollocationHeader(-5), -1);
  EXPECT_EQ(FindCollocationHeader(999'999), -1);
}

TEST(CollocationStore, CollidingIdsAndGlidsAreEachFound) {
  Lexicon lexicon;
  const std::int32_t low = lexicon.Id("low"), high = lexicon.Id("high");
  ASSERT_EQ(low, 5);
  // Both ids have home slot 5, so one of them must lie elsewhere in the table. A lookup has to
  // compare the id in the header and cannot trust the slot alone.
  ASSERT_EQ(high, 5 + 1'048'576);
  EXPECT_EQ(Collocations().Header(FindCollocationHeader(low)).id, low);
  EXPECT_EQ(Collocations().Header(FindCollocationHeader(high)).id, high);
  EXPECT_EQ(lexicon.Fetch("high").text, u"high");

  auto byGlid = [](std::int32_t glid) {
    std::vector<std::int32_t> ids;
    ForEachByGlid(glid, [&](std::int32_t k) { ids.push_back(Collocations().Header(k).id); });
    return ids;
  };
  // Makes sure the fixture really has two meanings with one home slot. Without that collision the
  // next two checks would pass even if the walk returned its neighbours' entries.
  ASSERT_EQ(CollocationGlidHome(lexicon.Concept("low_meaning")),
            CollocationGlidHome(lexicon.Concept("high_meaning")));
  EXPECT_EQ(byGlid(lexicon.Concept("low_meaning")), (std::vector<std::int32_t>{low}));
  EXPECT_EQ(byGlid(lexicon.Concept("high_meaning")), (std::vector<std::int32_t>{high}));
  // By meaning: an entry and its translation share the glid.
  EXPECT_EQ(byGlid(lexicon.Concept("building")),
            (std::vector<std::int32_t>{lexicon.Id("house_en"), lexicon.Id("kashta")}));
  // Zero means no meaning: red_house has glid 0, yet a search for 0 must not gather such entries
  // as if they were synonyms.
  EXPECT_TRUE(byGlid(0).empty());
  EXPECT_TRUE(byGlid(-3).empty());
}

TEST(CollocationStore, LocatingByWordsIsASubstringTest) {
  Lexicon lexicon;
  // LocateByWords returns a slot of the word table, not a header number, so the slot has to be
  // looked up before Header can be called. ForEachByWords hands over header numbers directly.
  auto headerAt = [](std::int32_t slot) {
    return Collocations().ByWordsSlots()[static_cast<std::size_t>(slot)];
  };
  auto idsFor = [](const std::string& key) {
    std::vector<std::int32_t> ids;
    ForEachByWords(key, [&](std::int32_t k) { ids.push_back(Collocations().Header(k).id); });
    return ids;
  };
  // "house party" (12;345) comes first in the cluster of keys starting with 12 and contains 12;3.
  const std::int32_t slot = LocateByWords("12;3");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(Collocations().Header(headerAt(slot)).id, lexicon.Id("house_party"));
  EXPECT_EQ(idsFor("12;3"), (std::vector<std::int32_t>{lexicon.Id("house_arrest")}));
  EXPECT_EQ(idsFor("12;345"), (std::vector<std::int32_t>{lexicon.Id("house_party")}));
  // A trailing ";" asks whether some entry begins with these words; nothing equals it.
  EXPECT_GE(LocateByWords("12;"), 0);
  EXPECT_TRUE(idsFor("12;").empty());
  // A single word and a longer phrase start from different home slots, 1524 and 1555 for word 12,
  // so "12" finds the one-word entry and none of the phrases.
  EXPECT_EQ(idsFor("12"), (std::vector<std::int32_t>{lexicon.Id("house_en")}));
  EXPECT_EQ(idsFor("101;100"), (std::vector<std::int32_t>{lexicon.Id("red_house")}));
  EXPECT_EQ(idsFor("201;202;203;204;205;206;207;208;209;210;211;212"),
            (std::vector<std::int32_t>{lexicon.Id("twelve")}));
  // Empty and malformed keys are answered with -1 and do not throw. "345;12" shows that word order
  // counts, and "41" that an entry cannot be located by its second word, since the slot comes from
  // the first.
  for (const char* key : {"", ";", "-1;2", "x;2", "999", "345;12", "41"}) {
    EXPECT_EQ(LocateByWords(key), -1) << key;
    EXPECT_TRUE(idsFor(key).empty()) << key;
  }
}

TEST(CollocationStore, TemplatesCompleteTheAgreementOfTheFirstTenWords) {
  Lexicon lexicon;
  ASSERT_EQ(Collocations().TemplateCount(), 2);
  Collocation red = lexicon.Fetch("red_house");
  ApplyCollocationTemplate(red, red.templateIndex);
  EXPECT_EQ(red.agreementTypes, (std::vector<WordArray>{{2, 3, 4}, {}}));
  ApplyCollocationTemplate(red, red.templateIndex);  // groups already present are not repeated
  EXPECT_EQ(red.agreementTypes, (std::vector<WordArray>{{2, 3, 4}, {}}));
  red.agreementTypes.clear();  // an element is made only for a word the template gives groups
  // The result has one element for an entry of two words. Code that walks the words must therefore
  // allow agreementTypes to be shorter than wordIds.
  ApplyCollocationTemplate(red, 0);
  EXPECT_EQ(red.agreementTypes, (std::vector<WordArray>{{2, 3, 4}}));

  Collocation twelve = lexicon.Fetch("twelve");
  ASSERT_EQ(twelve.wordIds.size(), 12u);
  ApplyCollocationTemplate(twelve, twelve.templateIndex);
  // Words eleven and twelve keep empty lists because a template has places for ten words only.
  const std::vector<WordArray> expected = {{2, 3}, {2, 3}, {3}, {3}, {3}, {3},
                                           {3},    {3},    {3}, {3}, {},  {}};
  EXPECT_EQ(twelve.agreementTypes, expected);

  Collocation house = lexicon.Fetch("house_en");
  // With two templates, 2 is the first index past the end. An index out of range leaves the entry
  // as it was.
  for (std::int32_t t : {-1, 2, 1000}) {
    ApplyCollocationTemplate(house, t);
    EXPECT_EQ(house.agreementTypes, (std::vector<WordArray>{{}})) << t;
  }
}

// Stores the compiler would never write, built record by record with the shared layouts.
class HandBuiltStore {
 public:
  // Adds an entry; its word ids (if any) decide its place in the word-id table.
  void Add(std::int32_t id, const std::string& entry, const WordArray& wordIds = {}) {
    CollocationHeader h;
    // The offset is taken before the entry is appended, so it points at the entry's first byte.
    // The NUL pushed after the entry is what ends it for the reader.
    h.textOffset = static_cast<std::int32_t>(texts_.size());
    h.id = id;
    h.language = 1;
    h.weight = 1;
    texts_ += entry;
    texts_.push_back('\0');
    // The number of headers written so far is the number of the new one, so this must come before
    // WriteRecord. The slots hold this number, not the id.
    const auto k = static_cast<std::int32_t>(headers_.size() / CollocationHeader::kSize);
    WriteRecord(headers_, h);
    datac::PlaceInSlots(byId_, CollocationIdHome(id), k);
    if (!wordIds.empty())
      datac::PlaceInSlots(byWords_, CollocationWordsHome(wordIds[0], wordIds.size() > 1), k);
  }
  // Writes the files and then loads them into the store that Collocations() returns, replacing
  // what an earlier test loaded. Entries must all be added before this call.
  void Load(const testing::TempDir& dir, std::string templates = {}) {
    datac::DataSet set;
    set.SetContent("data/cols.HDR", headers_);
    set.SetContent("data/cols.DAT", texts_);
    set.SetSlots("data/colsBYID.HSH", byId_);
    set.SetSlots("data/colsWRDID.HSH", byWords_);
    set.SetContent("DATA/COLTEMPS.DAT", std::move(templates));
    set.Write(dir.dir());
    LoadCollocations(dir.dir() + "data/cols");
    LoadCollocationTemplates(dir.dir());
  }

 private:
  std::string headers_, texts_;
  // An empty slot is -1 because 0 is the number of the first header. A table filled with zeros
  // would make each slot point at that entry.
  std::vector<std::int32_t> byId_ = std::vector<std::int32_t>(kCollocationSlots, -1);
  std::vector<std::int32_t> byWords_ = std::vector<std::int32_t>(kCollocationSlots, -1);
};

TEST(CollocationStoreReader, KeepsTheQuirksOfTheEntryFormat) {
  testing::TempDir dir;
  HandBuiltStore store;
  // The fields become "look", "after", "1;2" and so on, so "after" stands where the word ids
  // belong. It is not an integer list, and the reading stops with only the text set.
  store.Add(1, "look after|1;2|3|||");  // the unquoted space shifts every later field
  store.Add(2, "word|7|1;2|x");         // field 4 missing: the reading stops there
  store.Add(3, "a|5|1|t|1;x#2|3|9");    // an item that is not an integer stops it too
  // At 190 letters the entry lies between the two limits the compiler enforces, 128 to be found by
  // words and 256 to be read. The next entry passes both.
  const std::string longText(190, 'x');
  store.Add(4, longText + "|9;8|||||", {9, 8});          // readable, but beyond the locating window
  store.Add(5, std::string(300, 'y') + "|6|||||", {6});  // no NUL within 256: reads as empty
  store.Add(6, "short|9;8|||||", {9, 8});
  store.Load(dir);

  Collocation c;
  FetchCollocation(1, c);
  EXPECT_EQ(c.text, u"look");
  EXPECT_TRUE(c.wordIds.empty());
  // The id comes from the header, so it is right even when the text of the entry cannot be read to
  // its end.
  EXPECT_EQ(c.id, 1);

  FetchCollocation(2, c);
  EXPECT_EQ(c.text, u"word");
  EXPECT_EQ(c.wordIds, (WordArray{7}));
  // Fields read before the failure keep their values, and the failure itself raises no error. A
  // caller gets a partly filled record.
  EXPECT_EQ(c.attributes, (WordArray{1, 2}));
  EXPECT_TRUE(c.wordAttributes.empty());  // no padding after a failed read
  EXPECT_EQ(c.textSet, u"");

  FetchCollocation(4, c);
  EXPECT_EQ(c.text.size(), 190u);
  EXPECT_EQ(c.wordIds, (WordArray{9, 8}));
  FetchCollocation(3, c);  // a reused record keeps nothing of the previous entry
  EXPECT_EQ(c.text, u"a");
  EXPECT_EQ(c.wordIds, (WordArray{5}));
  EXPECT_EQ(c.attributes, (WordArray{1}));
  // The 1 before the bad item is dropped with it, and the agreement 3 and translation 9 that
  // follow are never reached.
  EXPECT_TRUE(c.wordAttributes.empty());
  EXPECT_TRUE(c.agreementTypes.empty());
  EXPECT_EQ(c.translations, "");

  FetchCollocation(5, c);
  EXPECT_EQ(c.id, 5);
  EXPECT_EQ(c.text, u"");
  EXPECT_TRUE(c.wordIds.empty());

  // The long entry is skipped by the locating walk; the short one with the same words is found.
  std::vector<std::int32_t> found;
  // Entries 4 and 6 have the same words and so the same home slot, 9 * 127 + 31 = 1174. The walk
  // must step past an entry it cannot match instead of ending there.
  ForEachByWords("9;8", [&](std::int32_t k) { found.push_back(Collocations().Header(k).id); });
  EXPECT_EQ(found, (std::vector<std::int32_t>{6}));
  // Entry 5 does have a slot for word 6, but its text reads as empty, so there are no word ids to
  // compare with the key.
  EXPECT_EQ(LocateByWords("6"), -1);
}

TEST(CollocationStoreReader, InactiveAndDamagedTemplates) {
  testing::TempDir dir;
  HandBuiltStore store;
  store.Add(1, "pair|1;2|||||", {1, 2});
  CollocationTemplate inactive;
  inactive.active = 0;
  inactive.agreement[0] = "3";
  CollocationTemplate damaged;
  damaged.active = 1;
  damaged.agreement[0] = "3;x";
  damaged.agreement[1] = "-1;4";  // each group kept as an unsigned 16-bit number
  std::string templates;
  WriteRecord(templates, inactive);
  WriteRecord(templates, damaged);
  templates += "partial";  // a trailing partial record is ignored
  store.Load(dir, templates);
  ASSERT_EQ(Collocations().TemplateCount(), 2);

  Collocation c;
  FetchCollocation(1, c);
  ApplyCollocationTemplate(c, 0);
  // Template 0 would give the first word group 3, but its active flag is 0, so nothing is added.
  EXPECT_EQ(c.agreementTypes, (std::vector<WordArray>{{}, {}}));
  ApplyCollocationTemplate(c, 1);
  // The bad item costs the first word its whole list, even the valid 3, but the second word still
  // gets its groups. -1 becomes 65536 - 1 = 65535.
  EXPECT_EQ(c.agreementTypes, (std::vector<WordArray>{{}, {65535, 4}}));
}

TEST(CollocationStoreReader, MissingFilesAndEmptyStores) {
  testing::TempDir dir;
  // EXPECT_THROW would not show the message, so the exception is caught by hand and the load that
  // returns is reported as a failure.
  try {
    LoadCollocations(dir.dir() + "data/cols");
    ADD_FAILURE() << "loaded a store that is not there";
  } catch (const Error& e) {
    // rfind with position 0 can only match at the start, so this tests for the prefix without
    // searching the rest.
    EXPECT_EQ(std::string(e.what()).rfind("LoadCollocations:File not found: ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("cols.HDR"), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadCollocationTemplates(dir.dir()), Error);

  // A data set without collocations loads as an empty store.
  datac::DataSet set;
  // Even an empty data set writes the files the loaders ask for. The same two loads that threw
  // above now succeed from the same directory.
  set.Write(dir.dir());
  LoadCollocations(dir.dir() + "data/cols");
  LoadCollocationTemplates(dir.dir());
  EXPECT_EQ(Collocations().HeaderCount(), 0);
  EXPECT_EQ(FindCollocationHeader(1), -1);
  EXPECT_EQ(LocateByWords("1"), -1);
  Collocation c;
  FetchCollocation(1, c);
  EXPECT_EQ(c.weight, kMissingCollocationWeight);
}

// One source line compiled after the fixture's attributes; the error it must raise.
struct Refusal {
  // One or more lines of collocations.tsv, with tabs between the fields. Refusals about duplicates
  // need two lines, joined by a line break.
  std::string source;
  // A part of the message that is particular to the case, so that a line refused for some other
  // reason does not pass.
  std::string expected;
};

TEST(CompileCollocations, RefusesWhatTheStoreCouldNotServe) {
  // 300 letters without a word break the reading limit of 256. The second case has only 120
  // letters but names a word, and is still refused under the limit of 128, so that limit counts
  // more than the text.
  const std::string longText(300, 'a');
  const Refusal cases[] = {
      {"col\tx\ten\tnoun\t-\t-\t1\t0\ttext=" + longText, "must stay below 256"},
      {"col\tx\ten\tnoun\thouse\t-\t1\t0\ttext=" + std::string(120, 'a'),
       "must stay below 128 to be found"},
      {"col\tx\ten\tnoun\thouse\t-\t1\t0\ttext=a|b", "must not contain \"|\""},
      {"col\tx\ten\tnoun\t-\t-\t1\t0", "needs text="},
      {"col\tx\ten\tnoun\tcastle\t-\t1\t0", "unknown word \"castle\""},
      {"col\tx\ten\tnoun\tbank\t-\t1\t0", "\"bank\" names 2 words; write it as form:category"},
      {"col\tx\ten\tnoun\tbank:adj\t-\t1\t0", "no word \"bank\" of category adj"},
      {"col\tx\ten\tnoun\thouse\t-\t1\t0\ttemplate=none", "unknown template \"none\""},
      {"col\tx\ten\tnoun\thouse\t-\t1\t0\ncol\tx\ten\tnoun\thouse\t-\t1\t0",
       "\"x\" is defined twice"},
      {"col\tx\ten\tnoun\thouse\t-\t1\t0\tid=4\ncol\ty\ten\tnoun\thouse\t-\t1\t0\tid=4",
       "id 4 is used twice"},
      {"col\tx\ten\tsg\thouse\t-\t1\t0", "kind \"sg\" is not a category"},
      {"col\tx\tfr\tnoun\thouse\t-\t1\t0", "language"},
      {"col\tx\ten\tnoun\thouse\t-\theavy\t0", "weight: not a number"},
      {"col\tx\ten\tnoun\thouse\t-\t1\t0\twattrs=sg/pl", "2 lists for 1 words"},
      {"col\tx\ten\tnoun\thouse\t-\t1\t0\tagree=colour", "unknown attribute group \"colour\""},
      {"col\tx\ten\tnoun\thouse\t-\t1\t0\ttr=nothing", "unknown collocation \"nothing\""},
      {"col\tx\ten\tnoun\thouse\t-\t1\t0\tcolour=red", "unknown option \"colour=red\""},
      {"col\tx\ten\tnoun\thouse\t-\t1\t0\ttexts=日本", "not representable in code page 1251"},
      {"concept\ta\t5\nconcept\ta\t6", "already has the number 5"},
      {"concept\ta\t5\nconcept\tb\t5", "already \"a\""},
      {"concept\ta\t1000000000", "outside 1..999999999"},
      {"template\tt\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-", "at most 10 words"},
      {"word\thouse", "unknown record kind \"word\""},
  };
  for (const Refusal& c : cases) {
    // A new directory for each case keeps the source of one from reaching the next.
    testing::TempDir dir;
    for (const char* name : {"attributes.tsv", "words.tsv"}) {
      std::filesystem::copy_file(std::string(LEXMIRA_TEST_DATA_DIR) + "/lexicon/" + name,
                                 dir.path() / name);
    }
    // The unnamed stream is closed at the end of this statement, so the whole file is on disk
    // before the compiler opens it.
    std::ofstream(dir.path() / "collocations.tsv") << c.source << "\n";
    datac::DataSet set;
    try {
      testing::CompileLexicon(dir.dir(), set);
      // Not fatal, so the remaining cases still run. Only SourceError is caught below; another
      // exception type leaves the loop and fails the test.
      ADD_FAILURE() << "accepted:\n" << c.source;
    } catch (const datac::SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      // The message must also name the source file, which tells whoever edits the lexicon where to
      // look.
      EXPECT_NE(std::string(e.what()).find("collocations.tsv:"), std::string::npos) << e.what();
    }
  }
}

TEST(CompileCollocations, ABareDataSetHasEmptyStores) {
  testing::TempDir dir;
  std::filesystem::copy_file(std::string(LEXMIRA_TEST_DATA_DIR) + "/lexicon/attributes.tsv",
                             dir.path() / "attributes.tsv");
  datac::DataSet set;
  const datac::CollocationNames names = testing::CompileLexicon(dir.dir(), set);
  EXPECT_TRUE(names.contextIds.empty());
  set.Write(dir.dir());
  LoadCollocations(dir.dir() + "data/cols");
  EXPECT_EQ(Collocations().HeaderCount(), 0);
  // Gathering all slots into a set leaves one member only if they are all equal, so this checks
  // the whole table for empty slots at once.
  EXPECT_EQ(
      std::set<std::int32_t>(Collocations().ByIdSlots().begin(), Collocations().ByIdSlots().end()),
      std::set<std::int32_t>{-1});
}

}  // namespace
}  // namespace lexmira
