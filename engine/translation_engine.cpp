// SPDX-License-Identifier: GPL-3.0-or-later

#include "translation_engine.h"

#include <cmath>

#include "database/sem_objects.h"
#include "engine/evaluation.h"
#include "engine/generation.h"
#include "engine/lexical_cache.h"
#include "engine/phrase_rule_application.h"
#include "engine/word_instances.h"
#include "engine/word_meanings.h"

namespace lexmira {

namespace {

// Builds the one chart that translation runs on and forwards the engine's calls to it. EngineParts
// hands the chart its stages as callbacks, so the chart decides when tokens enter, fragments are
// made and combined, and text is generated. Those stages share word instances through a
// process-wide pool, which moves with the chart's window.
ChartParts EngineParts() {
  ChartParts parts;
  parts.addTokenEntry = AddTokenEntry;
  parts.lexicalFragments = [](int s, int a, const SourcePhrase& window, std::vector<Fragment>& list) {
    CachedLexicalStage(s, a, window, list);
    for (Fragment& f : list) {
      const std::int32_t key = f.Translation >= 0 ? WordInstance(f.Translation).contextId : -1;
      const std::int32_t row = f.SourceWord >= 0 ? WordInstance(f.SourceWord).semObject : -1;
      // Added after the cached stage returns, so it is worked out on each call. An evaluation of 1
      // leaves the score alone; 0.5 lowers it by about 0.02.
      f.Score += 0.03 * std::log(EvaluateEntry(key, row));
    }
  };
  parts.applyUnaryRules = ApplyUnaryRules;
  parts.combineFragments = CombineFragments;
  parts.generate = GeneratePathFragment;
  // Both pools get the same r, so instances and semantic objects stay in step.
  parts.shiftPools = [](int r) {
    ReleaseSemObjects(r);
    WordInstances().Shift(r);
  };
  return parts;
}

}  // namespace

TranslationEngine::TranslationEngine() : chart_(EngineParts()) {}

TranslationEngine& Engine() {
  static TranslationEngine engine;
  return engine;
}

void TranslationEngine::ResetContext() { ::lexmira::ResetContext(); }

void TranslationEngine::FeedContext(const std::u16string& token) { ::lexmira::FeedContext(chart_, token); }

std::u16string TranslationEngine::TranslateToken(const std::u16string& token, const std::string& marker) {
  return chart_.TranslateToken(token, marker);
}

void TranslationEngine::ResetEngine() {
  chart_.ResetEngine();
  ClearRelationCache();
}

}  // namespace lexmira
