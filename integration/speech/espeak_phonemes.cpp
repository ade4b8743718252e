// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/speech/espeak_phonemes.h"

#include <array>
#include <vector>

#include "base/error.h"

namespace lexmira {

namespace {

// Turns speech mark-up into text that espeak-ng reads with phoneme input on. MarkupToEspeakInput
// scans the mark-up once from left to right: plain text goes to the output through AppendPlain,
// while neighbouring elements gather in a Run, which is flushed as one phoneme group when plain
// text or the end is reached. Symbols are looked up in kPhonemes by FindRule, which EspeakPhoneme
// uses too. The run has to be flushed before the plain text is appended, or the two would change
// places.
struct PhonemeRule {
  std::string_view symbol;
  std::string_view phoneme;
  bool vowel;
};

// The American English phone set and the phonemes of espeak-ng's English voice. "_" is a short
// silence; "1" and "2" mark the stress of the vowel before them.
constexpr std::array<PhonemeRule, 43> kPhonemes{{
    {"aa", "A:", true},  {"ae", "a", true},  {"ah", "V", true},  {"ao", "O:", true},
    {"aw", "aU", true},  {"ax", "@", true},  {"ay", "aI", true}, {"b", "b", false},
    {"ch", "tS", false}, {"d", "d", false},  {"dh", "D", false}, {"eh", "E", true},
    {"er", "3:", true},  {"ey", "eI", true}, {"f", "f", false},  {"g", "g", false},
    {"h", "h", false},   {"ih", "I", true},  {"iy", "i:", true}, {"jh", "dZ", false},
    {"k", "k", false},   {"l", "l", false},  {"m", "m", false},  {"n", "n", false},
    {"ng", "N", false},  {"ow", "oU", true}, {"oy", "OI", true}, {"p", "p", false},
    {"r", "r", false},   {"s", "s", false},  {"sh", "S", false}, {"t", "t", false},
    {"th", "T", false},  {"uh", "U", true},  {"uw", "u:", true}, {"v", "v", false},
    {"w", "w", false},   {"y", "j", false},  {"z", "z", false},  {"zh", "Z", false},
    {"_", "_", false},   {"1", "'", false},  {"2", ",", false},
}};

constexpr std::string_view kElementStart = R"(<PRON SYM = ")";
constexpr std::string_view kElementEnd = R"("/>)";
// Counts as a word gap only when it is the element's whole content; in "zh _ n" the "_" stays a
// phoneme inside the word.
constexpr std::string_view kWordGapSymbols = "_";
constexpr std::string_view kZeroWidthSpace = "\u200B";

const PhonemeRule* FindRule(std::string_view symbol) {
  for (const PhonemeRule& rule : kPhonemes) {
    if (rule.symbol == symbol) return &rule;
  }
  return nullptr;
}

// One element's symbols as espeak-ng phonemes, appended to word.
void AppendPhonemes(std::string_view symbols, std::string& word) {
  std::size_t vowelAt = std::string::npos;  // where the element's last vowel starts in word
  std::size_t at = 0;
  while (at < symbols.size()) {
    const std::size_t space = symbols.find(' ', at);
    const std::size_t end = space == std::string_view::npos ? symbols.size() : space;
    const std::string_view symbol = symbols.substr(at, end - at);
    at = end + 1;
    // Doubled or leading spaces give an empty symbol, which is skipped rather than rejected.
    if (symbol.empty()) continue;
    const PhonemeRule* rule = FindRule(symbol);
    if (rule == nullptr) {
      throw Error("MarkupToEspeakInput: unknown pronunciation symbol \"" + std::string(symbol) +
                  "\"");
    }
    // "sh t eh 2" builds "StE" with vowelAt 2, and the mark goes in there: "St,E". Without an
    // earlier vowel in the same element the mark lands at the end of word.
    if (symbol == "1" || symbol == "2") {
      // espeak-ng marks the stress before the stressed vowel, the phone set after it.
      word.insert(vowelAt == std::string::npos ? word.size() : vowelAt, rule->phoneme);
      continue;
    }
    // Taken before the append, so that it points at the vowel's first character.
    if (rule->vowel) vowelAt = word.size();
    word += rule->phoneme;
  }
}

// The user's text between runs; "[[" would switch espeak-ng to phoneme input.
void AppendPlain(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // The next character is looked at but not skipped, so "[[[" is split in both places.
    if (text[i] == '[' && i + 1 < text.size() && text[i + 1] == '[') out += kZeroWidthSpace;
  }
}

// Collects a run of elements into espeak-ng words.
class Run {
 public:
  // Ends the current word. Repeated gaps add no empty words, and a gap before the first word is
  // remembered for Flush.
  void Gap() {
    if (!word_.empty()) words_.push_back(std::move(word_));
    word_.clear();
    if (words_.empty()) leadingGap_ = true;
    trailingGap_ = true;
  }
  // Elements without a gap between them extend the same word: "b" and then "aa 1" give "b'A:".
  void Add(std::string_view symbols) {
    AppendPhonemes(symbols, word_);
    trailingGap_ = false;
  }
  // Gaps at the edges become spaces outside the brackets: gap, "b", gap gives " [[b]] ". A run of
  // gaps alone gives one space, an empty run nothing.
  void Flush(std::string& out) {
    if (!word_.empty()) words_.push_back(std::move(word_));
    if (words_.empty()) {
      if (leadingGap_) out += ' ';
    } else {
      if (leadingGap_) out += ' ';
      out += "[[";
      for (std::size_t i = 0; i < words_.size(); ++i) {
        if (i > 0) out += ' ';
        out += words_[i];
      }
      out += "]]";
      if (trailingGap_) out += ' ';
    }
    *this = Run();
  }

 private:
  std::vector<std::string> words_;
  std::string word_;
  bool leadingGap_ = false;
  bool trailingGap_ = false;
};

}  // namespace

std::string_view EspeakPhoneme(std::string_view symbol) {
  const PhonemeRule* rule = FindRule(symbol);
  return rule == nullptr ? std::string_view() : rule->phoneme;
}

std::string MarkupToEspeakInput(std::string_view markup) {
  std::string out;
  out.reserve(markup.size() / 4);
  Run run;
  std::size_t at = 0;
  while (at < markup.size()) {
    const std::size_t start = markup.find(kElementStart, at);
    const std::string_view plain =
        markup.substr(at, (start == std::string_view::npos ? markup.size() : start) - at);
    // Adjacent elements have no text between them, so their run goes on.
    if (!plain.empty()) {
      run.Flush(out);
      AppendPlain(plain, out);
    }
    if (start == std::string_view::npos) break;
    const std::size_t symbolsAt = start + kElementStart.size();
    const std::size_t end = markup.find(kElementEnd, symbolsAt);
    const std::string_view symbols = markup.substr(symbolsAt, end - symbolsAt);
    // A quote or angle bracket among the symbols means that the end found belongs to a later
    // element.
    if (end == std::string_view::npos || symbols.find_first_of("<>\"") != std::string_view::npos) {
      throw Error("MarkupToEspeakInput: unfinished pronunciation element");
    }
    if (symbols == kWordGapSymbols) {
      run.Gap();
    } else {
      run.Add(symbols);
    }
    at = end + kElementEnd.size();
  }
  // Mark-up that ends in an element still has its run pending here.
  run.Flush(out);
  return out;
}

}  // namespace lexmira
