// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/quality/chrf.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "base/error.h"

namespace lexmira::quality {

namespace {

// The characters Python's str.isspace() accepts: the ones its str.split() splits at and the
// whitespace-free character stream leaves out.
bool IsSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Python's string.punctuation: only these are split off words.
bool IsAsciiPunctuation(char32_t c) {
  return (c >= U'!' && c <= U'/') || (c >= U':' && c <= U'@') || (c >= U'[' && c <= U'`') ||
         (c >= U'{' && c <= U'~');
}

// Strict decoding: a byte-level n-gram would match the shared lead byte of two different
// Cyrillic letters, so the text must be code points, and a damaged file must not be scored.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t c = 0;
    // The smallest code point that needs a sequence of this length. It stays 0 for ASCII, where no
    // check is needed.
    char32_t lowest = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // Leads 0xC0 and 0xC1 fall through to the error branch: they could only begin overlong forms
      // of ASCII characters. The mask keeps the five payload bits of the lead byte.
      length = 2;
      c = lead & 0x1F;
      lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      lowest = 0x10000;
    } else {
      throw Error("invalid UTF-8 at byte " + std::to_string(i));
    }
    // This must come before the loop below, which reads the continuation bytes without checking
    // bounds itself.
    if (i + static_cast<std::size_t>(length) > text.size()) {
      throw Error("invalid UTF-8 at byte " + std::to_string(i));
    }
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) throw Error("invalid UTF-8 at byte " + std::to_string(i));
      // Each continuation byte appends six bits. For the bytes D0 96 the lead gives 0x10, which
      // shifts to 0x400, and 0x16 completes it to U+0416.
      c = (c << 6) | (next & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below 0x800, and so is
    // overlong; F4 90 80 80 gives 0x110000, past the last code point; ED A0 80 gives the surrogate
    // 0xD800.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      throw Error("invalid UTF-8 at byte " + std::to_string(i));
    }
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// Does no validation of its own: its input here comes from DecodeUtf8, which has already refused
// surrogates and values above 0x10FFFF.
std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// With the spaces gone, character n-grams run across word boundaries: "a bc" becomes "abc" and
// yields the bigram "ab".
std::u32string WithoutSpaces(const std::u32string& text) {
  std::u32string out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(out),
               [](char32_t c) { return !IsSpace(c); });
  return out;
}

std::vector<std::u32string> SplitWords(const std::u32string& text) {
  std::vector<std::u32string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    // Trailing white space brings the scan to the end of the text with no word begun; without this
    // exit an empty word would be added.
    if (i == start) break;
    std::u32string word = text.substr(start, i - start);
    // Only one character comes off, the trailing one first: "(hi)" gives "(hi" and ")".
    if (word.size() >= 2 && IsAsciiPunctuation(word.back())) {
      const char32_t last = word.back();
      word.pop_back();
      words.push_back(std::move(word));
      words.push_back(std::u32string(1, last));
    } else if (word.size() >= 2 && IsAsciiPunctuation(word.front())) {
      // Reached only when the last character is no punctuation: "(hi" gives "(" and "hi", in text
      // order, which the word bigrams depend on. A lone "(" is too short to split and stays a
      // word.
      words.push_back(word.substr(0, 1));
      words.push_back(word.substr(1));
    } else {
      words.push_back(std::move(word));
    }
  }
  return words;
}

using NgramMap = std::unordered_map<std::u32string, std::int64_t>;

NgramMap CharNgrams(const std::u32string& chars, std::size_t n) {
  NgramMap grams;
  // Written as i + n <= size because size - n would wrap around for a text shorter than n. Such a
  // text gives an empty map, which is how an order drops out of the score.
  for (std::size_t i = 0; i + n <= chars.size(); ++i) ++grams[chars.substr(i, n)];
  return grams;
}

// Words cannot hold a space, so a space-joined key stands for the word sequence unambiguously.
NgramMap WordNgrams(const std::vector<std::u32string>& words, std::size_t n) {
  NgramMap grams;
  for (std::size_t i = 0; i + n <= words.size(); ++i) {
    std::u32string key = words[i];
    for (std::size_t k = 1; k < n; ++k) key += U' ' + words[i + k];
    ++grams[key];
  }
  return grams;
}

// Matches are clipped: a gram found three times in the hypothesis and twice in the reference adds
// 3, 2 and 2 to the hypothesis, reference and matched counts, so repeating a correct word earns
// nothing extra.
NgramCounts Compare(const NgramMap& hypothesis, const NgramMap& reference) {
  NgramCounts counts;
  for (const auto& [gram, count] : reference) counts.reference += count;
  // sacreBLEU counts no hypothesis n-grams of an order the reference lacks entirely.
  if (reference.empty()) return counts;
  for (const auto& [gram, count] : hypothesis) {
    counts.hypothesis += count;
    const auto found = reference.find(gram);
    if (found != reference.end()) counts.matched += std::min(count, found->second);
  }
  return counts;
}

}  // namespace

// An empty hypothesis is accepted: it matches nothing, but its reference n-grams are still counted
// and so lower the corpus recall.
ChrfStatistics SentenceStatistics(std::string_view hypothesis, std::string_view reference) {
  if (reference.empty()) throw Error("empty reference sentence");
  const std::u32string hyp = DecodeUtf8(hypothesis);
  const std::u32string ref = DecodeUtf8(reference);
  ChrfStatistics statistics{};
  const std::u32string hypChars = WithoutSpaces(hyp);
  const std::u32string refChars = WithoutSpaces(ref);
  for (int n = 1; n <= kChrfCharOrder; ++n) {
    const auto order = static_cast<std::size_t>(n);
    statistics[order - 1] = Compare(CharNgrams(hypChars, order), CharNgrams(refChars, order));
  }
  const std::vector<std::u32string> hypWords = SplitWords(hyp);
  const std::vector<std::u32string> refWords = SplitWords(ref);
  for (int n = 1; n <= kChrfWordOrder; ++n) {
    const auto order = static_cast<std::size_t>(n);
    // Word orders follow the six character orders: order 1 lands at index 6 and order 2 at index
    // 7.
    statistics[kChrfCharOrder + order - 1] =
        Compare(WordNgrams(hypWords, order), WordNgrams(refWords, order));
  }
  return statistics;
}

double ChrfScore(const ChrfStatistics& statistics) {
  double precision = 0.0;
  double recall = 0.0;
  int effectiveOrder = 0;
  for (const NgramCounts& c : statistics) {
    // Skipped orders also stay out of the divisor. If the longest text has three characters,
    // character orders 4 to 6 are empty and do not pull the average down.
    if (c.hypothesis <= 0 || c.reference <= 0) continue;
    precision += static_cast<double>(c.matched) / static_cast<double>(c.hypothesis);
    recall += static_cast<double>(c.matched) / static_cast<double>(c.reference);
    ++effectiveOrder;
  }
  if (effectiveOrder == 0) return 0.0;
  precision /= effectiveOrder;
  recall /= effectiveOrder;
  // With no match at all both averages are 0, and the formula below would divide 0 by 0.
  if (precision + recall == 0.0) return 0.0;
  constexpr double kBetaSquare = kChrfBeta * kChrfBeta;
  // With beta 2 this is 100 * 5PR / (4P + R), which favours recall: P = 0.5 and R = 0.25 score
  // about 27.8, while the two swapped score about 41.7.
  return 100.0 * (1.0 + kBetaSquare) * precision * recall / (kBetaSquare * precision + recall);
}

std::vector<std::string> ChrfWords(std::string_view sentence) {
  std::vector<std::string> out;
  for (const std::u32string& word : SplitWords(DecodeUtf8(sentence)))
    out.push_back(EncodeUtf8(word));
  return out;
}

// The statistics are complete before any total changes, so a pair that raises an error leaves the
// corpus as it was. Adding counts instead of scores gives longer sentences more weight.
void ChrfCorpus::Add(std::string_view hypothesis, std::string_view reference) {
  const ChrfStatistics s = SentenceStatistics(hypothesis, reference);
  for (std::size_t i = 0; i < s.size(); ++i) {
    totals_[i].hypothesis += s[i].hypothesis;
    totals_[i].reference += s[i].reference;
    totals_[i].matched += s[i].matched;
  }
  ++sentences_;
}

}  // namespace lexmira::quality
