// SPDX-License-Identifier: GPL-3.0-or-later
// Filters that misbehave, one library each, chosen when compiled (MISBEHAVIOUR):
//   1  WFPGetInfo crashes the process
//   2  WFPGetInfo never returns
//   3  describes itself, then hands out the same unit for ever
// The host must survive the first two while listing and stop the third's pass.

#include <unistd.h>

#include <csignal>
#include <cstdint>

#include "base/wide_alloc.h"
#include "filters/filter_plugin.h"

namespace {
char16_t* Fresh(const char16_t* text) { return lexmira::WideDup(text); }
}  // namespace

extern "C" {

WFPBool WFPGetInfo(char16_t** name, char16_t** version, char16_t** description, char16_t** author,
                   char16_t** email, char16_t** reserved) {
#if MISBEHAVIOUR == 1
  std::raise(SIGSEGV);
#elif MISBEHAVIOUR == 2
  for (;;) ::pause();
#endif
  *name = Fresh(u"Endless Units");
  *version = Fresh(u"1");
  *description = Fresh(u"");
  *author = Fresh(u"");
  *email = Fresh(u"");
  *reserved = Fresh(u"");
  return kWFPTrue;
}
WFPBool WFPStart(char16_t**) { return kWFPTrue; }
WFPBool WFPGetNextTextUnit(char16_t** unit) {
  *unit = Fresh(u"again");
  return kWFPTrue;
}
WFPBool WFPSetCurrentUnit(char16_t**) { return kWFPTrue; }
WFPBool WFPDone(char16_t** text) {
  *text = Fresh(u"closed");
  return kWFPTrue;
}
WFPBool WFPGetStatus(std::int32_t* status, std::int32_t* progress) {
  *status = 1;
  *progress = 0;
  return kWFPTrue;
}
WFPBool WFPIsOptions() { return kWFPFalse; }
WFPBool WFPSetOptions() { return kWFPTrue; }
void WFPFreeStr(char16_t** text) { lexmira::WideFree(*text); }

}  // extern "C"
