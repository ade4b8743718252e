// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Putting the interface texts on the windows. Every component is addressed by its path: a window
// by its name ("MainForm"), a component of a window by the window's name, a dot and its own name
// ("MainForm.Extras", "EoptionsForm.okBtn") however deep it sits in the window's layout, and a
// window that another window owns one level deeper ("MainForm.StartForm"). The kind of component
// decides which text the record sets: a window's caption, a menu's or menu item's caption, a
// label's or push button's caption, a tab's caption, a tool button's hint.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace lexmira {

class InterfaceTexts;

// Walks the windows in their creation order, each depth first, and sets every component's text
// where the table has a record for its path and the language; the others keep what they show.
void ApplyTexts(const InterfaceTexts& texts, const std::vector<QWidget*>& windows,
                std::int32_t language);

void SetComponentText(QObject* component, const QString& text);

// The tray icon's hint, lines broken by CR.
std::u16string TrayHint(bool bulgarian);

}  // namespace lexmira
