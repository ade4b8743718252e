// SPDX-License-Identifier: GPL-3.0-or-later
// A filter for the host's tests that writes down how it is driven. Its document is a list of
// units separated by "|"; a document starting with "#" has no units, one starting with
// "fail-start" is refused by WFPStart, and one starting with "fail-done" makes WFPDone say false.
// Besides the nine entry points it exports the record of calls and the number of strings it
// handed out that have not come back through WFPFreeStr.

#include <cstdint>
#include <string>
#include <vector>

#include "base/wide_alloc.h"
#include "filters/filter_plugin.h"

namespace {

std::u16string document;
std::vector<std::u16string> units;
std::size_t nextUnit = 0;
std::string calls;
int liveStrings = 0;

void Record(const char* call) {
  if (!calls.empty()) calls += ' ';
  calls += call;
}

char16_t* Fresh(const std::u16string& text) {
  ++liveStrings;
  return lexmira::WideDup(text.c_str());
}

std::vector<std::u16string> SplitUnits(const std::u16string& text) {
  std::vector<std::u16string> pieces(1);
  for (char16_t c : text) {
    if (c == u'|') {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(c);
    }
  }
  return pieces;
}

std::u16string JoinUnits() {
  std::u16string joined;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i > 0) joined += u'|';
    joined += units[i];
  }
  return joined;
}

}  // namespace

extern "C" {

WFPBool WFPGetInfo(char16_t** name, char16_t** version, char16_t** description, char16_t** author,
                   char16_t** email, char16_t** reserved) {
  Record("GetInfo");
  *name = Fresh(u"Probe");
  *version = Fresh(u"0.1");
  *description = Fresh(u"Records its calls");
  *author = Fresh(u"Tests");
  *email = Fresh(u"tests@example.org");
  *reserved = Fresh(u"");
  return kWFPTrue;
}

WFPBool WFPStart(char16_t** text) {
  Record("Start");
  document = *text;
  if (document.starts_with(u"fail-start")) return kWFPFalse;
  units = document.starts_with(u"#") ? std::vector<std::u16string>{} : SplitUnits(document);
  nextUnit = 0;
  return kWFPTrue;
}

WFPBool WFPGetNextTextUnit(char16_t** unit) {
  Record("Next");
  *unit = nextUnit < units.size() ? Fresh(units[nextUnit]) : nullptr;
  return kWFPTrue;
}

WFPBool WFPSetCurrentUnit(char16_t** unit) {
  Record("Set");
  units[nextUnit++] = *unit;
  return kWFPTrue;
}

WFPBool WFPDone(char16_t** text) {
  Record("Done");
  if (document.starts_with(u"fail-done")) return kWFPFalse;
  *text = Fresh(units.empty() ? document : JoinUnits());
  return kWFPTrue;
}

WFPBool WFPGetStatus(std::int32_t* status, std::int32_t* progress) {
  Record("Status");
  *status = 1;
  *progress = static_cast<std::int32_t>(nextUnit * 10);
  return kWFPTrue;
}

WFPBool WFPIsOptions() { return kWFPTrue; }

WFPBool WFPSetOptions() {
  Record("SetOptions");
  return kWFPFalse;
}

void WFPFreeStr(char16_t** str) {
  --liveStrings;
  lexmira::WideFree(*str);
}

[[gnu::visibility("default")]] const char* ProbeCalls() { return calls.c_str(); }

[[gnu::visibility("default")]] int ProbeLiveStrings() { return liveStrings; }

[[gnu::visibility("default")]] void ProbeClearCalls() { calls.clear(); }

}  // extern "C"
