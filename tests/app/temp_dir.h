// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A fresh directory for one test, removed afterwards.

#include <filesystem>
#include <random>
#include <string>

namespace lexmira::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("lexmira-app-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // With the trailing separator, as program directories are written.
  std::string dir() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

}  // namespace lexmira::testing
