// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The Dictionary window: type a word or a collocation, press Enter, read its dictionary card.
// The look-up runs the engine, which serves one caller at a time, so it is done on a thread of
// the window's own: the window stays responsive while a long translation holds the engine, and
// the card appears when the engine is free. A card that arrives after a newer Enter is dropped.

#include <QThread>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lexmira {

// The engine's dictionary look-up: the card for a text, with its labels and the not-found
// message in the given interface language (1 English, 2 Bulgarian).
using DictionaryLookup =
    std::function<std::u16string(const std::u16string& text, std::int32_t interfaceLanguage)>;

class TDictionaryForm : public QWidget {
  Q_OBJECT

 public:
  // Without a look-up Enter leaves the card as it is.
  explicit TDictionaryForm(DictionaryLookup lookUp);
  ~TDictionaryForm() override;

  void LookUp();
  // Shows the window in front, restored when it was minimised.
  void Bring();
  // A look-up is under way (it may be waiting for the engine to be loaded or free).
  bool Busy() const { return inFlight_.load() > 0; }

 signals:
  // "Add to my words" on the word in the box.
  void AddToMyWordsRequested(const QString& word);

 private:
  void ShowCard(std::uint64_t request, const QString& card);

  DictionaryLookup lookUp_;
  QLabel* wordLabel_;
  QLineEdit* wordEdit_;
  QPlainTextEdit* tranMemo_;
  QPushButton* addToMyWords_;
  QThread lookUpThread_;
  QObject* lookUpContext_;  // lives on lookUpThread_
  std::uint64_t lastRequest_ = 0;
  std::atomic<int> inFlight_{0};
};

}  // namespace lexmira
