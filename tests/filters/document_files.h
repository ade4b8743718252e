// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Small documents for the document filters' tests, made here rather than stored: a web page, a
// Word document, an OpenDocument text and a two-chapter e-book, each with a sentence broken by
// formatting, a table or list, a note and the mark-up that must come back untouched. Also the
// ZIP and outside-tool helpers the tests read them back with.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lexmira::testing {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// A ZIP package of entries in this order; "mimetype" is stored uncompressed, as OpenDocument
// and EPUB want it first.
std::string MakeZip(const ZipEntries& entries);
// Every entry of a package by name; empty when bytes are no package.
std::map<std::string, std::string> ReadZip(const std::string& bytes);

extern const char* const kPage;
ZipEntries WordDocument();
ZipEntries OpenDocumentText();
ZipEntries TwoChapterBook();

// Runs command through the shell; its exit status, and its standard output into *output.
int RunCommand(const std::string& command, std::string* output = nullptr);
// Whether the program is on PATH.
bool HaveProgram(const std::string& name);
// Writes bytes to a fresh file under the test's temporary folder and returns its path.
std::string WriteTempFile(const std::string& name, const std::string& bytes);

}  // namespace lexmira::testing
