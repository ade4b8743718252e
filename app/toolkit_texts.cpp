// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "engine/engine_state.h"

namespace lexmira {

// Loads Qt's Bulgarian texts once, then installs or removes them as Use is told, with installed_
// recording the current state.
ToolkitTexts::ToolkitTexts() {
  loaded_ = bulgarian_.load(QStringLiteral("qtbase_bg"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

// Takes the translator off the application while the member still exists.
ToolkitTexts::~ToolkitTexts() { Use(kEnglish); }

void ToolkitTexts::Use(std::int32_t interfaceLanguage) {
  const bool bulgarian = interfaceLanguage != kEnglish && loaded_;
  // Without an application object installed_ stays unchanged, so a later call can still install.
  if (bulgarian == installed_ || QCoreApplication::instance() == nullptr) return;
  if (bulgarian) {
    installed_ = QCoreApplication::installTranslator(&bulgarian_);
  } else {
    QCoreApplication::removeTranslator(&bulgarian_);
    installed_ = false;
  }
}

}  // namespace lexmira
