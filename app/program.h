// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The desktop program as a whole: the windows in their creation order, the settings, the filter
// host and the interface texts, and the start-up that brings them up in a fixed order. The
// executable's main takes the single-instance lock, makes the application object, runs Start
// and then the event loop; tests make a Program of their own with a scripted engine and a
// program directory of their own.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dictionary_form.h"
#include "app/interface_table.h"
#include "app/logs.h"
#include "app/settings.h"
#include "app/toolkit_texts.h"
#include "app/workers.h"
#include "filters/filter_host.h"
#include "integration/speech/speech_engine.h"

class QWidget;

namespace lexmira {

class TAboutForm;
class TDictionaryForm;
class TEoptionsForm;
class TMainForm;
class TMyWordsForm;
class TdlgFilters;
class TdlgProgress;
class WordLink;

inline constexpr int kDefaultLoaderHeadStartMs = 600;
inline constexpr int kNoHttpServer = -1;

// What the program is started with. Every member has the delivered program's value by default.
struct StartupOptions {
  std::string programDir;  // with a trailing "/"; empty: the executable's directory
  QString settingsFile;    // empty: DefaultSettingsFile()
  // The database loader run on InitTrThread.
  InitTrThread::Loader loadDatabase;
  // The dictionary look-up of the Dictionary window; empty: Enter looks nothing up.
  DictionaryLookup lookUpWord;
  // Reading aloud: how many voices the speech engine has, where the speech goes (the default
  // audio output unless told otherwise) and the voices it is read with.
  std::function<std::int32_t()> countVoices;
  std::function<std::unique_ptr<SoundOutput>()> speechOutput;
  SpeechVoices speechVoices;
  // The word-processor poll, every 300 ms; empty: the program's own (WordLink::WordPoll).
  std::function<void()> wordPoll;
  // The named pipe the word processor's "Преведи" button is heard on; empty: none.
  std::string wordRequestPipe;
  // Puts the button into the user's LibreOffice at start-up, unless it is there already.
  bool installWordButton = true;
  // The local HTTP translation server's port on 127.0.0.1; 0: any free one; kNoHttpServer: none.
  int httpPort;
  // The user's glossary, which "My words" edits and the engine obeys; empty: UserGlossaryPath().
  std::string glossaryFile;
  // How long start-up lets the database loader run before going on.
  int loaderHeadStartMs = kDefaultLoaderHeadStartMs;
  LogSwitches logs;

  StartupOptions();
};

class Program {
 public:
  explicit Program(StartupOptions options);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Creates the windows (the main window's start-up first), shows the main window unless the
  // first argument is "HIDE" in any letter case, lists the filters and puts on the interface
  // texts. The main window is shown when the event loop starts in any case. False when start-up
  // has to end; the reason has been shown to the user.
  bool Start(const QStringList& arguments);

  // The texts of language on every window; InterfaceLanguage becomes language.
  void ApplyLanguage(std::int32_t language);
  // The menu command: the other language, captions refreshed, the choice saved.
  void SwitchLanguage();

  // Runs the event loop, unless start-up has ended the program, and returns the exit code.
  int Run();
  // Ends the event loop with this exit code; during start-up, it keeps the loop from starting.
  void Terminate(int exitCode);
  bool Terminated() const { return terminated_; }
  int ExitCode() const { return exitCode_; }

  // A worker is still busy (a translation, the database loader, a dictionary look-up).
  bool WorkersBusy() const;

  const StartupOptions& Options() const { return options_; }
  const std::string& ProgramDirectory() const { return options_.programDir; }
  Settings& UserSettings() { return settings_; }
  FilterHost& Filters() { return filters_; }
  const InterfaceTexts& Texts() const { return texts_; }

  TMainForm* MainForm() const { return mainForm_.get(); }
  TEoptionsForm* OptionsForm() const { return optionsForm_.get(); }
  TdlgProgress* ProgressDialog() const { return progress_.get(); }
  TAboutForm* AboutForm() const { return about_.get(); }
  TdlgFilters* FiltersForm() const { return filtersForm_.get(); }
  TDictionaryForm* DictionaryForm() const { return dictionary_.get(); }
  TMyWordsForm* MyWordsForm() const { return myWords_.get(); }
  // The windows in their creation order.
  std::vector<QWidget*> Windows() const;

 private:
  StartupOptions options_;
  Settings settings_;
  FilterHost filters_;
  InterfaceTexts texts_;
  ToolkitTexts toolkitTexts_;
  bool terminated_ = false;
  bool looping_ = false;
  int exitCode_ = 0;

  // Declared so that the main window is destroyed last: it waits for its worker, which uses the
  // filter host above.
  std::unique_ptr<TMainForm> mainForm_;
  std::unique_ptr<TEoptionsForm> optionsForm_;
  std::unique_ptr<TdlgProgress> progress_;
  std::unique_ptr<TAboutForm> about_;
  std::unique_ptr<TdlgFilters> filtersForm_;
  std::unique_ptr<TDictionaryForm> dictionary_;
  // Before the windows go: its worker writes to the progress dialog through it.
  std::unique_ptr<WordLink> word_;
  std::unique_ptr<TMyWordsForm> myWords_;
};

}  // namespace lexmira
