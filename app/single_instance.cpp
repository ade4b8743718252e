// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "app/settings.h"

namespace lexmira {

std::string DefaultLockDirectory() {
  const QString folder = QFileInfo(DefaultSettingsFile()).absolutePath();
  QDir().mkpath(folder);
  return folder.toStdString();
}

SingleInstanceGuard::SingleInstanceGuard(std::string_view name, const std::string& directory) {
  // The user id keeps the name per user even in a directory that all users share; the host name
  // lets a home folder shared between computers run one copy on each.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  path_ = directory + "/" + std::string(name) + "-" + std::to_string(getuid()) +
          (host[0] != 0 ? "-" + std::string(host) : std::string()) + ".lock";
  // No symlink is followed: in a shared directory another user could plant one.
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    alreadyRunning_ = errno == EWOULDBLOCK;
    close(fd_);
    fd_ = -1;
  }
}

SingleInstanceGuard::~SingleInstanceGuard() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace lexmira
