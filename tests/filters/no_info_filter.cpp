// SPDX-License-Identifier: GPL-3.0-or-later
// A library with every entry point whose WFPGetInfo says false: no usable filter, never listed.

#include <cstdint>

#include "filters/filter_plugin.h"

extern "C" {

WFPBool WFPGetInfo(char16_t**, char16_t**, char16_t**, char16_t**, char16_t**, char16_t**) {
  return kWFPFalse;
}
WFPBool WFPStart(char16_t**) { return kWFPTrue; }
WFPBool WFPGetNextTextUnit(char16_t** unit) {
  *unit = nullptr;
  return kWFPTrue;
}
WFPBool WFPSetCurrentUnit(char16_t**) { return kWFPTrue; }
WFPBool WFPDone(char16_t** text) {
  *text = nullptr;
  return kWFPTrue;
}
WFPBool WFPGetStatus(std::int32_t*, std::int32_t*) { return kWFPTrue; }
WFPBool WFPIsOptions() { return kWFPFalse; }
WFPBool WFPSetOptions() { return kWFPTrue; }
void WFPFreeStr(char16_t**) {}

}  // extern "C"
