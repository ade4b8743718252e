#include "app/plain_text.h"

#include <algorithm>

#include "engine/base/encoding.h"

namespace lexmira {

namespace {

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  return out;
}

std::u16string Decode(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8ToWide(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  bool valid = true;
  std::u16string utf8 = Utf8ToWide(bytes, &valid);
  return valid ? utf8 : Cp1251ToWide(bytes);
}

}  // namespace

std::u16string DecodePlainText(std::string_view bytes) {
  std::u16string text = Decode(bytes);
  text.erase(std::remove(text.begin(), text.end(), u'\0'), text.end());
  return text;
}

}  // namespace lexmira
