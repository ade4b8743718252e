// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-datac SOURCE_DIR PROGRAM_DIR: compiles the data set in SOURCE_DIR into
// PROGRAM_DIR/DATA/.

#include <cstdio>
#include <exception>

#include "tools/datac/compiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lexmira-datac SOURCE_DIR PROGRAM_DIR\n");
    return 2;
  }
  try {
    lexmira::datac::DataSet set;
    lexmira::datac::CompileDataSet(argv[1], set);
    set.Write(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-datac: %s\n", e.what());
    return 1;
  }
  return 0;
}
