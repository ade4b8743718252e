// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Drives one of our plug-ins directly through its nine entry points, the way the host does but
// without a translator, so the tests see exactly which units a document gives and where each
// translation lands.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/wide_alloc.h"
#include "filters/filter_host.h"
#include "filters/shared_library.h"

namespace lexmira::testing {

inline std::string PluginPath(const std::string& fileName) {
  return std::string(LEXMIRA_BIN_DIR) + "/Filter/" + fileName;
}

class PluginDriver {
 public:
  explicit PluginDriver(const std::string& fileName) {
    if (!library_.Open(PluginPath(fileName))) return;
    e_.getInfo = library_.Resolve<decltype(WFPGetInfo)>("WFPGetInfo");
    e_.start = library_.Resolve<decltype(WFPStart)>("WFPStart");
    e_.getNextTextUnit = library_.Resolve<decltype(WFPGetNextTextUnit)>("WFPGetNextTextUnit");
    e_.setCurrentUnit = library_.Resolve<decltype(WFPSetCurrentUnit)>("WFPSetCurrentUnit");
    e_.done = library_.Resolve<decltype(WFPDone)>("WFPDone");
    e_.setOptions = library_.Resolve<decltype(WFPSetOptions)>("WFPSetOptions");
    e_.isOptions = library_.Resolve<decltype(WFPIsOptions)>("WFPIsOptions");
    e_.getStatus = library_.Resolve<decltype(WFPGetStatus)>("WFPGetStatus");
    e_.freeStr = library_.Resolve<decltype(WFPFreeStr)>("WFPFreeStr");
  }

  bool Complete() const {
    return e_.getInfo && e_.start && e_.getNextTextUnit && e_.setCurrentUnit && e_.done &&
           e_.setOptions && e_.isOptions && e_.getStatus && e_.freeStr;
  }
  const FilterEntryPoints& Entry() const { return e_; }
  const SharedLibrary& Library() const { return library_; }

  // The plug-in's string as text, handed back to it.
  std::u16string Take(char16_t* text) const {
    std::u16string copy = text != nullptr ? text : u"";
    if (text != nullptr) e_.freeStr(&text);
    return copy;
  }

  bool Start(const std::u16string& document) const {
    char16_t* copy = WideDup(document.c_str());
    const bool ok = e_.start(&copy) != 0;
    WideFree(copy);
    return ok;
  }
  std::optional<std::u16string> Next() const {
    char16_t* unit = nullptr;
    e_.getNextTextUnit(&unit);
    if (unit == nullptr) return std::nullopt;
    return Take(unit);
  }
  bool Set(const std::u16string& translation) const {
    char16_t* copy = WideDup(translation.c_str());
    const bool ok = e_.setCurrentUnit(&copy) != 0;
    WideFree(copy);
    return ok;
  }
  std::u16string Done() const {
    char16_t* text = nullptr;
    e_.done(&text);
    return Take(text);
  }
  std::int32_t Progress() const {
    std::int32_t status = 0;
    std::int32_t progress = -1;
    e_.getStatus(&status, &progress);
    return progress;
  }

  struct Pass {
    std::vector<std::u16string> units;
    std::u16string document;
  };
  // A whole pass; each unit is written back as translate(unit).
  Pass Run(const std::u16string& document,
           const std::function<std::u16string(const std::u16string&)>& translate) const {
    Pass pass;
    Start(document);
    constexpr std::size_t kRunaway = 1000;
    while (pass.units.size() < kRunaway) {
      const std::optional<std::u16string> unit = Next();
      if (!unit) break;
      pass.units.push_back(*unit);
      Set(translate(*unit));
    }
    pass.document = Done();
    return pass;
  }

 private:
  SharedLibrary library_;
  FilterEntryPoints e_;
};

// Marks each translation so a test sees the unit and where it was put back.
inline std::u16string Bracket(const std::u16string& unit) { return u"<" + unit + u">"; }

}  // namespace lexmira::testing
