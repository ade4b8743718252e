// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/translate_interface.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include "app/interface_table.h"

namespace lexmira {

namespace {

// Puts captions from the text table on live Qt objects. ApplyTexts starts at each window, Walk
// descends through the QObject children building paths, and Apply looks a path up and hands the
// caption to SetComponentText. That last step chooses the property by the object's type.
void Apply(const InterfaceTexts& texts, QObject* component, const std::string& path,
           std::int32_t language) {
  const int index = texts.FindText(path, language);
  if (index < 0) return;
  SetComponentText(component, QString::fromStdU16String(
                                  texts.Records()[static_cast<std::size_t>(index)].Caption));
}

// Hands ownerPath down unchanged through ordinary widgets and lengthens it only at an owned
// window. Under "MainForm", a button okBtn inside any panel is "MainForm.okBtn"; inside an owned
// window StartForm it is "MainForm.StartForm.okBtn".
void Walk(const InterfaceTexts& texts, QObject* owner, const std::string& ownerPath,
          std::int32_t language) {
  for (QObject* child : owner->children()) {
    const std::string name = child->objectName().toStdString();
    auto* widget = qobject_cast<QWidget*>(child);
    // A drop-down menu is a window to the window system but a menu item to us.
    const bool ownedWindow =
        widget != nullptr && widget->isWindow() && qobject_cast<QMenu*>(widget) == nullptr;
    if (ownedWindow) {
      // An unnamed window is left out with all its contents, since their paths would lack a part.
      // An unnamed ordinary widget is still walked through below.
      if (name.empty()) continue;
      const std::string path = ownerPath + "." + name;
      Apply(texts, child, path, language);
      Walk(texts, child, path, language);
      continue;
    }
    if (!name.empty()) Apply(texts, child, ownerPath + "." + name, language);
    Walk(texts, child, ownerPath, language);
  }
}

// QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
// grandparent. A stacked widget used without tabs gives null.
QTabWidget* TabOfPage(QWidget* page) {
  QWidget* stack = page->parentWidget();
  if (qobject_cast<QStackedWidget*>(stack) == nullptr) return nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
  return tabs != nullptr && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

}  // namespace

void ApplyTexts(const InterfaceTexts& texts, const std::vector<QWidget*>& windows,
                std::int32_t language) {
  for (QWidget* window : windows) {
    if (window == nullptr) continue;
    const std::string path = window->objectName().toStdString();
    Apply(texts, window, path, language);
    Walk(texts, window, path, language);
  }
}

// The order of the tests matters. A QMenu counts as a window and a QToolButton is a widget, so
// both must be caught before the general widget branch, where a menu would get a window title and
// a tool button nothing. An object of a type not listed is left alone.
void SetComponentText(QObject* component, const QString& text) {
  if (auto* menu = qobject_cast<QMenu*>(component)) {
    menu->setTitle(text);
  } else if (auto* action = qobject_cast<QAction*>(component)) {
    action->setText(text);
  } else if (auto* speedButton = qobject_cast<QToolButton*>(component)) {
    speedButton->setToolTip(text);
  } else if (auto* widget = qobject_cast<QWidget*>(component)) {
    if (widget->isWindow()) {
      widget->setWindowTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(text);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      button->setText(text);
    } else if (QTabWidget* tabs = TabOfPage(widget)) {
      // The record names the page, but the caption belongs to the tab that shows it.
      tabs->setTabText(tabs->indexOf(widget), text);
    }
  }
}

std::u16string TrayHint(bool bulgarian) {
  return bulgarian ? u"Lexmira 2.5 - Щракнете с десен бутон,\rи след това щракнете с ляв бутон "
                     u"прозореца,\rкойто да бъде преведен"
                   : u"Lexmira 2.5 - Click the right mouse button,\rand then left-click the "
                     u"window you want translated";
}

}  // namespace lexmira
