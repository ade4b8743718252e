// SPDX-License-Identifier: GPL-3.0-or-later
// Every store loader: the first byte picks one of the data files, the rest becomes that file in
// an otherwise sound small data set without its manifest; then the set loads as at start-up and,
// if it loaded, a sentence is translated over whatever the damaged store holds.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "database/file_set.h"
#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/load_database.h"
#include "engine/service.h"
#include "fuzz/fuzz_support.h"
#include "tools/datac/data_set.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexmira;
  if (size == 0) return 0;
  static const std::string dir = [] {
    const std::string d = fuzz::SmallDataSet(/*load=*/false);
    fs::remove(fs::path(d) / "DATA" / "MANIFEST.TXT");
    return d;
  }();
  const DataFileInfo& info = kDataFiles[data[0] % kDataFiles.size()];
  const fs::path file = fs::path(dir) / "DATA" / datac::FileNameInDataDir(info.name);
  std::string sound;
  {
    std::ifstream in(file, std::ios::binary);
    sound.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto put = [&file](const char* bytes, std::size_t n) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(n));
  };
  put(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    EngineReady = false;
    LoadTranslator(dir);
    TargetLanguage = kBulgarian;
    ResetEngine();
    TranslateText(u"The old house is big and the weather is fine.");
    TargetLanguage = kEnglish;
    ResetEngine();
    TranslateText(u"Къщата е голяма.");
  } catch (...) {
  }
  put(sound.data(), sound.size());
  return 0;
}
