// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's side of the file filters. The host lists the filter libraries in the program
// directory's "Filter/" folder, binds the one the user selected for a run and drives one filter
// pass over a whole document: the filter cuts it into units, each unit goes through
// TranslateText, each translation goes back in place of its unit, and the filter hands back the
// reassembled document. The host never looks inside a document's format.
//
// Threads: listing and binding belong to the user-interface thread, a pass to one worker at a
// time. The binding must not change while a pass runs, and no two passes may share a library,
// because a filter keeps its pass in library-wide variables.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "filters/filter_plugin.h"
#include "filters/shared_library.h"

namespace lexmira {

// One usable filter, as its WFPGetInfo described it. Filters are numbered from 1 in listing
// order; the Filters window shows the table and the main window's filter list shows the names.
struct FilterRecord {
  std::u16string number;
  std::u16string name;
  std::u16string version;
  std::u16string description;
  std::u16string author;
  std::u16string email;
  std::string fileName;     // "libsrtfilter.so"
  std::string libraryPath;  // program directory + "Filter/" + file name
};

// The nine entry points of a bound filter.
struct FilterEntryPoints {
  decltype(&WFPGetInfo) getInfo = nullptr;
  decltype(&WFPStart) start = nullptr;
  decltype(&WFPGetNextTextUnit) getNextTextUnit = nullptr;
  decltype(&WFPSetCurrentUnit) setCurrentUnit = nullptr;
  decltype(&WFPDone) done = nullptr;
  decltype(&WFPSetOptions) setOptions = nullptr;
  decltype(&WFPIsOptions) isOptions = nullptr;
  decltype(&WFPGetStatus) getStatus = nullptr;
  decltype(&WFPFreeStr) freeStr = nullptr;
};

// Shows an error message with an OK button. A pass calls it on its worker thread: the desktop's
// sink shows the box on the user-interface thread and returns once the user has closed it.
using FilterMessageSink = std::function<void(const std::u16string& message)>;

struct FilterPassControl {
  // Receives the filter's progress, 0 towards 100, before each request for a unit.
  std::function<void(std::int32_t progress)> progress;
  // Tested after each unit is put back; once raised, the pass closes the document and ends.
  const std::atomic<bool>* stopRequested = nullptr;
};

enum class FilterPassOutcome {
  kDone,         // the result is the reassembled document
  kNotBound,     // no filter is bound; nothing was called
  kStartFailed,  // WFPStart said false: reported, no units, result unchanged
  kCloseFailed,  // WFPDone said false: reported, result unchanged
  kFailed,       // an error ended the pass: silent, result unchanged
  kStalled,      // the filter's units stopped advancing through the document: reported, closed,
                 // result unchanged
};

class FilterHost {
 public:
  // notice receives what the user need not confirm (a library left out of the list, and why);
  // without one it goes to standard error.
  explicit FilterHost(FilterMessageSink showError = {},
                      std::function<void(const std::string&)> notice = {});
  ~FilterHost();
  FilterHost(const FilterHost&) = delete;
  FilterHost& operator=(const FilterHost&) = delete;

  // Lists every library in programDir + "Filter/" (programDir ends with "/") whose WFPGetInfo
  // and WFPFreeStr exist and whose WFPGetInfo says true, in file-name order so the list is the
  // same on every file system. Each is described in a helper process (lexmira-filter-info beside
  // the executable), so a library that crashes or hangs there is only left out, with a notice;
  // without the helper, in this process. Selects the last filter; with none, shows "No filters
  // are found!" and selects nothing.
  void LoadFilterList(const std::string& programDir);
  // The helper program that describes a library, and how long it may take (10 s unless told);
  // an empty path describes in this process.
  void SetDescribeHelper(std::string path, int timeoutMs = kDescribeTimeoutMs) {
    describeHelper_ = std::move(path);
    describeTimeoutMs_ = timeoutMs;
  }
  static constexpr int kDescribeTimeoutMs = 10'000;

  const std::vector<FilterRecord>& Filters() const { return filters_; }

  // The selected filter's index in Filters(), -1 for none. Out-of-range indices select nothing.
  int SelectedFilter() const { return selected_; }
  void SelectFilter(int index);

  // The filter whose file name, file name without "lib" and ".so", that without a trailing
  // "filter" ("srt" for "libsrtfilter.so"), or Name equals what (ignoring ASCII case); -1 for none.
  int FindFilter(std::string_view what) const;

  // Binds the selected filter, releasing any bound before. Fails, showing "Грешка при
  // зареждане на филтър [" + path + "].", when nothing is selected (the path then reads
  // "No Filter."), the library cannot be loaded or one of the nine entry points is missing.
  bool BindSelectedFilter();
  bool IsBound() const { return library_.IsOpen(); }
  const std::u16string& BindingPath() const { return bindingPath_; }
  void ReleaseFilter();

  // One pass of the bound filter over source. The result is replaced only when the pass ends
  // well; a stop request is honoured between units and the document is still closed.
  FilterPassOutcome RunFilterPass(const std::u16string& source, std::u16string& result,
                                  const FilterPassControl& control = {});

  // Binds the selected filter and lets it edit its options, then releases it. A failed binding
  // also clears the selection.
  void ShowFilterOptions();

 private:
  void Report(const std::u16string& message) const;
  void Notice(const std::string& text) const;
  // WFPDone after an error, only so the filter can hand back and free its document.
  void CloseQuietly() const;

  FilterMessageSink showError_;
  std::function<void(const std::string&)> notice_;
  std::string describeHelper_;
  int describeTimeoutMs_ = kDescribeTimeoutMs;
  std::vector<FilterRecord> filters_;
  int selected_ = -1;
  SharedLibrary library_;
  FilterEntryPoints entry_;
  std::u16string bindingPath_;
};

// The filter a file's name asks for when none is named (either case): "srt" for ".srt", "sub"
// for ".sub", "html" for ".html", ".htm" and ".xhtml", "odt", "docx" and "epub" for their own
// extensions, "txt" for everything else. FindFilter takes the answer.
std::string DefaultFilterForFile(std::string_view fileName);

}  // namespace lexmira
