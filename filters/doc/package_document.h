// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A document that is a ZIP package of XML parts: the parts a filter translates are read whole
// at the start and put back at the end; every other entry of the package stays as it was.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filters/doc/document_filter.h"
#include "filters/doc/package.h"

namespace lexmira::doc {

class PackageDocument : public Document {
 public:
  // The package the program handed over as text; raises DocumentError when it is none.
  explicit PackageDocument(std::u16string_view text);

  Package& package() { return *package_; }

  // Reads the named part and appends its passages (collect gets the part's number); language,
  // when given, says what else to change in the part for the target language.
  using Collector = std::function<std::vector<Passage>(std::string_view xml, int part)>;
  using LanguageEdit =
      std::function<std::vector<Replacement>(std::string_view xml, std::string_view language)>;
  void AddPart(const std::string& name, const Collector& collect, LanguageEdit language = {});

  std::u16string Assemble(const std::vector<std::vector<std::optional<std::string>>>& translations,
                          std::string_view targetLanguage) override;

 private:
  struct Part {
    std::string name;
    std::string xml;
    LanguageEdit language;
  };
  std::unique_ptr<Package> package_;
  std::vector<Part> parts_;
};

}  // namespace lexmira::doc
