// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/glossary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/encoding.h"
#include "base/error.h"

namespace lexmira {

namespace {

namespace fs = std::filesystem;

// Reads, edits and writes glossary files as lists of lines. PutGlossaryLine and
// RemoveGlossaryLines find lines by the key of their source term and change the list in place,
// ready for WriteGlossaryFile. Table editing goes through rows instead: ParseGlossaryDocument
// gives each entry a row with its line number, CheckGlossaryRow tries an edited row on the parser,
// and GlossaryDocumentLines merges the rows back by those numbers. A row's number therefore has
// meaning just with the document it came from.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Reason() { return std::strerror(errno); }

// The file a write must replace: the end of a chain of symbolic links, so the link stays a link.
fs::path FileBehind(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
  const fs::path resolved = fs::weakly_canonical(path, error);
  return error ? fs::path(path) : resolved;
}

// A write may take fewer bytes than asked, so the loop goes on from done. An interrupted call is
// repeated; a result of 0 counts as failure, since repeating it might never end.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The result has at least one field, even for an empty line, so GlossaryLineKey can take the first
// unasked. The fields are views into line and must not outlive it.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t tab = line.find('\t', at);
    std::string_view field = line.substr(at, tab == std::string_view::npos ? tab : tab - at);
    while (!field.empty() && (field.front() == ' ' || field.front() == '\r'))
      field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\r')) field.remove_suffix(1);
    fields.push_back(field);
    if (tab == std::string_view::npos) return fields;
    at = tab + 1;
  }
}

// Replaces one for one, so a CR LF becomes two spaces; GlossaryKey folds them when terms are
// compared.
std::u16string OneLine(const std::u16string& term) {
  std::u16string out = term;
  for (char16_t& c : out) {
    if (c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029') c = u' ';
  }
  return out;
}

}  // namespace

std::vector<std::string> ReadGlossaryFile(const std::string& path) {
  std::error_code error;
  // If the check itself fails, the file may well exist, so the code goes on to open it and throws
  // if that fails.
  if (!fs::exists(path, error) && !error) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("ReadGlossaryFile: cannot read " + path + ": " + Reason());
  std::vector<std::string> lines;
  // A last line without LF is returned like the others, and a final LF adds no empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  if (in.bad()) throw Error("ReadGlossaryFile: cannot read " + path + ": " + Reason());
  return lines;
}

void WriteGlossaryFile(const std::string& path, const std::vector<std::string>& lines) {
  const fs::path target = FileBehind(path);
  std::error_code ignored;
  // A failure here is not reported on its own: without the folder, the open below fails and
  // throws.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ignored);
  mode_t mode = 0644;
  if (struct stat st{}; ::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += '\n';
  }
  const std::string temporary = target.string() + ".tmp." + std::to_string(::getpid());
  // Opened for the owner alone; fchmod sets the final mode once the bytes are written, and the
  // umask does not narrow that mode.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw Error("WriteGlossaryFile: cannot write " + temporary + ": " + Reason());
  // fsync comes before the rename, so that the new name is not given to data still waiting to
  // reach the disk.
  const bool written = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  // Saved at once, because close and unlink may change errno.
  const std::string reason = written ? std::string() : Reason();
  if (::close(fd) != 0 || !written) {
    ::unlink(temporary.c_str());
    throw Error("WriteGlossaryFile: cannot write " + temporary + ": " +
                (reason.empty() ? Reason() : reason));
  }
  // The temporary file lies in the target's own folder, so the rename replaces the old file in one
  // step.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const std::string why = Reason();
    ::unlink(temporary.c_str());
    throw Error("WriteGlossaryFile: cannot replace " + target.string() + ": " + why);
  }
}

std::u16string GlossaryLineKey(std::string_view line) {
  if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  const std::size_t start = line.find_first_not_of(" \r");
  if (start == std::string_view::npos || line[start] == '#') return {};
  // The rest of the line is not checked, so a line with a source term but no target still has a
  // key and can be replaced or removed.
  return GlossaryKey(Utf8ToWide(Fields(line)[0]));
}

void PutGlossaryLine(std::vector<std::string>& lines, const std::string& line) {
  const std::u16string key = GlossaryLineKey(line);
  bool placed = false;
  std::vector<std::string> out;
  out.reserve(lines.size() + 1);
  for (std::string& old : lines) {
    // Blank lines and comments have an empty key, so an empty key must match nothing. Putting a
    // new "bat" line into bat, cat, Bat gives the new line, then cat.
    if (key.empty() || GlossaryLineKey(old) != key) {
      out.push_back(std::move(old));
    } else if (!placed) {
      out.push_back(line);
      placed = true;
    }
  }
  if (!placed) out.push_back(line);
  lines = std::move(out);
}

std::size_t RemoveGlossaryLines(std::vector<std::string>& lines, std::u16string_view source) {
  const std::u16string key = GlossaryKey(source);
  // Without this, an empty source would take out the blank lines and comments.
  if (key.empty()) return 0;
  const std::size_t before = lines.size();
  std::erase_if(lines, [&](const std::string& line) { return GlossaryLineKey(line) == key; });
  return before - lines.size();
}

GlossaryDocument ParseGlossaryDocument(std::vector<std::string> lines, const std::string& file) {
  GlossaryDocument document;
  document.lines = std::move(lines);
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    std::string_view text = document.lines[i];
    if (i == 0 && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // A glossary of its own for each line keeps repeated source terms as separate rows, where a
    // shared one would keep the last. Parse then numbers every problem 1, so the real number is
    // put in below.
    Glossary one;
    std::vector<GlossaryProblem> problems;
    one.Parse(text, file, problems);
    const int number = static_cast<int>(i) + 1;
    for (GlossaryProblem& problem : problems) {
      problem.line = number;
      document.problems.push_back(std::move(problem));
    }
    if (one.Empty()) continue;
    const std::vector<std::string_view> fields = Fields(text);
    GlossaryRow row;
    row.source = one.Entries()[0].source;
    row.target = one.Entries()[0].target;
    // The entry holds these as numbers, so their names are taken from the text again.
    if (fields.size() > 2) row.partOfSpeech = std::string(fields[2]);
    if (fields.size() > 3) row.gender = std::string(fields[3]);
    row.line = number;
    document.rows.push_back(std::move(row));
  }
  return document;
}

std::string GlossaryRowLine(const GlossaryRow& row) {
  return GlossaryLine(OneLine(row.source), OneLine(row.target), row.partOfSpeech, row.gender);
}

bool CheckGlossaryRow(const GlossaryRow& row, GlossaryProblem& problem) {
  Glossary check;
  std::vector<GlossaryProblem> problems;
  check.Parse(GlossaryRowLine(row), "", problems);
  // A source starting with "#" makes a comment line: Parse reports no problem but adds no entry
  // either, so both are tested.
  if (problems.empty() && !check.Empty()) return true;
  problem = problems.empty()
                ? GlossaryProblem{"", 0, "the entry is empty", GlossaryFault::kNoTarget}
                : problems[0];
  problem.line = 0;
  return false;
}

std::vector<std::string> GlossaryDocumentLines(const GlossaryDocument& document,
                                               const std::vector<GlossaryRow>& rows) {
  // Both tables are indexed by line number from 1, so place 0 stays unused.
  std::vector<std::vector<const GlossaryRow*>> byLine(document.lines.size() + 1);
  // The row each entry line was read as.
  std::vector<const GlossaryRow*> read(document.lines.size() + 1, nullptr);
  for (const GlossaryRow& row : document.rows) {
    if (row.line > 0 && static_cast<std::size_t>(row.line) <= document.lines.size()) {
      read[static_cast<std::size_t>(row.line)] = &row;
    }
  }
  std::vector<const GlossaryRow*> added;
  for (const GlossaryRow& row : rows) {
    const auto line = static_cast<std::size_t>(row.line);
    // Several rows with the same line number are all written at that place; a row whose number
    // names no entry line is treated as new.
    if (row.line > 0 && line <= document.lines.size() && read[line] != nullptr) {
      byLine[line].push_back(&row);
    } else {
      added.push_back(&row);
    }
  }
  std::vector<std::string> lines;
  lines.reserve(document.lines.size() + added.size());
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    const std::size_t number = i + 1;
    // Not read as an entry: a comment, a blank line or a malformed one, copied as it is.
    if (read[number] == nullptr) {
      lines.push_back(document.lines[i]);
      continue;
    }
    for (const GlossaryRow* row : byLine[number]) {
      // An entry left as it was keeps its line byte for byte (spacing, a CR, a mark in front).
      lines.push_back(*read[number] == *row ? document.lines[i] : GlossaryRowLine(*row));
    }
  }
  for (const GlossaryRow* row : added) lines.push_back(GlossaryRowLine(*row));
  return lines;
}

}  // namespace lexmira
