// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Messages to the application as a whole, as other parts of the program and its integrations
// post them (the word processor's request, the browser's request). HandleEvent sees every event
// the application dispatches before anything else does and hands each of these messages to the
// handler registered for its number, on the user-interface thread.

#include <QObject>
#include <functional>
#include <map>

namespace lexmira {

inline constexpr int kWordRequestMessage = 1026;
inline constexpr int kBrowserRequestMessage = 1027;

class HandleEvent : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void()>;

  // Installs itself on the application.
  HandleEvent();
  ~HandleEvent() override;

  // Replaces the handler of one message; an empty handler removes it.
  void SetHandler(int message, Handler handler);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::map<int, Handler> handlers_;
};

// Posts a message to the application; safe from any thread. Without a handler it is dropped.
void PostApplicationMessage(int message);

}  // namespace lexmira
