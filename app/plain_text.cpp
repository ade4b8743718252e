#include "app/plain_text.h"

#include <algorithm>

#include "filters/document_encoding.h"

namespace lexmira {

std::u16string DecodePlainText(std::string_view bytes) {
  std::u16string text = DecodeDocument(bytes).text;
  text.erase(std::remove(text.begin(), text.end(), u'\0'), text.end());
  return text;
}

}  // namespace lexmira
