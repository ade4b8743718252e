// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How the topic of a text and the semantic relations between words weigh on the chart.
//
// Context: before translating, the service feeds every token through a context pass, which
// accumulates in two large hash tables the context associations of each candidate translation
// ("CD", by its context id) and of the ancestors of each source meaning ("RCD"). A lexical
// fragment is then rewarded by how strongly its translation and its source meaning are
// associated with that context.
//
// Relations: when a phrase rule links two constituents by a relation (a verb and its object),
// the semantic hierarchy and the relation stores are searched for a relation of that type
// between the two meanings or their ancestors, closer ancestors counting more; results are
// cached per pair of semantic objects.

#include <cstdint>
#include <string>

#include "engine/fragment.h"

namespace lexmira {

class Chart;

// Creates the two context tables on first use, empties them and the context window.
void ResetContext();
// One token of the context pass; an empty token flushes. "FeedContext:" in front of any error.
void FeedContext(Chart& chart, const std::u16string& token);

// Context factor (at least 1) of a translation's context key, given its source's semantic
// object (-1 for none). Never fails.
double EvaluateEntry(std::int32_t contextKey, std::int32_t semanticObject);

// Resolves the fragment's pending relations against its roles; each one whose two sides are
// fragments is scored into Score and removed.
void ScoreRelations(Chart& chart, Fragment& fragment);

// The score of a relation of the type between the meanings of a and b; with collect, n's
// semantic slots become the objects of the relations found. Never fails (0).
double RelationScore(Chart& chart, std::int32_t type, const Fragment& a, const Fragment& b, bool collect,
                     Fragment& n);

void ClearRelationCache();

}  // namespace lexmira
