// SPDX-License-Identifier: GPL-3.0-or-later
// Subtitle files translated as a user translates them, with lexmira-cli and the installed data
// set, and every output checked against its input for what a player needs: the same subtitles
// with the same numbers, time codes and frames byte for byte, every tag back, as many lines in
// each subtitle as before, nothing translated inside a tag or a time code, and the file in the
// encoding and line ends it came in. SubRip outputs are read once more by Debian's python3-srt,
// a parser that is none of ours.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "filters/document_encoding.h"
#include "tests/support/temp_dir.h"

namespace lexmira {
namespace {

// Translates sample subtitle files with lexmira-cli and compares each output with its input.
// Cases() supplies the bytes, from fixtures, restyled copies and a generated file; the test writes
// them to a temporary directory, runs the command and reads the result back. Encoding and line
// ends are judged on the decoded files, after which AsText brings both sides to UTF-8 with LF and
// a parser cuts them into Cue values. Headers must match exactly, while lines are compared by
// count and tags as sorted lists. SubRip results also go through srt_cues.py, whose output must
// equal a summary computed from the input.
enum class Format { kSubRip, kMicroDvd };

// The text is kept line by line because the number of lines must survive translation although the
// words do not.
struct Cue {
  std::string header;  // number and time-code line, or the frame pair
  std::vector<std::string> lines;
};

// Binary mode keeps CR and LF as they are stored. A file that cannot be opened gives an empty
// string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // the command is started.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the exit code, or -1 if the pipe could not be opened or the shell did not exit normally.
// The command goes through a shell, so callers quote their paths and may redirect.
int RunCommand(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  // Reads to the end even when the caller wants no output, so the child cannot stall on a full
  // pipe while pclose waits for it.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    if (output != nullptr) output->append(buffer, n);
  }
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits at LF alone, which is why callers pass text from AsText. A final LF does not add an empty
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// The file as text with LF line ends, whatever it was stored in.
std::string AsText(const std::string& bytes) {
  // Bringing every file to LF lets the same parsers read CR LF and CR files, and leaves the
  // encoding out of the cue comparison.
  return WideToUtf8(WithLineEnds(DecodeDocument(bytes).text, LineEnd::kLf));
}

// Blank lines separate the blocks. In each block the first two lines become the header and the
// rest the text, so a number, a time line and two text lines give a Cue with two lines.
std::vector<Cue> ParseSubRip(const std::string& text) {
  std::vector<Cue> cues;
  std::vector<std::string> block;
  const auto close = [&] {
    // Several blank lines in a row close a block once and add no empty cues.
    if (block.empty()) return;
    Cue cue;
    cue.header = block[0] + (block.size() > 1 ? "\n" + block[1] : "");
    // The minimum keeps the start within the block when it has fewer than two lines.
    cue.lines.assign(block.begin() + std::min<std::size_t>(2, block.size()), block.end());
    cues.push_back(cue);
    block.clear();
  };
  for (const std::string& line : Lines(text)) {
    if (IsBlank(line)) {
      close();
    } else {
      block.push_back(line);
    }
  }
  // The last block may have no blank line after it.
  close();
  return cues;
}

std::vector<Cue> ParseMicroDvd(const std::string& text) {
  static const std::regex frames(R"(^\{\d*\}\{\d*\})");
  std::vector<Cue> cues;
  for (const std::string& line : Lines(text)) {
    if (IsBlank(line)) continue;
    std::smatch match;
    Cue cue;
    // The match points into line, so the remainder is kept in a string of its own.
    std::string rest = line;
    if (std::regex_search(line, match, frames)) {
      cue.header = match.str();
      rest = match.suffix();
    }
    std::size_t from = 0;
    for (std::size_t bar; (bar = rest.find('|', from)) != std::string::npos; from = bar + 1) {
      cue.lines.push_back(rest.substr(from, bar - from));
    }
    // The piece after the last bar is added even when empty, so every cue has at least one line;
    // "Hello|World" gives two.
    cue.lines.push_back(rest.substr(from));
    cues.push_back(cue);
  }
  return cues;
}

// Every tag of a line, MicroDVD's italic slash included, sorted.
std::vector<std::string> Tags(const std::string& line, Format format) {
  // A letter must follow the opening angle bracket or its slash, so the sign in "3 < 4" is not a
  // tag. In SubRip a brace group needs a backslash to count; in MicroDVD any brace group does.
  static const std::regex subRip(R"(</?[A-Za-z][^<>]*>|\{\\[^{}]*\})");
  static const std::regex microDvd(R"(\{[^{}]*\}|</?[A-Za-z][^<>]*>)");
  std::vector<std::string> tags;
  const std::regex& pattern = format == Format::kSubRip ? subRip : microDvd;
  for (std::sregex_iterator it(line.begin(), line.end(), pattern), end; it != end; ++it) {
    tags.push_back(it->str());
  }
  if (format == Format::kMicroDvd) {
    // Tags are removed first, so the slash of a closing tag is not counted. A slash then counts as
    // italic when nothing but spaces and dashes stands before it, as in "- /Hello".
    const std::string bare = std::regex_replace(line, microDvd, "");
    const std::size_t first = bare.find_first_not_of(" -");
    if (first != std::string::npos && bare[first] == '/') tags.push_back("/");
  }
  std::sort(tags.begin(), tags.end());
  return tags;
}

// Cyrillic takes the lead bytes 0xD0 to 0xD3 in UTF-8.
bool HasCyrillic(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Plain char may be signed, and bytes from 0xD0 up would then compare as negative.
    // Continuation bytes end at 0xBF, so they cannot match.
    const auto b = static_cast<unsigned char>(c);
    return b >= 0xD0 && b <= 0xD3;
  });
}

// Python's utf-16 codec takes the byte order from the byte-order mark, so both orders share a
// name; utf-8-sig reads files with or without a mark.
const char* PythonEncoding(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kCp1251:
      return "cp1251";
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      return "utf-16";
    default:
      return "utf-8-sig";
  }
}

// What python3-srt should report of a file with these cues.
std::string ExpectedSrtSummary(const std::vector<Cue>& cues) {
  // Each cue gives number, start, end and line count separated by tabs. The header must hold a
  // number line and a time line with an arrow; the 5 added below is the length of that arrow with
  // its spaces.
  std::string summary;
  for (const Cue& cue : cues) {
    const std::size_t lf = cue.header.find('\n');
    const std::string time = cue.header.substr(lf + 1);
    const std::size_t arrow = time.find(" --> ");
    summary += cue.header.substr(0, lf) + "\t" + time.substr(0, arrow) + "\t" +
               time.substr(arrow + 5) + "\t" + std::to_string(cue.lines.size()) + "\n";
  }
  return summary;
}

struct FileCase {
  std::string name;
  Format format;
  std::string bytes;
  const char* target;
  std::string options = {};  // further options of lexmira-cli translate
};

std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(LEXMIRA_TEST_DATA_DIR) + "/subtitles/" + name);
}

// The fixture stored with LF, with other line ends or in another encoding.
std::string Restyled(const std::string& bytes, LineEnd lineEnd,
                     TextEncoding encoding = TextEncoding::kUtf8) {
  // Line ends are changed in the decoded text rather than the bytes, since in UTF-16 each CR or LF
  // takes two bytes.
  return EncodeDocument(WithLineEnds(DecodeDocument(bytes).text, lineEnd), encoding);
}

// 200 subtitles of every kind: one and two lines, dialogue, tags of each syntax around and
// inside lines, and subtitles of nothing but a tag.
std::string GeneratedSubRip() {
  const std::vector<std::string> subjects = {"The old man", "My sister",    "The teacher",
                                             "A small dog", "The children", "Our neighbour"};
  const std::vector<std::string> actions = {"opens the door",    "reads a book",
                                            "walks to the city", "sleeps under the table",
                                            "buys a red car",    "looks at the river"};
  const std::vector<std::string> times = {"every morning.", "in the evening.", "today.", "again.",
                                          "with a friend."};
  const auto timeCode = [](int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d,%03d", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return std::string(text);
  };
  std::string out;
  for (int i = 1; i <= 200; ++i) {
    // Dividing the index by 1, 2 and 3 makes the three word lists advance at different speeds.
    // Subtitle 1 reads "My sister opens the door every morning."
    const std::string sentence = subjects[i % subjects.size()] + " " +
                                 actions[(i / 2) % actions.size()] + " " +
                                 times[(i / 3) % times.size()];
    std::string text;
    // The first matching branch wins: 11 fits both the dialogue rule and the bold one and becomes
    // dialogue.
    if (i % 13 == 6) {
      text = "{\\an8}";
    } else if (i % 7 == 4) {
      text = "- " + sentence + "\n- " + subjects[(i + 1) % subjects.size()] + " does not.";
    } else if (i % 5 == 3) {
      text = subjects[i % subjects.size()] + " " + actions[i % actions.size()] + "\nand " +
             actions[(i + 1) % actions.size()] + " " + times[i % times.size()];
    } else if (i % 9 == 2) {
      text = subjects[i % subjects.size()] + " <b>" + actions[i % actions.size()] + "</b> " +
             times[i % times.size()];
    } else {
      text = sentence;
    }
    // These wrappers add up, from the inside out. Subtitle 16 gets italics inside a font tag, and
    // subtitle 4 has one italic pair spanning both of its dialogue lines.
    if (i % 4 == 0) text = "<i>" + text + "</i>";
    if (i % 11 == 5) text = "<font color=\"#00ff00\">" + text + "</font>";
    if (i % 6 == 1) text = "{\\an8}" + text;
    // Each subtitle lasts 2.5 of its 3 seconds, so none overlap: the first runs from 00:00:03,000
    // to 00:00:05,500.
    out += std::to_string(i) + "\n" + timeCode(i * 3000) + " --> " + timeCode(i * 3000 + 2500) +
           "\n" + text + "\n\n";
  }
  return out;
}

std::vector<FileCase> Cases() {
  const std::string tags = Fixture("tags.srt");
  const std::string layout = Fixture("layout.srt");
  const std::string sub = Fixture("tags.sub");
  return {
      {"tags.srt", Format::kSubRip, tags, "bg"},
      {"tags-utf16.srt", Format::kSubRip, Restyled(tags, LineEnd::kCrLf, TextEncoding::kUtf16Le),
       "bg"},
      {"layout.srt", Format::kSubRip, layout, "bg"},
      {"layout-crlf.srt", Format::kSubRip, Restyled(layout, LineEnd::kCrLf), "bg"},
      {"layout-cr.srt", Format::kSubRip, Restyled(layout, LineEnd::kCr), "bg"},
      {"bulgarian-cp1251.srt", Format::kSubRip, Fixture("bulgarian-cp1251.srt"), "en"},
      {"generated.srt", Format::kSubRip,
       Restyled(GeneratedSubRip(), LineEnd::kCrLf, TextEncoding::kUtf8WithBom), "bg"},
      {"tags.sub", Format::kMicroDvd, sub, "bg"},
      {"tags-crlf.sub", Format::kMicroDvd, Restyled(sub, LineEnd::kCrLf), "bg"},
      {"tags-cr-cp1251.sub", Format::kMicroDvd, Restyled(sub, LineEnd::kCr, TextEncoding::kCp1251),
       "bg"},
  };
}

TEST(SubtitleFiles, ComeBackAsTheSameSubtitlesWithTheirMarkupAndLayout) {
  testing::TempDir dir;
  const std::string cli = std::string(LEXMIRA_BIN_DIR) + "/lexmira-cli";
  const std::string checker = std::string(LEXMIRA_SOURCE_DIR) + "/srt_cues.py";
  for (const FileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string in = (dir.path() / c.name).string();
    const std::string out = in + ".out";
    WriteBytes(in, c.bytes);
    std::string messages;
    // The command's error output is collected as well, so a failure prints its messages. A failure
    // here ends the whole test, later cases included.
    ASSERT_EQ(
        RunCommand(cli + " translate --to " + c.target + " '" + in + "' -o '" + out + "' 2>&1",
                   &messages),
        0)
        << messages;
    const std::string bytes = ReadBytes(out);

    // The encoding and the line ends it came in.
    const DecodedDocument source = DecodeDocument(c.bytes);
    const DecodedDocument result = DecodeDocument(bytes);
    // An English translation of a code page 1251 file may need no byte above ASCII at all.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    if (c.options == "--encoding utf-8") {
      EXPECT_EQ(result.encoding, TextEncoding::kUtf8);
      EXPECT_EQ(source.encoding, TextEncoding::kCp1251);
    } else if (!(ascii && source.encoding == TextEncoding::kCp1251)) {
      // Bytes below 0x80 are the same in code page 1251 and UTF-8, so such a result cannot show
      // which of the two it was written in.
      EXPECT_EQ(result.encoding, source.encoding);
    }
    EXPECT_EQ(DetectLineEnd(result.text), DetectLineEnd(source.text));
    // An unchanged copy of the input would pass the cue checks below.
    EXPECT_NE(result.text, source.text) << "nothing was translated";

    const auto parse = c.format == Format::kSubRip ? ParseSubRip : ParseMicroDvd;
    const std::vector<Cue> before = parse(AsText(c.bytes));
    const std::vector<Cue> after = parse(AsText(bytes));
    // The loop uses one index for both lists, so their sizes must agree before it starts.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE("subtitle " + std::to_string(i + 1) + ": " + before[i].header);
      EXPECT_EQ(after[i].header, before[i].header);
      EXPECT_FALSE(HasCyrillic(after[i].header));
      ASSERT_EQ(after[i].lines.size(), before[i].lines.size());
      // Tags are gathered over the whole subtitle, so one may move to another of its lines but may
      // not be lost, added or altered.
      std::vector<std::string> tagsBefore, tagsAfter;
      for (const std::string& line : before[i].lines) {
        for (const std::string& tag : Tags(line, c.format)) tagsBefore.push_back(tag);
      }
      for (const std::string& line : after[i].lines) {
        for (const std::string& tag : Tags(line, c.format)) {
          tagsAfter.push_back(tag);
          EXPECT_FALSE(HasCyrillic(tag)) << tag;
        }
      }
      // Tags sorts within a single line, so the joined lists need sorting again before they can be
      // compared.
      std::sort(tagsBefore.begin(), tagsBefore.end());
      std::sort(tagsAfter.begin(), tagsAfter.end());
      EXPECT_EQ(tagsAfter, tagsBefore);
    }

    if (c.format == Format::kSubRip) {
      std::string summary;
      EXPECT_EQ(RunCommand("/usr/bin/python3 '" + checker + "' '" + out + "' " +
                               PythonEncoding(result.encoding),
                           &summary),
                0);
      // The expected summary comes from the input's cues, so this check does not depend on
      // ParseSubRip reading the output correctly.
      EXPECT_EQ(summary, ExpectedSrtSummary(before));
    }
  }
}

}  // namespace
}  // namespace lexmira
