// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/application_messages.h"

#include <QCoreApplication>
#include <QEvent>

namespace lexmira {

namespace {

// Carries integer messages through Qt's event queue and dispatches them by number.
// PostApplicationMessage wraps the number in an event of a type registered for this purpose;
// HandleEvent, filtering on the application object, recognises that type, looks the number up and
// runs its handler.
const QEvent::Type kApplicationMessageEvent =
    static_cast<QEvent::Type>(QEvent::registerEventType());

class ApplicationMessage : public QEvent {
 public:
  explicit ApplicationMessage(int message) : QEvent(kApplicationMessageEvent), message_(message) {}
  int Message() const { return message_; }

 private:
  int message_;
};

}  // namespace

HandleEvent::HandleEvent() {
  setObjectName(QStringLiteral("HandleEvent"));
  QCoreApplication::instance()->installEventFilter(this);
}

HandleEvent::~HandleEvent() {
  // The application object may already be gone when this one is destroyed.
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
}

void HandleEvent::SetHandler(int message, Handler handler) {
  if (handler) {
    handlers_[message] = std::move(handler);
  } else {
    handlers_.erase(message);
  }
}

bool HandleEvent::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != kApplicationMessageEvent) return QObject::eventFilter(watched, event);
  // The event type checked above is what justifies this cast.
  const int message = static_cast<ApplicationMessage*>(event)->Message();
  if (auto it = handlers_.find(message); it != handlers_.end()) {
    // A copy: the handler may replace itself.
    Handler handler = it->second;
    handler();
  }
  // The message is consumed even when no handler was found.
  return true;
}

void PostApplicationMessage(int message) {
  if (QCoreApplication::instance() == nullptr) return;
  // postEvent takes ownership of the event, which must therefore be on the heap.
  QCoreApplication::postEvent(QCoreApplication::instance(), new ApplicationMessage(message));
}

}  // namespace lexmira
