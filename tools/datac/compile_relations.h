// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// relations.tsv → the relation kinds ("DATA/RELDEF.DAT"), the relation store ("DATA\RELS.DAT"),
// the extended relation store with its pair index ("DATA\EXTRELS.DAT", "DATA\EXTRBYAB.DAT")
// and the two context data sets ("Data\CD…", "Data\RCD…"). Concepts are named as in the
// collocation source; collocations by their reference names.

#include "tools/datac/compile_collocations.h"
#include "tools/datac/compile_context.h"

namespace lexmira::datac {

// Reads relations.tsv (optional: none gives empty stores). Concepts named here for the first
// time are numbered after those of the collocations.
void CompileRelations(CompileContext& context, CollocationNames& names);

}  // namespace lexmira::datac
