// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/doc/package_document.h"

#include <map>

#include "filters/filter_plugin.h"

namespace lexmira::doc {

// Turns the text handed over back into a ZIP package, holds the parts to be translated, and writes
// the package out with those parts edited. The passages of all parts share one list, and each
// part's index in parts_ is handed to its collector so that Assemble can ask for that part's
// replacements. All AddPart calls therefore come before Assemble.
PackageDocument::PackageDocument(std::u16string_view text) {
  const std::optional<std::string> bytes = TextToPackage(text);
  if (!bytes || !IsPackage(*bytes)) {
    throw DocumentError{"this is not the file itself (a ZIP package) but text"};
  }
  package_ = std::make_unique<Package>(*bytes);
}

void PackageDocument::AddPart(const std::string& name, const Collector& collect,
                              LanguageEdit language) {
  Part part{name, package_->Read(name), std::move(language)};
  // Must be the index the push_back below gives the part, or Assemble would look up another part's
  // pieces.
  const int number = static_cast<int>(parts_.size());
  try {
    for (Passage& passage : collect(part.xml, number)) passages.push_back(std::move(passage));
  } catch (const DocumentError& error) {
    throw DocumentError{name + ": " + error.message};
  }
  parts_.push_back(std::move(part));
}

std::u16string PackageDocument::Assemble(
    const std::vector<std::vector<std::optional<std::string>>>& translations,
    std::string_view targetLanguage) {
  std::map<std::string, std::string> replaced;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const Part& part = parts_[i];
    std::vector<Replacement> replacements =
        PieceReplacements(passages, translations, static_cast<int>(i));
    if (part.language && !targetLanguage.empty()) {
      for (Replacement& r : part.language(part.xml, targetLanguage)) {
        replacements.push_back(std::move(r));
      }
    }
    // A part with nothing to change stays out of the map, so Write keeps its entry as it was.
    if (replacements.empty()) continue;
    replaced[part.name] = ApplyReplacements(part.xml, std::move(replacements));
  }
  return PackageToText(package_->Write(replaced));
}

}  // namespace lexmira::doc
