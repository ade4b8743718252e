// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/logs.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/encoding.h"

namespace lexmira {

namespace {

namespace fs = std::filesystem;

// Keeps two optional log files, debug and event, behind one mutex. Configure sets the switches and
// the error sink, and ResolveLogDirectory chooses the folder; both have to come before OpenLogs,
// which uses their results. Writing goes through WriteLocked, which restarts a file that would
// outgrow the size limit. Errors are collected while the mutex is held and passed to the sink
// after it is released.
bool DirectoryExists(const std::string& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec);
}

// The local date in the locale's short form and the time in its long form.
std::u16string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[128];
  // strftime returns 0 when the result does not fit, which leaves the time stamp empty.
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%x %X", &local);
  return Utf8ToWide(std::string_view(buffer, n));
}

std::u16string Quoted(const std::string& folder) { return u"\"" + Utf8ToWide(folder) + u"\""; }

// Where a relative log folder lies: the program directory when the program may write there, the
// user's state folder for this program otherwise.
std::string WritableHome(const std::string& programDir) {
  // An empty programDir stands for the current directory. The folder is returned unchanged,
  // without a slash added.
  if (access(programDir.empty() ? "." : programDir.c_str(), W_OK) == 0) return programDir;
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string home;
  // A relative XDG_STATE_HOME is ignored, as the XDG specification requires.
  if (state != nullptr && state[0] == '/') {
    home = state;
  } else {
    const char* user = std::getenv("HOME");
    home = std::string(user != nullptr ? user : "") + "/.local/state";
  }
  if (home.back() != '/') home.push_back('/');
  return home + "lexmira/";
}

}  // namespace

// Closes the files without writing the closing lines; CloseLogs has to be called for those.
LogFiles::~LogFiles() {
  CloseFile(debug_);
  CloseFile(event_);
}

void LogFiles::Configure(LogSwitches switches, ErrorSink showError) {
  std::lock_guard lock(mutex_);
  // The assignments below overwrite the file pointers, so open files must be closed first. Both
  // logs then stay closed until OpenLogs.
  CloseFile(debug_);
  CloseFile(event_);
  showError_ = std::move(showError);
  debug_ =
      Log{switches.debug, std::string(kDebugLogFile), u"Системния дневник за събития стартиран на ",
          u"Системния дневник за събития затворен на ", nullptr};
  event_ = Log{switches.event, std::string(kEventLogFile), u"Дневникът за събития стартиран на ",
               u"Дневникът за събития затворен на ", nullptr};
}

void LogFiles::ResolveLogDirectory(std::string_view configured, const std::string& programDir) {
  std::lock_guard lock(mutex_);
  // The two parts are joined without a separator, so a programDir used here must end in a slash.
  // With the state folder, "Log" becomes ".../lexmira/Log/".
  directory_ = configured.starts_with('/') ? std::string(configured)
                                           : WritableHome(programDir) + std::string(configured);
  if (!directory_.empty() && directory_.back() != '/') directory_.push_back('/');
}

std::string LogFiles::LogDirectory() const {
  std::lock_guard lock(mutex_);
  return directory_;
}

void LogFiles::OpenLogs() {
  std::vector<std::u16string> errors;
  {
    std::lock_guard lock(mutex_);
    for (bool debug : {true, false}) {
      Log& log = Pick(debug);
      if (!log.enabled) continue;
      // fopen creates no folders, so the folder has to exist first.
      if (!DirectoryExists(directory_)) EnsureLocked(directory_, errors);
      // Lets OpenLogs be called again without leaking the earlier handle.
      CloseFile(log);
      // If opening fails, the pointer stays null and later writes to this log do nothing.
      log.file = std::fopen((directory_ + log.fileName).c_str(), "ab");
      WriteLocked(log.startLine + Now(), debug, errors);
    }
  }
  Report(errors);
}

void LogFiles::CloseLogs() {
  std::vector<std::u16string> errors;
  {
    std::lock_guard lock(mutex_);
    for (bool debug : {true, false}) {
      Log& log = Pick(debug);
      if (!log.enabled) continue;
      // The closing line needs the file still open.
      WriteLocked(log.closeLine + Now(), debug, errors);
      CloseFile(log);
    }
  }
  Report(errors);
}

void LogFiles::WriteLog(std::u16string_view line, bool debug) {
  std::vector<std::u16string> errors;
  {
    std::lock_guard lock(mutex_);
    WriteLocked(line, debug, errors);
  }
  Report(errors);
}

void LogFiles::EnsureLogDirectory(const std::string& folder) {
  std::vector<std::u16string> errors;
  {
    std::lock_guard lock(mutex_);
    EnsureLocked(folder, errors);
  }
  Report(errors);
}

// The caller must hold mutex_. This method and EnsureLocked call each other, but EnsureLocked
// calls back only after it has seen its folder exist.
void LogFiles::WriteLocked(std::u16string_view line, bool debug,
                           std::vector<std::u16string>& errors) {
  Log& log = Pick(debug);
  if (!log.enabled || log.file == nullptr) return;
  try {
    if (!DirectoryExists(directory_)) EnsureLocked(directory_, errors);
    if (line.empty()) return;
    std::string bytes = WideToCp1251(line);
    if (bytes.back() != '\n') bytes += "\r\n";

    // The position in a file opened for appending need not start at its end, so it is moved there
    // before the size is read.
    if (std::fseek(log.file, 0, SEEK_END) != 0) return;
    const long size = std::ftell(log.file);
    if (size < 0) return;
    // The whole line counts before it is written. With a limit of 1000, a 990-byte file and a
    // 20-byte line, 1010 is too much and the file starts over; exactly 1000 would still fit.
    if (size + static_cast<std::int64_t>(bytes.size()) > LogSizeLimit) {
      const std::string path = directory_ + log.fileName;
      CloseFile(log);
      std::error_code ec;
      fs::remove(path, ec);
      // Mode "wb" empties the file even if the removal failed.
      log.file = std::fopen(path.c_str(), "wb");
      if (log.file == nullptr) return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), log.file);
    // Hands each line to the system at once, so it is not lost in the buffer if the program
    // crashes.
    std::fflush(log.file);
  } catch (...) {
    // A log must never cost the caller anything.
  }
}

void LogFiles::EnsureLocked(const std::string& folder, std::vector<std::u16string>& errors) {
  // All the levels: below the user's state folder, lexmira/ may be missing as well as Log/.
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Success is checked on disk as well as through the error code.
  if (ec || !DirectoryExists(folder)) {
    errors.push_back(u"Не може да бъде създадена директория " + Quoted(folder) + u".");
    return;
  }
  WriteLocked(u"Директорията " + Quoted(folder) + u" е създадена успешно.", true, errors);
}

void LogFiles::CloseFile(Log& log) {
  if (log.file == nullptr) return;
  std::fclose(log.file);
  log.file = nullptr;
}

void LogFiles::Report(const std::vector<std::u16string>& errors) const {
  // Outside the lock: the message box may wait for the user, and its thread may log meanwhile.
  ErrorSink sink;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock, because Configure may replace the sink from another thread.
    sink = showError_;
  }
  if (!sink) return;
  for (const std::u16string& message : errors) sink(message);
}

LogFiles& ProgramLogs() {
  // Created on first use; C++ guarantees a single construction even when several threads arrive
  // together.
  static LogFiles logs;
  return logs;
}

void WriteLog(std::u16string_view line, bool debug) { ProgramLogs().WriteLog(line, debug); }

}  // namespace lexmira
