// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/filter_describer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>

#include "base/encoding.h"
#include "filters/filter_plugin.h"
#include "filters/shared_library.h"

// Gets a filter library to describe itself, either in the calling process or through a helper
// program whose standard output is a pipe. The direct route loads the library, calls WFPGetInfo
// and copies the strings out before they are freed. The helper route spawns the program, collects
// its bytes until end of file or the deadline, reaps it, and turns exit status and bytes into one
// outcome. EncodeDescription and DecodeDescription fix the byte form between the two processes, so
// they must change together.
extern char** environ;

namespace lexmira {

namespace {

constexpr const char* kHelperName = "lexmira-filter-info";
// Six strings of a description say nothing worth more than this.
constexpr std::size_t kMaxAnswerBytes = 1 << 16;

// Each of the filter's strings goes back to its own WFPFreeStr.
class OwnedFilterString {
 public:
  explicit OwnedFilterString(decltype(&WFPFreeStr) freeStr) : freeStr_(freeStr) {}
  ~OwnedFilterString() {
    // Null means the filter never wrote this string, so there is nothing to give back.
    if (text_ != nullptr) freeStr_(&text_);
  }
  OwnedFilterString(const OwnedFilterString&) = delete;
  OwnedFilterString& operator=(const OwnedFilterString&) = delete;
  char16_t** Out() { return &text_; }
  std::u16string Text() const { return text_ != nullptr ? std::u16string(text_) : u""; }

 private:
  decltype(&WFPFreeStr) freeStr_;
  char16_t* text_ = nullptr;
};

}  // namespace

DescribeOutcome DescribeFilterLibrary(const std::string& libraryPath) {
  // Starts as kNotAFilter, so each early return below reports that without setting anything.
  DescribeOutcome outcome;
  SharedLibrary library;
  if (!library.Open(libraryPath)) return outcome;
  const auto freeStr = library.Resolve<decltype(WFPFreeStr)>("WFPFreeStr");
  const auto getInfo = library.Resolve<decltype(WFPGetInfo)>("WFPGetInfo");
  if (freeStr == nullptr || getInfo == nullptr) return outcome;
  {
    // Declared after the library, so every string is back with the filter before it unloads.
    // Reserved is unused but is the filter's string all the same and goes back too.
    OwnedFilterString name(freeStr), version(freeStr), description(freeStr), author(freeStr),
        email(freeStr), reserved(freeStr);
    // On false the destructors still run, so strings the filter filled in before giving up are
    // freed as well.
    if (getInfo(name.Out(), version.Out(), description.Out(), author.Out(), email.Out(),
                reserved.Out()) == kWFPFalse) {
      return outcome;
    }
    outcome.result = DescribeResult::kDescribed;
    outcome.description = {name.Text(), version.Text(), description.Text(), author.Text(),
                           email.Text()};
  }
  return outcome;
}

// Name "A", version "1" and three empty fields become 7 bytes: two for each of the first two, then
// three lone NULs.
std::string EncodeDescription(const FilterDescription& d) {
  std::string out;
  for (const std::u16string* field : {&d.name, &d.version, &d.description, &d.author, &d.email}) {
    out += WideToUtf8(*field);
    out.push_back('\0');
  }
  return out;
}

std::optional<FilterDescription> DecodeDescription(const std::string& bytes) {
  FilterDescription d;
  std::size_t at = 0;
  for (std::u16string* field : {&d.name, &d.version, &d.description, &d.author, &d.email}) {
    const std::size_t end = bytes.find('\0', at);
    // Fewer than five terminators means a cut-off answer; empty input already fails here on the
    // first field.
    if (end == std::string::npos) return std::nullopt;
    bool valid = true;
    *field = Utf8ToWide(std::string_view(bytes).substr(at, end - at), &valid);
    if (!valid) return std::nullopt;
    at = end + 1;
  }
  // After the fifth NUL, at must equal the size. Anything further, such as a sixth field, makes
  // the whole answer unreadable.
  if (at != bytes.size()) return std::nullopt;
  return d;
}

std::string DefaultDescribeHelper() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An empty path makes FilterHost describe libraries in its own process instead.
  if (ec) return {};
  const std::filesystem::path helper = self.parent_path() / kHelperName;
  return std::filesystem::is_regular_file(helper, ec) ? helper.string() : std::string();
}

DescribeOutcome DescribeFilterInHelper(const std::string& helperPath,
                                       const std::string& libraryPath, int timeoutMs) {
  DescribeOutcome outcome;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the started program; only the copy that dup2 makes
  // as descriptor 1 stays open there.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    outcome.result = DescribeResult::kCrashed;
    outcome.problem = std::string("cannot start the helper: ") + std::strerror(errno);
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  // argv needs writable char pointers, hence the local copies of the const paths.
  std::string helper = helperPath, library = libraryPath;
  char* argv[] = {helper.data(), library.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ);
  // The parent's write end is closed next: while it stayed open, read could not report end of
  // file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // posix_spawn returns its error number instead of setting errno, so the text comes from spawned.
  if (spawned != 0) {
    ::close(fds[0]);
    outcome.result = DescribeResult::kCrashed;
    outcome.problem = std::string("cannot start the helper: ") + std::strerror(spawned);
    return outcome;
  }

  std::string answer;
  bool timedOut = false;
  // One fixed deadline for the whole answer: a helper that trickles out bytes does not gain time
  // with each block.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    char block[4096];
    const ssize_t n = ::read(fds[0], block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // The size is tested before appending, so the answer can reach 65535 + 4096 bytes. Later
    // blocks are read and dropped, which keeps the helper from blocking on a full pipe.
    if (answer.size() < kMaxAnswerBytes) answer.append(block, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // The child has not been waited for yet, so its pid cannot have passed to another process.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  // Tested before the signal case, since our own SIGKILL would otherwise be reported as a crash.
  if (timedOut) {
    outcome.result = DescribeResult::kTimedOut;
    outcome.problem =
        "did not describe itself within " + std::to_string(timeoutMs / 1000) + " s and was stopped";
  } else if (WIFSIGNALED(status)) {
    outcome.result = DescribeResult::kCrashed;
    outcome.problem =
        std::string("crashed while describing itself (") + ::strsignal(WTERMSIG(status)) + ")";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kDescribeNotAFilterStatus) {
    outcome.result = DescribeResult::kNotAFilter;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    if (auto d = DecodeDescription(answer)) {
      outcome.result = DescribeResult::kDescribed;
      outcome.description = std::move(*d);
    } else {
      outcome.result = DescribeResult::kCrashed;
      outcome.problem = "gave a description that cannot be read";
    }
  } else {
    outcome.result = DescribeResult::kCrashed;
    // A sanitizer or the C++ run time ends a crashing helper with a status of its own.
    outcome.problem =
        "crashed while describing itself (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  }
  return outcome;
}

}  // namespace lexmira
