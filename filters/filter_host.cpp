// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/filter_host.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "base/encoding.h"
#include "base/text_utils.h"
#include "base/wide_alloc.h"
#include "engine/service.h"
#include "filters/filter_describer.h"
#include "filters/filter_messages.h"

namespace lexmira {

namespace {

namespace fs = std::filesystem;

// Lists the filter libraries in a folder, binds one and sends whole documents through it.
// LoadFilterList fills filters_ and selected_; BindSelectedFilter turns the selection into an open
// library_ and a full entry_, which RunFilterPass and ShowFilterOptions call through. A pass goes
// start, then status, next unit, translation and put-back in turn, then done. Strings cross in
// both directions and return to the side that allocated them, so ReleaseFilter must not run while
// a FilterString is alive: its freeing function lives in the library.
constexpr std::string_view kLibraryExtension = ".so";
// Room for units that are a little longer than their source (line breaks written out).
constexpr std::size_t kUnitTextSlack = 4096;

// A string the filter allocated; it goes back to the filter's own WFPFreeStr, never to ours.
class FilterString {
 public:
  explicit FilterString(decltype(&WFPFreeStr) freeStr) : freeStr_(freeStr) {}
  ~FilterString() { Reset(); }
  FilterString(const FilterString&) = delete;
  FilterString& operator=(const FilterString&) = delete;

  // The address the filter writes into; whatever was held before is freed first.
  char16_t** Out() {
    Reset();
    return &text_;
  }
  bool IsNull() const { return text_ == nullptr; }
  std::u16string Text() const { return text_ != nullptr ? std::u16string(text_) : u""; }

  void Reset() {
    // Makes a second Reset, or the destructor after one, do nothing.
    if (text_ == nullptr) return;
    // The filter frees through the address it is given and leaves the pointer as it was.
    char16_t* owned = std::exchange(text_, nullptr);
    freeStr_(&owned);
  }

 private:
  decltype(&WFPFreeStr) freeStr_;
  char16_t* text_ = nullptr;
};

// A string the host hands to the filter for the length of one call, from our own heap.
struct HostStringFree {
  void operator()(char16_t* text) const { WideFree(text); }
};
using HostString = std::unique_ptr<char16_t[], HostStringFree>;

// A unit that is a batch (pieces joined by kSegmentSeparator) goes through TranslateSegments
// a hundred pieces at a time; pieces of nothing but spaces stay as they are, since an empty
// segment would end the batch early. Any other unit is one text.
std::u16string TranslateUnit(const std::u16string& unit) {
  if (unit.find(kSegmentSeparator) == std::u16string::npos) return TranslateText(unit);
  std::vector<std::u16string> pieces;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = unit.find(kSegmentSeparator, at);
    // With no separator left, the length is npos and the piece runs to the end of the unit. A
    // trailing separator therefore yields a last empty piece, and joining restores the same number
    // of separators.
    pieces.push_back(unit.substr(at, end == std::u16string::npos ? end : end - at));
    if (end == std::u16string::npos) break;
    at = end + 1;
  }
  // Indices of the pieces that have text. For "a", " ", "b" it holds 0 and 2: the batch gets "a"
  // and "b" side by side, and the results go back to places 0 and 2.
  std::vector<std::size_t> used;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!WideTrim(pieces[i]).empty()) used.push_back(i);
  }
  for (std::size_t first = 0; first < used.size(); first += kMaxSegments) {
    // A new batch each round, so a shorter last one carries nothing over: 250 used pieces go as
    // 100, 100 and 50.
    SegmentBatch batch;
    const std::size_t count = std::min<std::size_t>(kMaxSegments, used.size() - first);
    for (std::size_t k = 0; k < count; ++k) batch[k] = pieces[used[first + k]];
    TranslateSegments(batch);
    for (std::size_t k = 0; k < count; ++k) pieces[used[first + k]] = batch[k];
  }
  std::u16string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += kSegmentSeparator;
    joined += pieces[i];
  }
  return joined;
}

// Copies up to the first NUL, as only the pointer is passed on. Running out of memory becomes an
// exception, which RunFilterPass turns into kFailed.
HostString MakeHostString(const std::u16string& text) {
  HostString copy(WideDup(text.c_str()));
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}

std::vector<std::string> ListLibraryFiles(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error-code forms do not throw on a directory error: a missing folder gives an empty list,
  // and a failure midway keeps the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= kLibraryExtension.size() || !name.ends_with(kLibraryExtension)) continue;
    // Kept apart from ec, so one entry whose type cannot be read is skipped without ending the
    // listing.
    std::error_code statusError;
    if (!it->is_regular_file(statusError)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Letters outside A to Z, Cyrillic ones included, come back unchanged and so must match exactly.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

std::u16string StripPrefix(std::u16string_view text, std::u16string_view prefix) {
  // Strictly longer, so a text that is nothing but the prefix stays whole instead of becoming
  // empty. StripSuffix keeps the same rule.
  if (text.size() > prefix.size() && SameIgnoringAsciiCase(text.substr(0, prefix.size()), prefix)) {
    text.remove_prefix(prefix.size());
  }
  return std::u16string(text);
}

std::u16string StripSuffix(std::u16string_view text, std::u16string_view suffix) {
  if (text.size() > suffix.size() &&
      SameIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix)) {
    text.remove_suffix(suffix.size());
  }
  return std::u16string(text);
}

template <typename Function>
bool ResolveInto(const SharedLibrary& library, const char* name, Function*& entry) {
  entry = library.Resolve<Function>(name);
  return entry != nullptr;
}

}  // namespace

FilterHost::FilterHost(FilterMessageSink showError, std::function<void(const std::string&)> notice)
    : showError_(std::move(showError)),
      notice_(std::move(notice)),
      describeHelper_(DefaultDescribeHelper()) {}

void FilterHost::Notice(const std::string& text) const {
  if (notice_) {
    notice_(text);
  } else {
    std::fprintf(stderr, "lexmira: %s\n", text.c_str());
  }
}

FilterHost::~FilterHost() { ReleaseFilter(); }

void FilterHost::Report(const std::u16string& message) const {
  if (showError_) showError_(message);
}

// Rebuilds the list and the selection, so indices from an earlier listing no longer hold. A bound
// filter stays bound.
void FilterHost::LoadFilterList(const std::string& programDir) {
  filters_.clear();
  selected_ = -1;
  std::string folder = programDir;
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  folder += kFilterFolder;

  for (const std::string& fileName : ListLibraryFiles(folder)) {
    FilterRecord record;
    record.fileName = fileName;
    record.libraryPath = folder + fileName;
    // Libraries are described one after another, so each one that hangs can add a full timeout to
    // the listing.
    const DescribeOutcome outcome =
        describeHelper_.empty()
            ? DescribeFilterLibrary(record.libraryPath)
            : DescribeFilterInHelper(describeHelper_, record.libraryPath, describeTimeoutMs_);
    if (outcome.result == DescribeResult::kCrashed || outcome.result == DescribeResult::kTimedOut) {
      Notice(record.libraryPath + " " + outcome.problem + "; it is not listed");
    }
    // A library that is simply no filter is passed over without a notice.
    if (outcome.result != DescribeResult::kDescribed) continue;
    const FilterDescription& d = outcome.description;
    // Counted from the records kept so far, so a skipped library leaves no gap: of three files
    // with the second unusable, the others get 1 and 2.
    record.number = Utf8ToWide(std::to_string(filters_.size() + 1));
    record.name = d.name;
    record.version = d.version;
    record.description = d.description;
    record.author = d.author;
    record.email = d.email;
    filters_.push_back(std::move(record));
  }

  if (filters_.empty()) {
    Report(NoFiltersMessage());
  } else {
    selected_ = static_cast<int>(filters_.size()) - 1;
  }
}

void FilterHost::SelectFilter(int index) {
  selected_ = index >= 0 && index < static_cast<int>(filters_.size()) ? index : -1;
}

int FilterHost::FindFilter(std::string_view what) const {
  const std::u16string wanted = Utf8ToWide(what);
  // Without this, an empty request would match a filter whose name is empty.
  if (wanted.empty()) return -1;
  for (std::size_t i = 0; i < filters_.size(); ++i) {
    const FilterRecord& record = filters_[i];
    const std::u16string fileName = Utf8ToWide(record.fileName);
    const std::u16string stem = StripPrefix(StripSuffix(fileName, u".so"), u"lib");
    const std::u16string kind = StripSuffix(stem, u"filter");
    // The first record with any matching form wins, so an earlier filter's name goes before a
    // later filter's file name. For "libfilter.so" the last two file forms are both "filter".
    for (const std::u16string& candidate : {fileName, stem, kind, record.name}) {
      if (SameIgnoringAsciiCase(candidate, wanted)) return static_cast<int>(i);
    }
  }
  return -1;
}

bool FilterHost::BindSelectedFilter() {
  // The old binding goes first, so after a failure no filter is bound, not even the previous one.
  ReleaseFilter();
  if (selected_ < 0) {
    bindingPath_ = std::u16string(kNoFilterPath);
    Report(FilterLoadErrorMessage(bindingPath_));
    return false;
  }
  const FilterRecord& record = filters_[static_cast<std::size_t>(selected_)];
  bindingPath_ = Utf8ToWide(record.libraryPath);
  // Filled locally and copied to entry_ only when complete, so a failed lookup leaves no partial
  // set of pointers there.
  FilterEntryPoints entry;
  // Resolved in this order; the first one missing fails the binding.
  const bool bound = library_.Open(record.libraryPath) &&
                     ResolveInto(library_, "WFPGetInfo", entry.getInfo) &&
                     ResolveInto(library_, "WFPStart", entry.start) &&
                     ResolveInto(library_, "WFPGetNextTextUnit", entry.getNextTextUnit) &&
                     ResolveInto(library_, "WFPSetCurrentUnit", entry.setCurrentUnit) &&
                     ResolveInto(library_, "WFPDone", entry.done) &&
                     ResolveInto(library_, "WFPSetOptions", entry.setOptions) &&
                     ResolveInto(library_, "WFPIsOptions", entry.isOptions) &&
                     ResolveInto(library_, "WFPGetStatus", entry.getStatus) &&
                     ResolveInto(library_, "WFPFreeStr", entry.freeStr);
  if (!bound) {
    // A half-bound library is of no use to anyone; do not keep it loaded.
    library_.Close();
    Report(FilterLoadErrorMessage(bindingPath_));
    return false;
  }
  entry_ = entry;
  return true;
}

void FilterHost::ReleaseFilter() {
  // Cleared before the library closes, so no pointer into unloaded code remains. bindingPath_ is
  // kept.
  entry_ = FilterEntryPoints{};
  library_.Close();
}

void FilterHost::CloseQuietly() const {
  // Runs on paths that already have an outcome to return, so a further failure is swallowed and
  // the document is freed unread.
  try {
    FilterString document(entry_.freeStr);
    entry_.done(document.Out());
  } catch (...) {
  }
}

FilterPassOutcome FilterHost::RunFilterPass(const std::u16string& source, std::u16string& result,
                                            const FilterPassControl& control) {
  if (!IsBound()) return FilterPassOutcome::kNotBound;
  // True while the filter has an open pass that still needs WFPDone; the outer catch goes by it.
  bool started = false;
  try {
    {
      // The copy is freed at the end of this block, so it is valid for the filter only during the
      // start call.
      HostString document = MakeHostString(source);
      char16_t* text = document.get();
      if (entry_.start(&text) == kWFPFalse) {
        Report(std::u16string(kFilterStartError));
        return FilterPassOutcome::kStartFailed;
      }
      started = true;
    }

    // Units are pieces of the document: a filter that hands out more of them, or more text in
    // them, than the document holds is going round in circles, not through the document.
    const std::size_t maxUnits = source.size() + 1;
    // For 1000 characters the limits are 1001 units and 6096 characters of unit text; for an empty
    // document, 1 and 4096.
    const std::size_t maxUnitText = 2 * source.size() + kUnitTextSlack;
    std::size_t units = 0, unitText = 0;
    for (;;) {
      try {
        std::int32_t status = 0;
        std::int32_t progress = 0;
        if (entry_.getStatus(&status, &progress) != kWFPFalse && control.progress) {
          control.progress(progress);
        }
      } catch (...) {
        // Progress is only shown to the user; a failure here must not cost the translation.
      }

      FilterString unit(entry_.freeStr);
      entry_.getNextTextUnit(unit.Out());
      // Only null ends the document; an empty string is still a unit and is put back like the
      // others.
      if (unit.IsNull()) break;
      const std::u16string unitText16 = unit.Text();
      unitText += unitText16.size();
      // Both limits are inclusive: with 1000 characters, unit 1001 still passes and unit 1002
      // stops the pass.
      if (++units > maxUnits || unitText > maxUnitText) {
        unit.Reset();
        // Cleared before closing, so an exception from the message below cannot lead to a second
        // WFPDone.
        started = false;
        CloseQuietly();
        Report(FilterStalledMessage());
        return FilterPassOutcome::kStalled;
      }
      {
        HostString translation = MakeHostString(TranslateUnit(unitText16));
        char16_t* text = translation.get();
        entry_.setCurrentUnit(&text);
      }
      unit.Reset();
      // A stop leaves the loop as the end of the document does: WFPDone still runs, and on success
      // result is replaced and kDone returned. A caller that must tell the two apart has to look
      // at its own flag.
      if (control.stopRequested != nullptr && control.stopRequested->load()) break;
    }

    // Cleared before the call, so if WFPDone or the copying of its text throws, the pass is not
    // closed twice.
    started = false;
    FilterString document(entry_.freeStr);
    if (entry_.done(document.Out()) == kWFPFalse) {
      Report(std::u16string(kFilterCloseError));
      return FilterPassOutcome::kCloseFailed;
    }
    result = document.Text();
    return FilterPassOutcome::kDone;
  } catch (...) {
    // The pass ends without a message; a started pass is still closed so the filter can give
    // its copy of the document back.
    if (started) CloseQuietly();
    return FilterPassOutcome::kFailed;
  }
}

void FilterHost::ShowFilterOptions() {
  // Binding replaces whatever was bound, so this must not run during a pass.
  if (!BindSelectedFilter()) {
    selected_ = -1;
    return;
  }
  if (entry_.setOptions() == kWFPFalse) Report(FilterOptionsErrorMessage(bindingPath_));
  ReleaseFilter();
}

std::string DefaultFilterForFile(std::string_view fileName) {
  const std::u16string name = Utf8ToWide(fileName);
  auto endsWith = [&](std::u16string_view extension) {
    return name.size() >= extension.size() &&
           SameIgnoringAsciiCase(std::u16string_view(name).substr(name.size() - extension.size()),
                                 extension);
  };
  if (endsWith(u".srt")) return "srt";
  if (endsWith(u".sub")) return "sub";
  // ".xhtml" needs its own entry: the last five characters of "page.xhtml" are "xhtml", which is
  // not ".html".
  for (std::u16string_view page : {u".html", u".htm", u".xhtml"}) {
    if (endsWith(page)) return "html";
  }
  if (endsWith(u".odt")) return "odt";
  if (endsWith(u".docx")) return "docx";
  if (endsWith(u".epub")) return "epub";
  // Only the end of the name counts, so "film.srt.txt" comes here, as does a name with no
  // extension.
  return "txt";
}

}  // namespace lexmira
