// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/translate_api.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/encoding.h"
#include "base/text_utils.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "integration/field_batch.h"
#include "integration/form_coding.h"

namespace lexmira {

namespace {

using Json = nlohmann::json;

constexpr int kBadRequest = 400;

std::string Dump(const Json& value) {
  // Translations come from our own UTF-16 to UTF-8 conversion; replace rather than throw should
  // anything ever slip through.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ApiAnswer Fail(const std::string& message) { return {kBadRequest, ApiError(message)}; }

// Puts the program's own direction back however the translation ends.
class DirectionRestore {
 public:
  explicit DirectionRestore(const std::function<std::int32_t()>& direction)
      : direction_(direction) {}
  ~DirectionRestore() {
    try {
      if (direction_) TargetLanguage = direction_();
    } catch (...) {
      // The direction callback belongs to the program; a failure there must not escape a
      // destructor. The next request writes the direction again anyway.
    }
  }
  DirectionRestore(const DirectionRestore&) = delete;
  DirectionRestore& operator=(const DirectionRestore&) = delete;

 private:
  const std::function<std::int32_t()>& direction_;
};

ApiAnswer TranslateRequest(const Json& request, const std::function<std::int32_t()>& direction) {
  if (!request.is_object()) return Fail("the body must be a JSON object");

  const auto q = request.find("q");
  if (q == request.end()) return Fail("\"q\" is missing");
  const bool single = q->is_string();
  std::vector<std::u16string> texts;
  if (single) {
    texts.push_back(Utf8ToWide(q->get_ref<const std::string&>()));
  } else if (q->is_array()) {
    for (const Json& item : *q) {
      if (!item.is_string()) return Fail("\"q\" must be a string or an array of strings");
      texts.push_back(Utf8ToWide(item.get_ref<const std::string&>()));
    }
  } else {
    return Fail("\"q\" must be a string or an array of strings");
  }

  const auto target = request.find("target");
  std::int32_t language = 0;
  if (target != request.end() && target->is_string()) {
    if (*target == "bg") language = kBulgarian;
    if (*target == "en") language = kEnglish;
  }
  if (language == 0) return Fail("\"target\" must be \"bg\" or \"en\"");

  const auto source = request.find("source");
  if (source != request.end() &&
      !(source->is_string() && (*source == "en" || *source == "bg" || *source == "auto"))) {
    return Fail("\"source\" must be \"en\", \"bg\" or \"auto\"");
  }
  const auto format = request.find("format");
  if (format != request.end() && *format != "text") {
    return Fail("only \"format\": \"text\" is translated");
  }

  std::vector<bool> blank(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) blank[i] = WideTrim(texts[i]).empty();
  {
    std::lock_guard lock(ServiceLock());
    DirectionRestore restore(direction);
    TargetLanguage = language;
    if (single) {
      texts[0] = TranslateText(texts[0]);
    } else {
      TranslateFieldValues(texts);
    }
  }

  Json translated;
  if (single) {
    translated = WideToUtf8(texts[0]);
  } else {
    translated = Json::array();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The batch ends every segment with a space that a JSON client has no use for.
      if (!blank[i] && !texts[i].empty() && texts[i].back() == u' ') texts[i].pop_back();
      translated.push_back(WideToUtf8(texts[i]));
    }
  }
  return {200, Dump(Json{{"translatedText", translated}})};
}

}  // namespace

std::string ApiError(const std::string& message) { return Dump(Json{{"error", message}}); }

bool IsJsonContentType(std::string_view contentType) {
  std::string_view media = contentType.substr(0, contentType.find(';'));
  while (!media.empty() && (media.front() == ' ' || media.front() == '\t')) media.remove_prefix(1);
  while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
  constexpr std::string_view kJson = "application/json";
  if (media.size() != kJson.size()) return false;
  for (std::size_t i = 0; i < media.size(); ++i) {
    char c = media[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kJson[i]) return false;
  }
  return true;
}

ApiAnswer ApiTranslate(std::string_view body, const std::function<std::int32_t()>& direction) {
  Json request;
  try {
    request = Json::parse(body);
  } catch (const Json::parse_error& e) {
    return Fail("the body is not valid JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const Json::exception&) {
    // A number beyond what a double holds, say: well-formed, but not for us to read.
    return Fail("the body is not valid JSON (a number out of range)");
  }
  return TranslateRequest(request, direction);
}

ApiAnswer ApiTranslateForm(std::string_view body, const std::function<std::int32_t()>& direction) {
  Json request = Json::object();
  for (const auto& [name, value] : DecodeUrlEncodedForm(body)) {
    const auto known = request.find(name);
    if (known == request.end()) {
      request[name] = value;
    } else if (name == "q") {
      // Every q is text the client wants back; more than one make a batch.
      if (!known->is_array()) *known = Json::array({*known});
      known->push_back(value);
    }
  }
  return TranslateRequest(request, direction);
}

std::string ApiLanguages() {
  return Dump(Json::array({
      {{"code", "en"}, {"name", "English"}, {"targets", {"bg"}}},
      {{"code", "bg"}, {"name", "Bulgarian"}, {"targets", {"en"}}},
  }));
}

}  // namespace lexmira
