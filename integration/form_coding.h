// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The coding of the HTTP service's form fields: the body is a list of fields cut by the
// delimited-text rules of a string list ("&" between fields, blanks as separators, double quotes
// around a field that holds either), each field URL-encoded UTF-8. Answers go back in the same
// list form with every byte of a translation percent-encoded, so no value can break the list.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexmira {

constexpr char kFieldDelimiter = '&';
constexpr char kFieldQuote = '"';

// Cuts text into fields. A delimiter separates fields; every character up to U+0020 outside
// quotes separates fields too and is skipped; a field that starts with a quote runs to the
// matching closing quote (a doubled quote inside stands for one, a missing closing quote takes
// the rest). A delimiter as the very last character adds one empty field.
std::vector<std::string> SplitDelimitedText(std::string_view text);

// The inverse: fields joined by the delimiter; a field that holds a character up to U+0020, a
// quote or the delimiter is written between quotes, with its own quotes doubled. A list of one
// empty field is written as two quotes, so that it does not read back as no field at all.
std::string JoinDelimitedText(const std::vector<std::string>& fields);

// "+" becomes a space and "%" with two hexadecimal digits (either case) the byte they name when
// it is 1..255. A "%" always opens a three-character escape: one that names no such byte ("%00",
// "%G1", a "%" near the end) is dropped whole.
std::string UrlDecode(std::string_view text);

// Every byte becomes "%" and two upper-case hexadecimal digits: "abc" gives "%61%62%63".
std::string PercentEncodeAll(std::string_view bytes);

// A body in the usual URL encoding of HTML forms, as the JSON API's clients send it: fields cut
// at "&" only, each name and value URL-decoded at its first "=" (a field without one is a name
// with an empty value), empty fields skipped. Bytes stay bytes.
std::vector<std::pair<std::string, std::string>> DecodeUrlEncodedForm(std::string_view body);

// A field decoded to UTF-16: the name up to and including the first "=" (empty when there is
// none) and the value after it (the whole field when there is no "=").
struct FormField {
  std::u16string name;
  std::u16string value;
};
FormField DecodeFormField(std::string_view field);

}  // namespace lexmira
