// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Our own thin layer over GNU libmicrohttpd for the local translation service: a few event-loop
// threads serve every connection, so a client that stalls holds a socket, never a thread, and
// whole requests are answered on workers, so a long translation holds a worker, never a loop.
// The layer owns everything a hostile local client could use to shut the others out or to make
// the process grow:
//   - at most `connections` open at once; when a new one would pass that, the connection that
//     has waited longest for a request is closed to make room (failing that, the one whose body
//     has been arriving longest);
//   - a request's headers must be complete within `headerSeconds` of the connection's start (or
//     of the previous answer on a kept-alive connection), however slowly its bytes trickle in,
//     and its body within `requestSeconds` of its headers;
//   - header lines and the read buffer live in `connectionMemory` bytes per connection, so one
//     endless line is refused once it fills them;
//   - a body is at most kMaxRequestBody bytes whatever its transfer encoding, and all bodies
//     being received together at most `bodyMemory` bytes;
//   - freed request memory is handed back to the system after a large request.
// The layer knows nothing of translation: it hands a request with its whole body to a handler
// and sends back what the handler answers.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexmira {

// Larger bodies are refused with 413 before any translation starts.
constexpr std::size_t kMaxRequestBody = std::size_t{1} << 20;

constexpr int kHttpOk = 200;
constexpr int kHttpBadRequest = 400;
constexpr int kHttpForbidden = 403;
constexpr int kHttpMethodNotAllowed = 405;
constexpr int kHttpPayloadTooLarge = 413;
constexpr int kHttpUnsupportedMediaType = 415;
constexpr int kHttpInternalError = 500;
constexpr int kHttpServiceUnavailable = 503;

struct HttpLimits {
  // Event-loop threads, and as many workers answering whole requests.
  int threads = 4;
  int connections = 256;
  int headerSeconds = 5;
  // Far longer than any local client takes to send 1 MiB.
  int requestSeconds = 30;
  // A connection that sends or takes nothing for this long while a request is in progress (its
  // body arriving, its answer leaving) is closed. Translating takes as long as it takes.
  int idleSeconds = 10;
  std::size_t connectionMemory = 32 * 1024;
  std::size_t bodyMemory = std::size_t{64} << 20;
};

struct HttpRequest {
  std::string method;
  std::string path;  // without the query string
  // As sent, in their order; names as the client spelled them.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Header names compare without regard to case.
  std::size_t HeaderCount(std::string_view name) const;
  // The first header of that name, "" when there is none.
  std::string Header(std::string_view name) const;
};

struct HttpResponse {
  int status = kHttpOk;
  std::string contentType;
  std::string body;
};

struct HttpHandlers {
  // Looks at a request whose headers are in and whose body is not read yet; an answer refuses
  // it, and the client is never asked for its body.
  std::function<std::optional<HttpResponse>(const HttpRequest&)> screen;
  // Answers a whole request. An exception becomes `refuse`(request, 500).
  std::function<HttpResponse(const HttpRequest&)> answer;
  // The answer for a request the layer refuses itself (413 for a body too large, 503 when the
  // bodies of all connections together would pass their memory), in the request's own shape.
  std::function<HttpResponse(const HttpRequest&, int status)> refuse;
};

class HttpDaemon {
 public:
  HttpDaemon(HttpLimits limits, HttpHandlers handlers);
  ~HttpDaemon();
  HttpDaemon(const HttpDaemon&) = delete;
  HttpDaemon& operator=(const HttpDaemon&) = delete;

  // Listens on `address`:`port` (0: a free port) and serves until Stop. Throws Error when the
  // port cannot be bound or the daemon already runs.
  void Start(const char* address, int port);
  // Closes every connection and waits for the answers in progress. Safe to call twice.
  void Stop();
  int Port() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lexmira
