// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A data set source compiled by the real compiler into a temporary program directory and loaded
// as the program loads its own: the collocations, then the database, with the engine installed.
// For suites that translate through the service; keep one per suite (SetUpTestSuite), because
// loading replaces the stores of the process.

#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/load_database.h"
#include "engine/service.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/compiler.h"

namespace lexmira::testing {

class LoadedDataSet {
 public:
  explicit LoadedDataSet(const std::string& sourceDir) {
    datac::DataSet set;
    datac::CompileDataSet(sourceDir, set);
    set.Write(dir_.dir());
    LoadTranslator(dir_.dir());
  }
  const TempDir& Dir() const { return dir_; }

  // Segments (UTF-8) translated as one batch towards target from a clean engine.
  static std::vector<std::string> TranslateBatch(const std::vector<std::string>& segments,
                                                 std::int32_t target) {
    TargetLanguage = target;
    ResetEngine();
    SegmentBatch batch;
    for (std::size_t i = 0; i < segments.size() && i < batch.size(); ++i) batch[i] = Utf8ToWide(segments[i]);
    TranslateSegments(batch);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < segments.size() && i < batch.size(); ++i) out.push_back(WideToUtf8(batch[i]));
    return out;
  }

  // A text (UTF-8) translated towards target from a clean engine, as a new job starts.
  static std::string Translate(const std::string& text, std::int32_t target) {
    TargetLanguage = target;
    ResetEngine();
    return WideToUtf8(TranslateText(Utf8ToWide(text)));
  }

 private:
  TempDir dir_;
};

}  // namespace lexmira::testing
