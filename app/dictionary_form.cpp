// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/dictionary_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/error.h"
#include "filters/interface_language.h"

namespace lexmira {

namespace {

// Runs dictionary look-ups on a worker thread and shows their results in the window's text box.
// LookUp numbers each request, reads the input on the window's thread and queues the work to
// lookUpContext_; the worker queues the finished card back to ShowCard, which compares the
// numbers. Only inFlight_ is touched by both threads and is atomic; lastRequest_ and the widgets
// stay with the window's thread.
constexpr int kWidth = 496;
constexpr int kHeight = 309;

QString CardText(const std::u16string& card) {
  // Cards break their lines with CR LF; the box wants one character per break.
  QString text = QString::fromStdU16String(card);
  // Pairs go first, otherwise each CR LF would turn into two breaks. "a\r\nb\rc" becomes
  // "a\nb\nc".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

// The context object gets no parent, because Qt refuses to move an object that has one to another
// thread.
TDictionaryForm::TDictionaryForm(DictionaryLookup lookUp)
    : QWidget(nullptr, Qt::Window), lookUp_(std::move(lookUp)), lookUpContext_(new QObject) {
  setObjectName(QStringLiteral("DictionaryForm"));
  setWindowTitle(QStringLiteral("Dictionary"));
  resize(kWidth, kHeight);

  wordLabel_ = new QLabel(QStringLiteral("Enter a word or collocation:"), this);
  wordLabel_->setObjectName(QStringLiteral("WordLabel"));
  wordEdit_ = new QLineEdit(this);
  wordEdit_->setObjectName(QStringLiteral("WordEdit"));
  tranMemo_ = new QPlainTextEdit(this);
  tranMemo_->setObjectName(QStringLiteral("TranMemo"));
  wordLabel_->setBuddy(wordEdit_);
  addToMyWords_ = new QPushButton(QStringLiteral("Add to my words"), this);
  addToMyWords_->setObjectName(QStringLiteral("AddToMyWordsBtn"));
  addToMyWords_->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(wordLabel_);
  auto* wordLine = new QHBoxLayout;
  wordLine->addWidget(wordEdit_, 1);
  wordLine->addWidget(addToMyWords_);
  layout->addLayout(wordLine);
  layout->addWidget(tranMemo_, 1);

  lookUpThread_.setObjectName(QStringLiteral("DictionaryLookUp"));
  lookUpContext_->moveToThread(&lookUpThread_);
  // The context belongs to the worker thread, so its deletion is tied to that thread finishing.
  connect(&lookUpThread_, &QThread::finished, lookUpContext_, &QObject::deleteLater);
  lookUpThread_.start();

  connect(wordEdit_, &QLineEdit::returnPressed, this, &TDictionaryForm::LookUp);
  connect(addToMyWords_, &QPushButton::clicked, this,
          [this] { emit AddToMyWordsRequested(wordEdit_->text().trimmed()); });
}

TDictionaryForm::~TDictionaryForm() {
  // quit ends the event loop only once the running look-up returns, so closing may block in wait
  // for that long.
  lookUpThread_.quit();
  lookUpThread_.wait();
}

void TDictionaryForm::LookUp() {
  if (!lookUp_) return;
  const std::uint64_t request = ++lastRequest_;
  // Word and language are copied here, since widgets may not be read from the worker thread.
  const std::u16string word = wordEdit_->text().toStdU16String();
  const std::int32_t language = InterfaceLanguage.load();
  ++inFlight_;
  // The destructor waits for the look-up thread, so the window outlives every look-up; a card
  // queued to a window that is being destroyed is discarded with the window's pending events.
  QMetaObject::invokeMethod(
      lookUpContext_,
      [this, lookUp = lookUp_, request, word, language] {
        QString card;
        try {
          card = CardText(lookUp(word, language));
        } catch (...) {
          // The error text takes the card's place. An exception must not escape into the thread's
          // event loop.
          card = QString::fromStdString(CurrentExceptionMessage());
        }
        QMetaObject::invokeMethod(
            this, [this, request, card] { ShowCard(request, card); }, Qt::QueuedConnection);
        // Lowered after the card is queued, so Busy can turn false shortly before the card
        // appears.
        --inFlight_;
      },
      Qt::QueuedConnection);
}

void TDictionaryForm::Bring() {
  // Shown alone, a minimised window stays an icon.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void TDictionaryForm::ShowCard(std::uint64_t request, const QString& card) {
  // After two quick Enters lastRequest_ is 2, so the card of request 1 is dropped.
  if (request != lastRequest_) return;
  tranMemo_->setPlainText(card);
}

}  // namespace lexmira
