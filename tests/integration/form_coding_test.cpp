// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/form_coding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexmira {
namespace {

TEST(FormCodingTest, UrlDecode) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"a+b", "a b"},
      {"x%26y%3dz", "x&y=z"},  // either case of hexadecimal digits
      {"%D0%B4", "\xD0\xB4"},  // bytes, not characters
      {"%FF%01", "\xFF\x01"},  // the whole range 1..255
      {"a%00b", "ab"},         // a NUL byte is not a byte 1..255
      {"a%G1b", "ab"},         // the escape and its two characters go
      {"a%2", "a"},            // an escape cut short at the end
      {"100%", "100"},
      {"%2B+", "+ "},  // a decoded "+" stays a plus
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlDecode(c.in), c.out) << c.in;
}

TEST(FormCodingTest, PercentEncodeAllEscapesEveryByte) {
  EXPECT_EQ(PercentEncodeAll("abc"), "%61%62%63");
  EXPECT_EQ(PercentEncodeAll("&= \xD0\xB4\xFF"), "%26%3D%20%D0%B4%FF");
  EXPECT_EQ(PercentEncodeAll(std::string(1, '\0')), "%00");
  EXPECT_EQ(PercentEncodeAll(""), "");
}

TEST(FormCodingTest, SplitDelimitedText) {
  using Fields = std::vector<std::string>;
  struct Case {
    std::string in;
    Fields out;
  };
  const Case cases[] = {
      {"a=Hello&b=World", {"a=Hello", "b=World"}},
      {"  a=1 \r\n b=2\t", {"a=1", "b=2"}},  // blanks separate and are skipped
      {"a=1 & b=2", {"a=1", "b=2"}},
      {"a=1&&b=2", {"a=1", "", "b=2"}},
      {"a=1&", {"a=1", ""}},                   // a last delimiter adds an empty field
      {"\"a b&c\"&d", {"a b&c", "d"}},         // quotes hold blanks and delimiters
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},  // a doubled quote stands for one
      {"\"open&rest", {"open&rest"}},          // a missing closing quote takes the rest
      {"a=\"x\"", {"a=\"x\""}},                // quotes count only at a field's start
      {std::string("a\0b", 3), {"a", "b"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitDelimitedText(c.in), c.out) << c.in;
}

TEST(FormCodingTest, JoinDelimitedTextQuotesOnlyWhereNeeded) {
  EXPECT_EQ(JoinDelimitedText({"a=%41", "b=%42"}), "a=%41&b=%42");
  EXPECT_EQ(JoinDelimitedText({"my name=%41"}), "\"my name=%41\"");
  EXPECT_EQ(JoinDelimitedText({"a&b=", "say \"x\"=", "c\x01="}),
            "\"a&b=\"&\"say \"\"x\"\"=\"&\"c\x01=\"");
  EXPECT_EQ(JoinDelimitedText({"", "a="}), "&a=");
  EXPECT_EQ(JoinDelimitedText({"\xD0\xB8="}), "\xD0\xB8=");  // UTF-8 bytes need no quotes
  EXPECT_EQ(JoinDelimitedText({}), "");
  EXPECT_EQ(JoinDelimitedText({""}), "\"\"");  // one empty field is not no field
}

TEST(FormCodingTest, JoinThenSplitGivesTheFieldsBack) {
  const std::vector<std::vector<std::string>> lists = {
      {"plain", "with space", "with&amp", "q\"uote", "", "\"lead"}, {""}, {"", ""}, {}};
  for (const auto& fields : lists) EXPECT_EQ(SplitDelimitedText(JoinDelimitedText(fields)), fields);
}

TEST(FormCodingTest, DecodeUrlEncodedForm) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string in;
    Fields out;
  };
  const Case cases[] = {
      {"q=Hello+world&source=en&target=bg",
       {{"q", "Hello world"}, {"source", "en"}, {"target", "bg"}}},
      {"q=a%26b%3Dc=d", {{"q", "a&b=c=d"}}},  // cut at the first "=" only
      {"q=a b\"c", {{"q", "a b\"c"}}},        // blanks and quotes are plain characters here
      {"&&q=&flag&", {{"q", ""}, {"flag", ""}}},
      {"%71=%D0%B4", {{"q", "\xD0\xB4"}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUrlEncodedForm(c.in), c.out) << c.in;
}

TEST(FormCodingTest, DecodeFormFieldCutsAtTheFirstEquals) {
  struct Case {
    std::string in;
    std::u16string name;
    std::u16string value;
  };
  const Case cases[] = {
      {"a=Hello", u"a=", u"Hello"},
      {"a=x%3Dy=z", u"a=", u"x=y=z"},
      {"Hello", u"", u"Hello"},  // no "=": the whole field is the value
      {"=", u"=", u""},
      {"my+name=two+words", u"my name=", u"two words"},
      {"%D0%B8%D0%BC%D0%B5=%D0%B4%D0%BE%D0%BC", u"\u0438\u043C\u0435=", u"\u0434\u043E\u043C"},
      {"a=%FF", u"a=", u"\uFFFD"},  // bytes that are not UTF-8
  };
  for (const Case& c : cases) {
    const FormField field = DecodeFormField(c.in);
    EXPECT_EQ(field.name, c.name) << c.in;
    EXPECT_EQ(field.value, c.value) << c.in;
  }
}

}  // namespace
}  // namespace lexmira
