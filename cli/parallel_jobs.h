// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Plain text translated by several worker processes. The data set is loaded once, before the
// workers are forked, so they share its pages. The parent reads the input a paragraph at a time
// and hands each paragraph whole to the worker with the least work waiting; the translations are
// written in the input's order. A paragraph is translated from a clean engine wherever it goes,
// so the output is the same bytes as with one worker.

#include <cstdio>
#include <functional>
#include <string>

#include "cli/paragraph_stream.h"

namespace lexmira::cli {

// jobs = 0 asks for the default: one worker per core when the input runs past kManyWords words,
// one otherwise. One worker translates in this process.
inline constexpr int kDefaultJobs = 0;
inline constexpr int kMaxJobs = 256;
inline constexpr long kManyWords = 20000;

// The cores this process may run on.
int AvailableCores();

// Translates the reader's paragraphs into out with the given number of workers (or the default).
// Raises when a paragraph cannot be translated or a worker stops; what was written stays written.
void TranslateInParallel(ParagraphReader& reader, std::FILE* out, int jobs);

// The command's plain-text run: input is a file or "-" / empty for standard input, output a file
// or "-" / empty for standard output, written as OutputFile writes it. The input is opened
// first, then load() readies the engine, then the text is translated.
void TranslatePlainText(const std::string& input, const std::string& output, int jobs,
                        const std::function<void()>& load);

}  // namespace lexmira::cli
