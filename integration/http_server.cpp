#include "integration/http_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/encoding.h"
#include "engine/base/error.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "integration/field_batch.h"
#include "integration/form_coding.h"
#include "integration/translate_api.h"

namespace lexmira {

namespace {

constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr int kPayloadTooLarge = 413;
constexpr int kUnsupportedMediaType = 415;
constexpr int kInternalError = 500;
constexpr int kContinue = 100;
constexpr int kDefaultHttpPortOfUrls = 80;
constexpr int kListenBacklog = 64;

constexpr char kTextType[] = "text/plain; charset=utf-8";
constexpr char kJsonType[] = "application/json";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A browser that a web page sends to a DNS name rebound to 127.0.0.1 still names that DNS name
// in Host; only our own two names with our own port are served. A request without exactly one
// Host is refused too.
bool HostAllowed(const httplib::Request& request, int port) {
  if (request.get_header_value_count("Host") != 1) return false;
  const std::string host = request.get_header_value("Host");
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
  return named == port && (name == kHttpAddress || EqualsIgnoringCase(name, "localhost"));
}

// The library reads no body for these methods; what a client sent as one would be lost.
bool BodyIsNotRead(const std::string& method) {
  return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

bool DeclaresBody(const httplib::Request& request) {
  if (request.has_header("Transfer-Encoding")) return true;
  const std::string length = request.get_header_value("Content-Length");
  return !length.empty() && length.find_first_not_of('0') != std::string::npos;
}

bool IsMultipart(const httplib::Request& request) {
  const std::string type = request.get_header_value("Content-Type");
  return EqualsIgnoringCase(std::string_view(type).substr(0, 19), "multipart/form-data");
}

void Refuse(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content(message + "\n", kTextType);
}

std::string ErrorText(int status) {
  switch (status) {
    case kBadRequest:
      return "the request could not be read";
    case kPayloadTooLarge:
      return "the request body is larger than 1 MiB";
    case kInternalError:
      return "the request could not be translated";
    default:
      return "the request was refused";
  }
}

}  // namespace

class HttpServer::Impl {
 public:
  explicit Impl(HttpServerOptions options) : options_(std::move(options)) {
    if (!options_.direction) options_.direction = [] { return TargetLanguage.load(); };
    Configure();
  }

  void Start() {
    if (thread_.joinable()) throw Error("HttpServer: the server is already running");
    const std::string where = std::string(kHttpAddress) + ":" + std::to_string(options_.port);
    if (options_.port == 0) {
      port_ = server_.bind_to_any_port(kHttpAddress);
      if (port_ <= 0) throw Error("HttpServer: cannot listen on " + where);
    } else {
      if (!server_.bind_to_port(kHttpAddress, options_.port)) {
        throw Error("HttpServer: cannot listen on " + where +
                    " (is another server using the port?)");
      }
      port_ = options_.port;
    }
    // The library listens with a backlog of 5: a burst of clients beyond that loses its SYNs
    // and waits a second for the retransmission. Listening again only enlarges the queue.
    ::listen(listeningSocket_, kListenBacklog);
    listenEnded_ = false;
    thread_ = std::thread([this] {
      server_.listen_after_bind();
      listenEnded_ = true;
    });
    // Stop only takes effect once the listening loop runs, so Start returns after it does.
    while (!server_.is_running() && !listenEnded_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void Stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }

  int Port() const { return port_; }

 private:
  void Configure() {
    const auto threads = static_cast<std::size_t>(std::max(1, options_.connectionThreads));
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_.set_payload_max_length(kMaxRequestBody);
    server_.set_read_timeout(options_.ioTimeoutSeconds);
    server_.set_write_timeout(options_.ioTimeoutSeconds);
    server_.set_keep_alive_timeout(options_.ioTimeoutSeconds);
    // Small answers with keep-alive: without it every answer waits for the delayed ACK.
    server_.set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, which lets a second server bind the same
    // port and take half of the connections, so a busy port would never be reported. Address
    // reuse alone still allows a restart while old connections linger in TIME_WAIT.
    server_.set_socket_options([this](socket_t socket) {
      const int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      listeningSocket_ = socket;
    });

    // Decided before the client sends its body: a refused client need not send it at all.
    server_.set_expect_100_continue_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
          if (!HostAllowed(request, port_)) {
            Refuse(response, kForbidden, "this service answers only 127.0.0.1 and localhost");
            return kForbidden;
          }
          const std::string length = request.get_header_value("Content-Length");
          // strtoull saturates, so an absurdly long length counts as too large as well.
          if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > kMaxRequestBody) {
            Refuse(response, kPayloadTooLarge, ErrorText(kPayloadTooLarge));
            return kPayloadTooLarge;
          }
          return kContinue;
        });

    server_.set_pre_routing_handler([this](const httplib::Request& request,
                                           httplib::Response& response) {
      if (!HostAllowed(request, port_)) {
        Refuse(response, kForbidden, "this service answers only 127.0.0.1 and localhost");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (BodyIsNotRead(request.method) && DeclaresBody(request)) {
        Refuse(response, kBadRequest,
               "send the fields with POST: a " + request.method + " request's body is not read");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (IsMultipart(request)) {
        Refuse(response, kUnsupportedMediaType,
               "send the fields URL-encoded, not as multipart/form-data");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });

    // Every method the library knows and every path reach the same handler.
    constexpr char kAnyPath[] = ".*";
    const auto withoutBody = [this](const httplib::Request& request, httplib::Response& response) {
      Handle(request, response, "");
    };
    const auto withBody = [this](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) {
      std::string body;
      bool tooLarge = false;
      const bool read = reader([&](const char* data, std::size_t length) {
        // Counts what arrives after chunked or compressed transfer too, where no length
        // header tells the size beforehand.
        if (length > kMaxRequestBody - body.size()) {
          tooLarge = true;
          return false;
        }
        body.append(data, length);
        return true;
      });
      if (tooLarge || response.status == kPayloadTooLarge) {
        Refuse(response, kPayloadTooLarge, ErrorText(kPayloadTooLarge));
      } else if (!read) {
        Refuse(response, kBadRequest, ErrorText(kBadRequest));
      } else {
        Handle(request, response, body);
      }
    };
    server_.Get(kAnyPath, withoutBody);
    server_.Options(kAnyPath, withoutBody);
    server_.Post(kAnyPath, withBody);
    server_.Put(kAnyPath, withBody);
    server_.Patch(kAnyPath, withBody);
    server_.Delete(kAnyPath, withBody);

    // The library's own fallback would put the exception's text into a response header.
    server_.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
          Refuse(response, kInternalError, ErrorText(kInternalError));
        });
    const httplib::Server::HandlerWithResponse describeError = [](const httplib::Request&,
                                                                  httplib::Response& response) {
      if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      response.set_content(ErrorText(response.status) + "\n", kTextType);
      return httplib::Server::HandlerResponse::Handled;
    };
    server_.set_error_handler(describeError);
  }

  void Handle(const httplib::Request& request, httplib::Response& response,
              const std::string& body) {
    if (request.method == "POST" && request.path == "/translate" &&
        IsJsonContentType(request.get_header_value("Content-Type"))) {
      const ApiAnswer answer = ApiTranslate(body, options_.direction);
      response.status = answer.status;
      response.set_content(answer.body, kJsonType);
    } else if ((request.method == "GET" || request.method == "HEAD") &&
               request.path == "/languages") {
      response.set_content(ApiLanguages(), kJsonType);
    } else {
      ServerCommandGet(body, response);
    }
  }

  // The form route: the fields of the body, translated as one connected batch in the direction
  // the program shows, come back under their own names in the same list form.
  void ServerCommandGet(std::string_view body, httplib::Response& response) {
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
    response.set_content(JoinDelimitedText(answer), kTextType);
  }

  HttpServerOptions options_;
  httplib::Server server_;
  std::thread thread_;
  std::atomic<int> port_{0};
  socket_t listeningSocket_ = -1;
  std::atomic<bool> listenEnded_{false};
};

HttpServer::HttpServer(HttpServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Start() { impl_->Start(); }

void HttpServer::Stop() { impl_->Stop(); }

int HttpServer::Port() const { return impl_->Port(); }

}  // namespace lexmira
