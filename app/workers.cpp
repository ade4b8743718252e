// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/workers.h"

#include <mutex>

#include "app/logs.h"
#include "app/run_state.h"
#include "database/load_warnings.h"
#include "base/encoding.h"
#include "base/error.h"
#include "engine/service.h"
#include "filters/filter_host.h"

namespace lexmira {

InitTrThread::InitTrThread(std::string programDir, Loader load)
    : programDir_(std::move(programDir)), load_(std::move(load)) {
  setObjectName(QStringLiteral("InitTrThread"));
}

void InitTrThread::run() {
  try {
    if (load_) load_(programDir_);
  } catch (...) {
    emit LoadFailed(QString::fromStdString(CurrentExceptionMessage()));
  }
  // Optional data files that could not be used: already on standard error, and in the log too.
  for (const std::string& warning : TakeLoadWarnings()) {
    ProgramLogs().WriteLog(Utf8ToWide("warning: " + warning), /*debug=*/false);
  }
}

TranThread::TranThread(FilterHost& host, std::u16string source)
    : host_(host), source_(std::move(source)) {
  setObjectName(QStringLiteral("TranThread"));
}

void TranThread::run() {
  std::u16string result;
  try {
    StopRequested = false;
    {
      // Other features (the HTTP service) may be translating right now; the engine's window must
      // not be emptied under them.
      std::lock_guard lock(ServiceLock());
      ResetEngine();
    }
    TranslationProgress = 0;
    TranThreadRunning = true;
    FilterPassControl control;
    control.progress = [](std::int32_t progress) { TranslationProgress = progress; };
    control.stopRequested = &terminate_;
    host_.RunFilterPass(source_, result, control);
  } catch (...) {
    // The pass reports what the user must know; anything else only ends the run.
  }
  TranThreadRunning = false;
  emit PassFinished(QString::fromStdU16String(result));
}

}  // namespace lexmira
