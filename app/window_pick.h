// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Translating another program's window from the tray. Under X a right click on the tray icon arms
// the pick: the pointer is grabbed over the whole screen with the cross cursor, and the next
// left-button release picks the window under it (a release next to the arming point only
// cancels). Under Wayland no program may grab the pointer or read other windows, so the tray menu
// offers to translate the window that was active before the menu opened. Texts that could not be
// written back show in a small list beside the window.

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QSocketNotifier;
class QSystemTrayIcon;

namespace lexmira {

class AccessibleDesktop;
class AccessibleNode;
class PointerGrab;
class TFloatingListForm;
class X11Windows;
struct FloatingList;

// A release farther than this from the arming point on either axis picks a window.
inline constexpr int kPickSlack = 15;
bool PickReleaseTranslates(QPoint origin, QPoint release);

// Under Wayland the gesture is not possible and the tray menu takes its place.
bool WaylandSession();

// The tray hint for the session: the gesture under X, the menu under Wayland. Lines broken by CR.
std::u16string PickTrayHint(bool bulgarian);

class WindowPick : public QObject {
  Q_OBJECT

 public:
  explicit WindowPick(QSystemTrayIcon* tray, QObject* parent = nullptr);
  ~WindowPick() override;

  bool PickMode() const { return pickMode_; }
  QPoint PickOrigin() const { return pickOrigin_; }
  // Arms the pick at a screen point; a pick armed already is armed again there.
  void Arm(QPoint origin);
  // Ends an armed pick with the left-button release at a screen point.
  void Complete(QPoint release);
  // Wayland: remembers the active frame, as the tray menu does when it opens, and translates it.
  void RememberActiveFrame();
  void TranslateActiveWindow();
  // The menu item's text for InterfaceLanguage.
  void RefreshCaptions();

  TFloatingListForm* List() const { return list_; }
  QMenu* TrayMenu() const { return trayMenu_; }

 signals:
  // A pick or the menu's translation is over; translated says whether a window was worked on.
  void PickFinished(bool translated);

 private:
  void TryGrab();
  void ReadPointer();
  void ShowList(const FloatingList& list);
  X11Windows& Windows();
  AccessibleDesktop& Desktop();

  QSystemTrayIcon* tray_;
  bool pickMode_ = false;
  QPoint pickOrigin_{-1000, -1000};
  std::unique_ptr<PointerGrab> grab_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer grabRetry_;
  int grabTries_ = 0;
  std::unique_ptr<X11Windows> windows_;
  std::unique_ptr<AccessibleDesktop> desktop_;
  std::unique_ptr<AccessibleNode> activeFrame_;
  QMenu* trayMenu_ = nullptr;
  QAction* translateActive_ = nullptr;
  TFloatingListForm* list_ = nullptr;  // a window of its own, deleted with the pick
};

}  // namespace lexmira
