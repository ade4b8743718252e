// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/word_link.h"

#include "app/application_messages.h"
#include "app/logs.h"
#include "app/progress_dialog.h"
#include "app/run_state.h"
#include "base/encoding.h"
#include "engine/engine_state.h"
#include "integration/word/word_processor.h"
#include "integration/word/word_request_pipe.h"
#include "integration/word/word_translation.h"

namespace lexmira {

// Translates the word processor's selection on a worker thread and mirrors the worker's progress
// into a dialog from a polled method. WordPoll raises WordBusy before it starts the worker, and
// the worker lowers it before it emits Ended. The worker touches no widget: the gauge is set in
// WordPoll, and Ended, emitted on the worker's thread, reaches the hiding code queued on the
// thread WordLink lives in.
std::atomic<bool> WordRequest{false};
std::atomic<bool> WordBusy{false};

TranWordThr::TranWordThr(std::string programDir) : programDir_(std::move(programDir)) {}

void TranWordThr::run() {
  StopRequested = false;
  // Nothing of the word processor's failures is shown: a Writer that is gone or a paragraph that
  // cannot be read leaves the document as it is.
  try {
    std::string error;
    std::unique_ptr<WordSelection> selection = OpenWordSelection(programDir_, kWriterPipe, &error);
    if (selection == nullptr) {
      WriteLog(u"Word: " + Utf8ToWide(error), false);
    } else {
      TranslateSelection(*selection,
                         WordJob{TargetLanguage.load(), &StopRequested, &TranslationProgress});
    }
  } catch (...) {
  }
  // Reached after a failed open or an exception as well, so that a failure does not block the next
  // request.
  WordBusy = false;
  emit Ended();
}

WordLink::WordLink(std::string programDir, const std::string& requestPipe, TdlgProgress* progress)
    : programDir_(std::move(programDir)), progress_(progress) {
  if (requestPipe.empty()) return;
  pipe_ = std::make_unique<WordRequestPipe>(requestPipe,
                                            [] { PostApplicationMessage(kWordRequestMessage); });
  // A pipe that cannot listen is dropped; WordPoll never looks at pipe_, so the rest of the class
  // works without it.
  if (!pipe_->Listen()) pipe_.reset();
}

WordLink::~WordLink() {
  pipe_.reset();
  // worker_ is a QPointer and turns null by itself once deleteLater has removed a finished worker,
  // so no dangling pointer is waited on.
  if (worker_ != nullptr) {
    StopRequested = true;
    worker_->wait();
  }
}

void WordLink::WordPoll() {
  if (WordRequest.load() && !WordBusy.load()) {
    WordBusy = true;
    auto* worker = new TranWordThr(programDir_);
    worker_ = worker;
    connect(worker, &TranWordThr::Ended, this, [this] {
      if (progress_ != nullptr) progress_->hide();
    });
    // The worker has no parent, so this connection is what frees it.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    TranslationProgress = 0;
    if (progress_ != nullptr) {
      progress_->SetGauge(0);
      progress_->show();
      progress_->showNormal();
    }
    WordRequest = false;
  }
  if (WordBusy.load() && progress_ != nullptr) {
    progress_->SetGauge(TranslationProgress.load());
    progress_->repaint();
  }
}

}  // namespace lexmira
