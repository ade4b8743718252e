// SPDX-License-Identifier: GPL-3.0-or-later

#include "masked_gzip.h"

#include <cstring>

#include "database/masked_gzip_format.h"

namespace lexmira {

// Unmasks a file block by block and delivers its content through a state machine that Read drives.
// Fill appends unmasked bytes to input_, Available calls it until enough are there, and the states
// consume them from inputPos_: header, deflate data and trailer for each gzip member, or plain
// copying when the magic is absent. The state survives between calls, so a caller may ask for
// pieces of any size. A digest of the stored bytes is gathered alongside for the manifest check.
std::unique_ptr<MaskedGzipFile> MaskedGzipFile::Open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  std::unique_ptr<MaskedGzipFile> reader(new (std::nothrow) MaskedGzipFile(file));
  // The constructor did not run if allocation failed, so the file is still ours to close;
  // otherwise the destructor closes it.
  if (!reader) std::fclose(file);
  return reader;
}

MaskedGzipFile::MaskedGzipFile(std::FILE* file) : file_(file) {}

MaskedGzipFile::~MaskedGzipFile() {
  if (zInit_) inflateEnd(&zs_);
  std::fclose(file_);
}

// Drops the consumed bytes and appends up to one block, which may move the storage: pointers into
// input_ do not outlive a call. A short last block still returns true; the call after it returns
// false.
bool MaskedGzipFile::Fill() {
  if (fileEnded_) return false;
  // Keep the unread tail, then append one block.
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(inputPos_));
  inputPos_ = 0;
  const std::size_t old = input_.size();
  input_.resize(old + kMaskedGzipBlock);
  const std::size_t got = std::fread(input_.data() + old, 1, kMaskedGzipBlock, file_);
  input_.resize(old + got);
  // Taken before unmasking, because the manifest describes the bytes as stored.
  stored_.Add(input_.data() + old, got);
  for (std::size_t i = 0; i < got; ++i) input_[old + i] ^= MaskByte(fileOffset_ + static_cast<std::uint32_t>(i));
  fileOffset_ += static_cast<std::uint32_t>(got);
  if (got < static_cast<std::size_t>(kMaskedGzipBlock)) fileEnded_ = true;
  return got > 0;
}

bool MaskedGzipFile::Available(std::size_t n) {
  while (input_.size() - inputPos_ < n) {
    if (!Fill()) return input_.size() - inputPos_ >= n;
  }
  return true;
}

// The rest of the file goes into the digest only, not into input_, so call this after the stream
// has been read as far as it is needed. A repeated call returns the same digest.
FileDigest MaskedGzipFile::FileBytesDigest() {
  unsigned char block[kMaskedGzipBlock];
  while (!fileEnded_) {
    const std::size_t got = std::fread(block, 1, sizeof block, file_);
    stored_.Add(block, got);
    if (got < sizeof block) fileEnded_ = true;
  }
  return stored_;
}

int MaskedGzipFile::Fail(const std::string& why) {
  state_ = State::kError;
  error_ = why;
  return -1;
}

// Works in pieces, since an extra field may be up to 65535 bytes long, more than one block.
bool MaskedGzipFile::Skip(std::size_t n) {
  while (n > 0) {
    if (!Available(1)) return false;
    const std::size_t take = std::min(n, input_.size() - inputPos_);
    inputPos_ += take;
    n -= take;
  }
  return true;
}

bool MaskedGzipFile::SkipZeroTerminated() {
  for (;;) {
    if (!Available(1)) return false;
    if (input_[inputPos_++] == 0) return true;
  }
}

// Magic, method 8 and no reserved flag bits; then the optional fields, skipped.
bool MaskedGzipFile::ReadMemberHeader() {
  if (!Available(10)) return false;
  const unsigned char* h = input_.data() + inputPos_;
  if (h[0] != kGzipId1 || h[1] != kGzipId2 || h[2] != kGzipDeflate || (h[3] & kGzipFlagReserved)) {
    return false;
  }
  // Copied out because the refills below can leave h dangling.
  const unsigned char flags = h[3];
  inputPos_ += 10;
  if (flags & kGzipFlagExtra) {
    if (!Available(2)) return false;
    // Low byte first: 0x02 0x01 means 258.
    const std::size_t len = input_[inputPos_] | (std::size_t{input_[inputPos_ + 1]} << 8);
    inputPos_ += 2;
    if (!Skip(len)) return false;
  }
  if ((flags & kGzipFlagName) && !SkipZeroTerminated()) return false;
  if ((flags & kGzipFlagComment) && !SkipZeroTerminated()) return false;
  if ((flags & kGzipFlagHeaderCrc) && !Skip(2)) return false;
  return true;
}

// Loops until count bytes are delivered or the stream ends, passing through several states in one
// call if need be. An error returns -1 even if this call had already written some bytes to
// destination.
int MaskedGzipFile::Read(void* destination, int count) {
  if (state_ == State::kError) return -1;
  if (count <= 0 || state_ == State::kEnd) return 0;
  auto* out = static_cast<unsigned char*>(destination);
  int delivered = 0;

  while (delivered < count) {
    switch (state_) {
      case State::kStart:
        // A file of fewer than two bytes cannot hold the magic; an empty one then ends at once
        // with 0 bytes.
        if (!Available(2)) {
          state_ = State::kPassThrough;
        } else {
          state_ = input_[inputPos_] == kGzipId1 && input_[inputPos_ + 1] == kGzipId2
                       ? State::kMemberHeader
                       : State::kPassThrough;
        }
        break;

      case State::kPassThrough: {
        if (!Available(1)) {
          state_ = State::kEnd;
          return delivered;
        }
        const std::size_t take =
            std::min<std::size_t>(static_cast<std::size_t>(count - delivered), input_.size() - inputPos_);
        std::memcpy(out + delivered, input_.data() + inputPos_, take);
        inputPos_ += take;
        delivered += static_cast<int>(take);
        break;
      }

      case State::kMemberHeader:
        if (!ReadMemberHeader()) return Fail("bad gzip member header");
        if (zInit_) {
          // Later members reuse the inflate state already allocated.
          inflateReset(&zs_);
        } else {
          // Negative window bits select raw deflate: the gzip header and trailer are handled here,
          // not by zlib.
          if (inflateInit2(&zs_, -15) != Z_OK) return Fail("out of memory");
          zInit_ = true;
        }
        crc_ = crc32(0L, Z_NULL, 0);
        length_ = 0;
        state_ = State::kInflating;
        break;

      case State::kInflating: {
        if (inputPos_ >= input_.size() && !Fill()) return Fail("gzip data ends early");
        zs_.next_in = input_.data() + inputPos_;
        zs_.avail_in = static_cast<uInt>(input_.size() - inputPos_);
        zs_.next_out = out + delivered;
        zs_.avail_out = static_cast<uInt>(count - delivered);
        const int rc = inflate(&zs_, Z_NO_FLUSH);
        const auto produced = static_cast<uInt>(count - delivered) - zs_.avail_out;
        crc_ = crc32(crc_, out + delivered, produced);
        length_ += produced;
        delivered += static_cast<int>(produced);
        // Whatever inflate left unread stays in the buffer; after the end of a member that is its
        // trailer.
        inputPos_ = input_.size() - zs_.avail_in;
        if (rc == Z_STREAM_END) {
          state_ = State::kTrailer;
        } else if (rc == Z_BUF_ERROR) {
          // Z_BUF_ERROR only means that no progress was possible. More input is fetched if there
          // is still output room and the buffer is used up; otherwise the loop simply goes on.
          if (zs_.avail_out != 0 && inputPos_ >= input_.size() && !Fill()) {
            return Fail("gzip data ends early");
          }
        } else if (rc != Z_OK) {
          return Fail("corrupt deflate data");
        }
        break;
      }

      case State::kTrailer: {
        if (!Available(8)) return Fail("gzip trailer missing");
        const unsigned char* t = input_.data() + inputPos_;
        // Stored low byte first. The top byte is widened before the shift so that it cannot run
        // into the sign bit of an int.
        const std::uint32_t crc = t[0] | (t[1] << 8) | (t[2] << 16) | (std::uint32_t{t[3]} << 24);
        const std::uint32_t len = t[4] | (t[5] << 8) | (t[6] << 16) | (std::uint32_t{t[7]} << 24);
        inputPos_ += 8;
        if (crc != crc_) return Fail("CRC mismatch");
        // Both sides count modulo 2^32, so members of 4 GiB and more compare correctly.
        if (len != length_) return Fail("length mismatch");
        // Concatenated members read as one stream; anything else after a member ends it.
        if (Available(10)) {
          const unsigned char* h = input_.data() + inputPos_;
          if (h[0] == kGzipId1 && h[1] == kGzipId2 && h[2] == kGzipDeflate &&
              !(h[3] & kGzipFlagReserved)) {
            // The next member continues in the same call, with its own checksum and length.
            state_ = State::kMemberHeader;
            break;
          }
        }
        state_ = State::kEnd;
        return delivered;
      }

      case State::kEnd:
        return delivered;
      case State::kError:
        return -1;
    }
  }
  return delivered;
}

}  // namespace lexmira
