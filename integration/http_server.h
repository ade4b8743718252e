// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The local HTTP translation service. Other programs on the same computer send form fields and
// get them back translated, all the fields of one request as one connected batch; it is how
// scripts, editors and the browser add-on reach the translator. Any method and any path carry
// the form; besides it, POST /translate (a JSON or a form body) and GET /languages speak the JSON
// translation API of translate_api.h, whose errors are JSON too. The server listens on 127.0.0.1
// only and answers only requests whose Host names the loopback address or localhost with its own
// port, so a web page cannot reach it through a rebound DNS name. Nor does it answer a request a
// web page sends (an Origin of http:, https: or "null"): a page cannot read the answers, but it
// could keep the translator busy. Browser add-ons (chrome-extension:, moz-extension: origins) and
// local programs, which send no Origin, are served. The desktop program and `lexmira-cli serve`
// both run it; it needs nothing of the user interface.

#include <cstdint>
#include <functional>
#include <memory>

#include "integration/http_daemon.h"

namespace lexmira {

constexpr int kDefaultHttpPort = 4357;
inline constexpr char kHttpAddress[] = "127.0.0.1";

struct HttpServerOptions {
  // 0 lets the system choose a free port; Port() tells which one it took.
  int port = kDefaultHttpPort;
  // The direction the program currently shows (1 English, 2 Bulgarian), asked before each form
  // request. Empty: TargetLanguage is left as it stands.
  std::function<std::int32_t()> direction;
  // What slow, stalled or greedy clients may hold (see http_daemon.h).
  HttpLimits limits;
};

class HttpServer {
 public:
  explicit HttpServer(HttpServerOptions options = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1 and serves on threads of its own until Stop. Throws Error when the port
  // cannot be bound (another server on it, say) or when the server already runs.
  void Start();
  // Stops listening, closes the open connections and waits for the answers in progress. Safe to
  // call twice.
  void Stop();
  // The bound port once Start has returned.
  int Port() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lexmira
