// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Translating the word processor's selection in place, run by run. A paragraph is cut into runs
// of uniform character formatting; the runs of a paragraph go to the translation service
// together, as one batch up to and including a blank run (spaces between differently formatted
// pieces) or the paragraph's last run, so a sentence across runs is still one sentence; each
// run's translation is written back into that run and keeps its formatting.

#include <atomic>
#include <cstdint>
#include <vector>

#include "integration/word/word_document.h"

namespace lexmira {

// One run of uniform formatting, as positions of its paragraph.
struct RunEntry {
  std::int32_t start = 0;
  std::int32_t end = 0;
};
using RunTable = std::vector<RunEntry>;

// What a translation of the selection reads and reports while it runs.
struct WordJob {
  std::int32_t target = 2;                  // the language written back: 1 English, 2 Bulgarian
  const std::atomic<bool>* stop = nullptr;  // raised: stop before the next paragraph, run or probe
  std::atomic<std::int32_t>* progress = nullptr;  // 0..100 after each paragraph
  bool Stopped() const { return stop != nullptr && stop->load(); }
};

// Shrinks [start, end) to its longest uniform prefix, without trailing control characters, by
// halving. False when nothing but control characters is left of the range. A single character
// the word processor calls mixed is taken as a run of its own, so the caller always advances.
bool FindUniformRun(WordParagraph& paragraph, std::int32_t start, std::int32_t& end,
                    const WordJob& job);

// The runs of the paragraph's part in the selection; control characters before or after a run
// (tabs, line breaks, anchors) belong to no run.
RunTable SplitRuns(WordParagraph& paragraph, const WordJob& job);

// Splits, batches, translates and writes back one paragraph. A run that cannot be read or
// written is left as it was; the rest goes on.
void TranslateParagraph(WordParagraph& paragraph, const WordJob& job);

// Every paragraph of the selection in turn, until the job is stopped. Errors of the word
// processor end the paragraph they happen in, never the whole job.
void TranslateSelection(WordSelection& selection, const WordJob& job);

}  // namespace lexmira
