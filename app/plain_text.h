#pragma once

// Plain text files as the main window reads them. Text files on this desktop are mostly UTF-8,
// but files from older systems are code page 1251, and some editors write UTF-16 with a
// byte-order mark; the bytes say which one a file is.

#include <string>
#include <string_view>

namespace lexmira {

// A byte-order mark decides (UTF-8, UTF-16 LE or BE) and is dropped; otherwise valid UTF-8 is
// UTF-8 and anything else code page 1251. NUL characters are dropped: the edit box cannot show
// them and they would cut the text short on its way through the filters.
std::u16string DecodePlainText(std::string_view bytes);

}  // namespace lexmira
