// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The word store's and the inflexion tables' side of the data compiler.

#include "tools/datac/compile_context.h"

namespace lexmira::datac {

// inflexions.tsv and inflexions.*.tsv → "DATA\INFLDETS.DAT", "Data/INFLGR.DAT",
// "Data/INFLGRE.DAT"; words.tsv and words.*.tsv → "DATA\WORDS" + ".STR" and + ".DAT". Fills
// context.wordsByLemma. Missing files give empty stores.
void CompileWords(CompileContext& context);

}  // namespace lexmira::datac
