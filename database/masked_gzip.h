// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reader of the masked gzip container (the data files and the interface text file). After
// unmasking, the stream is one or more RFC 1952 members, inflated and checked (CRC-32 and length)
// as they are read; a file that does not start with the gzip magic is its own unmasked bytes.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "database/manifest.h"

namespace lexmira {

class MaskedGzipFile {
 public:
  // nullptr when the file cannot be opened or memory is short.
  static std::unique_ptr<MaskedGzipFile> Open(const std::string& path);
  ~MaskedGzipFile();
  MaskedGzipFile(const MaskedGzipFile&) = delete;
  MaskedGzipFile& operator=(const MaskedGzipFile&) = delete;

  // Delivers up to count uncompressed bytes; 0 at the end of the stream, negative after a data
  // error (and on every later call).
  int Read(void* destination, int count);

  // Why the last Read failed, for messages.
  const std::string& ErrorText() const { return error_; }

  // Size and CRC-32 of the file's bytes as stored (masked), the whole file: reads whatever the
  // stream has not needed yet.
  FileDigest FileBytesDigest();

 private:
  enum class State { kStart, kMemberHeader, kInflating, kTrailer, kPassThrough, kEnd, kError };

  explicit MaskedGzipFile(std::FILE* file);
  bool Fill();                       // reads and unmasks the next block; false at end of file
  bool Available(std::size_t n);     // at least n unread input bytes, refilling as needed
  int Fail(const std::string& why);
  bool ReadMemberHeader();
  bool SkipZeroTerminated();
  bool Skip(std::size_t n);

  std::FILE* file_;
  State state_ = State::kStart;
  std::vector<unsigned char> input_;  // unmasked bytes not yet consumed
  std::size_t inputPos_ = 0;
  std::uint32_t fileOffset_ = 0;       // offset of the next byte to read from the file
  bool fileEnded_ = false;
  z_stream zs_{};
  bool zInit_ = false;
  std::uint32_t crc_ = 0;
  std::uint32_t length_ = 0;
  std::string error_;
  FileDigest stored_;  // of the file bytes read so far
};

}  // namespace lexmira
