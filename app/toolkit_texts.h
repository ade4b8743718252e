// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The texts of Qt's own dialogs and widgets (the file dialog's "Look in" and "File name", the
// overwrite prompt, the context menus of the edit boxes) follow the interface language: Qt's
// Bulgarian translations are put on for the Bulgarian interface and taken off for the English
// one. Without the translations installed Qt simply speaks English.

#include <QString>
#include <QTranslator>
#include <cstdint>

namespace lexmira {

class ToolkitTexts {
 public:
  ToolkitTexts();
  ~ToolkitTexts();
  ToolkitTexts(const ToolkitTexts&) = delete;
  ToolkitTexts& operator=(const ToolkitTexts&) = delete;

  // 1 English, anything else Bulgarian, as for every text chosen by the interface language.
  void Use(std::int32_t interfaceLanguage);
  bool BulgarianInUse() const { return installed_; }

 private:
  QTranslator bulgarian_;
  bool loaded_ = false;
  bool installed_ = false;
};

}  // namespace lexmira
