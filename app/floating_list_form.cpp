// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/floating_list_form.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/engine_state.h"
#include "filters/interface_language.h"
#include "integration/window/floating_list.h"

namespace lexmira {

namespace {

// Fills a two-column tree with texts and translations and places the window beside a given
// rectangle. The constructor prepares the empty tree; each ShowList call sets the titles in the
// current interface language, rebuilds the rows, computes a size from their number and lets
// PlaceBeside choose the position. Escape hides the window but leaves its rows in place until the
// next ShowList.
constexpr int kListWidth = 420;
constexpr int kRowHeight = 22;
constexpr int kMaxListHeight = 480;

bool English() { return InterfaceLanguage.load() == kEnglish; }

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

TFloatingListForm::TFloatingListForm()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), rows_(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("FloatingListForm"));
  // Showing the window must not take the keyboard focus from the one the user is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  rows_->setObjectName(QStringLiteral("TranslationRows"));
  rows_->setColumnCount(2);
  rows_->setRootIsDecorated(false);
  rows_->setWordWrap(true);
  rows_->header()->setSectionResizeMode(QHeaderView::Stretch);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(rows_);
}

void TFloatingListForm::ShowList(const FloatingList& list) {
  setWindowTitle(English() ? QStringLiteral("Lexmira 2.5 - Translations")
                           : QStringLiteral("Lexmira 2.5 - Преводи"));
  rows_->setHeaderLabels(English()
                             ? QStringList{QStringLiteral("Text"), QStringLiteral("Translation")}
                             : QStringList{QStringLiteral("Текст"), QStringLiteral("Превод")});
  rows_->clear();
  for (const ListedText& entry : list.entries) {
    // Constructing the item with the tree as parent appends it and hands over ownership; clear
    // deletes it later.
    auto* row = new QTreeWidgetItem(rows_, {Q(entry.source), Q(entry.translation)});
    row->setToolTip(1, Q(entry.translation));
  }
  QScreen* screen = QGuiApplication::screenAt(QPoint(list.anchor.x, list.anchor.y));
  // screenAt returns null when the point lies on no screen. The fixed rectangle below serves when
  // there is no primary screen either.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // Allows two rows more than the entries: 3 entries give 22 * 5 = 110 pixels. From 20 entries on,
  // 22 * 22 = 484 exceeds the limit and the height stays at 480.
  const int height =
      std::min(kMaxListHeight, kRowHeight * (static_cast<int>(list.entries.size()) + 2));
  const ScreenRect place =
      PlaceBeside(list.anchor, kListWidth, height,
                  {available.x(), available.y(), available.width(), available.height()});
  setGeometry(place.x, place.y, place.width, place.height);
  show();
  raise();
}

void TFloatingListForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace lexmira
