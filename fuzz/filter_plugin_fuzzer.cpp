// SPDX-License-Identifier: GPL-3.0-or-later
// The three delivered plug-ins, each a whole pass over any text: the first byte picks the
// plug-in; every unit goes back reversed, and every string goes back to the plug-in's WFPFreeStr.

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/wide_alloc.h"
#include "filters/filter_plugin.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Plugin {
  decltype(&WFPStart) start;
  decltype(&WFPGetNextTextUnit) next;
  decltype(&WFPSetCurrentUnit) set;
  decltype(&WFPDone) done;
  decltype(&WFPFreeStr) freeStr;
};

Plugin Load(const char* name) {
  const std::string path = std::string(LEXMIRA_BIN_DIR) + "/Filter/" + name;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) std::abort();
  auto get = [handle](const char* symbol) {
    void* p = dlsym(handle, symbol);
    if (p == nullptr) std::abort();
    return p;
  };
  return {reinterpret_cast<decltype(&WFPStart)>(get("WFPStart")),
          reinterpret_cast<decltype(&WFPGetNextTextUnit)>(get("WFPGetNextTextUnit")),
          reinterpret_cast<decltype(&WFPSetCurrentUnit)>(get("WFPSetCurrentUnit")),
          reinterpret_cast<decltype(&WFPDone)>(get("WFPDone")),
          reinterpret_cast<decltype(&WFPFreeStr)>(get("WFPFreeStr"))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexmira;
  if (size == 0) return 0;
  static const Plugin plugins[] = {Load("libsrtfilter.so"), Load("libsubfilter.so"),
                                   Load("libtxtfilter.so")};
  const Plugin& p = plugins[data[0] % 3];
  const std::u16string text = fuzz::AsText(data + 1, size - 1);
  char16_t* document = WideDup(text.c_str());
  const bool started = p.start(&document) != kWFPFalse;
  WideFree(document);
  if (!started) return 0;
  // A unit is a piece of the document; more of them than characters is a plug-in going round.
  for (std::size_t units = 0; units <= text.size() + 1; ++units) {
    char16_t* unit = nullptr;
    p.next(&unit);
    if (unit == nullptr) break;
    std::u16string translation(unit);
    p.freeStr(&unit);
    std::reverse(translation.begin(), translation.end());
    char16_t* back = WideDup(translation.c_str());
    p.set(&back);
    WideFree(back);
    if (units == text.size() + 1) std::abort();
  }
  char16_t* result = nullptr;
  p.done(&result);
  if (result != nullptr) p.freeStr(&result);
  return 0;
}
