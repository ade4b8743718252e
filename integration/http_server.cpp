// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/http_server.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "integration/field_batch.h"
#include "integration/form_coding.h"
#include "integration/translate_api.h"

namespace lexmira {

namespace {

constexpr int kDefaultHttpPortOfUrls = 80;

constexpr char kTextType[] = "text/plain; charset=utf-8";
constexpr char kJsonType[] = "application/json";
constexpr std::string_view kTranslatePath = "/translate";
constexpr std::string_view kLanguagesPath = "/languages";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsApiPath(std::string_view path) { return path == kTranslatePath || path == kLanguagesPath; }

// The API's paths answer errors in the API's JSON shape, every other path in plain text.
HttpResponse Message(const HttpRequest& request, int status, const std::string& message) {
  if (IsApiPath(request.path)) return {status, kJsonType, ApiError(message)};
  return {status, kTextType, message + "\n"};
}

std::string ErrorText(int status) {
  switch (status) {
    case kHttpPayloadTooLarge:
      return "the request body is larger than 1 MiB";
    case kHttpServiceUnavailable:
      return "the service is receiving too much at once; try again";
    case kHttpInternalError:
      return "the request could not be translated";
    default:
      return "the request was refused";
  }
}

// A browser that a web page sends to a DNS name rebound to 127.0.0.1 still names that DNS name
// in Host; only our own two names with our own port are served. A request without exactly one
// Host is refused too.
bool HostAllowed(const HttpRequest& request, int port) {
  if (request.HeaderCount("Host") != 1) return false;
  const std::string host = request.Header("Host");
  std::string_view name = host;
  int named = kDefaultHttpPortOfUrls;
  if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
    name = std::string_view(host).substr(0, colon);
    const std::string_view digits = std::string_view(host).substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    named = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      named = named * 10 + (c - '0');
    }
  }
  return named == port && (name == kHttpAddress || Lowered(name) == "localhost");
}

// Browsers name the sender of every cross-origin POST in Origin. A web page's origin is http: or
// https:, or "null" for a sandboxed frame or a page from a file, which any page can open. Add-ons
// have origins of their own schemes, and programs outside a browser send none.
bool SentByWebPage(const HttpRequest& request) {
  for (const auto& [name, value] : request.headers) {
    if (Lowered(name) != "origin") continue;
    std::string_view origin = value;
    while (!origin.empty() && (origin.front() == ' ' || origin.front() == '\t')) {
      origin.remove_prefix(1);
    }
    while (!origin.empty() && (origin.back() == ' ' || origin.back() == '\t')) {
      origin.remove_suffix(1);
    }
    const std::string lowered = Lowered(origin);
    if (StartsWith(lowered, "http:") || StartsWith(lowered, "https:") || lowered == "null") {
      return true;
    }
  }
  return false;
}

bool KnownMethod(std::string_view method) {
  return method == "GET" || method == "HEAD" || method == "POST" || method == "PUT" ||
         method == "PATCH" || method == "DELETE" || method == "OPTIONS";
}

// Nothing reads the body of these methods; what a client sent as one would be lost.
bool BodyIsNotRead(std::string_view method) {
  return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

bool DeclaresBody(const HttpRequest& request) {
  if (request.HeaderCount("Transfer-Encoding") > 0) return true;
  const std::string length = request.Header("Content-Length");
  return !length.empty() && length.find_first_not_of('0') != std::string::npos;
}

bool IsMultipart(const HttpRequest& request) {
  return StartsWith(Lowered(request.Header("Content-Type")), "multipart/form-data");
}

}  // namespace

class HttpServer::Impl {
 public:
  explicit Impl(HttpServerOptions options)
      : options_(std::move(options)),
        daemon_(options_.limits, HttpHandlers{[this](const HttpRequest& r) { return Screen(r); },
                                              [this](const HttpRequest& r) { return Answer(r); },
                                              [](const HttpRequest& r, int status) {
                                                return Message(r, status, ErrorText(status));
                                              }}) {
    if (!options_.direction) options_.direction = [] { return TargetLanguage.load(); };
  }

  void Start() { daemon_.Start(kHttpAddress, options_.port); }
  void Stop() { daemon_.Stop(); }
  int Port() const { return daemon_.Port(); }

 private:
  // Decided on the headers alone: a refused client need not send its body at all.
  std::optional<HttpResponse> Screen(const HttpRequest& request) const {
    if (!HostAllowed(request, daemon_.Port())) {
      return Message(request, kHttpForbidden, "this service answers only 127.0.0.1 and localhost");
    }
    if (SentByWebPage(request)) {
      return Message(request, kHttpForbidden, "this service does not answer web pages");
    }
    if (!KnownMethod(request.method)) {
      return Message(request, kHttpMethodNotAllowed, request.method + " is not served");
    }
    if (request.path == kTranslatePath && request.method != "POST") {
      return Message(request, kHttpMethodNotAllowed, "send the text to /translate with POST");
    }
    if (BodyIsNotRead(request.method) && DeclaresBody(request)) {
      return Message(
          request, kHttpBadRequest,
          "send the fields with POST: a " + request.method + " request's body is not read");
    }
    if (IsMultipart(request)) {
      return Message(request, kHttpUnsupportedMediaType,
                     "send the fields URL-encoded, not as multipart/form-data");
    }
    return std::nullopt;
  }

  HttpResponse Answer(const HttpRequest& request) {
    if (request.path == kTranslatePath) {
      const ApiAnswer answer = IsJsonContentType(request.Header("Content-Type"))
                                   ? ApiTranslate(request.body, options_.direction)
                                   : ApiTranslateForm(request.body, options_.direction);
      return {answer.status, kJsonType, answer.body};
    }
    if ((request.method == "GET" || request.method == "HEAD") && request.path == kLanguagesPath) {
      return {kHttpOk, kJsonType, ApiLanguages()};
    }
    return {kHttpOk, kTextType, ServerCommandGet(request.body)};
  }

  // The form route: the fields of the body, translated as one connected batch in the direction
  // the program shows, come back under their own names in the same list form.
  std::string ServerCommandGet(std::string_view body) {
    const std::vector<std::string> fields = SplitDelimitedText(body);
    std::vector<std::u16string> names;
    std::vector<std::u16string> values;
    names.reserve(fields.size());
    values.reserve(fields.size());
    for (const std::string& field : fields) {
      FormField decoded = DecodeFormField(field);
      names.push_back(std::move(decoded.name));
      values.push_back(std::move(decoded.value));
    }
    if (!values.empty()) {
      // The lock is recursive: holding it across the direction write and every batch keeps a
      // concurrent request with another direction from slipping in between.
      std::lock_guard lock(ServiceLock());
      TargetLanguage = options_.direction();
      TranslateFieldValues(values);
    }
    std::vector<std::string> answer;
    answer.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Names go back as UTF-8, the encoding they came in; the values are pure ASCII escapes.
      answer.push_back(WideToUtf8(names[i]) + PercentEncodeAll(WideToUtf8(values[i])));
    }
    return JoinDelimitedText(answer);
  }

  HttpServerOptions options_;
  HttpDaemon daemon_;
};

HttpServer::HttpServer(HttpServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Start() { impl_->Start(); }

void HttpServer::Stop() { impl_->Stop(); }

int HttpServer::Port() const { return impl_->Port(); }

}  // namespace lexmira
