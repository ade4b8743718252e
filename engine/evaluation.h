#pragma once

// How context and semantic relations weigh on the chart: the evaluation factor of a lexical
// fragment's translation and the scoring of a built fragment's pending relations.

#include <cstdint>

#include "engine/fragment.h"

namespace lexmira {

class Chart;

// Context factor of a translation (its context key) for a source entry's semantic row; 1 is
// neutral. Never fails.
double EvaluateEntry(std::int32_t contextKey, std::int32_t semanticRow);

// Scores the fragment's pending relations: adds to its Score and removes the relations it could
// resolve.
void ScoreRelations(Chart& chart, Fragment& fragment);

}  // namespace lexmira
