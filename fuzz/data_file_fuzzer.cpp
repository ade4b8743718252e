// SPDX-License-Identifier: GPL-3.0-or-later
// The masked gzip reader and the three framings, on any bytes as a data file.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/data_file.h"

// Writes each input over the same file in a temporary directory, made once per process and removed
// at exit, then runs four readers over it in turn.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/lexmira-fuzz-file-XXXXXX";
    static const std::string root = ::mkdtemp(pattern);
    const std::string made = root + "/";
    std::filesystem::create_directories(made + "DATA");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    });
    return made;
  }();
  {
    // The end of this block closes the stream, so the bytes are written out before the readers
    // open the file.
    std::ofstream out(dir + "DATA/F.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  lexmira::ReadReport report;
  lexmira::ReadMaskedGzipStream(dir + "DATA/F.DAT", &report);
  lexmira::ReadSizedPayload(dir, "DATA/F.DAT", &report);
  lexmira::ReadSlotTable(dir, "DATA/F.DAT", 4096, &report);
  // An exception from this reader counts as a refusal; one from the three calls above would end
  // the process.
  try {
    lexmira::ReadPlainFile(dir, "DATA/F.DAT");
  } catch (...) {
  }
  return 0;
}
