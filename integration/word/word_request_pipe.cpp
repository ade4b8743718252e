// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/word/word_request_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lexmira {

// Listens on a Unix socket under the user's UNO pipe name and calls request_ when a process of the
// same user connects. Connecting is the whole message; no data is read. Listen binds the socket
// and starts the thread that runs Serve, so request_ runs on that thread. The destructor stops it
// through the wake_ pipe.
std::string UnoPipePath(const std::string& pipe) {
  return "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipe;
}

WordRequestPipe::WordRequestPipe(std::string pipe, std::function<void()> request)
    : path_(UnoPipePath(pipe)), request_(std::move(request)) {}

WordRequestPipe::~WordRequestPipe() {
  if (thread_.joinable()) {
    const char stop = 0;
    (void)!write(wake_[1], &stop, 1);
    // Serve still polls these descriptors, so the thread must end before they are closed.
    thread_.join();
  }
  for (int fd : {socket_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
  // Only our own socket: a later listener may have taken the name over meanwhile.
  struct stat now {};
  if (socket_ >= 0 && lstat(path_.c_str(), &now) == 0 && now.st_ino == inode_)
    unlink(path_.c_str());
}

bool WordRequestPipe::Listen() {
  sockaddr_un address{};
  // Leaves room for the terminating null, which the copy below includes.
  if (path_.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return false;
  // A socket left by an earlier run of ours is taken over; anything else under the name (another
  // user's file cannot be removed from /tmp) makes bind fail.
  struct stat existing {};
  if (lstat(path_.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode) &&
      existing.st_uid == getuid())
    unlink(path_.c_str());
  // The socket file gets no permissions for group or others. The mask applies to the whole
  // process, so the old one is restored right after bind.
  const mode_t mask = umask(0077);
  const bool bound = bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  umask(mask);
  if (!bound || listen(socket_, 8) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
    close(socket_);
    socket_ = -1;
    return false;
  }
  struct stat made {};
  // Remembered so that the destructor can tell this socket from a later one at the same path.
  if (lstat(path_.c_str(), &made) == 0) inode_ = made.st_ino;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void WordRequestPipe::Serve() {
  while (true) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the socket, so a stop wins over a waiting connection.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int connection = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies the peer's user id; connections from other users are closed without
    // calling request_.
    const bool ours =
        getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
    // Closed first, so the connecting side is not held up while request_ runs.
    close(connection);
    if (ours && request_) request_();
  }
}

}  // namespace lexmira
