// SPDX-License-Identifier: GPL-3.0-or-later
// Load test of the local HTTP translation service, and the same service under attack by local
// clients. A server on a free loopback port with the scripted engine (it upper-cases ASCII words)
// goes through four rounds, every answer checked:
//   load     clients send a bounded number of requests in parallel over both routes;
//   stalled  the same clients for a while, beside connections that send one header line every
//            3 s and connect again whenever the server closes them; p99 must stay under 1 s;
//   idle     that many connections are opened and left silent; a request must be answered again
//            within 15 s;
//   memory   three bodies of that many MB (announced with Expect: 100-continue and sent anyway,
//            chunked, one line without a newline) and eight bodies of 1 MiB at once; the server's
//            resident memory afterwards must be within 50 MB of its start.
// The server runs in a child process, so its memory is its own.
// Requests never repeat: every field holds words of its own. Exits 1 when an answer is wrong or
// missing or a round misses its mark.
//
//   lexmira-bench-http [--requests N] [--clients N] [--seconds N] [--stalled N]
//                      [--stall-seconds N] [--idle N] [--body-mb N]
//   (defaults 200, 8, 60, 50, 10, 10000, 100)

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "engine/token_engine.h"
#include "integration/http_server.h"
#include "tests/engine/scripted_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kMaxRequests = 10000;
constexpr int kMaxClients = 64;
constexpr int kMaxSeconds = 600;
constexpr int kMaxStalled = 1000;
constexpr int kMaxIdle = 15000;
constexpr int kMaxBodyMb = 1000;
constexpr int kFieldsPerRequest = 12;

constexpr double kStalledP99LimitMs = 1000;
constexpr double kIdleRecoveryLimitS = 15;
constexpr double kMemoryGrowthLimitMb = 50;
constexpr auto kStallLineEvery = std::chrono::seconds(3);

struct Settings {
  int requests = 200;
  int clients = 8;
  int seconds = 60;
  int stalled = 50;
  int stallSeconds = 10;
  int idle = 10000;
  int bodyMb = 100;
};

bool ReadSetting(const char* text, int limit, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 1 || parsed > limit) return false;
  value = static_cast<int>(parsed);
  return true;
}

// The scripted engine without its records of calls, which would grow with every request and be
// counted as the server's memory.
class BenchEngine : public lexmira::testing::ScriptedEngine {
 public:
  std::u16string TranslateToken(const std::u16string& token, const std::string& marker) override {
    std::u16string out = ScriptedEngine::TranslateToken(token, marker);
    translateCalls.clear();
    contextFed.clear();
    return out;
  }
};

std::string Letters(int n) {
  std::string word = "w";
  for (int v = n; v > 0; v /= 26) word += static_cast<char>('a' + v % 26);
  return word;
}

std::string PercentEncoded(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += '%';
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
  }
  return out;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Form request n: twelve fields of a few words; the scripted engine's answer is known exactly.
void FormRequest(int n, std::string& body, std::string& expected) {
  body.clear();
  expected.clear();
  for (int f = 0; f < kFieldsPerRequest; ++f) {
    if (f > 0) {
      body += '&';
      expected += '&';
    }
    // Letters only, so the word stays one token: request and field spelled in base 26.
    const std::string word = Letters(n * kFieldsPerRequest + f);
    body += "f" + std::to_string(f) + "=the+quick+" + word;
    expected += "f" + std::to_string(f) + "=" + PercentEncoded(Upper("the quick " + word + " "));
  }
}

void JsonRequest(int n, std::string& body, std::string& expected) {
  const std::string word = Letters(n);
  body = R"({"q":["red fox )" + word + R"(","over the dog"],"source":"en","target":"bg"})";
  expected = R"({"translatedText":["RED FOX )" + Upper(word) + R"(","OVER THE DOG"]})";
}

struct Round {
  int sent = 0;
  int wrong = 0;
  double seconds = 0;
  std::vector<double> latencies;  // milliseconds, sorted

  double Percentile(double p) const {
    if (latencies.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1));
    return latencies[at];
  }
};

// `clients` clients send requests numbered from `first` until `count` are sent or `until`.
Round SendRequests(int port, int clients, int first, int count, Clock::time_point until,
                   int timeoutSeconds) {
  std::atomic<int> next{first};
  std::atomic<int> wrong{0};
  std::mutex latenciesLock;
  Round round;
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      httplib::Client client(lexmira::kHttpAddress, port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(std::chrono::seconds(timeoutSeconds));
      std::string body;
      std::string expected;
      std::vector<double> mine;
      for (int n = next++; n < first + count && Clock::now() < until; n = next++) {
        const bool json = n % 4 == 3;
        if (json) {
          JsonRequest(n, body, expected);
        } else {
          FormRequest(n, body, expected);
        }
        const Clock::time_point sent = Clock::now();
        const auto result = json ? client.Post("/translate", body, "application/json")
                                 : client.Post("/", body, "application/x-www-form-urlencoded");
        mine.push_back(Milliseconds(Clock::now() - sent).count());
        if (!result || result->status != 200 || result->body != expected) {
          if (wrong++ == 0) {
            std::fprintf(
                stderr, "request %d: %s\n", n,
                result ? result->body.c_str() : httplib::to_string(result.error()).c_str());
          }
        }
      }
      std::lock_guard lock(latenciesLock);
      round.latencies.insert(round.latencies.end(), mine.begin(), mine.end());
    });
  }
  for (std::thread& t : threads) t.join();
  round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  round.sent = static_cast<int>(round.latencies.size());
  round.wrong = wrong;
  std::sort(round.latencies.begin(), round.latencies.end());
  return round;
}

void Report(const char* name, const Round& round) {
  std::printf(
      "%-8s %d requests, %d wrong, %.1f requests/s; median %.2f ms, p99 %.2f ms, "
      "slowest %.2f ms\n",
      name, round.sent, round.wrong, round.seconds > 0 ? round.sent / round.seconds : 0.0,
      round.Percentile(0.5), round.Percentile(0.99),
      round.latencies.empty() ? 0.0 : round.latencies.back());
}

// A loopback socket; blocking unless told otherwise. -1 when none could be had.
int Connect(int port, bool blocking) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  return fd;
}

// Waits until every socket of a non-blocking connect is connected or has failed; how many
// connected.
int AwaitConnected(const std::vector<int>& sockets, std::chrono::seconds wait) {
  std::vector<pollfd> pending;
  for (int fd : sockets) pending.push_back({fd, POLLOUT, 0});
  int connected = 0;
  const Clock::time_point until = Clock::now() + wait;
  while (!pending.empty() && Clock::now() < until) {
    if (poll(pending.data(), pending.size(), 100) < 0) break;
    std::vector<pollfd> still;
    for (const pollfd& p : pending) {
      if (p.revents == 0) {
        still.push_back({p.fd, POLLOUT, 0});
        continue;
      }
      int error = 0;
      socklen_t length = sizeof error;
      getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length);
      if (error == 0) ++connected;
    }
    pending.swap(still);
  }
  return connected;
}

bool SendAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = send(fd, data, length, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool Closed(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  char buffer[512];
  return recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
}

// Connections that send their headers one line every 3 s and never finish them; each one the
// server closes is opened again at once.
class Stallers {
 public:
  Stallers(int port, int count) : port_(port) {
    thread_ = std::thread([this, count] { Run(count); });
  }
  ~Stallers() {
    stop_ = true;
    thread_.join();
  }
  int Reconnects() const { return reconnects_; }

 private:
  struct Stalled {
    int fd = -1;
    int line = 0;
    Clock::time_point next;
  };

  void Open(Stalled& s) {
    s.fd = Connect(port_, true);
    s.line = 0;
    s.next = Clock::now() + kStallLineEvery;
    const std::string start =
        "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    if (s.fd >= 0) SendAll(s.fd, start.data(), start.size());
  }

  void Run(int count) {
    std::vector<Stalled> stalled(static_cast<std::size_t>(count));
    for (Stalled& s : stalled) Open(s);
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (Stalled& s : stalled) {
        if (s.fd < 0 || Closed(s.fd)) {
          if (s.fd >= 0) close(s.fd);
          ++reconnects_;
          Open(s);
        } else if (Clock::now() >= s.next) {
          const std::string line = "X-Stall-" + std::to_string(s.line++) + ": 1\r\n";
          SendAll(s.fd, line.data(), line.size());
          s.next += kStallLineEvery;
        }
      }
    }
    for (Stalled& s : stalled) {
      if (s.fd >= 0) close(s.fd);
    }
  }

  int port_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reconnects_{0};
  std::thread thread_;
};

double ResidentMb(pid_t process) {
  std::ifstream statm("/proc/" + std::to_string(process) + "/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Sends `header` and then `total` bytes of filler, as a hostile client would, until the server
// stops taking them. Returns the bytes of the body that went out.
std::size_t SendHuge(int port, const std::string& header, std::size_t total, bool chunked) {
  const int fd = Connect(port, true);
  if (fd < 0) return 0;
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  std::size_t sent = 0;
  if (SendAll(fd, header.data(), header.size())) {
    const std::string piece(64 * 1024, 'a');
    const std::string chunk = "10000\r\n" + piece + "\r\n";
    const std::string& unit = chunked ? chunk : piece;
    while (sent < total && SendAll(fd, unit.data(), unit.size())) sent += piece.size();
  }
  close(fd);
  return sent;
}

// The server runs in a process of its own, so that its memory is measured without the clients'.
// It tells its port through `portOut` and stops when `stopIn` closes.
[[noreturn]] void RunServer(int portOut, int stopIn) {
  BenchEngine engine;
  lexmira::InstallTokenEngine(&engine);
  lexmira::EngineReady = true;
  lexmira::HttpServerOptions options;
  options.port = 0;
  options.direction = [] { return lexmira::kBulgarian; };
  lexmira::HttpServer server(options);
  server.Start();
  const int port = server.Port();
  if (write(portOut, &port, sizeof port) != sizeof port) _exit(1);
  char byte = 0;
  while (read(stopIn, &byte, 1) > 0) {
  }
  server.Stop();
  lexmira::InstallTokenEngine(nullptr);
  _exit(0);
}

bool Answers(int port, int timeoutSeconds) {
  httplib::Client probe(lexmira::kHttpAddress, port);
  probe.set_connection_timeout(std::chrono::seconds(timeoutSeconds));
  probe.set_read_timeout(std::chrono::seconds(timeoutSeconds));
  const auto result = probe.Post("/", "a=still+up", "application/x-www-form-urlencoded");
  return result && result->status == 200 && result->body == "a=" + PercentEncoded("STILL UP ");
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    bool ok = false;
    const std::string option = argv[i];
    if (option == "--requests" && hasValue) {
      ok = ReadSetting(argv[++i], kMaxRequests, settings.requests);
    } else if (option == "--clients" && hasValue) {
      ok = ReadSetting(argv[++i], kMaxClients, settings.clients);
    } else if (option == "--seconds" && hasValue) {
      ok = ReadSetting(argv[++i], kMaxSeconds, settings.seconds);
    } else if (option == "--stalled" && hasValue) {
      ok = ReadSetting(argv[++i], kMaxStalled, settings.stalled);
    } else if (option == "--stall-seconds" && hasValue) {
      ok = ReadSetting(argv[++i], kMaxSeconds, settings.stallSeconds);
    } else if (option == "--idle" && hasValue) {
      ok = ReadSetting(argv[++i], kMaxIdle, settings.idle);
    } else if (option == "--body-mb" && hasValue) {
      ok = ReadSetting(argv[++i], kMaxBodyMb, settings.bodyMb);
    }
    if (!ok) {
      std::fprintf(stderr,
                   "usage: lexmira-bench-http [--requests 1..%d] [--clients 1..%d] "
                   "[--seconds 1..%d] [--stalled 1..%d] [--stall-seconds 1..%d] [--idle 1..%d] "
                   "[--body-mb 1..%d]\n",
                   kMaxRequests, kMaxClients, kMaxSeconds, kMaxStalled, kMaxSeconds, kMaxIdle,
                   kMaxBodyMb);
      return 2;
    }
  }

  // The idle round holds its connections in this process, beside the server's own.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  int portPipe[2];
  int stopPipe[2];
  if (pipe(portPipe) != 0 || pipe(stopPipe) != 0) return 1;
  const pid_t serverProcess = fork();
  if (serverProcess < 0) return 1;
  if (serverProcess == 0) {
    close(portPipe[0]);
    close(stopPipe[1]);
    RunServer(portPipe[1], stopPipe[0]);
  }
  close(portPipe[1]);
  close(stopPipe[0]);
  int port = 0;
  if (read(portPipe[0], &port, sizeof port) != sizeof port) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  bool passed = true;
  int numbered = 0;

  // Load.
  const Round load =
      SendRequests(port, settings.clients, numbered, settings.requests,
                   Clock::now() + std::chrono::seconds(settings.seconds), settings.seconds);
  numbered += settings.requests;
  Report("load", load);
  passed = passed && load.wrong == 0 && load.sent == settings.requests;

  // Stalled connections beside the load.
  {
    Stallers stallers(port, settings.stalled);
    const Round stalled =
        SendRequests(port, settings.clients, numbered, kMaxRequests * 100,
                     Clock::now() + std::chrono::seconds(settings.stallSeconds), settings.seconds);
    numbered += stalled.sent;
    Report("stalled", stalled);
    const bool ok =
        stalled.wrong == 0 && stalled.sent > 0 && stalled.Percentile(0.99) < kStalledP99LimitMs;
    std::printf(
        "         beside %d stalled connections (%d closed by the server and opened "
        "again): p99 %s 1 s\n",
        settings.stalled, stallers.Reconnects(), ok ? "under" : "NOT under");
    passed = passed && ok;
  }

  // Idle connections.
  {
    std::vector<int> idle;
    idle.reserve(static_cast<std::size_t>(settings.idle));
    const Clock::time_point opening = Clock::now();
    for (int i = 0; i < settings.idle; ++i) {
      const int fd = Connect(port, false);
      if (fd >= 0) idle.push_back(fd);
    }
    // Asked only once every connection is made (or refused), so the request meets all of them.
    const int connected = AwaitConnected(idle, std::chrono::seconds(60));
    const double openedIn = std::chrono::duration<double>(Clock::now() - opening).count();
    const Clock::time_point asked = Clock::now();
    bool answered = false;
    while (!answered && Clock::now() - asked < std::chrono::seconds(60)) {
      answered = Answers(port, 60);
    }
    const double after = std::chrono::duration<double>(Clock::now() - asked).count();
    int stillOpen = 0;
    for (int fd : idle) stillOpen += Closed(fd) ? 0 : 1;
    for (int fd : idle) close(fd);
    const bool ok = answered && after < kIdleRecoveryLimitS;
    std::printf(
        "idle     %d connections made in %.2f s; a request answered after %.2f s "
        "(%s 15 s); %d of them still open then\n",
        connected, openedIn, after, ok ? "under" : "NOT under", stillOpen);
    passed = passed && ok && connected == settings.idle;
  }

  // Memory.
  {
    const double start = ResidentMb(serverProcess);
    const std::size_t huge = static_cast<std::size_t>(settings.bodyMb) << 20;
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::size_t announced =
        SendHuge(port,
                 "POST / HTTP/1.1\r\n" + host + "Content-Length: " + std::to_string(huge) +
                     "\r\nExpect: 100-continue\r\n\r\n",
                 huge, false);
    const std::size_t chunked = SendHuge(
        port, "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", huge, true);
    const std::size_t line = SendHuge(port, "POST /", huge, false);
    const double afterHuge = ResidentMb(serverProcess);

    // The largest bodies allowed, eight at once: served, and their memory handed back.
    std::atomic<int> served{0};
    std::vector<std::thread> large;
    for (int c = 0; c < 8; ++c) {
      large.emplace_back([&, c] {
        // Words of a thousand letters, so that the batch is large but its tokens few.
        std::string body = "a=";
        for (int w = 0; body.size() + 1100 < lexmira::kMaxRequestBody; ++w) {
          body += Letters(c * 100000 + w) + std::string(1000, 'x') + "+";
        }
        httplib::Client client(lexmira::kHttpAddress, port);
        client.set_read_timeout(std::chrono::seconds(settings.seconds));
        const auto result = client.Post("/", body, "application/x-www-form-urlencoded");
        if (result && result->status == 200 && result->body.size() > body.size()) ++served;
      });
    }
    for (std::thread& t : large) t.join();
    const bool up = Answers(port, settings.seconds);
    const double end = ResidentMb(serverProcess);
    const bool ok = up && served == 8 && end - start < kMemoryGrowthLimitMb &&
                    afterHuge - start < kMemoryGrowthLimitMb;
    std::printf(
        "memory   server resident %.1f MB at the start; %.1f MB after three %d MB bodies "
        "(%.1f, %.1f and %.1f MB of them taken before the server refused); %.1f MB after "
        "eight 1 MiB bodies at once (%d served): %s 50 MB\n",
        start, afterHuge, settings.bodyMb, announced / 1e6, chunked / 1e6, line / 1e6, end,
        served.load(), ok ? "within" : "NOT within");
    passed = passed && ok;
  }

  const bool up = Answers(port, settings.seconds);
  close(stopPipe[1]);
  int status = 0;
  waitpid(serverProcess, &status, 0);
  std::printf("server %s; %s\n", up ? "up" : "DOWN", passed && up ? "all rounds passed" : "FAILED");
  return passed && up ? 0 : 1;
}
