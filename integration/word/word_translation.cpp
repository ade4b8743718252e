// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/word/word_translation.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "engine/service.h"

namespace lexmira {

namespace {

bool IsControl(char16_t c) { return c < u' '; }

// Trimmed as the service trims a segment: nothing above U+0020 left.
bool IsBlank(const std::u16string& text) {
  for (char16_t c : text)
    if (c > u' ') return false;
  return true;
}

// The first character of [position, position + 1), or U+0000 when the word processor gives none.
char16_t CharacterAt(WordParagraph& paragraph, std::int32_t position) {
  const std::u16string text = paragraph.Text(position, position + 1);
  return text.empty() ? u'\0' : text.front();
}

}  // namespace

bool FindUniformRun(WordParagraph& paragraph, std::int32_t start, std::int32_t& end,
                    const WordJob& job) {
  std::int32_t limit = end;
  while (true) {
    if (job.Stopped()) return true;
    if (paragraph.Mixed(start, end)) {
      limit = end;
      end = start + (end - start) / 2;
      if (end == start) {
        // A single character reported as mixed: it is a run of its own.
        end = start + 1;
        break;
      }
    } else {
      if (end + 1 >= limit) break;
      end = end + (limit - end) / 2;
    }
  }
  const bool atLimit = end == limit;
  while (end > start && IsControl(CharacterAt(paragraph, end - 1))) {
    if (job.Stopped()) return true;
    --end;
  }
  return !(atLimit && end == start);
}

RunTable SplitRuns(WordParagraph& paragraph, const WordJob& job) {
  RunTable runs;
  std::int32_t position = paragraph.Start();
  const std::int32_t paragraphEnd = paragraph.End();
  while (position < paragraphEnd) {
    std::int32_t start = position;
    while (start < paragraphEnd && IsControl(CharacterAt(paragraph, start))) ++start;
    if (start >= paragraphEnd) break;
    std::int32_t end = paragraphEnd;
    if (!FindUniformRun(paragraph, start, end, job)) break;
    if (end > start) runs.push_back({start, end});
    position = std::max(end, start + 1);
    if (job.Stopped()) break;
  }
  return runs;
}

void TranslateParagraph(WordParagraph& paragraph, const WordJob& job) {
  RunTable runs;
  try {
    runs = SplitRuns(paragraph, job);
  } catch (...) {
    // The word processor failed half-way: the runs found so far are still translated.
  }
  std::int32_t shift = 0;
  SegmentBatch batch;
  // The run each batch entry came from; a run that could not be read is in no batch.
  std::vector<std::size_t> members;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (job.Stopped()) return;
    std::u16string text;
    bool read = true;
    try {
      text = paragraph.Text(runs[k].start + shift, runs[k].end + shift);
    } catch (...) {
      read = false;
    }
    // An empty text would end the batch early; an unreadable run is left alone.
    bool blank = false;
    if (read && !text.empty()) {
      blank = IsBlank(text);
      batch[members.size()] = std::move(text);
      members.push_back(k);
    }
    const bool last = k + 1 == runs.size();
    const bool full = members.size() == static_cast<std::size_t>(kMaxSegments);
    if (!(blank || last || full) || members.empty()) continue;
    {
      std::lock_guard<std::recursive_mutex> lock(ServiceLock());
      TranslateSegments(batch);
    }
    for (std::size_t m = 0; m < members.size(); ++m) {
      const RunEntry& run = runs[members[m]];
      try {
        const std::int32_t end = run.end + shift;
        const std::int32_t newEnd = paragraph.Replace(run.start + shift, end, batch[m], job.target);
        shift += newEnd - end;
      } catch (...) {
        // This run keeps its source text; the following ones are still written.
      }
    }
    for (std::u16string& entry : batch) entry.clear();
    members.clear();
  }
}

void TranslateSelection(WordSelection& selection, const WordJob& job) {
  const std::int32_t count = selection.ParagraphCount();
  for (std::int32_t i = 1; i <= count && !job.Stopped(); ++i) {
    try {
      std::unique_ptr<WordParagraph> paragraph = selection.Paragraph(i);
      if (paragraph != nullptr) TranslateParagraph(*paragraph, job);
    } catch (...) {
      // The paragraph is left as it stands; the next one follows.
    }
    if (job.progress != nullptr) {
      std::int32_t now = count;
      try {
        now = selection.ParagraphCount();
      } catch (...) {
      }
      *job.progress = static_cast<std::int32_t>(std::lround(i * 100.0 / (now + 1)));
    }
  }
}

}  // namespace lexmira
