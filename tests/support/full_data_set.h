// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Suites that translate with the full data set as the build installs it in bin/DATA: loaded once
// for the suite (loading replaces the stores of the process); a suite whose set fails to load
// fails each of its tests with the reason.

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "engine/load_database.h"
#include "tests/support/loaded_data_set.h"

namespace lexmira::testing {

class FullDataSetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      LoadTranslator(std::string(LEXMIRA_BIN_DIR) + "/");
    } catch (const std::exception& e) {
      LoadError() = e.what();
    }
  }
  void SetUp() override { ASSERT_TRUE(LoadError().empty()) << LoadError(); }

  static std::string Text(const std::string& source, std::int32_t target) {
    return LoadedDataSet::Translate(source, target);
  }
  static std::vector<std::string> Batch(const std::vector<std::string>& segments, std::int32_t target) {
    return LoadedDataSet::TranslateBatch(segments, target);
  }

 private:
  static std::string& LoadError() {
    static std::string error;
    return error;
  }
};

}  // namespace lexmira::testing
