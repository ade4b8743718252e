// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/window_pick.h"

#include <unistd.h>

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <cstdlib>

#include "app/floating_list_form.h"
#include "app/translate_interface.h"
#include "engine/engine_state.h"
#include "filters/interface_language.h"
#include "integration/window/accessible_tree.h"
#include "integration/window/pointer_grab.h"
#include "integration/window/window_translation.h"
#include "integration/window/x11_windows.h"

namespace lexmira {

namespace {

// The right button that armed the pick is still down when the tray reports it, and the X server
// gives the pointer to no one else until it is released: the grab is tried again meanwhile.
constexpr int kGrabRetryMs = 20;
// At 20 ms apart, 250 tries last about five seconds.
constexpr int kGrabTries = 250;

constexpr int kLeftButton = 1;
constexpr int kRightButton = 3;

bool English() { return InterfaceLanguage.load() == kEnglish; }

// With a null value the variable need only be set and not empty; otherwise it must match exactly.
bool EnvironmentSays(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && (value == nullptr ? *set != '\0' : std::string(set) == value);
}

}  // namespace

// Going past kPickSlack on one axis is enough, and a distance of exactly kPickSlack does not
// count. A release close to the origin is thus a click in place and translates nothing.
bool PickReleaseTranslates(QPoint origin, QPoint release) {
  return std::abs(release.x() - origin.x()) > kPickSlack ||
         std::abs(release.y() - origin.y()) > kPickSlack;
}

// One sign is enough. The platform name alone would miss a Qt program running through XWayland,
// which reports "xcb" inside a Wayland session.
bool WaylandSession() {
  return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) ||
         EnvironmentSays("XDG_SESSION_TYPE", "wayland") ||
         EnvironmentSays("WAYLAND_DISPLAY", nullptr);
}

std::u16string PickTrayHint(bool bulgarian) {
  if (!WaylandSession()) return TrayHint(bulgarian);
  return bulgarian ? u"Lexmira 2.5 - Щракнете с десен бутон\rи изберете „Преведи активния "
                     u"прозорец“"
                   : u"Lexmira 2.5 - Click the right mouse button\rand choose \"Translate the "
                     u"active window\"";
}

// Settles the way of picking once, for the life of the object. Under Wayland, where a program
// cannot grab the pointer across the desktop, the tray gets a menu that translates the active
// window; elsewhere a right click on the tray arms a pick with the pointer.
WindowPick::WindowPick(QSystemTrayIcon* tray, QObject* parent) : QObject(parent), tray_(tray) {
  setObjectName(QStringLiteral("WindowPick"));
  grabRetry_.setInterval(kGrabRetryMs);
  connect(&grabRetry_, &QTimer::timeout, this, &WindowPick::TryGrab);
  if (WaylandSession()) {
    trayMenu_ = new QMenu();
    trayMenu_->setObjectName(QStringLiteral("TrayMenu"));
    translateActive_ = trayMenu_->addAction(QString());
    translateActive_->setObjectName(QStringLiteral("TranslateActiveMI"));
    // The frame is noted as the menu is about to open, because by the time the item is chosen the
    // menu itself may have taken the focus.
    connect(trayMenu_, &QMenu::aboutToShow, this, &WindowPick::RememberActiveFrame);
    connect(translateActive_, &QAction::triggered, this, &WindowPick::TranslateActiveWindow);
    tray_->setContextMenu(trayMenu_);
  } else {
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (reason == QSystemTrayIcon::Context) Arm(QCursor::pos());
            });
  }
  RefreshCaptions();
}

WindowPick::~WindowPick() {
  // The list and the menu are created without a parent, and the tray icon does not own its context
  // menu, so both are deleted here.
  delete list_;
  delete trayMenu_;
}

X11Windows& WindowPick::Windows() {
  // Built at first need, like Desktop(), and then kept for later picks.
  if (windows_ == nullptr) windows_ = std::make_unique<X11Windows>();
  return *windows_;
}

AccessibleDesktop& WindowPick::Desktop() {
  if (desktop_ == nullptr) desktop_ = std::make_unique<AccessibleDesktop>();
  return *desktop_;
}

void WindowPick::RefreshCaptions() {
  // The item exists only when the constructor found a Wayland session.
  if (translateActive_ == nullptr) return;
  translateActive_->setText(English() ? QStringLiteral("Translate the active window")
                                      : QStringLiteral("Преведи активния прозорец"));
}

void WindowPick::Arm(QPoint origin) {
  // Updated even when a pick is already on, so the distance is measured from the latest click.
  pickOrigin_ = origin;
  if (pickMode_) return;
  if (grab_ == nullptr) {
    grab_ = std::make_unique<PointerGrab>();
    if (grab_->Descriptor() < 0) {
      // Dropped again, so that the next click makes a new attempt instead of finding a grab
      // without a descriptor.
      grab_.reset();
      return;
    }
    notifier_ = new QSocketNotifier(grab_->Descriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WindowPick::ReadPointer);
  }
  // A new click gets the full number of tries, even if the timer is still running from the last
  // one.
  grabTries_ = 0;
  TryGrab();
}

// Called once by Arm and then by the timer until the grab succeeds or the tries run out. Only
// success sets pickMode_, and without it ReadPointer and Complete do nothing with a release.
void WindowPick::TryGrab() {
  if (grab_ == nullptr) return;
  if (grab_->Grab()) {
    grabRetry_.stop();
    pickMode_ = true;
    // A reply read on the way may have queued events that the socket no longer announces.
    QTimer::singleShot(0, this, &WindowPick::ReadPointer);
    return;
  }
  if (++grabTries_ >= kGrabTries) {
    grabRetry_.stop();
    return;
  }
  if (!grabRetry_.isActive()) grabRetry_.start();
}

void WindowPick::ReadPointer() {
  if (grab_ == nullptr) return;
  const std::optional<ButtonRelease> release = grab_->NextRelease();
  if (!release || !pickMode_) return;
  // Left ends the pick, right moves its origin and keeps it on, and other buttons are ignored.
  if (release->button == kLeftButton) {
    Complete(QPoint(release->x, release->y));
  } else if (release->button == kRightButton) {
    // The tray never sees this click while the pointer is ours: it arms again here.
    pickOrigin_ = QPoint(release->x, release->y);
  }
}

// Ends the pick and reports it. Once past the first test, PickFinished is emitted on every path,
// with false for a click in place or an exception.
void WindowPick::Complete(QPoint release) {
  if (!pickMode_) return;
  bool translated = false;
  try {
    // Cleared first: the translation may take a while, and a new pick must find the gesture over.
    pickMode_ = false;
    // The pointer is given up before the translation starts, so it is not held meanwhile. The grab
    // object stays for the next pick.
    if (grab_ != nullptr) grab_->Release();
    if (PickReleaseTranslates(pickOrigin_, release)) {
      WindowTranslation translation(Windows(), Desktop());
      const FloatingList list = translation.TranslateWindowAt(release.x(), release.y());
      ShowList(list);
      // Set last, so an exception while translating or showing reports false. An empty list still
      // counts as translated.
      translated = true;
    }
  } catch (...) {
    // Nothing of the other program's failures reaches the user.
  }
  emit PickFinished(translated);
}

void WindowPick::RememberActiveFrame() {
  activeFrame_ =
      std::make_unique<AccessibleNode>(Desktop().ActiveFrame(static_cast<std::uint32_t>(getpid())));
}

void WindowPick::TranslateActiveWindow() {
  bool translated = false;
  try {
    // Either no frame was noted or the node noted is empty; both end in PickFinished(false).
    if (activeFrame_ != nullptr && *activeFrame_) {
      WindowTranslation translation(Windows(), Desktop());
      ShowList(translation.TranslateFrame(*activeFrame_));
      translated = true;
    }
  } catch (...) {
  }
  // Dropped after one use, so a later choice depends on the frame noted when the menu opens again.
  activeFrame_.reset();
  emit PickFinished(translated);
}

void WindowPick::ShowList(const FloatingList& list) {
  if (list.entries.empty()) {
    // An empty result also takes away the list left from an earlier pick.
    if (list_ != nullptr) list_->hide();
    return;
  }
  // The form is made for the first list that has entries and reused after that.
  if (list_ == nullptr) list_ = new TFloatingListForm();
  list_->ShowList(list);
}

}  // namespace lexmira
