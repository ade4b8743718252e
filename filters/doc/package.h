// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A document stored as a ZIP package (OpenDocument, Word, EPUB), read and written in memory with
// libzip. Only the parts a filter changes are written anew; every other entry goes into the new
// package as it was, compressed bytes and all.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira::doc {

class Package {
 public:
  // Raises DocumentError when bytes are no readable ZIP package.
  explicit Package(std::string bytes);
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool Has(const std::string& name) const;
  std::vector<std::string> Names() const;
  // The entry's content; raises DocumentError for a missing, damaged or oversized entry.
  std::string Read(const std::string& name) const;
  // The package with the named entries replaced, everything else as it was.
  std::string Write(const std::map<std::string, std::string>& replaced) const;

 private:
  std::string bytes_;
  mutable std::uint64_t read_ = 0;  // bytes inflated so far, bounded
  struct Archive;
  std::unique_ptr<Archive> archive_;
};

}  // namespace lexmira::doc
