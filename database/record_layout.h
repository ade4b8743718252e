// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Packed little-endian records, described once and used by both the loaders and the data
// compiler. A record type lists its fields in file order in one member template:
//
//   struct InflexionDetailRecord {
//     static constexpr std::size_t kSize = 24;
//     std::int32_t id = 0;
//     ...
//     template <typename F> void Layout(F& f) { f.I32(id); f.I16(kind); f.Ignored(4); ... }
//   };
//
// FieldReader fills the fields from bytes, FieldWriter appends them, LayoutWidth adds up the
// widths so a test (or a static_assert) can hold the layout to kSize.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

// Reads fields from a byte range. Reading past the end yields zeros: a short record or file
// leaves the rest of the store zero-filled, and nothing is read out of bounds.
class FieldReader {
 public:
  FieldReader(const void* data, std::size_t size)
      : data_(static_cast<const unsigned char*>(data)), size_(size) {}

  void I32(std::int32_t& v) { v = static_cast<std::int32_t>(Unsigned(4)); }
  void U32(std::uint32_t& v) { v = static_cast<std::uint32_t>(Unsigned(4)); }
  void I16(std::int16_t& v) { v = static_cast<std::int16_t>(Unsigned(2)); }
  void U16(std::uint16_t& v) { v = static_cast<std::uint16_t>(Unsigned(2)); }
  void U8(std::uint8_t& v) { v = static_cast<std::uint8_t>(Unsigned(1)); }
  void Flag(bool& v) { v = Unsigned(1) != 0; }
  void F64(double& v) {
    const std::uint64_t bits = Unsigned(8);
    std::memcpy(&v, &bits, sizeof v);
  }
  // One length byte n, then capacity bytes of which the first n are the value.
  void ShortString(std::string& v, std::size_t capacity) {
    std::size_t n = static_cast<std::size_t>(Unsigned(1));
    if (n > capacity) n = capacity;
    v.assign(n, '\0');
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<char>(Byte(offset_ + i));
    offset_ += capacity;
  }
  // A field whose bytes carry no information (a pointer saved with the record, padding).
  void Ignored(std::size_t width) { offset_ += width; }

  std::size_t Offset() const { return offset_; }

 private:
  unsigned char Byte(std::size_t at) const { return at < size_ ? data_[at] : 0; }
  std::uint64_t Unsigned(std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{Byte(offset_ + i)} << (8 * i);
    offset_ += width;
    return v;
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

// Appends fields to a byte string. A short string longer than its capacity is an error of the
// caller (the compiler checks lengths with its own message before writing).
class FieldWriter {
 public:
  explicit FieldWriter(std::string& out) : out_(out) {}

  void I32(const std::int32_t& v) { Unsigned(static_cast<std::uint32_t>(v), 4); }
  void U32(const std::uint32_t& v) { Unsigned(v, 4); }
  void I16(const std::int16_t& v) { Unsigned(static_cast<std::uint16_t>(v), 2); }
  void U16(const std::uint16_t& v) { Unsigned(v, 2); }
  void U8(const std::uint8_t& v) { Unsigned(v, 1); }
  void Flag(const bool& v) { Unsigned(v ? 1 : 0, 1); }
  void F64(const double& v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Unsigned(bits, 8);
  }
  void ShortString(const std::string& v, std::size_t capacity) {
    const std::size_t n = v.size() < capacity ? v.size() : capacity;
    out_.push_back(static_cast<char>(n));
    out_.append(v, 0, n);
    out_.append(capacity - n, '\0');
  }
  void Ignored(std::size_t width) { out_.append(width, '\0'); }

 private:
  void Unsigned(std::uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string& out_;
};

// Adds up the widths a layout declares.
class FieldWidth {
 public:
  template <typename T>
  void I32(T&) { total += 4; }
  template <typename T>
  void U32(T&) { total += 4; }
  template <typename T>
  void I16(T&) { total += 2; }
  template <typename T>
  void U16(T&) { total += 2; }
  template <typename T>
  void U8(T&) { total += 1; }
  template <typename T>
  void Flag(T&) { total += 1; }
  template <typename T>
  void F64(T&) { total += 8; }
  template <typename T>
  void ShortString(T&, std::size_t capacity) { total += 1 + capacity; }
  void Ignored(std::size_t width) { total += width; }
  std::size_t total = 0;
};

template <typename Record>
std::size_t LayoutWidth() {
  Record r{};
  FieldWidth f;
  r.Layout(f);
  return f.total;
}

template <typename Record>
Record ReadRecord(const void* data, std::size_t size) {
  Record r{};
  FieldReader f(data, size);
  r.Layout(f);
  return r;
}

template <typename Record>
void WriteRecord(std::string& out, Record r) {
  FieldWriter f(out);
  r.Layout(f);
}

// Records of a plain file or a sized payload: size div kSize whole records, a trailing partial
// record ignored.
template <typename Record>
std::vector<Record> ReadRecords(std::string_view bytes) {
  const std::size_t count = bytes.size() / Record::kSize;
  std::vector<Record> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    records.push_back(ReadRecord<Record>(bytes.data() + i * Record::kSize, Record::kSize));
  }
  return records;
}

}  // namespace lexmira

namespace lexmira {

// A file of plain int32 values ("DATA/ATTRVALS.DAT", "DATA/SP.DAT").
struct Int32Record {
  static constexpr std::size_t kSize = 4;
  std::int32_t value = 0;
  template <typename F>
  void Layout(F& f) {
    f.I32(value);
  }
};

}  // namespace lexmira
