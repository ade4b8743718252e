// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's two optional logs, the debug log "LXDEBUG.LOG" and the event log "LX.LOG", in one
// folder below the program directory. Both are switched off in the delivered program; a log that
// is off does nothing at all, not even create its folder. Lines are code page 1251 text ended by
// CR LF, and a log never grows past 102400 bytes: the line that would cross the limit starts the
// file anew. Writing a log never fails for the caller; the one thing a user ever sees is the
// message that the log folder could not be created.
//
// Any thread may write; a log line is written whole under the logs' own lock.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

inline constexpr bool DebugLogEnabled = false;
inline constexpr bool EventLogEnabled = false;
inline constexpr std::int64_t LogSizeLimit = 102400;
// The configured log folder; a relative one lies below the program directory.
inline constexpr std::string_view kConfiguredLogDirectory = "Log/";
inline constexpr std::string_view kDebugLogFile = "LXDEBUG.LOG";
inline constexpr std::string_view kEventLogFile = "LX.LOG";

struct LogSwitches {
  bool debug = DebugLogEnabled;
  bool event = EventLogEnabled;
};

class LogFiles {
 public:
  // Shows an error message to the user (with an OK button).
  using ErrorSink = std::function<void(const std::u16string& message)>;

  LogFiles() = default;
  ~LogFiles();
  LogFiles(const LogFiles&) = delete;
  LogFiles& operator=(const LogFiles&) = delete;

  // Closes any open log (without close lines) and takes the new switches.
  void Configure(LogSwitches switches, ErrorSink showError);

  // The configured folder, taken as it is when absolute, below programDir when the program may
  // write there, and otherwise below the user's own state folder, $XDG_STATE_HOME/lexmira/
  // (~/.local/state/lexmira/), as when the program is installed for every user.
  void ResolveLogDirectory(std::string_view configured, const std::string& programDir);
  std::string LogDirectory() const;

  // Each enabled log, debug log first: folder made when missing, file opened for appending
  // (created when missing), start line written.
  void OpenLogs();
  // Each enabled log, debug log first: close line written, file closed.
  void CloseLogs();
  // debug: the debug log, otherwise the event log. Never fails.
  void WriteLog(std::u16string_view line, bool debug);
  // Makes the folder (one level); a failure is shown to the user, a success noted in the debug log.
  void EnsureLogDirectory(const std::string& folder);

 private:
  struct Log {
    bool enabled = false;
    std::string fileName;
    std::u16string startLine;
    std::u16string closeLine;
    std::FILE* file = nullptr;
  };

  Log& Pick(bool debug) { return debug ? debug_ : event_; }
  void WriteLocked(std::u16string_view line, bool debug, std::vector<std::u16string>& errors);
  void EnsureLocked(const std::string& folder, std::vector<std::u16string>& errors);
  void CloseFile(Log& log);
  void Report(const std::vector<std::u16string>& errors) const;

  // Recursive: noting a new folder in the debug log happens inside a write.
  mutable std::recursive_mutex mutex_;
  ErrorSink showError_;
  std::string directory_;
  Log debug_;
  Log event_;
};

// The program's logs.
LogFiles& ProgramLogs();

// Writes to the program's debug log (debug) or event log; never fails.
void WriteLog(std::u16string_view line, bool debug);

}  // namespace lexmira
