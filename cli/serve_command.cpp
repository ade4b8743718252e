// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-cli serve [--port N] [--to bg|en] [--data DIR] [--max-plans N] [--complexity N]: the local HTTP translation service, until Ctrl+C.

#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "cli/translator_setup.h"
#include "base/error.h"
#include "engine/engine_state.h"
#include "integration/http_server.h"

namespace lexmira::cli {

namespace {

// Runs the local HTTP service from option parsing to shutdown. The arguments are read first, and a
// mistake there ends the run through Usage with status 2 before any data is loaded; a failed load
// or server start gives status 1. After that this thread only waits for SIGINT or SIGTERM, then
// stops the server and returns 0.
constexpr int kUsageError = 2;
constexpr int kMaxPort = 65535;

int Usage(const std::string& problem) {
  std::fprintf(stderr, "lexmira-cli serve: %s\nusage: lexmira-cli serve [--port N] [--to bg|en] [--data DIR]\n",
               problem.c_str());
  return kUsageError;
}

// A whole decimal number 1..65535, nothing else.
bool ParsePort(const char* text, int& port) {
  // At most five digits keep value at 99999 or below, so the arithmetic cannot overflow before the
  // range check. A sign or a space fails the digit test, and port is left untouched on refusal.
  if (*text == '\0' || std::strlen(text) > 5) return false;
  int value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
  }
  if (value < 1 || value > kMaxPort) return false;
  port = value;
  return true;
}

}  // namespace

int RunServe(int argc, char** argv) {
  int port = kDefaultHttpPort;
  std::int32_t direction = kBulgarian;
  TranslatorOptions translator;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    try {
      if (TakeTranslatorOption(argc, argv, i, translator)) continue;
    } catch (const std::exception& e) {
      return Usage(e.what());
    }
    if (option != "--port" && option != "--to") return Usage("unknown option \"" + option + "\"");
    if (i + 1 >= argc) return Usage(option + " needs a value");
    const char* value = argv[++i];
    if (option == "--port") {
      if (!ParsePort(value, port)) return Usage("the port must be a number from 1 to 65535");
    } else if (std::strcmp(value, "bg") == 0) {
      direction = kBulgarian;
    } else if (std::strcmp(value, "en") == 0) {
      direction = kEnglish;
    } else {
      return Usage("--to takes bg or en");
    }
  }

  try {
    // Loaded before the signals are blocked, so Ctrl+C can still end a long load.
    LoadTranslator(translator);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-cli serve: %s\n", e.what());
    return 1;
  }

  // Blocked before the server starts, so every connection thread inherits the mask and the
  // signals reach only the sigwait below, where stopping the server is safe.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  HttpServerOptions options;
  options.port = port;
  options.direction = [direction] { return direction; };
  HttpServer server(options);
  try {
    server.Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexmira-cli serve: %s\n", e.what());
    return 1;
  }
  std::printf("serving translations to %s on http://%s:%d/ (Ctrl+C stops)\n",
              direction == kEnglish ? "English" : "Bulgarian", kHttpAddress, server.Port());
  // Into a pipe or a file stdout is block-buffered and this thread is about to sleep; unflushed,
  // the address would stay unseen until exit.
  std::fflush(stdout);

  int received = 0;
  // sigwait needs the signals blocked. One that arrived since the mask was set is held pending and
  // taken here at once.
  sigwait(&stopSignals, &received);
  server.Stop();
  return 0;
}

}  // namespace lexmira::cli
