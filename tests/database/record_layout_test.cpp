// SPDX-License-Identifier: GPL-3.0-or-later

#include "database/record_layout.h"

#include <gtest/gtest.h>

namespace lexmira {
namespace {

// Describes a record once, in Layout, and uses that description for measuring, writing and
// reading, so the order of calls there is the order of bytes. The hand-added kSize, 26, checks the
// computed width. The tests write records, then extend or alter the bytes before reading them
// back.
struct SampleRecord {
  static constexpr std::size_t kSize = 4 + 2 + 1 + 8 + 1 + 5 + 4 + 1;
  std::int32_t id = 0;
  std::int16_t kind = 0;
  bool flag = false;
  double weight = 0;
  std::string name;
  std::uint8_t tail = 0;
  template <typename F>
  void Layout(F& f) {
    f.I32(id);
    f.I16(kind);
    f.Flag(flag);
    f.F64(weight);
    // Takes six bytes: the length at offset 15, then five characters at 16 to 20.
    f.ShortString(name, 5);
    f.Ignored(4);
    f.U8(tail);
  }
};

TEST(RecordLayout, WrittenAndReadByTheSameDescription) {
  EXPECT_EQ(LayoutWidth<SampleRecord>(), SampleRecord::kSize);
  std::string bytes;
  WriteRecord(bytes, SampleRecord{-5, 300, true, 0.25, "abc", 9});
  WriteRecord(bytes, SampleRecord{7, -1, false, -1e38, "", 255});
  bytes += "xyz";  // a trailing partial record
  ASSERT_EQ(bytes.size(), 2 * SampleRecord::kSize + 3);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFB\xFF\xFF\xFF", 4));  // little-endian
  const auto records = ReadRecords<SampleRecord>(bytes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, -5);
  EXPECT_EQ(records[0].kind, 300);
  EXPECT_TRUE(records[0].flag);
  EXPECT_EQ(records[0].weight, 0.25);
  EXPECT_EQ(records[0].name, "abc");
  EXPECT_EQ(records[0].tail, 9);
  EXPECT_EQ(records[1].weight, -1e38);
  EXPECT_EQ(records[1].tail, 255);
}

TEST(RecordLayout, ShortReadsAreZeroAndLengthBytesAreCapped) {
  std::string bytes(1, '\x05');
  // Only the lowest byte of id is present; the missing ones count as zero, giving 5.
  EXPECT_EQ(ReadRecord<SampleRecord>(bytes.data(), bytes.size()).id, 5);
  // A length byte above the capacity reads as the capacity.
  std::string rec;
  WriteRecord(rec, SampleRecord{});
  // This is the length byte of name, after 4 + 2 + 1 + 8 bytes.
  rec[15] = 100;
  rec.replace(16, 5, "hello");
  EXPECT_EQ(ReadRecord<SampleRecord>(rec.data(), rec.size()).name, "hello");
}

}  // namespace
}  // namespace lexmira
