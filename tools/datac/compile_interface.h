// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string_view>

#include "tools/datac/compile_context.h"

namespace lexmira::datac {

inline constexpr std::string_view kInterfaceSource = "interface/interface.tsv";
// Written into DATA/ beside the database; the program reads it as "data\interface.dat".
inline constexpr std::string_view kInterfaceDataFile = "interface.dat";

// interface/interface.tsv → DATA/interface.dat, the texts of the program's windows in both
// interface languages. A data set without the source gets no interface file.
void CompileInterface(CompileContext& context);

}  // namespace lexmira::datac
