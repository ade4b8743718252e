// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP service's form coding: cutting a body into fields, URL decoding, decoding a field, and
// joining fields back, which must cut into the same fields again (an empty join is the empty
// body, which holds no field).

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "integration/form_coding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexmira;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> fields = SplitDelimitedText(body);
  for (const std::string& field : fields) {
    UrlDecode(field);
    DecodeFormField(field);
    PercentEncodeAll(field);
  }
  const std::string joined = JoinDelimitedText(fields);
  if (!joined.empty() && SplitDelimitedText(joined) != fields) std::abort();
  return 0;
}
