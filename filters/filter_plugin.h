// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The interface between the program and its file-filter plug-ins, included by both sides.
//
// A filter is a shared library in the program directory's "Filter/" folder exporting the nine
// functions below with C linkage and the platform's C calling convention. Every string crossing
// the boundary is a NUL-terminated UTF-16 buffer passed as the address of a pointer. Each side
// frees only what it allocated:
//   - the document given to WFPStart and the translation given to WFPSetCurrentUnit belong to the
//     program, which frees them once the call returns; the filter copies what it keeps;
//   - the strings a filter sets in WFPGetInfo, WFPGetNextTextUnit and WFPDone come from the
//     filter's own heap, (length + 1) × 2 bytes with the NUL, and the program hands each back
//     through WFPFreeStr, which frees it without nulling the pointer.
// A library keeps the state of one pass in library-wide variables and serves one pass at a time.
//
// This header depends on nothing of ours, so a plug-in can include it and still link nothing of
// the translator.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A Boolean result is one byte: 0 is false, anything else true. Filters return 1 for true.
using WFPBool = std::uint8_t;
inline constexpr WFPBool kWFPFalse = 0;
inline constexpr WFPBool kWFPTrue = 1;

// The declarations carry default visibility so that a plug-in built with hidden visibility
// exports exactly these; the program only takes their types (decltype) and resolves them by name.
extern "C" {

// Describes the filter: six strings, each set to a fresh copy. False: not a usable filter.
[[gnu::visibility("default")]] WFPBool WFPGetInfo(char16_t** name, char16_t** version,
                                                  char16_t** description, char16_t** author,
                                                  char16_t** email, char16_t** reserved);

// Begins a pass over the whole document *text.
[[gnu::visibility("default")]] WFPBool WFPStart(char16_t** text);

// Sets *unit to the next unit to translate, or to nullptr when none is left.
[[gnu::visibility("default")]] WFPBool WFPGetNextTextUnit(char16_t** unit);

// Puts the translation *unit in place of the unit last returned.
[[gnu::visibility("default")]] WFPBool WFPSetCurrentUnit(char16_t** unit);

// Ends the pass and sets *text to the reassembled document.
[[gnu::visibility("default")]] WFPBool WFPDone(char16_t** text);

// Reports the pass's state; *progress runs from 0 towards 100.
[[gnu::visibility("default")]] WFPBool WFPGetStatus(std::int32_t* status, std::int32_t* progress);

// Whether the filter has user options.
[[gnu::visibility("default")]] WFPBool WFPIsOptions();

// Lets the user edit the filter's options.
[[gnu::visibility("default")]] WFPBool WFPSetOptions();

// Frees *str, a string this filter allocated.
[[gnu::visibility("default")]] void WFPFreeStr(char16_t** str);

}  // extern "C"

namespace lexmira {

// The folder below the program directory that holds the filters.
inline constexpr const char* kFilterFolder = "Filter/";

// A unit may be a batch: pieces of one passage (the text nodes of a paragraph, the runs of a
// word-processor paragraph) joined by this separator, which no document text carries. The program
// translates such a unit through the segment batch, so a sentence broken by inline mark-up is
// still one sentence to the engine, and hands back the translations joined the same way, one
// for each piece, in order.
inline constexpr char16_t kSegmentSeparator = u'\x1E';

// A document stored as a ZIP package (a word-processor document, an e-book) crosses the
// interface as its bytes, each byte b as the character kPackageByteBase + b, so that no NUL
// cuts it short and the host never needs to look inside.
inline constexpr char16_t kPackageByteBase = u'\xF000';

// A ZIP package opens with a local file header.
inline bool IsPackage(std::string_view bytes) { return bytes.starts_with("PK\x03\x04"); }

inline std::u16string PackageToText(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text[i] = static_cast<char16_t>(kPackageByteBase + static_cast<unsigned char>(bytes[i]));
  }
  return text;
}

// Nothing when text is no package in transit: a character outside the byte range.
inline std::optional<std::string> TextToPackage(std::u16string_view text) {
  std::string bytes(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] < kPackageByteBase || text[i] > kPackageByteBase + 0xFF) return std::nullopt;
    bytes[i] = static_cast<char>(text[i] - kPackageByteBase);
  }
  return bytes;
}

}  // namespace lexmira
