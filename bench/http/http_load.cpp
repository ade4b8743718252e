// Load test of the local HTTP translation service: a server on a free loopback port with the
// scripted engine (it upper-cases ASCII words), several clients sending a bounded number of
// requests in parallel over both routes, every answer checked. Reports requests per second and
// the slowest answer; exits 1 when an answer is wrong or missing, or the server stops answering.
//
//   lexmira-bench-http [--requests N] [--clients N] [--seconds N]   (defaults 200, 8, 60)

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

constexpr int kMaxRequests = 10000;
constexpr int kMaxClients = 64;
constexpr int kMaxSeconds = 600;
constexpr int kFieldsPerRequest = 12;

struct Settings {
  int requests = 200;
  int clients = 8;
  int seconds = 60;
};

bool ReadSetting(const char* text, int limit, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 1 || parsed > limit) return false;
  value = static_cast<int>(parsed);
  return true;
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
    std::string word = "w";
    for (int v = n * kFieldsPerRequest + f; v > 0; v /= 26) word += static_cast<char>('a' + v % 26);
    body += "f" + std::to_string(f) + "=the+quick+" + word;
    std::string upper = "THE QUICK " + word + " ";
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    expected += "f" + std::to_string(f) + "=";
    for (unsigned char c : upper) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      expected += '%';
      expected += kDigits[c >> 4];
      expected += kDigits[c & 0x0F];
    }
  }
}

void JsonRequest(int n, std::string& body, std::string& expected) {
  const std::string id = std::to_string(n);
  body = R"({"q":["red fox )" + id + R"(","over the dog"],"source":"en","target":"bg"})";
  expected = R"({"translatedText":["RED FOX )" + id + R"(","OVER THE DOG"]})";
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    bool ok = false;
    if (std::strcmp(argv[i], "--requests") == 0 && hasValue) {
      ok = ReadSetting(argv[++i], kMaxRequests, settings.requests);
    } else if (std::strcmp(argv[i], "--clients") == 0 && hasValue) {
      ok = ReadSetting(argv[++i], kMaxClients, settings.clients);
    } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
      ok = ReadSetting(argv[++i], kMaxSeconds, settings.seconds);
    }
    if (!ok) {
      std::fprintf(stderr,
                   "usage: lexmira-bench-http [--requests 1..%d] [--clients 1..%d] "
                   "[--seconds 1..%d]\n",
                   kMaxRequests, kMaxClients, kMaxSeconds);
      return 2;
    }
  }

  lexmira::testing::ScriptedEngine engine;
  lexmira::InstallTokenEngine(&engine);
  lexmira::EngineReady = true;

  lexmira::HttpServerOptions options;
  options.port = 0;
  options.direction = [] { return lexmira::kBulgarian; };
  lexmira::HttpServer server(options);
  server.Start();
  const int port = server.Port();

  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::seconds(settings.seconds);
  std::atomic<int> next{0};
  std::atomic<int> wrong{0};
  std::mutex latenciesLock;
  std::vector<double> latencies;

  std::vector<std::thread> clients;
  for (int c = 0; c < settings.clients; ++c) {
    clients.emplace_back([&] {
      httplib::Client client(lexmira::kHttpAddress, port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(std::chrono::seconds(settings.seconds));
      std::string body;
      std::string expected;
      std::vector<double> mine;
      for (int n = next++; n < settings.requests && Clock::now() < deadline; n = next++) {
        const bool json = n % 4 == 3;
        if (json) {
          JsonRequest(n, body, expected);
        } else {
          FormRequest(n, body, expected);
        }
        const Clock::time_point sent = Clock::now();
        const auto result = json ? client.Post("/translate", body, "application/json")
                                 : client.Post("/", body, "application/x-www-form-urlencoded");
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (!result || result->status != 200 || result->body != expected) {
          if (wrong++ == 0) {
            std::fprintf(
                stderr, "request %d: %s\n", n,
                result ? result->body.c_str() : httplib::to_string(result.error()).c_str());
          }
        }
      }
      std::lock_guard lock(latenciesLock);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  for (std::thread& t : clients) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  // The server must still answer once the load is over.
  httplib::Client probe(lexmira::kHttpAddress, port);
  probe.set_read_timeout(std::chrono::seconds(settings.seconds));
  const auto after = probe.Post("/", "a=still+up", "application/x-www-form-urlencoded");
  const bool up = after && after->status == 200;
  server.Stop();
  lexmira::InstallTokenEngine(nullptr);

  std::sort(latencies.begin(), latencies.end());
  const auto sent = static_cast<int>(latencies.size());
  const double median = sent > 0 ? latencies[latencies.size() / 2] : 0.0;
  const double slowest = sent > 0 ? latencies.back() : 0.0;
  std::printf("requests %d of %d, clients %d, wrong %d, server %s\n", sent, settings.requests,
              settings.clients, wrong.load(), up ? "up" : "DOWN");
  std::printf("%.1f requests/s over %.3f s; median %.2f ms, slowest %.2f ms\n",
              seconds > 0 ? sent / seconds : 0.0, seconds, median, slowest);
  return (wrong == 0 && up && sent == settings.requests) ? 0 : 1;
}
