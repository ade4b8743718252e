// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where lexmira-cli writes a translation. A file is replaced only once the whole translation is
// on disk: written to a temporary file beside it, synced, closed and renamed over it, so that a
// full disk or a kill leaves the earlier file as it was. A target that is not a regular file (a
// device, a pipe) is written in place, never replaced; through a symbolic link the file it names
// is replaced, not the link. "" or "-" is the standard output.

#include <cstdio>
#include <string>

namespace lexmira::cli {

class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();  // without Commit, the temporary file goes and the target stays as it was
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The stream the translation is written to.
  std::FILE* Stream() const { return stream_; }
  // Flushes, syncs, closes and puts the file in place; raises naming the target when any fails.
  void Commit();

 private:
  std::string path_;    // as the user gave it, for messages
  std::string target_;  // the file replaced
  std::string temp_;    // empty when written in place
  std::FILE* stream_ = nullptr;
  bool standardOutput_ = false;
};

// The whole of bytes to path as OutputFile writes it.
void WriteOutput(const std::string& path, const std::string& bytes);

}  // namespace lexmira::cli
