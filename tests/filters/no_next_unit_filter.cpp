// SPDX-License-Identifier: GPL-3.0-or-later
// A library that describes itself as a filter but lacks WFPGetNextTextUnit: it is listed, and
// binding it fails.

#include <cstdint>

#include "base/wide_alloc.h"
#include "filters/filter_plugin.h"

extern "C" {

WFPBool WFPGetInfo(char16_t** name, char16_t** version, char16_t** description, char16_t** author,
                   char16_t** email, char16_t** reserved) {
  *name = lexmira::WideDup(u"No Next Unit");
  *version = lexmira::WideDup(u"0.1");
  *description = lexmira::WideDup(u"Cannot hand out units");
  *author = lexmira::WideDup(u"Tests");
  *email = lexmira::WideDup(u"tests@example.org");
  *reserved = lexmira::WideDup(u"");
  return kWFPTrue;
}
WFPBool WFPStart(char16_t**) { return kWFPTrue; }
WFPBool WFPSetCurrentUnit(char16_t**) { return kWFPTrue; }
WFPBool WFPDone(char16_t** text) {
  *text = lexmira::WideDup(u"");
  return kWFPTrue;
}
WFPBool WFPGetStatus(std::int32_t*, std::int32_t*) { return kWFPTrue; }
WFPBool WFPIsOptions() { return kWFPFalse; }
WFPBool WFPSetOptions() { return kWFPTrue; }
void WFPFreeStr(char16_t** str) { lexmira::WideFree(*str); }

}  // extern "C"
