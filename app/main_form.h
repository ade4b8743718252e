// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The main window: the source box, the tool panel (filter, direction, load, save, translate), the
// result box, the menus, the tray icon and the 300 ms timer. A translation runs on a TranThread
// while the window stays fully usable; the worker's result comes back as a queued signal and the
// gauge of the progress dialog is refreshed from TranslationProgress meanwhile.

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/plain_text.h"

class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QTextEdit;
class QToolButton;

namespace lexmira {

class HandleEvent;
class HttpServer;
class InitTrThread;
class Program;
class SpeechReader;
class TStartForm;
class TranThread;
class WindowPick;
struct FilterRecord;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window and runs the main window's start-up: settings, engine limits, splash,
  // logs, the database loader, the message hook, the HTTP server, the interface language and the
  // speech probe.
  explicit TMainForm(Program& program);
  ~TMainForm() override;

  void FillFilterList(const std::vector<FilterRecord>& filters, int selected);
  // The caption, the language item's flag and the tray hint for InterfaceLanguage.
  void RefreshCaptions();
  // Lays out the tool panel: the three buttons right-aligned, 1 px apart, 3 px from the edge.
  void FormLayout();
  // After new texts: the language button takes the size of its words, and the window's minimum
  // width becomes the one at which the tool panel and the menu bar fit.
  void FitToTexts();

  // One filter run over the whole of Input into OutPut.
  void StartTranslation();
  // The progress dialog's Interrupt: the worker is asked to stop and the window stops waiting.
  void InterruptRun();
  bool Running() const { return running_; }
  // The database loader or a translation worker has not ended yet.
  bool WorkersBusy() const;

  // Into Input as rich text or plain text; false when the file could not be read (shown).
  bool LoadFile(const QString& path);
  // The whole of OutPut into a file; false on failure (shown). A name with the extension of the
  // filter OutPut came through gets that filter's plain text, in the encoding and line ends of
  // the source it came from; any other name gets a rich-text document.
  bool SaveFile(const QString& path);

  void CopyClick();
  void PasteClick();
  void CutClick();
  // Reads the focused text box aloud, after a question when the text is long; a reading still
  // going on is stopped. The Edit menu's Read1Click does the same.
  void ReadClick();
  void Read1Click();
  void RestoreFromTray();

  bool SpeechAvailable() const { return speechAvailable_; }
  QTextEdit* Input() const { return input_; }
  QTextEdit* OutPut() const { return output_; }
  HandleEvent* MessageHook() const { return handleEvent_.get(); }
  // The HTTP server's port, 0 when it does not run.
  int ServerPort() const;

 signals:
  // A run is over and OutPut shows its result.
  void TranslationFinished();
  // The worker of the last run has ended (and its filter is released).
  void WorkerEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateComponents();
  void CreateMenus();
  void FormCreate();
  // SpeechAvailable from the speech engine's voices; makes the reader.
  void ProbeSpeech();
  void DatabaseLoadFailed(const QString& message);
  // The HTTP service could not start: the log, the error stream and the status line hear of it.
  void ServiceNotStarted(int port, const std::u16string& reason, bool english);
  // A notice in the status line, shown for a while.
  void ShowStatus(const std::u16string& text);
  void EndWait();
  void StopWaiting();
  // OutPut := ResultText, up to its first NUL.
  void ShowResult();
  // Input already in the target language: says so and offers the other direction.
  void OfferToSwitchDirection();
  void WaitForPreviousWorker();
  void RefreshGauge();
  void LoadClick();
  void SaveClick();
  enum class SaveFormat { kFilterText, kRichText };
  bool SaveFile(const QString& path, SaveFormat format);
  void OptionsClick();
  void ContentsClick();
  void NewsClick();
  void WebSiteClick();
  void OpenAddress(const QString& address);
  QTextEdit* FocusedBox() const;
  // The window's size and place, the border between the boxes and the last folder of a file
  // dialog, as the user left them last time.
  void RestorePlace();
  void SavePlace();
  void StartInLastFolder(QFileDialog& dialog) const;
  void RememberFolder(const QString& file);

  Program& program_;
  QTextEdit* input_ = nullptr;
  QSplitter* splitter1_ = nullptr;
  QWidget* panel1_ = nullptr;
  QLabel* label1_ = nullptr;
  QComboBox* filterList_ = nullptr;
  QLabel* label2_ = nullptr;
  QComboBox* langCombo_ = nullptr;
  QToolButton* btnLoad_ = nullptr;
  QToolButton* btnSave_ = nullptr;
  QToolButton* btnTranslate_ = nullptr;
  QTextEdit* output_ = nullptr;
  QMenu* editPopup_ = nullptr;
  QAction* lng_ = nullptr;
  QToolButton* lngButton_ = nullptr;
  QSystemTrayIcon* trayIcon_ = nullptr;
  WindowPick* windowPick_ = nullptr;  // a child of the window
  QTimer* timer1_ = nullptr;
  QTimer gaugeTimer_;
  TStartForm* startForm_ = nullptr;

  std::unique_ptr<HandleEvent> handleEvent_;
  std::unique_ptr<InitTrThread> loader_;
  QPointer<TranThread> tranThread_;
  bool running_ = false;
  std::u16string resultText_;
  // How the text in Input came: loaded from a plain text file, or typed.
  PlainTextFormat inputFormat_;
  // The filter OutPut came through, by the extension and the name of its own format (empty when
  // OutPut came through none), and how its source came; Save offers that format first.
  std::u16string outputExtension_;
  std::u16string outputFormatName_;
  PlainTextFormat outputFormat_;
  bool speechAvailable_ = false;
  SpeechReader* speechReader_ = nullptr;  // a child of the window
  // The direction the window shows, for the HTTP server's threads, which must not ask a widget.
  std::atomic<std::int32_t> direction_;
  // Last: stopped first, before anything its requests could reach.
  std::unique_ptr<HttpServer> server_;
};

}  // namespace lexmira
