// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The data compiler: reads a data set's source directory and fills a DataSet. Each store adds
// its own step, reading its own source file(s) and filling its own data files.

#include <string>

#include "tools/datac/data_set.h"

namespace lexmira::datac {

void CompileDataSet(const std::string& sourceDir, DataSet& out);

}  // namespace lexmira::datac
