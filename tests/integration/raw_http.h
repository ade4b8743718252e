// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Plain sockets for the requests no well-behaved client sends: a missing or doubled Host, a
// body on a GET, a client that stops half-way through its request or never sends one.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace lexmira::testing {

class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    if (fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd_);
      throw std::runtime_error("connect failed");
    }
  }
  ~RawConnection() { close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  void Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;  // the server may close early, as with a refused body
      sent += static_cast<std::size_t>(n);
    }
  }

  // Whether the server closes the connection within `wait`; what it sends before is dropped.
  bool ClosedWithin(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      if (recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
    }
  }

  // What the server sends until it closes, `quiet` passes without a byte, or `enough` (when
  // given) has arrived.
  std::string Receive(std::chrono::milliseconds quiet, const std::string& enough = "") {
    std::string out;
    char buffer[4096];
    while (enough.empty() || out.find(enough) == std::string::npos) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int fd_;
};

// Sends one request and returns the answer's status line, "" when none came.
inline std::string StatusLine(int port, const std::string& request) {
  RawConnection connection(port);
  connection.Send(request);
  const std::string answer = connection.Receive(std::chrono::milliseconds(5000), "\r\n");
  return answer.substr(0, answer.find("\r\n"));
}

}  // namespace lexmira::testing
