// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/http_daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "base/error.h"

namespace lexmira {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kListenBacklog = 256;
// Connections accepted beyond the limit before the evicted ones have gone; the library refuses
// any more at once.
constexpr int kEvictionSlack = 64;
constexpr auto kSweepInterval = std::chrono::milliseconds(200);
// After a request whose body or answer took more than this, freed memory goes back to the
// system: glibc keeps freed blocks of that size for reuse otherwise.
constexpr std::size_t kTrimAfter = std::size_t{256} << 10;
// What is read and dropped of a body refused while it arrived before the connection is cut.
constexpr std::size_t kMaxDropped = std::size_t{16} << 20;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

enum class Phase {
  kWaiting,    // for the headers of a request
  kReceiving,  // the headers are in, the body is arriving
  kAnswering,  // the request is whole; it is being translated or its answer is going out
};

// One open connection, the library's socket context.
struct Connection {
  int fd = -1;
  Phase phase = Phase::kWaiting;
  // When the phase began: the connection's start or its previous answer for kWaiting, the end of
  // the headers for kReceiving.
  Clock::time_point since;
  // Shut down by us; the library closes it at its next turn.
  bool closing = false;
};

// One request, the library's request context.
struct Exchange {
  HttpRequest request;
  bool answered = false;
  // The status a body was refused with while it arrived, and how much of it came after that.
  std::optional<int> refusal;
  std::size_t dropped = 0;
  // Bytes of this body counted in the shared body memory.
  std::size_t counted = 0;
  std::size_t largest = 0;
  // Handed to a worker, and the worker's answer once it is ready.
  bool handedOver = false;
  std::optional<HttpResponse> answer;
};

// A whole request waiting for a worker; its connection is suspended meanwhile.
struct Job {
  struct MHD_Connection* handle;
  Exchange* exchange;
};

enum MHD_Result CollectHeader(void* cls, enum MHD_ValueKind, const char* key, const char* value) {
  static_cast<std::vector<std::pair<std::string, std::string>>*>(cls)->emplace_back(
      key != nullptr ? key : "", value != nullptr ? value : "");
  return MHD_YES;
}

}  // namespace

std::size_t HttpRequest::HeaderCount(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(
      headers.begin(), headers.end(), [name](const auto& h) { return SameName(h.first, name); }));
}

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return "";
}

class HttpDaemon::Impl {
 public:
  Impl(HttpLimits limits, HttpHandlers handlers) : limits_(limits), handlers_(std::move(handlers)) {
    limits_.threads = std::max(1, limits_.threads);
    limits_.connections = std::max(1, limits_.connections);
    limits_.headerSeconds = std::max(1, limits_.headerSeconds);
    limits_.requestSeconds = std::max(1, limits_.requestSeconds);
    limits_.idleSeconds = std::max(1, limits_.idleSeconds);
  }

  ~Impl() { Stop(); }

  void Start(const char* address, int port) {
    if (daemon_ != nullptr) throw Error("HttpServer: the server is already running");
    const std::string where = std::string(address) + ":" + std::to_string(port);
    const int listener = Listen(address, port);
    if (listener < 0) {
      throw Error("HttpServer: cannot listen on " + where +
                  (port != 0 ? " (is another server using the port?)" : ""));
    }
    const auto hardLimit = static_cast<unsigned int>(limits_.connections + kEvictionSlack);
    daemon_ = MHD_start_daemon(
        MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &Impl::Access,
        this, MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_THREAD_POOL_SIZE,
        static_cast<unsigned int>(limits_.threads), MHD_OPTION_CONNECTION_LIMIT, hardLimit,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned int>(limits_.idleSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.connectionMemory, MHD_OPTION_NOTIFY_CONNECTION,
        &Impl::NotifyConnection, this, MHD_OPTION_NOTIFY_COMPLETED, &Impl::Completed, this,
        MHD_OPTION_END);
    if (daemon_ == nullptr) {
      close(listener);
      throw Error("HttpServer: cannot start the service on " + where);
    }
    {
      std::lock_guard lock(lock_);
      stopping_ = false;
    }
    sweeper_ = std::thread([this] { Sweep(); });
    {
      std::lock_guard lock(jobsLock_);
      takingJobs_ = true;
      workersEnd_ = false;
    }
    for (int i = 0; i < limits_.threads; ++i) workers_.emplace_back([this] { Work(); });
  }

  void Stop() {
    if (daemon_ == nullptr) return;
    {
      // The library must not stop with a connection suspended: every request handed over is
      // answered first, and requests that become whole meanwhile are refused.
      std::unique_lock lock(jobsLock_);
      takingJobs_ = false;
      jobsDone_.wait(lock, [this] { return jobsOpen_ == 0; });
      workersEnd_ = true;
    }
    jobsReady_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    // Closes the listening socket and every connection.
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    {
      std::lock_guard lock(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    sweeper_.join();
  }

  int Port() const { return port_; }

 private:
  int Listen(const char* address, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // Address reuse alone lets a restart bind while old connections linger in TIME_WAIT. Port
    // reuse is left off: it would let a second server bind the same port and take half of the
    // connections, so a busy port would never be reported.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof where;
    if (inet_pton(AF_INET, address, &where.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        listen(fd, kListenBacklog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
      close(fd);
      return -1;
    }
    port_ = ntohs(where.sin_port);
    return fd;
  }

  // Connections are closed from our side by shutting their socket down: the library sees the
  // end of the stream at its next turn and closes and forgets the connection itself. The lock
  // keeps the descriptor from being closed, and perhaps reused, while we do that: the library
  // tells us of a closed connection before it closes its descriptor.
  void CloseLocked(Connection& connection) {
    shutdown(connection.fd, SHUT_RDWR);
    connection.closing = true;
    --open_;
  }

  static void NotifyConnection(void* cls, struct MHD_Connection* handle, void** context,
                               enum MHD_ConnectionNotificationCode code) {
    auto& self = *static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(handle, MHD_CONNECTION_INFO_CONNECTION_FD);
      auto* connection = new Connection;
      connection->fd = info != nullptr ? info->connect_fd : -1;
      connection->since = Clock::now();
      *context = connection;
      std::lock_guard lock(self.lock_);
      self.connections_.insert(connection);
      ++self.open_;
      if (self.open_ > self.limits_.connections) self.EvictLocked(*connection);
      return;
    }
    auto* connection = static_cast<Connection*>(*context);
    if (connection == nullptr) return;
    {
      std::lock_guard lock(self.lock_);
      self.connections_.erase(connection);
      if (!connection->closing) --self.open_;
    }
    delete connection;
    *context = nullptr;
  }

  // Makes room for `newcomer`. Goes first the connection that has waited longest for a request
  // (idle, or stalled in its headers); then, when all others have requests under way, the one
  // whose body has been arriving longest, as a body trickled in could otherwise hold its place for
  // the whole request deadline; the newcomer itself only when every other one is being answered.
  void EvictLocked(Connection& newcomer) {
    Connection* waiting = nullptr;
    Connection* receiving = nullptr;
    for (Connection* c : connections_) {
      if (c == &newcomer || c->closing || c->fd < 0) continue;
      Connection*& oldest = c->phase == Phase::kWaiting ? waiting : receiving;
      if (c->phase == Phase::kAnswering) continue;
      if (oldest == nullptr || c->since < oldest->since) oldest = c;
    }
    Connection* chosen = waiting != nullptr ? waiting : receiving;
    CloseLocked(chosen != nullptr ? *chosen : newcomer);
  }

  // Closes connections whose headers or bodies are overdue. The library's own timeout starts
  // again with every byte, so a client sending one header line every few seconds would never
  // meet it.
  void Sweep() {
    const auto headers = std::chrono::seconds(limits_.headerSeconds);
    const auto request = std::chrono::seconds(limits_.requestSeconds);
    std::unique_lock lock(lock_);
    while (!stopping_) {
      wake_.wait_for(lock, kSweepInterval);
      const Clock::time_point now = Clock::now();
      for (Connection* c : connections_) {
        if (c->closing || c->fd < 0) continue;
        if ((c->phase == Phase::kWaiting && now - c->since > headers) ||
            (c->phase == Phase::kReceiving && now - c->since > request)) {
          CloseLocked(*c);
        }
      }
    }
  }

  void SetPhase(struct MHD_Connection* handle, Phase phase) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(handle, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info == nullptr || info->socket_context == nullptr) return;
    auto* connection = static_cast<Connection*>(info->socket_context);
    std::lock_guard lock(lock_);
    connection->phase = phase;
    connection->since = Clock::now();
  }

  static enum MHD_Result Access(void* cls, struct MHD_Connection* handle, const char* url,
                                const char* method, const char*, const char* data,
                                std::size_t* size, void** context) {
    auto& self = *static_cast<Impl*>(cls);
    auto* exchange = static_cast<Exchange*>(*context);
    if (exchange == nullptr) {
      exchange = new Exchange;
      *context = exchange;
      self.SetPhase(handle, Phase::kReceiving);
      exchange->request.method = method != nullptr ? method : "";
      exchange->request.path = url != nullptr ? url : "";
      MHD_get_connection_values(handle, MHD_HEADER_KIND, &CollectHeader,
                                &exchange->request.headers);
      return self.Begin(handle, *exchange);
    }
    if (*size > 0) {
      const std::size_t length = *size;
      *size = 0;
      if (exchange->answered) return MHD_YES;  // the rest of a body refused before it came
      if (exchange->refusal) {
        exchange->dropped += length;
        return exchange->dropped > kMaxDropped ? MHD_NO : MHD_YES;
      }
      return self.Receive(data, length, *exchange);
    }
    // The request is whole. A refusal sent before its body keeps the connection receiving, so a
    // client cannot trickle in a body the server no longer wants without a deadline.
    if (exchange->answered) return MHD_YES;
    if (exchange->answer) return Send(handle, *exchange, std::move(*exchange->answer));
    if (exchange->handedOver) return MHD_YES;
    self.SetPhase(handle, Phase::kAnswering);
    if (exchange->refusal) return self.Refuse(handle, *exchange, *exchange->refusal);
    if (!self.HandOver(handle, *exchange)) {
      return self.Refuse(handle, *exchange, kHttpServiceUnavailable);
    }
    return MHD_YES;
  }

  enum MHD_Result Begin(struct MHD_Connection* handle, Exchange& exchange) {
    std::optional<HttpResponse> refusal;
    try {
      refusal = handlers_.screen(exchange.request);
    } catch (...) {
      refusal = handlers_.refuse(exchange.request, kHttpInternalError);
    }
    if (refusal) return Send(handle, exchange, std::move(*refusal));
    const std::string length = exchange.request.Header("Content-Length");
    // strtoull saturates, so an absurdly long length counts as too large as well.
    if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > kMaxRequestBody) {
      return Refuse(handle, exchange, kHttpPayloadTooLarge);
    }
    return MHD_YES;
  }

  enum MHD_Result Receive(const char* data, std::size_t length, Exchange& exchange) {
    std::string& body = exchange.request.body;
    // Counted as it arrives, for chunked bodies tell no size beforehand.
    if (length > kMaxRequestBody - body.size()) {
      return RefuseDuringBody(exchange, kHttpPayloadTooLarge);
    }
    std::size_t held = bodyBytes_.load();
    do {
      if (length > limits_.bodyMemory || held > limits_.bodyMemory - length) {
        return RefuseDuringBody(exchange, kHttpServiceUnavailable);
      }
    } while (!bodyBytes_.compare_exchange_weak(held, held + length));
    exchange.counted += length;
    body.append(data, length);
    exchange.largest = std::max(exchange.largest, body.size());
    return MHD_YES;
  }

  // Whole requests are answered on workers of their own, never on an event loop: a translation
  // may take long, and the loop's other connections, whose headers may be arriving meanwhile, go
  // on being read. The connection is suspended until its answer is ready; the library then calls
  // the access handler again, which sends it. False when the daemon is stopping.
  bool HandOver(struct MHD_Connection* handle, Exchange& exchange) {
    {
      std::lock_guard lock(jobsLock_);
      if (!takingJobs_) return false;
      exchange.handedOver = true;
      MHD_suspend_connection(handle);
      jobs_.push_back({handle, &exchange});
      ++jobsOpen_;
    }
    jobsReady_.notify_one();
    return true;
  }

  void Work() {
    std::unique_lock lock(jobsLock_);
    for (;;) {
      jobsReady_.wait(lock, [this] { return !jobs_.empty() || workersEnd_; });
      if (jobs_.empty()) return;
      const Job job = jobs_.front();
      jobs_.pop_front();
      lock.unlock();
      job.exchange->answer = Answer(*job.exchange);
      // The exchange belongs to the library again from here on.
      MHD_resume_connection(job.handle);
      lock.lock();
      if (--jobsOpen_ == 0) jobsDone_.notify_all();
    }
  }

  HttpResponse Answer(Exchange& exchange) {
    HttpResponse response;
    try {
      response = handlers_.answer(exchange.request);
    } catch (...) {
      try {
        response = handlers_.refuse(exchange.request, kHttpInternalError);
      } catch (...) {
        response = {kHttpInternalError, "", ""};
      }
    }
    Release(exchange);
    exchange.largest = std::max(exchange.largest, response.body.size());
    return response;
  }

  enum MHD_Result Refuse(struct MHD_Connection* handle, Exchange& exchange, int status) {
    HttpResponse response;
    try {
      response = handlers_.refuse(exchange.request, status);
    } catch (...) {
      response = {status, "", ""};
    }
    Release(exchange);
    return Send(handle, exchange, response);
  }

  // The library takes no answer while a body is arriving: the rest of the body is read and
  // dropped, and the refusal goes out at its end. A client that sends far more than it was
  // refused for is cut off without one.
  enum MHD_Result RefuseDuringBody(Exchange& exchange, int status) {
    Release(exchange);
    exchange.refusal = status;
    return MHD_YES;
  }

  void Release(Exchange& exchange) {
    bodyBytes_ -= exchange.counted;
    exchange.counted = 0;
    std::string().swap(exchange.request.body);
  }

  // The answer's body goes to the library as it is, and is freed when the library is done with
  // it, which is after the request is reported complete: memory goes back to the system there.
  static void FreeBody(void* cls) {
    auto* body = static_cast<std::string*>(cls);
    const bool large = body->size() > kTrimAfter;
    delete body;
    if (large) malloc_trim(0);
  }

  static enum MHD_Result Send(struct MHD_Connection* handle, Exchange& exchange,
                              HttpResponse response) {
    exchange.answered = true;
    auto* body = new std::string(std::move(response.body));
    MHD_Response* reply = MHD_create_response_from_buffer_with_free_callback_cls(
        body->size(), body->data(), &FreeBody, body);
    if (reply == nullptr) {
      delete body;
      return MHD_NO;
    }
    if (!response.contentType.empty()) {
      MHD_add_response_header(reply, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
    }
    // When the body has not been read (a refusal before or during it), the library closes the
    // connection after the answer rather than read on.
    const enum MHD_Result queued =
        MHD_queue_response(handle, static_cast<unsigned int>(response.status), reply);
    MHD_destroy_response(reply);
    return queued;
  }

  static void Completed(void* cls, struct MHD_Connection* handle, void** context,
                        enum MHD_RequestTerminationCode) {
    auto& self = *static_cast<Impl*>(cls);
    auto* exchange = static_cast<Exchange*>(*context);
    if (exchange == nullptr) return;
    *context = nullptr;
    self.Release(*exchange);
    const bool large = exchange->largest > kTrimAfter;
    delete exchange;
    self.SetPhase(handle, Phase::kWaiting);
    if (large) malloc_trim(0);
  }

  HttpLimits limits_;
  HttpHandlers handlers_;
  MHD_Daemon* daemon_ = nullptr;
  std::atomic<int> port_{0};
  std::atomic<std::size_t> bodyBytes_{0};

  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::unordered_set<Connection*> connections_;
  int open_ = 0;  // connections not being closed
  std::thread sweeper_;

  std::mutex jobsLock_;
  std::condition_variable jobsReady_;
  std::condition_variable jobsDone_;
  std::deque<Job> jobs_;
  int jobsOpen_ = 0;  // handed over and not yet answered
  bool takingJobs_ = false;
  bool workersEnd_ = false;
  std::vector<std::thread> workers_;
};

HttpDaemon::HttpDaemon(HttpLimits limits, HttpHandlers handlers)
    : impl_(std::make_unique<Impl>(limits, std::move(handlers))) {}

HttpDaemon::~HttpDaemon() = default;

void HttpDaemon::Start(const char* address, int port) { impl_->Start(address, port); }

void HttpDaemon::Stop() { impl_->Stop(); }

int HttpDaemon::Port() const { return impl_->Port(); }

}  // namespace lexmira
