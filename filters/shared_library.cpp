// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace lexmira {

// Holds one dlopen handle at a time, null meaning nothing is loaded; Open, move assignment and the
// destructor release it through Close, and a move leaves the source null so that its destructor
// does not unload the library again.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), lastError_(std::move(other.lastError_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    lastError_ = std::move(other.lastError_);
  }
  return *this;
}

bool SharedLibrary::Open(const std::string& path) {
  Close();
  lastError_.clear();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // dlerror may return null, and building a string from null is undefined, so a message with the
    // path stands in.
    const char* reason = dlerror();
    lastError_ = reason != nullptr ? reason : "cannot load " + path;
  }
  return handle_ != nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}

void SharedLibrary::Close() {
  if (handle_ != nullptr) dlclose(std::exchange(handle_, nullptr));
}

}  // namespace lexmira
