// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The word processor's side of the desktop program. The "Преведи" button in Writer connects to
// the request pipe; that posts the word request message, whose handler raises WordRequest. The
// main window's 300 ms timer calls WordPoll, which starts one TranWordThr at a time and keeps the
// progress dialog's gauge up to date meanwhile. A request made while a worker runs stays raised
// and is served when it has ended.

#include <QPointer>
#include <QThread>
#include <atomic>
#include <memory>
#include <string>

namespace lexmira {

class TdlgProgress;
class WordRequestPipe;

// Raised by the word request message; lowered when a worker is started for it.
extern std::atomic<bool> WordRequest;
// A TranWordThr is running.
extern std::atomic<bool> WordBusy;

class TranWordThr : public QThread {
  Q_OBJECT

 public:
  explicit TranWordThr(std::string programDir);

 signals:
  // WordBusy is down; the progress dialog is to be hidden.
  void Ended();

 protected:
  void run() override;

 private:
  std::string programDir_;
};

class WordLink : public QObject {
  Q_OBJECT

 public:
  // requestPipe empty: the button is not listened for.
  WordLink(std::string programDir, const std::string& requestPipe, TdlgProgress* progress);
  ~WordLink() override;

  void WordPoll();
  bool Busy() const { return worker_ != nullptr; }

 private:
  std::string programDir_;
  TdlgProgress* progress_;
  std::unique_ptr<WordRequestPipe> pipe_;
  QPointer<TranWordThr> worker_;
};

}  // namespace lexmira
