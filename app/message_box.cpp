// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/message_box.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <cstdio>
#include <memory>

#include "base/encoding.h"

namespace lexmira {

namespace {

// Shows a modal message with one of four icons and up to three buttons, and hands the answer back
// to whichever thread asked. ShowMessageBox picks the path: stderr without a desktop, a direct
// call on the user-interface thread, or a queued call that a worker waits for. Each call that
// shows a box builds a fresh TMsgDlg, fits it with Prepare and runs it with exec, whose return
// value is the code passed to done. The flag workersStopped is shared by all threads and cuts the
// workers' waiting short.
constexpr int kMinimumWidth = 292;
constexpr int kMinimumHeight = 119;
constexpr int kIconSize = 32;
constexpr int kWorkerPollMs = 50;

std::atomic<bool> workersStopped{false};

QLabel* MakeIcon(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap) {
  auto* icon = new QLabel(parent);
  icon->setObjectName(QString::fromLatin1(name));
  icon->setPixmap(parent->style()->standardIcon(pixmap).pixmap(kIconSize, kIconSize));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  return icon;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int result,
                        QDialog* dialog) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  QObject::connect(button, &QPushButton::clicked, dialog,
                   [dialog, result] { dialog->done(result); });
  return button;
}

int ShowOnThisThread(std::u16string_view text, int kind, int buttons) {
  TMsgDlg box;
  box.Prepare(text, kind, buttons);
  return box.exec();
}

}  // namespace

TMsgDlg::TMsgDlg() : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("MsgDlg"));
  setModal(true);
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  errorIcon_ = MakeIcon(this, "ErrorIcon", QStyle::SP_MessageBoxCritical);
  warningIcon_ = MakeIcon(this, "WarningIcon", QStyle::SP_MessageBoxWarning);
  infoIcon_ = MakeIcon(this, "InfoIcon", QStyle::SP_MessageBoxInformation);
  confirmIcon_ = MakeIcon(this, "ConfirmIcon", QStyle::SP_MessageBoxQuestion);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Sunken);
  text_ = new QLabel(frame);
  text_->setObjectName(QStringLiteral("MsgText"));
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignCenter);
  text_->setTextFormat(Qt::PlainText);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->addWidget(text_);

  okButton_ = MakeButton(this, "OKBtn", "OK", kOkResult, this);
  noButton_ = MakeButton(this, "NoBtn", "No", kNoResult, this);
  yesButton_ = MakeButton(this, "YesBtn", "Yes", kYesResult, this);

  auto* top = new QHBoxLayout;
  for (QLabel* icon : {errorIcon_, warningIcon_, infoIcon_, confirmIcon_}) top->addWidget(icon);
  top->addWidget(frame, 1);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  for (QPushButton* button : {okButton_, noButton_, yesButton_}) buttonRow->addWidget(button);
  buttonRow->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttonRow);
}

// Picks title, icon and buttons. The box needs a fresh state, as a kind outside the four leaves
// the title as it was and shows no icon.
void TMsgDlg::Prepare(std::u16string_view text, int kind, int buttons) {
  for (QLabel* icon : {errorIcon_, warningIcon_, infoIcon_, confirmIcon_}) icon->hide();
  switch (kind) {
    case kWarningMessage:
      setWindowTitle(QStringLiteral(" Warning "));
      warningIcon_->show();
      break;
    case kErrorMessage:
      setWindowTitle(QStringLiteral(" Error "));
      errorIcon_->show();
      break;
    case kInformationMessage:
      setWindowTitle(QStringLiteral(" Information "));
      infoIcon_->show();
      break;
    case kConfirmationMessage:
      setWindowTitle(QStringLiteral(" Confirmation "));
      confirmIcon_->show();
      break;
    default:
      break;
  }
  // The label is set to plain text, so markup in a message appears literally.
  text_->setText(QString::fromStdU16String(std::u16string(text)));
  okButton_->setVisible((buttons & kOkButton) != 0);
  noButton_->setVisible((buttons & kNoButton) != 0);
  yesButton_->setVisible((buttons & kYesButton) != 0);
  // The first visible button in the order OK, No, Yes becomes the default. With buttons = 3 (Yes
  // and No), 3 & 4 is 0, OK is hidden and No gets it. The box is not shown yet, so isVisible would
  // be false here; isVisibleTo is not.
  for (QPushButton* button : {okButton_, noButton_, yesButton_}) {
    if (button->isVisibleTo(this)) {
      button->setDefault(true);
      break;
    }
  }
}

// Escape and the title bar's close button end here; QDialog's own reject would return 0, which is
// none of the answers.
void TMsgDlg::reject() { done(kCancelResult); }

int ShowMessageBox(std::u16string_view text, int kind, int buttons) {
  QCoreApplication* app = QCoreApplication::instance();
  if (qobject_cast<QApplication*>(app) == nullptr) {
    // No windows to show it in (a tool run without the desktop): the message still reaches a
    // person.
    std::fprintf(stderr, "%s\n", WideToUtf8(text).c_str());
    return kCancelResult;
  }
  // Queueing to its own thread and then waiting would block that thread for good.
  if (QThread::currentThread() == app->thread()) return ShowOnThisThread(text, kind, buttons);

  if (workersStopped.load()) return kCancelResult;
  struct Request {
    QSemaphore done;
    int result = kCancelResult;
  };
  // Shared by worker and queued call: the worker may give up first, and the call must still find a
  // live object to write to. The text is copied for the same reason.
  auto request = std::make_shared<Request>();
  QMetaObject::invokeMethod(
      app,
      [request, message = std::u16string(text), kind, buttons] {
        request->result = ShowOnThisThread(message, kind, buttons);
        // Released after the result is stored, so the worker reads a finished answer.
        request->done.release();
      },
      Qt::QueuedConnection);
  // Waits in slices of 50 ms, so that a stop set during the wait is noticed soon.
  while (!request->done.tryAcquire(1, kWorkerPollMs)) {
    if (workersStopped.load()) return kCancelResult;
  }
  return request->result;
}

// Pass false before the user-interface thread waits for workers; otherwise each side could wait
// for the other.
void AllowMessageBoxesFromWorkers(bool allowed) { workersStopped = !allowed; }

}  // namespace lexmira
