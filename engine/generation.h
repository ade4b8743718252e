// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Target text of a fragment on the best path. A lexical fragment gives the inflected text of its
// translation, wrapped in its source token's segment marker; a rule-built fragment gives the
// text of its rule's first matching build string (or chain of them), whose template mixes
// literal text with references to constituents and roles, generated recursively with the
// attribute values passed down for agreement.

#include <array>
#include <string>

#include "database/attributes.h"
#include "engine/fragment.h"
#include "engine/word_entry.h"

namespace lexmira {

class Chart;

using RoleRefs = std::array<FragmentRef, kFragmentRoles>;

inline constexpr std::u16string_view kNoTranslation = u"<no translation>";

// The fragment's text under the imposed source-side, target-side and third sets, with the roles
// inherited from its parent.
std::u16string Generate(Chart& chart, const Fragment& fragment, const AttributeSet& source,
                        const AttributeSet& target, const RoleRefs& parentRoles, const AttributeSet& third);

// What the chart generates for a best-path piece: no imposed sets, the fragment's own roles.
std::u16string GeneratePathFragment(Chart& chart, const Fragment& fragment);

// The first build string of the fragment's rule at or after first whose conditions hold, or -1;
// "GetProperBuildString:" in front of any error.
int GetProperBuildString(Chart& chart, int first, const Fragment& fragment, const AttributeSet& source,
                         const RoleRefs& roles, const AttributeSet& target);

}  // namespace lexmira
