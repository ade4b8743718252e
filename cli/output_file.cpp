// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/error.h"

namespace lexmira::cli {

namespace {

// Opens the destination, lets the caller write through a stdio stream, and makes the result final
// in Commit. The constructor chooses between standard output, writing in place and a temporary
// file; a non-empty temp_ marks the last case for the steps that follow. Until Commit runs, the
// destructor discards the temporary file, so an exception between the two leaves a regular target
// untouched.
Error CannotWrite(const std::string& path, int err) {
  return Error("cannot write " + path + ": " + std::strerror(err));
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  namespace fs = std::filesystem;
  if (path.empty() || path == "-") {
    standardOutput_ = true;
    stream_ = stdout;
    return;
  }
  std::error_code ec;
  fs::path target = fs::path(path);
  // Resolved first because rename would replace the link itself, not the file it points to.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::weakly_canonical(target, ec);
    if (ec) throw Error("cannot write " + path + ": " + ec.message());
  }
  target_ = target.string();
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  int fd = -1;
  if (exists && !S_ISREG(st.st_mode)) {
    fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw CannotWrite(path, errno);
  } else {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Made in the target's own directory, since rename cannot cross file systems.
    temp_ = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    fd = ::mkstemp(temp_.data());
    if (fd < 0) throw CannotWrite(path, errno);
    // The mode of the file replaced, or that of a new file.
    mode_t mode = st.st_mode & 07777;
    // mkstemp creates the file readable by its owner alone, so the mode is set explicitly. For a
    // new file it follows the umask: 0666 with a umask of 022 gives 0644.
    if (!exists) {
      // The umask can be read only by setting it, so it is put back at once.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
  }
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const int err = errno;
    ::close(fd);
    // The destructor does not run when a constructor throws, so the temporary file is removed
    // here.
    if (!temp_.empty()) ::unlink(temp_.c_str());
    throw CannotWrite(path, err);
  }
}

OutputFile::~OutputFile() {
  if (standardOutput_ || stream_ == nullptr) return;
  std::fclose(stream_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void OutputFile::Commit() {
  if (standardOutput_) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      throw Error(std::string("cannot write the standard output: ") + std::strerror(errno));
    }
    return;
  }
  bool failed = std::fflush(stream_) != 0 || std::ferror(stream_) != 0;
  int err = failed ? errno : 0;
  // Synced before the rename, so that the new name never stands for data not yet on disk.
  if (!failed && !temp_.empty() && ::fsync(::fileno(stream_)) != 0) {
    failed = true;
    err = errno;
  }
  // Closed even after a failure, but the first error is the one reported.
  if (std::fclose(stream_) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  // fclose ends the stream even when it fails; null keeps the destructor from closing it twice and
  // leaves removing the temporary file to the failure branch below.
  stream_ = nullptr;
  if (!failed && !temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    failed = true;
    err = errno;
  }
  if (failed) {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    // An error flagged by an earlier write may leave no errno here, so EIO stands in.
    throw CannotWrite(path_, err == 0 ? EIO : err);
  }
}

void WriteOutput(const std::string& path, const std::string& bytes) {
  OutputFile out(path);
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size()) {
    // Saved before building the message, which could change errno.
    const int err = errno;
    if (path.empty() || path == "-") {
      throw Error(std::string("cannot write the standard output: ") + std::strerror(err));
    }
    throw CannotWrite(path, err);
  }
  out.Commit();
}

}  // namespace lexmira::cli
