// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/load_database.h"
#include "tools/datac/compiler.h"

namespace lexmira::fuzz {

// Builds the data set on the first call and returns the same directory afterwards; loading has its
// own flag, so a call with load false followed by one with true compiles once and loads once.
const std::string& SmallDataSet(bool load) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/lexmira-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) std::abort();
    const std::string programDir = std::string(made) + "/";
    // Static because atexit takes a plain function pointer, so the lambda cannot capture the path.
    static const std::string removeAtExit = made;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    datac::DataSet set;
    datac::CompileDataSet(LEXMIRA_FUZZ_DATA_SOURCE, set);
    set.Write(programDir);
    return programDir;
  }();
  static bool loaded = false;
  if (load && !loaded) {
    LoadTranslator(dir);
    TargetLanguage = kBulgarian;
    loaded = true;
  }
  return dir;
}

std::u16string AsText(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool valid = true;
  std::u16string text = Utf8ToWide(bytes, &valid);
  if (!valid) text.assign(bytes.begin(), bytes.end());
  // Runs after both ways of decoding, so the bytes 41 00 42 come out as the two characters AB.
  std::erase(text, u'\0');
  return text;
}

}  // namespace lexmira::fuzz
