// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The engine the service drives: the chart over the translation window, fed by the lexical
// stage and the phrase rules, scored by context and relations, written out by generation.

#include <string>

#include "engine/chart.h"
#include "engine/token_engine.h"

namespace lexmira {

class TranslationEngine : public TokenEngine {
 public:
  TranslationEngine();

  void ResetContext() override;
  void FeedContext(const std::u16string& token) override;
  std::u16string TranslateToken(const std::u16string& token, const std::string& marker) override;
  void ResetEngine() override;

  Chart& TheChart() { return chart_; }

 private:
  Chart chart_;
};

// The engine of the process, installed in the service by LoadDatabase.
TranslationEngine& Engine();

}  // namespace lexmira
