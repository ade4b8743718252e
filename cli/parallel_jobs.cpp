// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/parallel_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "cli/output_file.h"

namespace lexmira::cli {

namespace {

// What a worker may have waiting at once, so that a slow paragraph holds back little, and how
// far the parent reads ahead of the output.
constexpr std::size_t kWaitingParagraphs = 16;
constexpr std::size_t kWaitingBytes = 1 << 18;
constexpr long kAheadPerWorker = 64;
constexpr std::size_t kPipeRead = 1 << 16;

// A frame on the pipes: a status byte (0 a translation, 1 an error message; 0 towards a worker),
// the payload's length as 4 bytes, least significant first, then the payload.
constexpr std::size_t kFrameHeader = 5;

void AppendFrame(std::string& to, std::uint8_t status, const std::string& payload) {
  const auto n = static_cast<std::uint32_t>(payload.size());
  to.push_back(static_cast<char>(status));
  for (int i = 0; i < 4; ++i) to.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  to += payload;
}

std::uint32_t FrameLength(const char* header) {
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i)
    n |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[1 + i])) << (8 * i);
  return n;
}

bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// A worker's life: paragraphs in, translations out, until the parent closes its pipe.
[[noreturn]] void RunWorker(int in, int out, const std::string& inputName) {
  std::string header(kFrameHeader, '\0');
  std::string paragraph;
  std::string reply;
  for (;;) {
    if (!ReadAll(in, header.data(), kFrameHeader)) _exit(0);
    paragraph.resize(FrameLength(header.data()));
    if (!ReadAll(in, paragraph.data(), paragraph.size())) _exit(1);
    std::uint8_t status = 0;
    std::string translation;
    try {
      translation = TranslateParagraph(paragraph, inputName);
    } catch (const std::exception& e) {
      status = 1;
      translation = e.what();
    } catch (...) {
      status = 1;
      translation = "the translation failed";
    }
    reply.clear();
    AppendFrame(reply, status, translation);
    if (!WriteAll(out, reply.data(), reply.size())) _exit(1);
  }
}

long CountWords(const std::string& text) {
  long words = 0;
  bool inWord = false;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

struct Worker {
  pid_t pid = -1;
  int to = -1;    // the parent's end of the paragraphs' pipe
  int from = -1;  // the parent's end of the translations' pipe
  std::string outgoing;
  std::size_t sent = 0;
  std::string incoming;
  std::deque<long> waiting;  // ids of the paragraphs sent, oldest first
  std::size_t waitingBytes = 0;
  std::deque<std::size_t> waitingSizes;
};

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The workers of one translation; whatever way it ends, every pipe is closed and every worker
// waited for (and stopped first, when it ends early).
class WorkerSet {
 public:
  WorkerSet(int count, const std::string& inputName) {
    std::fflush(nullptr);  // nothing buffered may be written twice
    for (int i = 0; i < count; ++i) {
      int down[2];
      int up[2];
      if (pipe(down) != 0) throw Error("cannot start the workers");
      if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        throw Error("cannot start the workers");
      }
      const pid_t pid = fork();
      if (pid < 0) {
        for (int fd : {down[0], down[1], up[0], up[1]}) close(fd);
        throw Error("cannot start the workers");
      }
      if (pid == 0) {
        for (const Worker& w : workers_) {
          close(w.to);
          close(w.from);
        }
        close(down[1]);
        close(up[0]);
        RunWorker(down[0], up[1], inputName);
      }
      close(down[0]);
      close(up[1]);
      Worker w;
      w.pid = pid;
      w.to = down[1];
      w.from = up[0];
      SetNonBlocking(w.to);
      SetNonBlocking(w.from);
      workers_.push_back(std::move(w));
    }
  }

  WorkerSet(const WorkerSet&) = delete;
  WorkerSet& operator=(const WorkerSet&) = delete;

  ~WorkerSet() {
    for (Worker& w : workers_) {
      CloseInput(w);
      if (w.from >= 0) close(w.from);
      if (!finished_) kill(w.pid, SIGTERM);
    }
    for (Worker& w : workers_) {
      int status = 0;
      while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }

  std::vector<Worker>& Workers() { return workers_; }

  static void CloseInput(Worker& w) {
    if (w.to >= 0) close(w.to);
    w.to = -1;
  }

  // Every paragraph is back: the workers end as their input closes.
  void Finish() {
    for (Worker& w : workers_) CloseInput(w);
    finished_ = true;
  }

 private:
  std::vector<Worker> workers_;
  bool finished_ = false;
};

// SIGPIPE ignored while the workers run, so that a worker that stops shows as an error instead
// of ending the command silently.
class IgnoredBrokenPipes {
 public:
  IgnoredBrokenPipes() { previous_ = signal(SIGPIPE, SIG_IGN); }
  ~IgnoredBrokenPipes() { signal(SIGPIPE, previous_); }
  IgnoredBrokenPipes(const IgnoredBrokenPipes&) = delete;
  IgnoredBrokenPipes& operator=(const IgnoredBrokenPipes&) = delete;

 private:
  void (*previous_)(int);
};

void RunWorkers(ParagraphReader& reader, std::deque<std::string>& ahead, std::FILE* out, int jobs) {
  const IgnoredBrokenPipes ignored;
  WorkerSet set(jobs, reader.Name());
  std::vector<Worker>& workers = set.Workers();
  long assigned = 0;
  long written = 0;
  bool inputEnded = false;
  std::deque<std::optional<std::string>> done;  // translations from id `written` on
  std::string paragraph;
  std::vector<pollfd> fds;

  for (;;) {
    // Hand out paragraphs while some worker has room and the output is not too far behind.
    while (!inputEnded && assigned - written < kAheadPerWorker * jobs) {
      Worker* least = nullptr;
      for (Worker& w : workers) {
        if (w.waiting.size() < kWaitingParagraphs && w.waitingBytes < kWaitingBytes &&
            (least == nullptr || w.waiting.size() < least->waiting.size())) {
          least = &w;
        }
      }
      if (least == nullptr) break;
      if (!ahead.empty()) {
        paragraph = std::move(ahead.front());
        ahead.pop_front();
      } else if (!reader.Next(paragraph)) {
        inputEnded = true;
        break;
      }
      AppendFrame(least->outgoing, 0, paragraph);
      least->waiting.push_back(assigned++);
      least->waitingSizes.push_back(paragraph.size());
      least->waitingBytes += paragraph.size();
      done.emplace_back();
    }
    while (!done.empty() && done.front().has_value()) {
      WriteBytes(out, *done.front());
      done.pop_front();
      ++written;
    }
    if (inputEnded && written == assigned) break;

    fds.clear();
    for (Worker& w : workers) {
      fds.push_back({w.from, POLLIN, 0});
      // Nothing to send: a negative descriptor, which poll passes over.
      fds.push_back({w.sent < w.outgoing.size() ? w.to : -1, POLLOUT, 0});
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw Error("cannot wait for the workers");
    }
    for (std::size_t i = 0; i < workers.size(); ++i) {
      Worker& w = workers[i];
      const pollfd& up = fds[2 * i];
      const pollfd& down = fds[2 * i + 1];
      if (down.revents & (POLLOUT | POLLERR | POLLHUP)) {
        const ssize_t put = write(w.to, w.outgoing.data() + w.sent, w.outgoing.size() - w.sent);
        if (put < 0 && errno != EAGAIN && errno != EINTR)
          throw Error("a worker stopped before the end");
        if (put > 0) w.sent += static_cast<std::size_t>(put);
        if (w.sent == w.outgoing.size()) {
          w.outgoing.clear();
          w.sent = 0;
        }
      }
      if (up.revents & (POLLIN | POLLERR | POLLHUP)) {
        const std::size_t had = w.incoming.size();
        w.incoming.resize(had + kPipeRead);
        const ssize_t got = read(w.from, w.incoming.data() + had, kPipeRead);
        w.incoming.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
          throw Error("a worker stopped before the end");
        }
        std::size_t at = 0;
        while (w.incoming.size() - at >= kFrameHeader) {
          const std::size_t length = FrameLength(w.incoming.data() + at);
          if (w.incoming.size() - at - kFrameHeader < length) break;
          if (w.waiting.empty()) throw Error("a worker answered what it was not asked");
          std::string payload = w.incoming.substr(at + kFrameHeader, length);
          if (w.incoming[at] != 0) throw Error(payload);
          const long id = w.waiting.front();
          w.waiting.pop_front();
          w.waitingBytes -= w.waitingSizes.front();
          w.waitingSizes.pop_front();
          done[static_cast<std::size_t>(id - written)] = std::move(payload);
          at += kFrameHeader + length;
        }
        w.incoming.erase(0, at);
      }
    }
  }
  set.Finish();
}

}  // namespace

int AvailableCores() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return CPU_COUNT(&cpus);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void TranslateInParallel(ParagraphReader& reader, std::FILE* out, int jobs) {
  std::deque<std::string> ahead;
  if (jobs == kDefaultJobs) {
    // Enough of the input to tell a big file from a small one, whether it comes from a file or
    // a pipe.
    long words = 0;
    std::string paragraph;
    while (words <= kManyWords && reader.Next(paragraph)) {
      words += CountWords(paragraph);
      ahead.push_back(std::move(paragraph));
    }
    jobs = words > kManyWords ? std::min(AvailableCores(), kMaxJobs) : 1;
  }
  if (jobs <= 1) {
    for (const std::string& p : ahead) WriteBytes(out, TranslateParagraph(p, reader.Name()));
    ahead.clear();
    TranslateStream(reader, out);
    return;
  }
  RunWorkers(reader, ahead, out, jobs);
}

void TranslatePlainText(const std::string& input, const std::string& output, int jobs,
                        const std::function<void()>& load) {
  const bool fromStdin = input.empty() || input == "-";
  std::FILE* in = fromStdin ? stdin : std::fopen(input.c_str(), "rb");
  if (in == nullptr) throw Error("cannot read " + input);
  struct Closer {
    std::FILE* file;
    bool owned;
    ~Closer() {
      if (owned && file != nullptr) std::fclose(file);
    }
  } inCloser{in, !fromStdin};
  load();
  ParagraphReader reader(in, fromStdin ? std::string("the input") : input);
  OutputFile out(output);
  TranslateInParallel(reader, out.Stream(), jobs);
  out.Commit();
}

}  // namespace lexmira::cli
