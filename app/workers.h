// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The two workers of the desktop program. InitTrThread loads the database once at start-up, at
// the lowest priority so the windows stay responsive meanwhile. TranThread runs one translation of
// the main window: one filter pass over the source text, each unit through the translation
// service. Neither touches a widget; what they have to say goes back as queued signals.

#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <string>

namespace lexmira {

class FilterHost;

class InitTrThread : public QThread {
  Q_OBJECT

 public:
  using Loader = std::function<void(const std::string& programDir)>;

  InitTrThread(std::string programDir, Loader load);

 signals:
  void LoadFailed(const QString& message);

 protected:
  void run() override;

 private:
  std::string programDir_;
  Loader load_;
};

class TranThread : public QThread {
  Q_OBJECT

 public:
  // The filter must stay bound until the worker has finished.
  TranThread(FilterHost& host, std::u16string source);

  // Cooperative: the pass finishes the unit in hand, closes the document and ends.
  void Terminate() { terminate_ = true; }

 signals:
  // The reassembled document, or the result as it stood when the pass failed (empty).
  void PassFinished(const QString& result);

 protected:
  void run() override;

 private:
  FilterHost& host_;
  std::u16string source_;
  std::atomic<bool> terminate_{false};
};

}  // namespace lexmira
