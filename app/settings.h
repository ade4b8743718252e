// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The user's settings: one per-user key, "Software\Norvane\Lexmira2.5", holding the product name
// and version (written on every save, never read), "Max Plans", "Complexity" and
// "InterfaceLanguage". On this desktop the key is the INI file Norvane/Lexmira2.5.ini in the
// user's configuration directory, the place Qt gives the same organisation and application.
//
// Beside them the key remembers where the main window was: its geometry, the position of the
// border between the two boxes and the folder of the last file loaded or saved. They are read
// with the rest and written only by SaveWindowPlace.
//
// Loading reads the three integers in order and stops at the first one that is missing or not an
// integer; whatever was not read keeps its default and the whole set is written back, so a fresh
// or damaged file is repaired at start-up.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine_state.h"

class QSettings;

namespace lexmira {

inline constexpr std::u16string_view kSettingsKey = u"Software\\Norvane\\Lexmira2.5";
inline constexpr std::u16string_view kSettingsOpenError =
    u"Неможе да бъде отворен регистрационни ключ \"Software\\Norvane\\Lexmira2.5\". "
    u"Зареждане на стандартни настройки.";

// <configuration directory>/Norvane/Lexmira2.5.ini
QString DefaultSettingsFile();

class Settings {
 public:
  // Shows an information message to the user (with an OK button).
  using MessageSink = std::function<void(const std::u16string& message)>;

  Settings(QString file, MessageSink showInformation);
  ~Settings();

  void LoadSettings();
  // Writes all five values; "InterfaceLanguage" is the language now in force.
  void SaveSettings();
  // Writes the window's place alone, without a message when the key cannot be opened.
  void SaveWindowPlace();
  // The key, created when missing; nullptr after the message was shown.
  std::unique_ptr<QSettings> OpenSettingsKey();

  const QString& File() const { return file_; }

  std::int32_t maxPlans = kDefaultMaxPlans;
  std::int32_t complexity = kDefaultComplexity;
  std::int32_t storedInterfaceLanguage = kBulgarian;

  struct WindowPlace {
    QByteArray geometry;  // QWidget::saveGeometry
    QByteArray splitter;  // QSplitter::saveState
    QString lastFolder;
  } place;

 private:
  std::unique_ptr<QSettings> OpenKey(bool tellTheUser);

  QString file_;
  MessageSink showInformation_;
};

}  // namespace lexmira
