// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/http_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/encoding.h"
#include "base/error.h"
#include "engine/engine_state.h"
#include "engine/service.h"
#include "integration/form_coding.h"
#include "raw_http.h"
#include "tests/engine/scripted_engine.h"

namespace lexmira {
namespace {

using Json = nlohmann::json;
using NamedValues = std::vector<std::pair<std::string, std::string>>;

constexpr char kForm[] = "application/x-www-form-urlencoded";
constexpr char kJson[] = "application/json";

// The scripted engine, watching the direction: it counts the flushes made in each direction,
// and the tokens "toen" and "tobg" must be translated while TargetLanguage is 1 and 2.
class DirectionEngine : public testing::ScriptedEngine {
 public:
  std::vector<std::int32_t> flushDirections;
  int wrongDirection = 0;

  std::u16string TranslateToken(const std::u16string& token, const std::string& marker) override {
    const std::int32_t now = TargetLanguage;
    if ((token == u"toen" && now != kEnglish) || (token == u"tobg" && now != kBulgarian)) {
      ++wrongDirection;
    }
    if (token.empty()) flushDirections.push_back(now);
    return ScriptedEngine::TranslateToken(token, marker);
  }
};

// A form answer cut back into (name, decoded value) pairs; every value must be nothing but
// percent escapes, so no byte of a translation can be read as part of the list.
NamedValues DecodeAnswer(const std::string& answer) {
  static const std::regex kEscapesOnly("(%[0-9A-F]{2})*");
  NamedValues out;
  for (const std::string& field : SplitDelimitedText(answer)) {
    const std::size_t equals = field.find('=');
    const std::size_t cut = equals == std::string::npos ? 0 : equals + 1;
    const std::string value = field.substr(cut);
    EXPECT_TRUE(std::regex_match(value, kEscapesOnly)) << field;
    out.emplace_back(field.substr(0, cut), UrlDecode(value));
  }
  return out;
}

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTokenEngine(&engine_);
    EngineReady = true;
    TargetLanguage = kBulgarian;
    server_ = StartServer(HttpServerOptions{});
  }

  void TearDown() override {
    server_->Stop();
    InstallTokenEngine(nullptr);
    TargetLanguage = kBulgarian;
  }

  std::unique_ptr<HttpServer> StartServer(HttpServerOptions options) {
    options.port = 0;
    options.direction = [this] { return direction_.load(); };
    auto server = std::make_unique<HttpServer>(std::move(options));
    server->Start();
    return server;
  }

  int Port() const { return server_->Port(); }

  std::unique_ptr<httplib::Client> Client() const {
    auto client = std::make_unique<httplib::Client>(kHttpAddress, Port());
    client->set_read_timeout(20);
    client->set_write_timeout(20);
    client->set_tcp_nodelay(true);
    return client;
  }

  httplib::Result Post(const std::string& body, const char* type = kForm,
                       const std::string& path = "/") {
    return Client()->Post(path, body, type);
  }

  // A request written out by hand, with the Host given (none when empty).
  std::string RawRequest(const std::string& method, const std::string& host,
                         const std::string& body, const std::string& extra = "") const {
    std::string request = method + " / HTTP/1.1\r\n";
    if (!host.empty()) request += "Host: " + host + "\r\n";
    request += extra + "Content-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    return request;
  }

  std::string OurHost() const { return "127.0.0.1:" + std::to_string(Port()); }

  DirectionEngine engine_;
  std::atomic<std::int32_t> direction_{kBulgarian};
  std::unique_ptr<HttpServer> server_;
};

TEST_F(HttpServerTest, FieldsComeBackTranslatedAsOneBatchInTheirOrder) {
  const auto result = Post("a=Hello&b=World");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, "a=%48%45%4C%4C%4F%20&b=%57%4F%52%4C%44%20");
  // The scripted engine holds every word until a flush: one flush for both fields means they
  // went through as one connected batch.
  EXPECT_EQ(engine_.flushes, 1);
}

TEST_F(HttpServerTest, FormBodies) {
  struct Case {
    std::string body;
    NamedValues answer;
  };
  const Case cases[] = {
      // A name sent with "+" comes back decoded; the answer quotes it (see the raw check below).
      {"my+name=hi", {{"my name=", "HI "}}},
      // "&" and "=" sent escaped stay inside their value, both ways.
      {"a=x%26y%3Dz&b=w", {{"a=", "X & Y = Z "}, {"b=", "W "}}},
      // A field without "=" is translated whole and answered without a name.
      {"hello&b=x", {{"", "HELLO "}, {"b=", "X "}}},
      // Blank values come back as they were and do not stop the fields after them.
      {"a=one&b=&c=+++&d=two", {{"a=", "ONE "}, {"b=", ""}, {"c=", "   "}, {"d=", "TWO "}}},
      // UTF-8 both ways: the scripted engine upper-cases only ASCII.
      {"%D0%B8%D0%BC%D0%B5=%D0%B4%D0%BE%D0%BC+home",
       {{"\xD0\xB8\xD0\xBC\xD0\xB5=", "\xD0\xB4\xD0\xBE\xD0\xBC HOME "}}},
      // A sole field that decodes to nothing still comes back, as an empty field.
      {"%", {{"", ""}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto result = Post(c.body);
    ASSERT_TRUE(result) << c.body;
    EXPECT_EQ(result->status, 200) << c.body;
    EXPECT_EQ(DecodeAnswer(result->body), c.answer) << c.body;
  }
  EXPECT_EQ(Post("my+name=hi")->body, "\"my name=%48%49%20\"");
  EXPECT_EQ(Post("%00")->body, "\"\"");
}

TEST_F(HttpServerTest, MoreThanAHundredFieldsTakeFurtherBatches) {
  constexpr int kFields = 250;
  // One word per field, letters only, so each stays one token: "waa", "wab", …
  const auto word = [](int i) {
    return std::string{'w', static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)};
  };
  std::string body;
  NamedValues expected;
  for (int i = 0; i < kFields; ++i) {
    if (i > 0) body += "&";
    body += "f" + std::to_string(i) + "=" + word(i);
    std::string upper = word(i);
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    expected.emplace_back("f" + std::to_string(i) + "=", upper + " ");
  }
  const auto result = Post(body);
  ASSERT_TRUE(result);
  EXPECT_EQ(DecodeAnswer(result->body), expected);
  EXPECT_EQ(engine_.flushes, 3);  // 100 + 100 + 50
}

TEST_F(HttpServerTest, AnyMethodAndPathCarryTheForm) {
  auto client = Client();
  const std::string body = "a=hi";
  const std::string answer = "a=%48%49%20";
  EXPECT_EQ(client->Post("/some/path?x=1", body, kForm)->body, answer);
  EXPECT_EQ(client->Put("/", body, kForm)->body, answer);
  EXPECT_EQ(client->Patch("/p", body, kForm)->body, answer);
  EXPECT_EQ(client->Delete("/d", body, kForm)->body, answer);
  EXPECT_EQ(client->Post("/translate/", R"({"q":"x"})", kJson)->status, 200);
  EXPECT_EQ(client->Post("/translate/", R"({"q":"x"})", kJson)->get_header_value("Content-Type"),
            "text/plain; charset=utf-8");

  const auto get = client->Get("/any?q=ignored");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 200);
  EXPECT_EQ(get->body, "");
  EXPECT_EQ(client->Head("/")->status, 200);

  // No cross-origin grant: a web page may not read the answers, preflight or not.
  const auto preflight = client->Options("/translate", {{"Origin", "https://site.example"},
                                                        {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  for (const auto& [header, value] : preflight->headers) {
    EXPECT_NE(header.rfind("Access-Control-", 0), 0u) << header;
  }
}

TEST_F(HttpServerTest, DirectionIsTakenFromTheProgramBeforeEachRequest) {
  direction_ = kEnglish;
  Post("a=one");
  direction_ = kBulgarian;
  Post("a=two");
  EXPECT_EQ(engine_.flushDirections, (std::vector<std::int32_t>{kEnglish, kBulgarian}));
}

TEST_F(HttpServerTest, JsonRouteAnswersInTheShapeOfQ) {
  const auto single = Post(R"({"q":"hello world","source":"en","target":"bg"})",
                           "application/json; charset=utf-8", "/translate");
  ASSERT_TRUE(single);
  EXPECT_EQ(single->status, 200);
  EXPECT_EQ(single->get_header_value("Content-Type"), kJson);
  EXPECT_EQ(Json::parse(single->body), Json::parse(R"({"translatedText":"HELLO WORLD"})"));
  EXPECT_EQ(engine_.wrongDirection, 0);
  ASSERT_FALSE(engine_.flushDirections.empty());
  for (std::int32_t d : engine_.flushDirections) EXPECT_EQ(d, kBulgarian);
  engine_.flushDirections.clear();

  const auto array = Post(R"({"q":["hello","","big world","\u0434\u043e\u043c"],"source":"auto",
                              "target":"en","format":"text","api_key":""})",
                          kJson, "/translate");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->status, 200);
  EXPECT_EQ(Json::parse(array->body),
            Json::parse(R"({"translatedText":["HELLO","","BIG WORLD","dom"]})"));
  // Towards its own target, as one batch; afterwards the program's own direction is back for
  // everyone else.
  EXPECT_EQ(engine_.flushDirections, (std::vector<std::int32_t>{kEnglish}));
  EXPECT_EQ(TargetLanguage, kBulgarian);
}

TEST_F(HttpServerTest, JsonRouteRefusesMalformedRequests) {
  struct Case {
    std::string body;
    std::string error;
  };
  const Case cases[] = {
      {R"({"q":"hi","target":"bg")", "not valid JSON"},
      {"", "not valid JSON"},
      {R"(["hi"])", "must be a JSON object"},
      {R"({"target":"bg"})", "\"q\" is missing"},
      {R"({"q":5,"target":"bg"})", "\"q\" must be a string or an array of strings"},
      {R"({"q":["a",1],"target":"bg"})", "\"q\" must be a string or an array of strings"},
      {R"({"q":"hi"})", "\"target\" must be \"bg\" or \"en\""},
      {R"({"q":"hi","target":"de"})", "\"target\" must be \"bg\" or \"en\""},
      {R"({"q":"hi","target":"bg","source":"fr"})", "\"source\" must be"},
      {R"({"q":"hi","target":"bg","format":"html"})", "\"format\": \"text\""},
      {"{\"q\":\"\xFF\",\"target\":\"bg\"}", "not valid JSON"},  // not UTF-8
      // Well-formed, but beyond what a double holds.
      {R"({"q":"dog","target":"bg","x":1E400})", "not valid JSON"},
      {R"({"q":"dog","target":"bg","x":-1e99999})", "not valid JSON"},
      // Nested far deeper than any client writes: read without recursion, refused all the same.
      {std::string(100000, '[') + std::string(100000, ']'), "must be a JSON object"},
      {std::string(500000, '['), "not valid JSON"},
      {R"({"q":"hi","target":"bg","n":-3e422})", "not valid JSON"},  // beyond a double
  };
  for (const Case& c : cases) {
    const auto result = Post(c.body, kJson, "/translate");
    ASSERT_TRUE(result) << c.body.substr(0, 80);
    EXPECT_EQ(result->status, 400) << c.body.substr(0, 80);
    EXPECT_EQ(result->get_header_value("Content-Type"), kJson);
    const Json answer = Json::parse(result->body);
    ASSERT_TRUE(answer.contains("error")) << c.body.substr(0, 80);
    EXPECT_NE(answer["error"].get<std::string>().find(c.error), std::string::npos)
        << c.body.substr(0, 80) << " → " << result->body;
  }
  EXPECT_TRUE(engine_.translateCalls.empty());
}

// Every refusal on the API's path speaks the API's error shape, whatever refused it.
TEST_F(HttpServerTest, ApiRefusalsAreJsonErrors) {
  const std::string host = "Host: " + OurHost() + "\r\n";
  struct Case {
    std::string request;
    std::string status;
  };
  const Case cases[] = {
      {"GET /translate HTTP/1.1\r\n" + host + "\r\n", "405"},
      {"POST /translate HTTP/1.1\r\n" + host +
           "Origin: https://site.example\r\nContent-Type: application/json\r\n"
           "Content-Length: 9\r\n\r\n{\"q\":\"x\"}",
       "403"},
      {"POST /translate HTTP/1.1\r\n" + host +
           "Content-Type: application/json\r\nContent-Length: " +
           std::to_string(kMaxRequestBody + 1) + "\r\nExpect: 100-continue\r\n\r\n",
       "413"},
      {"POST /translate HTTP/1.1\r\n" + host +
           "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 5\r\n\r\n--x--",
       "415"},
  };
  for (const Case& c : cases) {
    testing::RawConnection connection(Port());
    connection.Send(c.request);
    const std::string answer = connection.Receive(std::chrono::milliseconds(5000), "}");
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + c.status) << answer;
    EXPECT_NE(answer.find("Content-Type: application/json\r\n"), std::string::npos) << answer;
    const std::size_t bodyStart = answer.find("\r\n\r\n");
    ASSERT_NE(bodyStart, std::string::npos) << answer;
    const Json error = Json::parse(answer.substr(bodyStart + 4), nullptr, false);
    EXPECT_TRUE(error.is_object() && error.contains("error") && error["error"].is_string())
        << answer;
  }
  EXPECT_TRUE(engine_.translateCalls.empty());
}

// The API's other encoding: the same fields as a form. "source" is a field, not text.
TEST_F(HttpServerTest, TranslateTakesFormFieldsToo) {
  struct Case {
    std::string body;
    const char* type;
    int status;
    std::string answer;
  };
  const Case cases[] = {
      {"q=hello+world&source=en&target=bg", kForm, 200, R"({"translatedText":"HELLO WORLD"})"},
      {"source=auto&target=en&q=x%26y%3Dz&api_key=", kForm, 200,
       R"({"translatedText":"X & Y = Z"})"},
      {"q=%D0%B4%D0%BE%D0%BC&target=en", kForm, 200, R"({"translatedText":"dom"})"},
      // More than one q: a batch, answered in their order.
      {"q=one&q=&q=two+three&target=bg", kForm, 200,
       R"({"translatedText":["ONE","","TWO THREE"]})"},
      // A client that names no type sends a form.
      {"q=hi&target=bg", "", 200, R"({"translatedText":"HI"})"},
      {"source=en&target=bg", kForm, 400, R"({"error":"\"q\" is missing"})"},
      {"q=hi&source=en&target=de", kForm, 400,
       R"({"error":"\"target\" must be \"bg\" or \"en\""})"},
  };
  for (const Case& c : cases) {
    const auto result = Client()->Post("/translate", c.body, c.type);
    ASSERT_TRUE(result) << c.body;
    EXPECT_EQ(result->status, c.status) << c.body;
    EXPECT_EQ(result->get_header_value("Content-Type"), kJson) << c.body;
    EXPECT_EQ(Json::parse(result->body), Json::parse(c.answer)) << c.body;
  }
  EXPECT_EQ(engine_.wrongDirection, 0);
  EXPECT_EQ(TargetLanguage, kBulgarian);
}

TEST_F(HttpServerTest, WebPagesAreRefusedAddOnsAndProgramsServed) {
  struct Case {
    std::string origin;  // empty: none sent
    const char* status;
  };
  const Case cases[] = {
      {"", "HTTP/1.1 200 OK"},
      {"chrome-extension://abcdefghijklmnopabcdefghijklmnop", "HTTP/1.1 200 OK"},
      {"moz-extension://3f0a1c52-7d1e-4b8e-9a39-0c3d2e1f4a5b", "HTTP/1.1 200 OK"},
      {"http://site.example", "HTTP/1.1 403 Forbidden"},
      {"https://site.example:8443", "HTTP/1.1 403 Forbidden"},
      {"HTTPS://SITE.EXAMPLE", "HTTP/1.1 403 Forbidden"},
      {"http://127.0.0.1:8000", "HTTP/1.1 403 Forbidden"},  // a local web page is a web page
      // A sandboxed frame or a page from a file: any page can make one.
      {"null", "HTTP/1.1 403 Forbidden"},
  };
  for (const Case& c : cases) {
    const std::string origin = c.origin.empty() ? "" : "Origin: " + c.origin + "\r\n";
    EXPECT_EQ(testing::StatusLine(Port(), RawRequest("POST", OurHost(), "a=hi", origin)), c.status)
        << c.origin;
  }
  // A page's origin next to an add-on's is still a page.
  EXPECT_EQ(testing::StatusLine(Port(), RawRequest("POST", OurHost(), "a=hi",
                                                   "Origin: chrome-extension://abc\r\n"
                                                   "Origin: https://site.example\r\n")),
            "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(engine_.flushes, 3);

  // The add-on's batch: an array from its own origin, answered in order.
  const auto batch = Client()->Post("/translate", {{"Origin", "moz-extension://abc"}},
                                    R"({"q":["first one","second"],"target":"bg"})", kJson);
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->status, 200);
  EXPECT_EQ(Json::parse(batch->body), Json::parse(R"({"translatedText":["FIRST ONE","SECOND"]})"));
}

TEST_F(HttpServerTest, LanguagesListsTheTwoDirections) {
  const auto result = Client()->Get("/languages");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(Json::parse(result->body), Json::parse(R"([
      {"code":"en","name":"English","targets":["bg"]},
      {"code":"bg","name":"Bulgarian","targets":["en"]}])"));
}

TEST_F(HttpServerTest, OnlyOurOwnHostIsServed) {
  const std::string port = std::to_string(Port());
  const std::string other = std::to_string(Port() == 65535 ? 1 : Port() + 1);
  struct Case {
    std::string host;
    std::string extra;
    const char* status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + port, "", "HTTP/1.1 200 OK"},
      {"localhost:" + port, "", "HTTP/1.1 200 OK"},
      {"LocalHost:" + port, "", "HTTP/1.1 200 OK"},
      {"attacker.example:" + port, "", "HTTP/1.1 403 Forbidden"},  // a rebound DNS name
      {"localhost.attacker.example:" + port, "", "HTTP/1.1 403 Forbidden"},
      {"127.0.0.1:" + other, "", "HTTP/1.1 403 Forbidden"},
      {"127.0.0.1", "", "HTTP/1.1 403 Forbidden"},  // that is port 80
      {"127.0.0.1:" + port + "x", "", "HTTP/1.1 403 Forbidden"},
      {"", "", "HTTP/1.1 403 Forbidden"},
      {"127.0.0.1:" + port, "Host: attacker.example\r\n", "HTTP/1.1 403 Forbidden"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::StatusLine(Port(), RawRequest("POST", c.host, "a=hi", c.extra)), c.status)
        << c.host;
  }
  // Only the three allowed requests reached the engine.
  EXPECT_EQ(engine_.flushes, 3);

  // Refused as early as an announced body, which then need not be sent at all.
  testing::RawConnection connection(Port());
  connection.Send("POST / HTTP/1.1\r\nHost: attacker.example:" + port +
                  "\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n");
  const std::string answer = connection.Receive(std::chrono::milliseconds(5000), "\r\n");
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 403 Forbidden");
}

TEST_F(HttpServerTest, BodiesOverOneMebibyteAreRefused) {
  const std::string large(kMaxRequestBody + 1, 'a');
  EXPECT_EQ(testing::StatusLine(Port(), RawRequest("POST", OurHost(), large)),
            "HTTP/1.1 413 Content Too Large");

  // Chunked: no length to check beforehand, so the count is kept while the body arrives.
  std::string chunked = "POST / HTTP/1.1\r\nHost: " + OurHost() +
                        "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  const std::string chunk(64 * 1024, 'a');
  for (std::size_t sent = 0; sent <= kMaxRequestBody; sent += chunk.size()) {
    chunked += "10000\r\n" + chunk + "\r\n";
  }
  chunked += "0\r\n\r\n";
  EXPECT_EQ(testing::StatusLine(Port(), chunked), "HTTP/1.1 413 Content Too Large");

  // An announced body that is too large is refused before it is sent.
  testing::RawConnection connection(Port());
  connection.Send("POST / HTTP/1.1\r\nHost: " + OurHost() + "\r\nContent-Length: " +
                  std::to_string(kMaxRequestBody + 1) + "\r\nExpect: 100-continue\r\n\r\n");
  const std::string answer = connection.Receive(std::chrono::milliseconds(5000), "\r\n");
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 413 Content Too Large");
  EXPECT_EQ(engine_.flushes, 0);

  // A large body within the limit is served.
  const auto result = Post("a=" + std::string(kMaxRequestBody - 2, 'b'));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
}

TEST_F(HttpServerTest, BodiesTheFormCannotReadAreRefusedClearly) {
  // The body of a GET would be lost unread; saying so beats an empty answer.
  EXPECT_EQ(testing::StatusLine(Port(), RawRequest("GET", OurHost(), "a=hi")),
            "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(testing::StatusLine(Port(), RawRequest("POST", OurHost(), "--x--",
                                                   "Content-Type: multipart/form-data; "
                                                   "boundary=x\r\n")),
            "HTTP/1.1 415 Unsupported Media Type");
  EXPECT_EQ(testing::StatusLine(Port(), RawRequest("BREW", OurHost(), "a=hi")),
            "HTTP/1.1 405 Method Not Allowed");
  EXPECT_EQ(engine_.flushes, 0);
}

TEST_F(HttpServerTest, StalledAndBrokenClientsDoNotStopTheOthers) {
  HttpServerOptions options;
  options.limits.threads = 1;
  // Far longer than any answer takes here, so a blocked server would show as a timed-out
  // request below rather than a slow one.
  options.limits.headerSeconds = 60;
  options.limits.idleSeconds = 60;
  auto server = StartServer(options);
  const int port = server->Port();

  std::vector<std::unique_ptr<testing::RawConnection>> stalled;
  for (int i = 0; i < 3; ++i) {
    stalled.push_back(std::make_unique<testing::RawConnection>(port));
    stalled.back()->Send("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                         "\r\nContent-Length: 100\r\n\r\na=");
  }
  EXPECT_EQ(testing::StatusLine(port, "NOT HTTP AT ALL\r\n\r\n"), "HTTP/1.1 400 Bad Request");

  httplib::Client client(kHttpAddress, port);
  client.set_read_timeout(10);
  for (int i = 0; i < 3; ++i) {
    const auto result = client.Post("/", "a=still", kForm);
    ASSERT_TRUE(result) << "request " << i << " got no answer";
    EXPECT_EQ(result->body, "a=%53%54%49%4C%4C%20");
  }
  stalled.clear();
  server->Stop();
}

// The headers are due a fixed time after the connection starts: a client that trickles them in,
// one line at a time, is cut off all the same.
TEST_F(HttpServerTest, HeadersMustBeCompleteInTime) {
  HttpServerOptions options;
  options.limits.headerSeconds = 1;
  options.limits.requestSeconds = 2;
  options.limits.idleSeconds = 60;
  auto server = StartServer(options);
  const int port = server->Port();

  testing::RawConnection trickle(port);
  const auto start = std::chrono::steady_clock::now();
  trickle.Send("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n");
  bool closed = false;
  for (int line = 0; line < 20 && !closed; ++line) {
    trickle.Send("X-Line-" + std::to_string(line) + ": still coming\r\n");
    closed = trickle.ClosedWithin(std::chrono::milliseconds(300));
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(closed);
  EXPECT_LT(took, std::chrono::milliseconds(2500));

  // A body trickled in has a deadline of its own.
  testing::RawConnection body(port);
  const auto bodyStart = std::chrono::steady_clock::now();
  body.Send("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nContent-Length: 100\r\n\r\na=");
  closed = false;
  for (int byte = 0; byte < 40 && !closed; ++byte) {
    body.Send("x");
    closed = body.ClosedWithin(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(closed);
  EXPECT_GT(std::chrono::steady_clock::now() - bodyStart, std::chrono::milliseconds(1500));
  EXPECT_LT(std::chrono::steady_clock::now() - bodyStart, std::chrono::milliseconds(4500));

  // A kept-alive connection that sends nothing after its answer goes the same way.
  testing::RawConnection kept(port);
  kept.Send("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nContent-Length: 4\r\n\r\na=hi");
  EXPECT_NE(kept.Receive(std::chrono::milliseconds(5000), "%48%49%20").find("%48%49%20"),
            std::string::npos);
  EXPECT_TRUE(kept.ClosedWithin(std::chrono::milliseconds(2500)));
}

// Translating takes as long as it takes: the connection's timeouts are for its bytes, not for
// the engine.
TEST_F(HttpServerTest, ASlowTranslationIsStillAnswered) {
  class SlowEngine : public testing::ScriptedEngine {
   public:
    std::u16string TranslateToken(const std::u16string& token, const std::string& marker) override {
      if (token == u"slow") std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      return ScriptedEngine::TranslateToken(token, marker);
    }
  } slow;
  InstallTokenEngine(&slow);
  HttpServerOptions options;
  options.limits.headerSeconds = 1;
  options.limits.idleSeconds = 1;
  options.limits.threads = 1;
  auto server = StartServer(options);
  const int port = server->Port();

  httplib::Client second(kHttpAddress, port);
  second.set_keep_alive(true);
  second.set_read_timeout(20);
  const auto before = second.Post("/", "a=before", kForm);

  std::string firstAnswer = "none";
  std::thread first([&] {
    httplib::Client client(kHttpAddress, port);
    client.set_read_timeout(20);
    if (const auto result = client.Post("/", "a=slow", kForm)) firstAnswer = result->body;
  });
  // A request sent on a kept-alive connection while the first is being translated has sent its
  // headers in time, even though it waits longer than that for its turn.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto waited = second.Post("/", "a=next", kForm);
  first.join();
  InstallTokenEngine(&engine_);
  EXPECT_TRUE(before);
  EXPECT_EQ(firstAnswer, "a=%53%4C%4F%57%20");
  ASSERT_TRUE(waited);
  EXPECT_EQ(waited->body, "a=%4E%45%58%54%20");
}

// At the connection limit a newcomer is let in by closing the connection that has waited longest
// without a request in progress; one whose request is under way stays.
TEST_F(HttpServerTest, AtTheLimitTheIdlestConnectionMakesRoom) {
  HttpServerOptions options;
  // One event loop takes the connections in the order they were made.
  options.limits.threads = 1;
  options.limits.connections = 3;
  options.limits.headerSeconds = 60;
  options.limits.idleSeconds = 60;
  auto server = StartServer(options);
  const int port = server->Port();
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };

  // Oldest of all, but busy: its headers are in (the server asked for the body) and its body is
  // on the way.
  testing::RawConnection busy(port);
  busy.Send("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nContent-Length: 7\r\nExpect: 100-continue\r\n\r\n");
  ASSERT_NE(busy.Receive(std::chrono::milliseconds(5000), "\r\n\r\n").find("100 Continue"),
            std::string::npos);
  busy.Send("a=");
  settle();
  testing::RawConnection idleOld(port);
  settle();
  testing::RawConnection idleNew(port);
  settle();

  httplib::Client client(kHttpAddress, port);
  client.set_read_timeout(5);
  const auto result = client.Post("/", "a=room", kForm);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "a=%52%4F%4F%4D%20");
  EXPECT_TRUE(idleOld.ClosedWithin(std::chrono::milliseconds(1000)));
  EXPECT_FALSE(idleNew.ClosedWithin(std::chrono::milliseconds(200)));

  busy.Send("still");
  const std::string answer = busy.Receive(std::chrono::milliseconds(5000), "%20");
  EXPECT_NE(answer.find("a=%53%54%49%4C%4C%20"), std::string::npos) << answer;

  // With no idle connection left, the body that has been arriving longest makes room.
  std::vector<std::unique_ptr<testing::RawConnection>> bodies;
  for (int i = 0; i < 3; ++i) {
    bodies.push_back(std::make_unique<testing::RawConnection>(port));
    bodies.back()->Send("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nContent-Length: 100\r\nExpect: 100-continue\r\n\r\n");
    ASSERT_NE(bodies.back()->Receive(std::chrono::milliseconds(5000), "\r\n\r\n").find("100"),
              std::string::npos);
    bodies.back()->Send("a=");
    settle();
  }
  const auto inTurn = client.Post("/", "a=turn", kForm);
  ASSERT_TRUE(inTurn);
  EXPECT_EQ(inTurn->body, "a=%54%55%52%4E%20");
  EXPECT_TRUE(bodies[0]->ClosedWithin(std::chrono::milliseconds(1000)));
  EXPECT_FALSE(bodies[2]->ClosedWithin(std::chrono::milliseconds(200)));
}

// What a client may make the server hold is bounded: one endless line fills the connection's
// own memory and is refused; bodies arriving together share a bounded memory.
TEST_F(HttpServerTest, LongLinesAndHeldBodiesAreBounded) {
  HttpServerOptions options;
  options.limits.threads = 1;
  options.limits.bodyMemory = 1000;
  auto server = StartServer(options);
  const int port = server->Port();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";

  const std::string endless(200 * 1024, 'a');
  for (const std::string& start :
       {"POST /" + endless, "POST / HTTP/1.1\r\n" + host + "X: " + endless}) {
    testing::RawConnection connection(port);
    connection.Send(start);
    const std::string answer = connection.Receive(std::chrono::milliseconds(5000), "\r\n");
    EXPECT_EQ(answer.substr(0, 10), "HTTP/1.1 4") << answer.substr(0, 80);
  }

  // 800 bytes held by one body leave no room for 800 more of another; the first is still served.
  const auto request = [&](std::size_t length) {
    return "POST / HTTP/1.1\r\n" + host + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  };
  testing::RawConnection first(port);
  first.Send(request(802) + "a=" + std::string(500, 'x'));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  testing::RawConnection second(port);
  second.Send(request(800) + std::string(800, 'y'));
  const std::string refused = second.Receive(std::chrono::milliseconds(5000), "\r\n");
  EXPECT_EQ(refused.substr(0, refused.find("\r\n")), "HTTP/1.1 503 Service Unavailable");
  first.Send(std::string(300, 'x'));
  const std::string served = first.Receive(std::chrono::milliseconds(5000), "\r\n");
  EXPECT_EQ(served.substr(0, served.find("\r\n")), "HTTP/1.1 200 OK");

  const auto after = httplib::Client(kHttpAddress, port).Post("/", "a=fine", kForm);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

TEST_F(HttpServerTest, ConcurrentRequestsKeepTheirOwnDirection) {
  constexpr int kClients = 8;
  constexpr int kRequestsEach = 25;
  std::atomic<int> wrongAnswers{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client(kHttpAddress, Port());
      client.set_read_timeout(20);
      client.set_tcp_nodelay(true);
      for (int r = 0; r < kRequestsEach; ++r) {
        if (c % 2 == 0) {
          const auto result =
              client.Post("/translate", R"({"q":["toen","toen"],"target":"en"})", kJson);
          if (!result || result->body != R"({"translatedText":["TOEN","TOEN"]})") ++wrongAnswers;
        } else {
          const auto result = client.Post("/", "a=tobg&b=tobg", kForm);
          if (!result || result->body != "a=%54%4F%42%47%20&b=%54%4F%42%47%20") ++wrongAnswers;
        }
      }
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(wrongAnswers, 0);
  EXPECT_EQ(engine_.wrongDirection, 0);
  EXPECT_EQ(engine_.flushes, kClients * kRequestsEach);
  EXPECT_EQ(TargetLanguage, kBulgarian);
}

TEST_F(HttpServerTest, ABusyPortIsReportedNotIgnored) {
  HttpServerOptions options;
  options.port = Port();
  HttpServer second(options);
  EXPECT_THROW(second.Start(), Error);
}

}  // namespace
}  // namespace lexmira
