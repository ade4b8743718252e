// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tools/datac/compile_context.h"

namespace lexmira::datac {

// attributes.tsv → "DATA\ATTRS.DAT", "DATA/ATTRVALS.DAT", "DATA/POSDEFS.DAT", "DATA/SP.DAT".
void CompileAttributes(CompileContext& context);

}  // namespace lexmira::datac
