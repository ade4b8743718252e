#include "evaluation.h"

namespace lexmira {

// Context and relation data do not weigh in yet: every translation is equally fitting and no
// relation is resolved, so the chart ranks by rule and dictionary scores alone.
double EvaluateEntry(std::int32_t, std::int32_t) { return 1.0; }

void ScoreRelations(Chart&, Fragment&) {}

}  // namespace lexmira
