// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-cli filters: the installed file filters, one line each: file name, name, description.

#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "database/data_dir.h"
#include "base/encoding.h"
#include "filters/filter_host.h"

namespace lexmira::cli {

// Loads the filter list through a FilterHost and prints each record as one tab-separated line.
// Messages from the host go to standard error, so standard output carries only the records.
int RunFilters(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr, "lexmira-cli filters: unexpected argument \"%s\"\n", argv[1]);
    return 2;
  }
  FilterHost host([](const std::u16string& message) {
    std::fprintf(stderr, "lexmira-cli filters: %s\n", WideToUtf8(message).c_str());
  });
  host.LoadFilterList(FolderHome(ProgramDir(), "Filter"));
  for (const FilterRecord& record : host.Filters()) {
    std::printf("%s\t%s\t%s\n", record.fileName.c_str(), WideToUtf8(record.name).c_str(),
                WideToUtf8(record.description).c_str());
  }
  // An empty list counts as a failed command, kept apart from the 2 of a usage error.
  return host.Filters().empty() ? 1 : 0;
}

}  // namespace lexmira::cli
