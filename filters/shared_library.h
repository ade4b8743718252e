// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A run-time loaded shared library: load by path, resolve by name, unload. The one place the
// filter host meets the platform's dynamic loader.

#include <string>

namespace lexmira {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary() { Close(); }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;

  // Loads the library at path, closing any library held before. All of its references are
  // resolved at once, so a library that cannot run fails here and not in the middle of a pass;
  // its symbols stay out of the global scope, so two filters never see each other's.
  bool Open(const std::string& path);

  // The address of the exported symbol, or nullptr when the library has none by that name.
  void* Symbol(const char* name) const;

  // Typed form of Symbol for functions.
  template <typename Function>
  Function* Resolve(const char* name) const {
    return reinterpret_cast<Function*>(Symbol(name));
  }

  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // The loader's reason for the last failed Open, for diagnostics.
  const std::string& LastError() const { return lastError_; }

 private:
  void* handle_ = nullptr;
  std::string lastError_;
};

}  // namespace lexmira
