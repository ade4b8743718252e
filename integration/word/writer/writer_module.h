// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one entry of the Writer module, looked up by name when the program loads it.

#include <string>

#include "integration/word/word_document.h"

#define LEXMIRA_WRITER_EXPORT __attribute__((visibility("default")))

// The selection of the text document open in the Writer that accepts UNO connections on
// `connection` (for example "pipe,name=lexmira_writer"); null with the reason in error when there
// is no such Writer or no text document in it.
extern "C" LEXMIRA_WRITER_EXPORT lexmira::WordSelection* LexmiraWriterSelection(
    const char* connection, std::string* error);

inline constexpr char kWriterSelectionSymbol[] = "LexmiraWriterSelection";
using WriterSelectionFunction = lexmira::WordSelection* (*)(const char*, std::string*);
