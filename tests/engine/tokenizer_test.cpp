#include "engine/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/encoding.h"

namespace lexmira {
namespace {

// Walks a text the way the service does and keeps the non-empty tokens.
std::vector<std::u16string> Tokens(std::u16string_view text) {
  std::vector<std::u16string> tokens;
  int position = 1;
  while (position <= static_cast<int>(text.size())) {
    SkipToToken(text, position);
    std::u16string token = ReadToken(text, position);
    if (!token.empty()) tokens.push_back(token);
  }
  return tokens;
}

struct TokenCase {
  std::u16string text;
  std::vector<std::u16string> tokens;
};

TEST(Tokenizer, CutsTextIntoTokens) {
  const TokenCase cases[] = {
      {u"Hello, world!", {u"Hello", u",", u"world", u"!"}},
      {u"well-known", {u"well", u"-", u"known"}},
      {u"don't", {u"don", u"'", u"t"}},
      {u"3.14", {u"3", u".", u"14"}},
      {u"abc123", {u"abc", u"123"}},
      {u"Къща и дом", {u"Къща", u"и", u"дом"}},
      {u"«дума»", {u"дума"}},                      // guillemets are in no class
      {u"a\u2013b \u20AC5", {u"a", u"b", u"5"}},   // en dash and euro sign separate
      {u"$5", {u"$", u"5"}},
      {u"mailto:x", {u"mailto", u":", u"x"}},     // only the five prefixes open an address
      {u"at 10:30am", {u"at", u"10", u":", u"30", u"am"}},
      {u"naïve café", {u"naïve", u"café"}},
      {u"ёж Ёж αβΩ", {u"ёж", u"Ёж", u"αβΩ"}},
      {u"x\u00B2", {u"x\u00B2"}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << WideToUtf8(c.text);
}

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

TEST(Tokenizer, TextWithoutTokensYieldsAnEmptyToken) {
  const std::u16string text = u"  \u201C\u00BB\n ";
  int position = 1;
  SkipToToken(text, position);
  EXPECT_EQ(position, static_cast<int>(text.size()) + 1);
  EXPECT_EQ(ReadToken(text, position), u"");
}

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

TEST(IsAllDigits, EmptyIsTrue) {
  EXPECT_TRUE(IsAllDigits(u""));
  EXPECT_TRUE(IsAllDigits(u"0123"));
  EXPECT_FALSE(IsAllDigits(u"12a"));
  EXPECT_FALSE(IsAllDigits(u"١٢"));  // only ASCII digits
}

}  // namespace
}  // namespace lexmira
