// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/glossary.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "database/store_generation.h"
#include "database/word_store.h"
#include "base/encoding.h"
#include "engine/engine_state.h"

namespace lexmira {

namespace {

// Turns the lines of glossary files into an index of terms and keeps one current index for the
// whole process. ReadFiles runs Parse over the listed files in order, into one new Glossary, then
// stores it in the shared state with the problems found and a stamp per file. RefreshGlossary
// compares those stamps with the disk and reads again on a difference, so it has to run before
// ActiveGlossary can reflect an edit. Parse and Find build the same key, a language number plus
// the normalised term, which is how a lookup meets its entry.
struct NamedValue {
  std::string_view name;
  std::int32_t value;
};
// The values of the data sets' attribute table that a glossary line may name.
constexpr NamedValue kPartsOfSpeech[] = {
    {"noun", 1}, {"adj", 2}, {"verb", 3}, {"adv", 4}, {"name", 257}};
constexpr NamedValue kGenders[] = {{"masc", 8}, {"fem", 9}, {"neut", 10}};

// The match is exact and case-sensitive: "noun" gives 1, "Noun" gives -1. An unknown name is not
// 0, because 0 in an entry means that nothing was specified.
std::int32_t ValueOf(std::string_view name, const NamedValue* table, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].name == name) return table[i].value;
  }
  return -1;
}

// Dropping the CR lets lines ended by CR LF parse like those ended by LF alone.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The language of a term by its letters: Cyrillic is Bulgarian, Latin English; 0 for a term with
// letters of both or of neither.
std::int32_t LanguageOfTerm(std::u16string_view term) {
  bool cyrillic = false;
  bool latin = false;
  for (char16_t c : term) {
    if (c >= u'\u0400' && c <= u'\u04FF') cyrillic = true;
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'\u00C0' && c <= u'\u024F'))
      latin = true;
  }
  // Equal flags mean both scripts or neither: "bat2" is English, since digits set no flag, while
  // "123" gives 0.
  if (cyrillic == latin) return 0;
  return cyrillic ? kBulgarian : kEnglish;
}

// A missing file has a stamp too, with exists false, so a file that appears or goes compares
// unequal to its earlier stamp.
struct FileStamp {
  std::string path;
  bool exists = false;
  std::int64_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  stamp.path = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    // Counted in nanoseconds, so that two saves of equal size within one second can differ: 5 s
    // and 7 ns give 5000000007.
    stamp.modified =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  return stamp;
}

// After a read, stamps[i] belongs to files[i]. The list starts with the user's own path, and read
// stays false until the first reading.
struct GlossaryState {
  std::vector<std::string> files = {UserGlossaryPath()};
  std::vector<FileStamp> stamps;
  Glossary glossary;
  std::vector<GlossaryProblem> problems;
  bool read = false;
};

GlossaryState& State() {
  static GlossaryState state;
  return state;
}

void ReadFiles(GlossaryState& state) {
  Glossary glossary;
  std::vector<GlossaryProblem> problems;
  std::vector<FileStamp> stamps;
  for (const std::string& file : state.files) {
    // Taken before the file is opened: a change made during the reading then differs from this
    // stamp and is picked up by the next refresh.
    stamps.push_back(StampOf(file));
    if (!stamps.back().exists) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      problems.push_back({file, 0, "cannot be read", GlossaryFault::kUnreadable});
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    glossary.Parse(text.str(), file, problems);
  }
  // A first reading that finds no entries leaves earlier results valid. Any later reading counts
  // as a change, even when it ends empty, because entries may have gone.
  const bool changed = state.read || !glossary.Empty();
  state.glossary = std::move(glossary);
  state.problems = std::move(problems);
  state.stamps = std::move(stamps);
  state.read = true;
  // What the lexical stage remembers was made without these entries.
  if (changed) NoteStoreChange();
}

}  // namespace

std::u16string GlossaryKey(std::u16string_view term) {
  std::u16string key;
  bool space = false;
  for (char16_t c : term) {
    if (c == u' ' || c == u'\t' || c == u'\u00A0') {
      // The space is noted here and written before the next letter, so white space at the ends
      // vanishes and a run shrinks to one: "  Big \t bat " becomes "Big bat" before lower-casing.
      space = !key.empty();
      continue;
    }
    if (space) key += u' ';
    space = false;
    key += c;
  }
  return LowerCaseWord(key);
}

void Glossary::Parse(std::string_view text, const std::string& file,
                     std::vector<GlossaryProblem>& problems) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so the number is the line's place in
    // the file.
    ++number;
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> fields;
    // Empty fields between tabs keep their place, so a gender can follow an empty part of speech.
    for (std::size_t at = 0;;) {
      const std::size_t tab = line.find('\t', at);
      fields.push_back(
          Trim(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at)));
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    auto problem = [&](GlossaryFault fault, std::string message) {
      problems.push_back({file, number, std::move(message), fault});
    };
    if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) {
      problem(GlossaryFault::kNoTarget, "a line needs a source term and a target term separated by a tab");
      continue;
    }
    if (fields.size() > 4) {
      problem(GlossaryFault::kTooManyFields, "a line has at most four fields: source, target, part of speech, gender");
      continue;
    }
    GlossaryEntry entry;
    bool sourceValid = true;
    bool targetValid = true;
    entry.source = Utf8ToWide(fields[0], &sourceValid);
    entry.target = Utf8ToWide(fields[1], &targetValid);
    if (!sourceValid || !targetValid) {
      problem(GlossaryFault::kNotUtf8, "the line is not UTF-8 text");
      continue;
    }
    entry.sourceLanguage = LanguageOfTerm(entry.source);
    if (entry.sourceLanguage == 0) {
      problem(GlossaryFault::kMixedScript, "the source term must be written in Latin or in Cyrillic letters");
      continue;
    }
    if (fields.size() >= 3 && !fields[2].empty()) {
      entry.category = ValueOf(fields[2], kPartsOfSpeech, std::size(kPartsOfSpeech));
      if (entry.category < 0) {
        problem(GlossaryFault::kPartOfSpeech, "unknown part of speech \"" + std::string(fields[2]) + "\" (noun, verb, adj, adv or name)");
        continue;
      }
    }
    if (fields.size() == 4 && !fields[3].empty()) {
      entry.gender = ValueOf(fields[3], kGenders, std::size(kGenders));
      if (entry.gender < 0) {
        problem(GlossaryFault::kGender, "unknown gender \"" + std::string(fields[3]) + "\" (masc, fem or neut)");
        continue;
      }
    }
    entry.file = file;
    entry.line = number;
    const std::u16string key = GlossaryKey(entry.source);
    std::size_t words = 1;
    // The key has one space between words, so "big brown bat" counts 1 + 2 = 3.
    for (char16_t c : key) words += c == u' ' ? 1 : 0;
    longestTerm_ = std::max(longestTerm_, words);
    // entries_.size() is the place push_back would fill. For a key already there the index stays
    // as it is and the new entry overwrites the old one: "Bat" and a later "bat" leave one entry.
    const auto [found, added] = byKey_.try_emplace(
        std::to_string(entry.sourceLanguage) + ':' + WideToUtf8(key), entries_.size());
    if (added) {
      entries_.push_back(std::move(entry));
    } else {
      entries_[found->second] = std::move(entry);
    }
  }
}

// The pointer leads into entries_, so it must not be kept across another Parse or a refresh that
// replaces the glossary.
const GlossaryEntry* Glossary::Find(std::u16string_view term, std::int32_t targetLanguage) const {
  if (entries_.empty()) return nullptr;
  const std::int32_t source = targetLanguage == kBulgarian ? kEnglish : kBulgarian;
  const auto found = byKey_.find(std::to_string(source) + ':' + WideToUtf8(GlossaryKey(term)));
  return found == byKey_.end() ? nullptr : &entries_[found->second];
}

std::string UserGlossaryPath() {
  std::string base;
  // A relative XDG_CONFIG_HOME is passed over and HOME is tried.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
    base = std::string(home) + "/.config";
  } else {
    return {};
  }
  return base + "/Norvane/glossary.tsv";
}

void SetGlossaryFiles(std::vector<std::string> files) {
  GlossaryState& state = State();
  state.files.clear();
  for (std::string& f : files) {
    if (!f.empty()) state.files.push_back(std::move(f));
  }
  ReadFiles(state);
}

std::vector<std::string> GlossaryFiles() { return State().files; }

void RefreshGlossary() {
  GlossaryState& state = State();
  // The size test also keeps stamps[i] below within range.
  bool changed = !state.read || state.stamps.size() != state.files.size();
  for (std::size_t i = 0; !changed && i < state.files.size(); ++i) {
    changed = !(StampOf(state.files[i]) == state.stamps[i]);
  }
  if (changed) ReadFiles(state);
}

const Glossary& ActiveGlossary() { return State().glossary; }
std::vector<GlossaryProblem> GlossaryProblems() { return State().problems; }

std::string GlossaryLine(const std::u16string& source, const std::u16string& target,
                         const std::string& partOfSpeech, const std::string& gender) {
  std::string line = WideToUtf8(source) + "\t" + WideToUtf8(target);
  // A gender alone still writes an empty third field, because Parse takes the gender from the
  // fourth.
  if (!partOfSpeech.empty() || !gender.empty()) line += "\t" + partOfSpeech;
  if (!gender.empty()) line += "\t" + gender;
  return line;
}

}  // namespace lexmira
