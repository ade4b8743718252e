// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/encoding.h"

#include <gtest/gtest.h>

namespace lexmira {
namespace {

// Converts UTF-8 and CP1251 text to UTF-16 and back, checking that valid text survives and that
// what cannot be converted is replaced.
TEST(Utf8, RoundTripsBmpAndSupplementary) {
  const std::string text = "Къща \xF0\x9F\x98\x80 é";
  bool valid = false;
  const std::u16string wide = Utf8ToWide(text, &valid);
  EXPECT_TRUE(valid);
  // Four letters, a space, two surrogates, a space and one letter.
  EXPECT_EQ(wide.size(), 9u);  // the emoji is a surrogate pair
  EXPECT_EQ(WideToUtf8(wide), text);
}

TEST(Utf8, InvalidSequencesAreReplacedAndReported) {
  // A cut-off sequence, an overlong form, an encoded surrogate, an impossible byte and a stray
  // continuation byte.
  const char* bad[] = {"\xC3", "\xE0\x80\xAF", "\xED\xA0\x80", "\xFF", "a\x80"};
  for (const char* text : bad) {
    bool valid = true;
    const std::u16string wide = Utf8ToWide(text, &valid);
    EXPECT_FALSE(valid) << text;
    EXPECT_NE(wide.find(u'\uFFFD'), std::u16string::npos) << text;
  }
}

TEST(Cp1251, FullCodePageBothWays) {
  const std::string bytes = "\xC0\xFF\xA8\xB8\xB9\x96 A";
  const std::u16string wide = Cp1251ToWide(bytes);
  EXPECT_EQ(wide, u"Ая\u0401\u0451\u2116\u2013 A");
  EXPECT_EQ(WideToCp1251(wide), bytes);
  EXPECT_EQ(WideToCp1251(u"日"), "?");
}

}  // namespace
}  // namespace lexmira
