// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// rules.tsv → the eleven phrase rule files ("\DATA\PHRS.DAT" and its ten companions). The
// grammar is written by hand in a small line-oriented language: a `rule` record opens a rule
// and the records after it (components, roles, agreements, inheritances, assignments,
// relations, build strings with their conditions) belong to it. Attribute values and groups are
// named as in attributes.tsv, collocations by their reference names in collocations.tsv.

#include "tools/datac/compile_collocations.h"
#include "tools/datac/compile_context.h"

namespace lexmira::datac {

// Reads rules.tsv (optional: none gives an empty grammar). Refuses a grammar whose sub-phrase
// categories would not fit the attribute value table.
void CompileRules(CompileContext& context, const CollocationNames& collocations);

}  // namespace lexmira::datac
