// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "database/data_dir.h"
#include "database/data_file.h"
#include "database/masked_gzip.h"
#include "database/masked_gzip_format.h"
#include "base/error.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/container_writer.h"
#include "tools/datac/data_set.h"

namespace lexmira {
namespace {

using datac::GzipOptions;

// Checks how compiled data files are packed and read back, from the byte mask and the gzip stream
// up to the length and slot framing and a whole data set. Most tests build a file with the
// writer's functions, sometimes damage it, put it on disk with this helper and read it with the
// runtime's readers. Damage must be made before masking when it is meant for a certain gzip field.
// A reader given a ReadReport describes a bad stream there and returns what it could read; the
// framed readers throw when no report is passed.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

GzipOptions Members(int n) {
  GzipOptions o;
  o.members = n;
  return o;
}

// Repeatable text: the seed is fixed and std::mt19937 yields the same numbers on every platform.
// The 14 characters include a line feed and two bytes above 0x7F, which would expose text-mode or
// sign mistakes.
std::string SampleText(std::size_t size) {
  std::mt19937 rng(7);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>("abcdefghij \xE0\xE1\n"[rng() % 14]);
  return s;
}

TEST(MaskedGzip, MaskDependsOnTheOffsetOnly) {
  // Masking twice restores the input, so the same function serves for writing and reading.
  EXPECT_EQ(datac::MaskBytes(datac::MaskBytes("some bytes")), "some bytes");
  // Not a constant mask: two equal bytes at different offsets are stored differently somewhere.
  const std::string masked = datac::MaskBytes(std::string(64, 'x'));
  // Finding no differing byte would mean that all 64 were masked alike.
  EXPECT_NE(masked.find_first_not_of(masked[0]), std::string::npos);
}

TEST(MaskedGzip, RoundTripsMembersAndEveryHeaderField) {
  testing::TempDir tmp;
  const std::string data = SampleText(100'000);  // several read blocks
  // Sets every optional part of a gzip header at once, so the reader has to step over each of them
  // to find the compressed data, in three members.
  GzipOptions all;
  all.members = 3;
  all.fileName = "words.txt";
  all.comment = "a comment";
  all.extra = "XY";
  all.headerCrc = true;
  const GzipOptions variants[] = {GzipOptions{}, Members(2), all};
  for (const GzipOptions& o : variants) {
    WriteBytes(tmp.path() / "f.dat", datac::MaskedGzip(data, o));
    ReadReport report;
    // Members are joined without a seam: the result is the same text whether it was stored in one,
    // two or three.
    EXPECT_EQ(ReadMaskedGzipStream((tmp.path() / "f.dat").string(), &report), data) << o.members;
    EXPECT_TRUE(report.complete) << report.problem;
  }
}

TEST(MaskedGzip, NonGzipContentIsItsUnmaskedBytes) {
  testing::TempDir tmp;
  // There is no gzip header after unmasking, so the bytes pass through as they are; they still
  // have to be masked on disk.
  WriteBytes(tmp.path() / "f.dat", datac::MaskBytes("plain text, not gzip"));
  EXPECT_EQ(ReadMaskedGzipStream((tmp.path() / "f.dat").string()), "plain text, not gzip");
  WriteBytes(tmp.path() / "empty.dat", "");
  EXPECT_EQ(ReadMaskedGzipStream((tmp.path() / "empty.dat").string()), "");
}

TEST(MaskedGzip, CorruptCrcIsADataError) {
  testing::TempDir tmp;
  std::string gz = datac::Gzip("payload that will fail its check");
  // A gzip member ends with four bytes of CRC and four of length, so the CRC starts eight bytes
  // from the end.
  gz[gz.size() - 8] = static_cast<char>(gz[gz.size() - 8] ^ 0x01);  // first byte of the CRC
  WriteBytes(tmp.path() / "f.dat", datac::MaskBytes(gz));
  auto reader = MaskedGzipFile::Open((tmp.path() / "f.dat").string());
  ASSERT_TRUE(reader);
  char buf[256];
  // The 32 payload bytes fit the buffer, so the first call already reaches the trailer and fails
  // instead of handing out unverified data.
  EXPECT_LT(reader->Read(buf, sizeof buf), 0);
  EXPECT_LT(reader->Read(buf, sizeof buf), 0);  // a failed reader stays failed
  EXPECT_EQ(reader->ErrorText(), "CRC mismatch");
}

TEST(MaskedGzip, ReservedFlagBitsAreRejected) {
  testing::TempDir tmp;
  std::string gz = datac::Gzip("x");
  // Byte 3 of a gzip header holds the flags, and 0x20 is one of the bits the format reserves.
  gz[3] = static_cast<char>(0x20);
  WriteBytes(tmp.path() / "f.dat", datac::MaskBytes(gz));
  ReadReport report;
  ReadMaskedGzipStream((tmp.path() / "f.dat").string(), &report);
  EXPECT_FALSE(report.complete);
}

TEST(MaskedGzip, TrailingBytesThatAreNotAMemberEndTheStream) {
  testing::TempDir tmp;
  // The rest doesn't begin like a gzip member, so it is ignored and the stream counts as complete.
  WriteBytes(tmp.path() / "f.dat", datac::MaskBytes(datac::Gzip("data") + "garbage after"));
  ReadReport report;
  EXPECT_EQ(ReadMaskedGzipStream((tmp.path() / "f.dat").string(), &report), "data");
  EXPECT_TRUE(report.complete);
}

TEST(Framing, AShortStreamIsAnErrorNamingTheFileAndNothingIsMadeUp) {
  testing::TempDir tmp;
  // L = 10 but only 6 payload bytes follow.
  std::string framed = datac::SizedPayload("abcdef");
  // Overwrites the low byte of the length in front of the payload, turning 6 into 10.
  framed[0] = 10;
  WriteBytes(tmp.path() / "DATA" / "P.DAT", datac::MaskedGzip(framed));
  ReadReport report;
  // With a report the six bytes that exist are returned, neither padded to ten nor dropped; the
  // same read without a report throws.
  EXPECT_EQ(ReadSizedPayload(tmp.dir(), "DATA\\P.DAT", &report), "abcdef");
  EXPECT_FALSE(report.complete);
  try {
    ReadSizedPayload(tmp.dir(), "DATA\\P.DAT");
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "DATA/P.DAT: stream ends early");
  }
  // What follows L bytes is not used, but its checksum is: the stream is read to its end.
  WriteBytes(tmp.path() / "DATA" / "Q.DAT", datac::MaskedGzip(datac::SizedPayload("abc") + "more"));
  EXPECT_EQ(ReadSizedPayload(tmp.dir(), "DATA/Q.DAT"), "abc");
  std::string gz = datac::Gzip(datac::SizedPayload("abc") + "more");
  // Spoils the checksum of a stream whose first three payload bytes would read well. Stopping
  // after them would miss the damage.
  gz[gz.size() - 8] = static_cast<char>(gz[gz.size() - 8] ^ 0x01);
  WriteBytes(tmp.path() / "DATA" / "R.DAT", datac::MaskBytes(gz));
  EXPECT_THROW(ReadSizedPayload(tmp.dir(), "DATA/R.DAT"), Error);
}

TEST(Framing, AbsurdLengthIsDamageNotAnAllocation) {
  testing::TempDir tmp;
  // The four bytes are a little-endian length of 2,147,483,647. It must be refused before memory
  // is reserved for it. The literal is split so that abc isn't read as part of the hex escape.
  WriteBytes(tmp.path() / "DATA" / "P.DAT", datac::MaskedGzip(std::string("\xFF\xFF\xFF\x7F", 4) + "abc"));
  ReadReport report;
  EXPECT_EQ(ReadSizedPayload(tmp.dir(), "DATA/P.DAT", &report), "");
  EXPECT_EQ(report.problem, "payload length out of range");
}

TEST(Framing, SlotTableSkipsItsHeaderAndUnreadSlotsAreEmpty) {
  testing::TempDir tmp;
  WriteBytes(tmp.path() / "DATA" / "S.DAT", datac::MaskedGzip(datac::SlotTable({5, -1, 7})));
  EXPECT_EQ(ReadSlotTable(tmp.dir(), "DATA/S.DAT", 3), (std::vector<std::int32_t>{5, -1, 7}));
  // A short table: the slots it lacks are empty, never slot value 0 ("entry 0").
  ReadReport report;
  // Asks for five slots of a table that has three; the last two are filled with -1.
  EXPECT_EQ(ReadSlotTable(tmp.dir(), "DATA/S.DAT", 5, &report),
            (std::vector<std::int32_t>{5, -1, 7, -1, -1}));
  EXPECT_FALSE(report.complete);
  EXPECT_THROW(ReadSlotTable(tmp.dir(), "DATA/S.DAT", 5), Error);
}

TEST(Framing, MissingFileIsFileNotFoundNamingIt) {
  testing::TempDir tmp;
  // The unary plus turns each lambda into a plain function pointer, giving both list elements the
  // one type the loop needs.
  for (auto read : {+[](const std::string& d) { ReadPlainFile(d, "DATA\\PHRSNCS.DAT"); },
                    +[](const std::string& d) { ReadSizedPayload(d, "DATA\\PHRSNCS.DAT"); }}) {
    try {
      read(tmp.dir());
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("File not found", 0), 0u) << message;
      EXPECT_NE(message.find("PHRSNCS.DAT"), std::string::npos) << message;
    }
  }
}

TEST(DataSet, WritesTheWholeSetAndReadsItBack) {
  testing::TempDir tmp;
  datac::DataSet set;
  // 53 bytes make two whole records of 24, and 256 bytes make three of 85. The tails must not
  // disturb the counts, which come from integer division.
  set.SetContent("DATA\\INFLDETS.DAT", std::string(24 * 2 + 5, 'r'));  // two records and a tail
  set.SetContent("Data/INFLGR.DAT", std::string(85 * 3 + 1, 'g'));
  set.SetMembers("Data/INFLGR.DAT", 2);
  std::vector<std::int32_t> slots(kCollocationSlots, -1);
  slots[12345] = 3;
  set.SetSlots("data/colsGLID.HSH", slots);
  set.Write(tmp.dir());

  // Content was set for three files, yet all the names in the table must exist afterwards: Write
  // also creates the ones left alone, so a loader doesn't fail on them.
  for (const DataFileInfo& info : kDataFiles) {
    EXPECT_TRUE(ResolveDataPath(tmp.dir(), std::string(info.name))) << info.name;
  }
  EXPECT_EQ(ReadPlainFile(tmp.dir(), "DATA\\INFLDETS.DAT").size() / 24, 2u);
  EXPECT_EQ(ReadSizedPayload(tmp.dir(), "Data/INFLGR.DAT").size() / 85, 3u);
  EXPECT_EQ(ReadSlotTable(tmp.dir(), "data/colsGLID.HSH", kCollocationSlots)[12345], 3);
  EXPECT_TRUE(ReadPlainFile(tmp.dir(), "\\DATA\\PHRS.DAT").empty());  // an empty plain file
  // A slot table that was never set consists of -1, since zeros would point every slot at entry 0.
  EXPECT_EQ(ReadSlotTable(tmp.dir(), "data/colsBYID.HSH", kCollocationSlots)[0], -1);

  // Writing again replaces the set whole.
  datac::DataSet second;
  second.Write(tmp.dir());
  EXPECT_TRUE(ReadPlainFile(tmp.dir(), "DATA\\INFLDETS.DAT").empty());
  // One entry remains in the directory. The spellings DATA, Data and data end up in the same
  // place, and the second write leaves nothing beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

// Random truncations and bit flips of a compiled file never crash the reader; under the
// sanitizers this also proves that no read leaves its buffers.
TEST(MaskedGzip, DamagedFilesNeverCrashTheReader) {
  testing::TempDir tmp;
  const std::string good = datac::MaskedGzip(datac::SizedPayload(SampleText(40'000)), Members(2));
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    if (round % 3 == 0) {
      // The remainder is always below the size, so at least one byte is cut, and the file may
      // become empty.
      bad.resize(rng() % bad.size());
    } else {
      // One to four flips. Two may hit the same bit and cancel out, so a round can't assume that
      // damage was noticed; it checks only that the reader returns within its limit.
      for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips) {
        bad[rng() % bad.size()] ^= static_cast<char>(1u << (rng() % 8));
      }
    }
    WriteBytes(tmp.path() / "DATA" / "F.DAT", bad);
    ReadReport report;
    const std::string payload = ReadSizedPayload(tmp.dir(), "DATA/F.DAT", &report);
    EXPECT_LE(static_cast<std::int64_t>(payload.size()), kMaxPayloadBytes);
    // Reads the same bytes below the framing. The result is of no interest, but an exception would
    // fail the test.
    ReadMaskedGzipStream((tmp.path() / "DATA" / "F.DAT").string());
  }
}

}  // namespace
}  // namespace lexmira
