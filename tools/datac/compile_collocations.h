// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// collocations.tsv → the collocation store ("data/cols" + ".HDR", ".DAT", "BYID.HSH",
// "GLID.HSH", "WRDID.HSH") and the templates ("DATA/COLTEMPS.DAT"). Words are named by their
// dictionary form and resolved through the words the word compiler wrote; meanings are concept
// names, numbered here and shared with the relation source.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datac/compile_context.h"

namespace lexmira::datac {

// Concept names → semantic ids (glids). A concept gets the number of its `concept` record or,
// at its first use, the highest number given so far plus 17.
class ConceptTable {
 public:
  void Declare(const SourceRecord& at, const std::string& name, std::int32_t id);
  // The concept's id, numbered now if it has none yet.
  std::int32_t Id(const SourceRecord& at, std::string_view name);
  // The concept's id, or -1 when it has none.
  std::int32_t Find(std::string_view name) const;

 private:
  std::map<std::string, std::int32_t, std::less<>> ids_;
  std::map<std::int32_t, std::string> names_;
  std::int32_t highest_ = 0;
};

// What the relation source refers to: the concepts and the collocations by reference name.
struct CollocationNames {
  ConceptTable concepts;
  std::map<std::string, std::int32_t, std::less<>> contextIds;  // reference → contextId
};

// Reads collocations.tsv (optional: none gives an empty store).
CollocationNames CompileCollocations(CompileContext& context);

// Puts value into the first free (-1) slot from home, wrapping; throws when there is none. The
// slot tables of every store are filled this way, with the store's own home-slot formula.
void PlaceInSlots(std::vector<std::int32_t>& slots, std::size_t home, std::int32_t value);

}  // namespace lexmira::datac
