// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The JSON translation API that existing editor and browser plug-ins already speak, so they can
// use the translator as their local backend:
//   POST /translate  {"q": text or [texts], "source": "en"|"bg"|"auto", "target": "bg"|"en"}
//                    answers {"translatedText": translation or [translations]}, q's own shape
//   GET /languages   answers the two languages with the one target each can go to
// The fields of /translate may come as a JSON object or as URL-encoded form fields
// (q=…&source=en&target=bg), the API's other encoding; the answer is JSON either way. Errors
// answer 400 with {"error": message}. Only the direction matters to the engine: "source" is
// checked and otherwise ignored, as the engine knows each word's language from the dictionary.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lexmira {

struct ApiAnswer {
  int status = 200;
  std::string body;  // JSON, UTF-8
};

// "application/json", with or without parameters such as "; charset=utf-8".
bool IsJsonContentType(std::string_view contentType);

// Translates the texts of a /translate body towards its "target". An array is one connected
// batch, like the fields of a form. TargetLanguage is given back to `direction`, the program's
// own current direction, before the service lock is released, so a client's target never
// outlives its request.
ApiAnswer ApiTranslate(std::string_view body, const std::function<std::int32_t()>& direction);

// The same for the form encoding. A "q" given more than once is a batch, answered as an array.
ApiAnswer ApiTranslateForm(std::string_view body, const std::function<std::int32_t()>& direction);

// The API's error body: {"error": message}.
std::string ApiError(const std::string& message);

// The body of /languages.
std::string ApiLanguages();

}  // namespace lexmira
