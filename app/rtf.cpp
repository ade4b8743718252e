// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/rtf.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>

#include "base/encoding.h"
#include "base/error.h"

namespace lexmira {

namespace {

// Real documents nest a few dozen groups; a deeper file is damaged or hostile.
constexpr std::size_t kMaxGroupDepth = 1000;
constexpr std::size_t kMaxControlWord = 32;
// Ten digits reach at most 9999999999, which fits the 64-bit parameter, so building it up can't
// overflow.
constexpr std::size_t kMaxParameterDigits = 10;
constexpr int kDefaultFontSize = 24;  // "\fs" without a value: 12 points
constexpr int kCodePage1251 = 1251;
constexpr int kCodePage1252 = 1252;

// Code page 1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives one UTF-16 unit for one byte. A code page other than 1251 is decoded as 1252: there 0x93
// is entry 19 of the table, U+201C.
char16_t DecodeByte(unsigned char byte, int codePage) {
  if (codePage == kCodePage1251) return Cp1251ToWide(std::string(1, static_cast<char>(byte)))[0];
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

// A charset not listed here leaves the choice to the document's own code page.
int CodePageOfCharset(int charset, int documentCodePage) {
  switch (charset) {
    case 204:  // Cyrillic
      return kCodePage1251;
    case 0:  // ANSI
    case 2:  // symbol
      return kCodePage1252;
    default:
      return documentCodePage;
  }
}

// Text is dropped in both kFontTable and kSkipped; they differ in that the font table's \f and
// \fcharset are still evaluated.
enum class Destination { kBody, kFontTable, kSkipped };

// What an opening brace copies from the enclosing group and a closing brace throws away, so that a
// change made inside a group ends with it.
struct GroupState {
  RunFormat format;
  Destination destination = Destination::kBody;
  // Negative while the group has chosen no font; EncodedByte then uses the document's default
  // font.
  int font = -1;
  int unicodeSkip = 1;  // fallback characters that follow each \uN
};

// Groups whose content is no body text.
const std::set<std::string, std::less<>>& SkippedDestinations() {
  // Built once, on first use. std::less<> lets the lookup take a string_view without making a
  // std::string; CharacterWords does the same.
  static const std::set<std::string, std::less<>> names = {"annotation",
                                                           "atnauthor",
                                                           "atnid",
                                                           "author",
                                                           "bkmkend",
                                                           "bkmkstart",
                                                           "colorschememapping",
                                                           "colortbl",
                                                           "comment",
                                                           "company",
                                                           "datastore",
                                                           "docvar",
                                                           "doccomm",
                                                           "falt",
                                                           "filetbl",
                                                           "fldinst",
                                                           "footer",
                                                           "footerf",
                                                           "footerl",
                                                           "footerr",
                                                           "footnote",
                                                           "generator",
                                                           "header",
                                                           "headerf",
                                                           "headerl",
                                                           "headerr",
                                                           "info",
                                                           "keywords",
                                                           "latentstyles",
                                                           "listoverridetable",
                                                           "listtable",
                                                           "nonshppict",
                                                           "object",
                                                           "operator",
                                                           "pgdsctbl",
                                                           "pict",
                                                           "revtbl",
                                                           "rsidtbl",
                                                           "shpinst",
                                                           "stylesheet",
                                                           "subject",
                                                           "template",
                                                           "themedata",
                                                           "title",
                                                           "userprops",
                                                           "xmlnstbl"};
  return names;
}

const std::map<std::string, char16_t, std::less<>>& CharacterWords() {
  // A cell's end becomes a tab, which keeps the texts of neighbouring table cells apart.
  static const std::map<std::string, char16_t, std::less<>> words = {
      {"tab", u'\t'},           {"cell", u'\t'},        {"line", u'\u2028'},
      {"emdash", u'\u2014'},    {"endash", u'\u2013'},  {"bullet", u'\u2022'},
      {"lquote", u'\u2018'},    {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'},
      {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'}, {"enspace", u'\u2002'},
      {"qmspace", u'\u2005'}};
  return words;
}

bool IsUnderlineWord(std::string_view word) {
  // "ulnone" is left out on purpose of this list's use: ControlWord handles it separately, as it
  // switches underlining off.
  return word == "ul" || word == "uld" || word == "uldash" || word == "uldashd" ||
         word == "uldashdd" || word == "uldb" || word == "ulhwave" || word == "ulldash" ||
         word == "ulth" || word == "ulthd" || word == "ulthdash" || word == "ulthdashd" ||
         word == "ulthdashdd" || word == "ulthldash" || word == "ululdbwave" || word == "ulw" ||
         word == "ulwave";
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the bytes in one pass. Step takes braces and plain bytes itself and passes what follows a
// backslash to ControlSymbol or ControlWord; text from all of them ends up in Character, which
// fills paragraph_, and EndParagraph moves that to document_. Read moves the result out, so a
// reader serves for one call.
class RtfReader {
 public:
  explicit RtfReader(std::string_view bytes) : in_(bytes) {}

  RichDocument Read() {
    if (!LooksLikeRtf(in_)) throw Error("not a rich-text document");
    while (pos_ < in_.size() && !finished_) Step();
    // A document cut short keeps what was read; only its last, unterminated paragraph is open.
    if (!paragraph_.runs.empty()) document_.push_back(std::move(paragraph_));
    return std::move(document_);
  }

 private:
  GroupState& State() { return stack_.back(); }

  void Step() {
    const char c = in_[pos_++];
    switch (c) {
      case '{':
        if (stack_.size() >= kMaxGroupDepth) throw Error("groups nested too deeply");
        // The conditional yields a copy of the current state before push_back may reallocate the
        // stack that State() refers to.
        stack_.push_back(stack_.empty() ? GroupState{} : State());
        // A fallback doesn't reach across a brace, so text in the next group isn't swallowed.
        pendingSkip_ = 0;
        break;
      case '}':
        if (stack_.empty()) throw Error("a group is closed that was never opened");
        stack_.pop_back();
        pendingSkip_ = 0;
        // The outermost group has closed; Read stops here and ignores whatever follows.
        if (stack_.empty()) finished_ = true;
        break;
      case '\\':
        ControlSequence();
        break;
      case '\r':
      // Raw line ends only lay out the file. They add no text and don't count as a fallback
      // character.
      case '\n':
        break;
      default:
        if (stack_.empty()) throw Error("text outside the document's group");
        Byte(static_cast<unsigned char>(c));
        break;
    }
  }

  void ControlSequence() {
    // A lone backslash at the very end is dropped, in keeping with how Read accepts a document cut
    // short.
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!IsAsciiLetter(c)) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < in_.size() && IsAsciiLetter(in_[pos_])) ++pos_;
    if (pos_ - start > kMaxControlWord) throw Error("a control word is too long");
    const std::string_view word = in_.substr(start, pos_ - start);

    bool hasParameter = false;
    std::int64_t parameter = 0;
    bool negative = false;
    // The minus belongs to the word only when a digit follows; in "\b-x" it stays in the input and
    // is read as text.
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    const std::size_t digits = pos_;
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      if (pos_ - digits >= kMaxParameterDigits) throw Error("a control word's value is too long");
      parameter = parameter * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    hasParameter = pos_ > digits;
    if (negative) parameter = -parameter;
    // Only one space is taken, so in "\b  x" the second one is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word

    ControlWord(word, hasParameter, parameter);
  }

  void ControlSymbol(char c) {
    if (stack_.empty()) throw Error("text outside the document's group");
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Byte(static_cast<unsigned char>(c));
        break;
      case '~':
        Character(u'\u00A0');
        break;
      case '_':
        Character(u'\u2011');
        break;
      case '*':
        // Changes the innermost group only. Groups nested in it inherit the skip, and its closing
        // brace brings back the destination outside.
        State().destination = Destination::kSkipped;
        break;
      case '\'': {
        if (pos_ + 2 > in_.size()) throw Error("a \\' escape is cut short");
        const int high = HexValue(in_[pos_]);
        const int low = HexValue(in_[pos_ + 1]);
        if (high < 0 || low < 0) throw Error("a \\' escape is not hexadecimal");
        pos_ += 2;
        // "\'e0" gives 14 * 16 + 0 = 224, which is U+0430 in code page 1251.
        EncodedByte(static_cast<unsigned char>(high * 16 + low));
        break;
      }
      case '\r':
      case '\n':
        // A backslash before a line end works like \par. With CR LF the CR ends the paragraph and
        // Step drops the LF, so there is no second one.
        EndParagraph();
        break;
      default:  // optional hyphen, index and formula marks: nothing to show
        // The symbol adds no text, but it still uses up one pending fallback character.
        CountFallback();
        break;
    }
  }

  void ControlWord(std::string_view word, bool hasParameter, std::int64_t parameter) {
    if (stack_.empty()) throw Error("text outside the document's group");
    // The reference stays valid throughout, since nothing called below pushes or pops a group.
    GroupState& state = State();
    // "\b" and "\b1" switch bold on, "\b0" switches it off.
    const bool on = !hasParameter || parameter != 0;
    // Ten digits can exceed an int, so the value is clamped rather than wrapped.
    const int value = static_cast<int>(std::clamp<std::int64_t>(parameter, INT32_MIN, INT32_MAX));

    if (word == "bin") {
      // Raw bytes that are no text, whatever the destination.
      if (parameter < 0 || static_cast<std::uint64_t>(parameter) > in_.size() - pos_) {
        throw Error("binary data runs past the end of the file");
      }
      // Jumps over the data, so that braces and backslashes in it aren't parsed as RTF.
      pos_ += static_cast<std::size_t>(parameter);
      return;
    }
    if (word == "fonttbl") {
      state.destination = Destination::kFontTable;
      return;
    }
    if (SkippedDestinations().count(word) != 0) {
      state.destination = Destination::kSkipped;
      return;
    }
    // "\f3\fcharset204" stores 204 under font 3. The return keeps \f from selecting a font for
    // text here and ignores the table's other words.
    if (state.destination == Destination::kFontTable) {
      if (word == "f") tableFont_ = value;
      if (word == "fcharset") fontCharsets_[tableFont_] = value;
      return;
    }
    if (word == "ansicpg") {
      codePage_ = value;
      return;
    }
    if (word == "deff") {
      defaultFont_ = value;
      return;
    }
    // Past this point the destination is the body. The code page and default font above are taken
    // even in a skipped group.
    if (state.destination == Destination::kSkipped) return;

    if (word == "u") {
      Character(static_cast<char16_t>(value < 0 ? value + 65536 : value));
      pendingSkip_ = state.unicodeSkip;
      return;
    }
    // Another control word ends the wait for a fallback, so the text after it is kept.
    pendingSkip_ = 0;
    if (word == "b") {
      state.format.bold = on;
    } else if (word == "i") {
      state.format.italic = on;
    } else if (IsUnderlineWord(word)) {
      state.format.underline = on;
    } else if (word == "ulnone") {
      state.format.underline = false;
    } else if (word == "fs") {
      // A negative size becomes 0, which stands for the document's default.
      state.format.halfPoints = hasParameter ? std::max(0, value) : kDefaultFontSize;
    } else if (word == "plain") {
      state.format = RunFormat{};
    } else if (word == "f") {
      state.font = value;
    } else if (word == "uc") {
      state.unicodeSkip = std::max(0, value);
    } else if (word == "par" || word == "sect" || word == "page" || word == "row") {
      // A table row therefore ends up as one paragraph, its cells divided by tabs.
      EndParagraph();
    } else if (auto it = CharacterWords().find(word); it != CharacterWords().end()) {
      // A word found nowhere is ignored, and the text after it is still read.
      Character(it->second);
    }
  }

  // A literal byte of the file: ASCII text, or a byte of the current code page.
  void Byte(unsigned char byte) {
    if (byte < 0x80) {
      // The fallback is counted before the destination is looked at. Bytes from 0x80 up are
      // counted in EncodedByte instead, so that none counts twice.
      if (CountFallback()) return;
      if (State().destination == Destination::kBody) Character(byte);
    } else {
      EncodedByte(byte);
    }
  }

  void EncodedByte(unsigned char byte) {
    if (CountFallback()) return;
    if (State().destination != Destination::kBody) return;
    // The charset of the font in use takes precedence over the document's code page, which serves
    // only when the font table gave none.
    const int font = State().font >= 0 ? State().font : defaultFont_;
    int codePage = codePage_;
    if (auto it = fontCharsets_.find(font); it != fontCharsets_.end()) {
      codePage = CodePageOfCharset(it->second, codePage_);
    }
    Character(DecodeByte(byte, codePage));
  }

  // True when this character is the fallback of a \uN just read, to be dropped.
  bool CountFallback() {
    if (pendingSkip_ == 0) return false;
    --pendingSkip_;
    return true;
  }

  void Character(char16_t c) {
    // Needed here because ControlSymbol passes on its special characters without looking at the
    // destination.
    if (State().destination != Destination::kBody) return;
    const RunFormat& format = State().format;
    // A run starts only when a character arrives in a new format, so switching formats back and
    // forth without text leaves no empty runs.
    if (paragraph_.runs.empty() || !(paragraph_.runs.back().format == format)) {
      paragraph_.runs.push_back(RichRun{u"", format});
    }
    paragraph_.runs.back().text.push_back(c);
  }

  void EndParagraph() {
    // A backslash before a line end gets here from skipped groups too, and must not add a
    // paragraph to the body.
    if (State().destination != Destination::kBody) return;
    document_.push_back(std::move(paragraph_));
    // A moved-from paragraph has no guaranteed content, so the next one starts from a fresh value.
    paragraph_ = RichParagraph{};
  }

  // A view, not a copy: the caller's bytes must outlive the reader.
  std::string_view in_;
  std::size_t pos_ = 0;
  bool finished_ = false;
  std::vector<GroupState> stack_;
  int pendingSkip_ = 0;
  int codePage_ = kCodePage1252;
  int defaultFont_ = -1;
  int tableFont_ = -1;
  std::map<int, int> fontCharsets_;
  RichDocument document_;
  RichParagraph paragraph_;
};

// Writes text so that RtfReader gives back the same UTF-16 units, apart from CR and LF. The output
// is pure ASCII.
void AppendEscaped(std::string& out, std::u16string_view text) {
  for (const char16_t c : text) {
    switch (c) {
      case u'\\':
        out += "\\\\";
        continue;
      case u'{':
        out += "\\{";
        continue;
      case u'}':
        out += "\\}";
        continue;
      case u'\t':
        // The space ends the control word and is consumed with it on reading; without it, a letter
        // after the tab would become part of the word.
        out += "\\tab ";
        continue;
      case u'\u2028':
        out += "\\line ";
        continue;
      default:
        break;
    }
    // Other control characters (a page break U+000C among them) are kept as \uN, which the
    // reader takes back as the character; CR and LF are no text of a paragraph.
    if (c == u'\r' || c == u'\n') continue;
    if (c < 0x20) {
      out += "\\u" + std::to_string(static_cast<int>(c)) + "?";
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // \uN takes a signed 16-bit value; the fallback after it is what a reader without Unicode
    // shows, the code page 1251 byte where there is one.
    out += "\\u" + std::to_string(static_cast<std::int16_t>(c));
    const std::string narrow = WideToCp1251(std::u16string_view(&c, 1), '\0');
    if (narrow[0] == '\0') {
      out.push_back('?');
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      const auto byte = static_cast<unsigned char>(narrow[0]);
      out += "\\'";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
}

}  // namespace

// substr shortens its result for input under five bytes, so a short or empty file just compares
// unequal.
bool LooksLikeRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

RichDocument ReadRtf(std::string_view bytes) { return RtfReader(bytes).Read(); }

std::string WriteRtf(const RichDocument& document) {
  std::string out =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n"
      "\\pard\\plain\\f0 ";
  for (const RichParagraph& paragraph : document) {
    std::size_t i = 0;
    while (i < paragraph.runs.size()) {
      const RunFormat& format = paragraph.runs[i].format;
      std::u16string text;
      // The first pass compares the run with itself, so i moves on each time and the outer loop
      // ends.
      for (; i < paragraph.runs.size() && paragraph.runs[i].format == format; ++i) {
        text += paragraph.runs[i].text;
      }
      if (text.empty()) continue;
      std::string controls;
      if (format.bold) controls += "\\b";
      if (format.italic) controls += "\\i";
      if (format.underline) controls += "\\ul";
      if (format.halfPoints > 0) controls += "\\fs" + std::to_string(format.halfPoints);
      // Each stretch gets its own group, so its format ends at the brace. The space delimits the
      // last control word, as in "\fs24 7", where the digit would otherwise join the size; without
      // controls it would be read as text.
      out += "{" + controls + (controls.empty() ? "" : " ");
      AppendEscaped(out, text);
      out += "}";
    }
    // Every paragraph ends with its mark, the last one too, as word processors write it.
    out += "\\par\r\n";
  }
  // An empty document is just the header and this brace, and reads back as no paragraphs.
  out += "}\r\n";
  return out;
}

}  // namespace lexmira
