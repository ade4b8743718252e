// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/encoding.h"

namespace lexmira {
namespace {

// Walks a text the way the service does and keeps the non-empty tokens.
std::vector<std::u16string> Tokens(std::u16string_view text) {
  std::vector<std::u16string> tokens;
  int position = 1;
  // position is one-based and the calls themselves move it forward. After trailing white space it
  // stands at size + 1, ReadToken gives an empty token, which is dropped, and the loop ends.
  while (position <= static_cast<int>(text.size())) {
    SkipToToken(text, position);
    std::u16string token = ReadToken(text, position);
    if (!token.empty()) tokens.push_back(token);
  }
  return tokens;
}

// One table row: the input and the exact tokens expected from it, in order.
struct TokenCase {
  std::u16string text;
  std::vector<std::u16string> tokens;
};

// Letters and digits part without a space between them (abc123 gives abc and 123), while a
// currency sign before a digit stays with the number. A $ with no digit after it is a token by
// itself.
TEST(Tokenizer, CutsTextIntoTokens) {
  const TokenCase cases[] = {
      {u"Hello, world!", {u"Hello", u",", u"world", u"!"}},
      {u"well-known", {u"well", u"-", u"known"}},
      {u"don't", {u"don", u"'", u"t"}},
      {u"3.14", {u"3.14"}},
      {u"abc123", {u"abc", u"123"}},
      {u"Къща и дом", {u"Къща", u"и", u"дом"}},
      {u"«дума»", {u"«", u"дума", u"»"}},
      {u"a\u2013b \u20AC5 \u2022", {u"a", u"\u2013", u"b", u"\u20AC5", u"\u2022"}},
      {u"$5 $", {u"$5", u"$"}},
      {u"mailto:x", {u"mailto", u":", u"x"}},     // only the five prefixes open an address
      {u"at 10:30am", {u"at", u"10:30", u"am"}},
      {u"\U0001F600!", {u"\U0001F600", u"!"}},  // one character outside the basic plane
      {u"Łódź straße", {u"Łódź", u"straße"}},
      {u"naïve café", {u"naïve", u"café"}},
      {u"ёж Ёж αβΩ", {u"ёж", u"Ёж", u"αβΩ"}},
      {u"x\u00B2", {u"x\u00B2"}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << WideToUtf8(c.text);
}

// The prefix counts in either letter case. Closing punctuation is cut off the end, but a bracket
// stays when its partner is inside: a(b)) keeps a(b) and gives the last ) as its own token.
TEST(Tokenizer, WebAddressesRunToWhiteSpace) {
  const TokenCase cases[] = {
      {u"HtTp://a.b/c?d=1&e=2 next", {u"HtTp://a.b/c?d=1&e=2", u"next"}},
      {u"see www.example.com.", {u"see", u"www.example.com", u"."}},
      {u"ftp.site.org/x", {u"ftp.site.org/x"}},
      {u"FTP:host", {u"FTP:host"}},
      {u"(https://x.y/z)", {u"(", u"https://x.y/z", u")"}},
      {u"https://x.y/q?", {u"https://x.y/q", u"?"}},
      {u"https://x.y/a(b))", {u"https://x.y/a(b)", u")"}},
      {u"http://x\ty", {u"http://x", u"y"}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << WideToUtf8(c.text);
}

// All seven characters are skipped, so position ends at 8. Reading there must give an empty token,
// which Tokens relies on.
TEST(Tokenizer, TextWithoutTokensYieldsAnEmptyToken) {
  const std::u16string text = u"  \u00A0\u200B\n\u00AD ";
  int position = 1;
  SkipToToken(text, position);
  EXPECT_EQ(position, static_cast<int>(text.size()) + 1);
  EXPECT_EQ(ReadToken(text, position), u"");
}

// Two spaces move position from 1 to 3, the two letters to 5 and the comma to 6, one past the
// text, where the loop in Tokens stops.
TEST(Tokenizer, PositionsAreOneBased) {
  const std::u16string text = u"  ab,";
  int position = 1;
  SkipToToken(text, position);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(ReadToken(text, position), u"ab");
  EXPECT_EQ(position, 5);
  EXPECT_EQ(ReadToken(text, position), u",");
  EXPECT_EQ(position, 6);
}

// A space joins digit groups when the first is short enough and the next has exactly three digits:
// 6 000 is one token, 12 1234 is two. In 2 100-page the hyphenated word keeps the 2 apart. A plus
// belongs to +359 but stands alone in 5+3.
TEST(Tokenizer, NumbersKeepTheirSeparators) {
  const TokenCase cases[] = {
      {u"3,50 and 1,000 or 2.0.1.", {u"3,50", u"and", u"1,000", u"or", u"2.0.1", u"."}},
      {u"6 000 people", {u"6 000", u"people"}},
      {u"6\u00A0000\u00A0000 лв.", {u"6\u00A0000\u00A0000", u"лв", u"."}},
      {u"in 1990 300 died", {u"in", u"1990", u"300", u"died"}},  // the first group is too long
      {u"2 100-page books", {u"2", u"100", u"-", u"page", u"books"}},
      {u"12 1234", {u"12", u"1234"}},
      {u"21.12.2026, 10:30:15", {u"21.12.2026", u",", u"10:30:15"}},
      {u"50% of \u20AC20 and 20\u20AC", {u"50%", u"of", u"\u20AC20", u"and", u"20\u20AC"}},
      {u"pages 10-20", {u"pages", u"10-20"}},
      {u"the 21st and 3-ти", {u"the", u"21st", u"and", u"3-ти"}},
      {u"end 5. Next", {u"end", u"5", u".", u"Next"}},
      {u"call +359 2 123, 5+3", {u"call", u"+359", u"2 123", u",", u"5", u"+", u"3"}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << WideToUtf8(c.text);
  EXPECT_TRUE(IsNumberToken(u"1,000"));
  EXPECT_FALSE(IsNumberToken(u"1,000x"));
}

// Marks join only in certain patterns: :: holds std::vector together but a single colon splits
// a:b, and a slash begins a path in /tmp yet is its own token in and/or.
TEST(Tokenizer, AddressesAndNamesFromCodeStayWhole) {
  const TokenCase cases[] = {
      {u"mail ivan.petrov@example.com.", {u"mail", u"ivan.petrov@example.com", u"."}},
      {u"use std::vector, or my_var;", {u"use", u"std::vector", u",", u"or", u"my_var", u";"}},
      {u"open notes.txt or example.com", {u"open", u"notes.txt", u"or", u"example.com"}},
      {u"end.The", {u"end", u".", u"The"}},  // a full stop with its space missing
      {u"a:b", {u"a", u":", u"b"}},
      {u"see /tmp/my-notes.txt, ~/Documents and C:\\Users\\ana.", {u"see", u"/tmp/my-notes.txt", u",", u"~/Documents", u"and", u"C:\\Users\\ana", u"."}},
      {u"a / b and/or ./", {u"a", u"/", u"b", u"and", u"/", u"or", u".", u"/"}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << WideToUtf8(c.text);
}

// A straight quotation mark looks the same at both ends of hi, so TagQuotation needs the
// surrounding text and the token's place in it.
TEST(Tokenizer, QuotationMarksKnowWhetherTheyOpen) {
  const std::u16string text = u"He said \"hi\" and „да“ («x»)";
  std::vector<std::u16string> tagged;
  int position = 1;
  while (position <= static_cast<int>(text.size())) {
    SkipToToken(text, position);
    // Taken after the skip and before the read, since ReadToken moves position past the token; the
    // subtraction makes it zero-based.
    const auto start = static_cast<std::size_t>(position - 1);
    std::u16string token = ReadToken(text, position);
    if (!token.empty()) tagged.push_back(TagQuotation(text, start, token));
  }
  const std::u16string o(1, kOpeningTag), c(1, kClosingTag);
  EXPECT_EQ(tagged, (std::vector<std::u16string>{u"He", u"said", o + u"\"", u"hi", c + u"\"", u"and",
                                                 o + u"„", u"да", c + u"“", u"(", o + u"«", u"x",
                                                 c + u"»", u")"}));
  EXPECT_EQ(AnalysisForm(o + u"„"), u"\"");
  EXPECT_EQ(AnalysisForm(u"\u2014"), u"-");
  EXPECT_EQ(AnalysisForm(u"\u2019"), u"'");
  EXPECT_EQ(AnalysisForm(u"word"), u"word");
}

// The flag one holds for exactly 1, so 1.5 gives whole 1 but one false. A comma before three
// digits groups thousands (1,000 is 1000); before two it starts a fraction (3,50 is 3).
TEST(CountOfNumber, WholePartAndOne) {
  const std::pair<std::u16string, NumberCount> cases[] = {
      {u"1", {1, true}},          {u"1,000", {1000, false}}, {u"6 000", {6000, false}},
      {u"3,50", {3, false}},      {u"1.5", {1, false}},      {u"$1", {1, true}},
      {u"1,000.5", {1000, false}}, {u"10:30", {10, false}},
  };
  for (const auto& [token, count] : cases) {
    const NumberCount got = CountOfNumber(token);
    EXPECT_EQ(got.whole, count.whole) << WideToUtf8(token);
    EXPECT_EQ(got.one, count.one) << WideToUtf8(token);
  }
}

TEST(IsAllDigits, EmptyIsTrue) {
  EXPECT_TRUE(IsAllDigits(u""));
  EXPECT_TRUE(IsAllDigits(u"0123"));
  EXPECT_FALSE(IsAllDigits(u"12a"));
  EXPECT_FALSE(IsAllDigits(u"١٢"));  // only ASCII digits
}

}  // namespace
}  // namespace lexmira
