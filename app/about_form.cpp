// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/about_form.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/version.h"
#include "engine/engine_state.h"
#include "filters/interface_language.h"

namespace lexmira {

namespace {

// Builds a modal dialog whose version line is filled in at show time rather than at construction.
// The constructor lays out the widgets and keeps pointers to the two labels that are needed later.
// showEvent reads the interface language at that moment and writes the version text, while
// eventFilter makes a plain label behave as a link, underlined under the mouse and opening the web
// address on a left click.
QString FromWide(std::u16string_view text) {
  return QString::fromStdU16String(std::u16string(text));
}

// Changes a copy of the label's font and sets it back, so its size and weight stay as they were.
void SetUnderline(QLabel* label, bool underline) {
  QFont font = label->font();
  font.setUnderline(underline);
  label->setFont(font);
}

}  // namespace

TAboutForm::TAboutForm() : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("За тази програма"));
  setModal(true);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);

  auto* productName = new QLabel(FromWide(kProgramName), panel);
  productName->setObjectName(QStringLiteral("ProductName"));
  QFont bold = productName->font();
  bold.setBold(true);
  // Scales whatever size the default font has, so 10 points become 15.
  bold.setPointSizeF(bold.pointSizeF() * 1.5);
  productName->setFont(bold);
  version_ = new QLabel(panel);
  version_->setObjectName(QStringLiteral("Version"));
  auto* label3 = new QLabel(QStringLiteral("Уеб-страница:"), panel);
  label3->setObjectName(QStringLiteral("Label3"));
  label4_ = new QLabel(FromWide(kWebSite), panel);
  label4_->setObjectName(QStringLiteral("Label4"));
  label4_->setCursor(Qt::PointingHandCursor);
  label4_->setStyleSheet(QStringLiteral("color: #1f4e8c"));
  // QLabel has no clicked signal, so the dialog watches the label's events itself. label4_ must be
  // set by now, because eventFilter compares against it.
  label4_->installEventFilter(this);

  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->addWidget(productName);
  panelLayout->addWidget(version_);
  panelLayout->addSpacing(8);
  panelLayout->addWidget(label3);
  panelLayout->addWidget(label4_);

  auto* okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("OKButton"));
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addWidget(okButton, 0, Qt::AlignHCenter);
}

void TAboutForm::showEvent(QShowEvent* event) {
  // Any value other than kEnglish selects the Bulgarian prefix.
  const std::u16string prefix = InterfaceLanguage.load() == kEnglish ? u"Version " : u"Версия ";
  version_->setText(FromWide(prefix + std::u16string(kProgramVersion)));
  QDialog::showEvent(event);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label4_) {
    switch (event->type()) {
      case QEvent::Enter:
        SetUnderline(label4_, true);
        break;
      case QEvent::Leave:
        SetUnderline(label4_, false);
        break;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          QDesktopServices::openUrl(QUrl(FromWide(kWebSite)));
          // Returning true ends the event here. Enter and Leave go on to the base class, so the
          // label still receives them.
          return true;
        }
        break;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace lexmira
