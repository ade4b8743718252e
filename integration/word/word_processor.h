// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's door to the word processor. The Writer module (and with it the UNO runtime) is
// loaded on first use from the program directory; where LibreOffice is missing the module does
// not load and the word processor is simply not there.

#include <memory>
#include <string>

#include "integration/word/word_document.h"

namespace lexmira {

// The named pipe Writer accepts our connections on (its start-up setting, which our extension
// makes) and the one the program hears the "Преведи" button on.
inline constexpr char kWriterPipe[] = "lexmira_writer";
inline constexpr char kRequestPipe[] = "lexmira_request";

// The selection of the running Writer's text document; null when the module cannot be loaded,
// no Writer accepts on the pipe or no text document is open (the reason in error).
std::unique_ptr<WordSelection> OpenWordSelection(const std::string& programDir,
                                                 const std::string& pipe, std::string* error);

}  // namespace lexmira
