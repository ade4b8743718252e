// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A desktop of the test's own: Xvfb on a free display, openbox as the window manager and trayer
// as the tray, started before the test's QApplication and stopped after it. The session bus comes
// from dbus-run-session around the test; the accessibility bus is started on it by activation.
// Programs the test starts run as separate processes and are stopped with the session.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lexmira::testing {

struct Child {
  pid_t pid = -1;
  int output = -1;  // the read end of the child's standard output, -1 when not kept
};

// Starts a program found on PATH; with keepOutput its standard output comes back through a pipe.
// The child is told to end should the test die without stopping it.
inline Child Spawn(const std::vector<std::string>& args, bool keepOutput = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  if (keepOutput && pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  int errorFds[2];
  if (pipe2(errorFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t parent = getpid();
  Child child;
  child.pid = fork();
  if (child.pid < 0) throw std::runtime_error("fork failed");
  if (child.pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    if (keepOutput) {
      dup2(pipeFds[1], STDOUT_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
    }
    execvp(argv[0], argv.data());
    const char failed = 1;
    (void)!write(errorFds[1], &failed, 1);
    _exit(127);
  }
  close(errorFds[1]);
  char failed = 0;
  const bool execFailed = read(errorFds[0], &failed, 1) == 1;
  close(errorFds[0]);
  if (keepOutput) {
    close(pipeFds[1]);
    child.output = pipeFds[0];
  }
  if (execFailed) {
    waitpid(child.pid, nullptr, 0);
    throw std::runtime_error("cannot start " + args[0] + " (is it installed?)");
  }
  return child;
}

// Reads the child's output until a line holds the word, or the time is up.
inline bool WaitForLine(const Child& child, const std::string& word, int timeoutMs) {
  std::string seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    pollfd fd{child.output, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(child.output, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find(word) != std::string::npos) return true;
  }
  return false;
}

inline void Stop(Child& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(child.pid, nullptr, WNOHANG) == child.pid) break;
    if (i == 49) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, nullptr, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (child.output >= 0) close(child.output);
  child = {};
}

// Runs a program to its end; true when it exited with 0.
inline bool Run(const std::vector<std::string>& args) {
  Child child = Spawn(args);
  int status = 0;
  waitpid(child.pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class XSession {
 public:
  XSession() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      throw std::runtime_error("no session bus: run the test under dbus-run-session");
    }
    // A display of its own, well away from the ones people and other tests use.
    int number = 100 + static_cast<int>(getpid() % 800);
    while (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
    const std::string display = ":" + std::to_string(number);
    server_ = Spawn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!std::filesystem::exists(socket)) throw std::runtime_error("Xvfb did not start");
    setenv("DISPLAY", display.c_str(), 1);
    // The windows and the test itself speak on the accessibility bus; a Qt program only does
    // when asked, and nothing is to wait for a real screen reader.
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_SESSION_TYPE");
    unsetenv("NO_AT_BRIDGE");
    windowManager_ = Spawn({"openbox"});
    tray_ = Spawn({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                   "--width", "120", "--height", "32", "--SetDockType", "true"});
  }
  ~XSession() {
    Stop(tray_);
    Stop(windowManager_);
    Stop(server_);
  }

 private:
  Child server_;
  Child windowManager_;
  Child tray_;
};

}  // namespace lexmira::testing
