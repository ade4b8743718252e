// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where the word processor's "Преведи" button reaches the translator. The button's macro
// connects to the named pipe kRequestPipe through UNO's connector, which on this system is a
// Unix socket in /tmp named after the pipe and the user; every connection made there by a process
// of the same user is one request. Connections of other users are closed unheard.

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace lexmira {

class WordRequestPipe {
 public:
  // request runs on the pipe's own thread, once per connection.
  WordRequestPipe(std::string pipe, std::function<void()> request);
  ~WordRequestPipe();
  WordRequestPipe(const WordRequestPipe&) = delete;
  WordRequestPipe& operator=(const WordRequestPipe&) = delete;

  // Starts listening; false when the socket cannot be made (another program holds the name).
  bool Listen();
  const std::string& Path() const { return path_; }

 private:
  void Serve();

  std::string path_;
  std::function<void()> request_;
  int socket_ = -1;
  ino_t inode_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

// The socket path UNO uses for a named pipe of the current user.
std::string UnoPipePath(const std::string& pipe);

}  // namespace lexmira
