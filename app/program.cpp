// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <thread>

#include "app/about_form.h"
#include "app/artwork.h"
#include "app/application_messages.h"
#include "app/dictionary_form.h"
#include "app/filters_form.h"
#include "app/main_form.h"
#include "app/message_box.h"
#include "app/my_words_form.h"
#include "app/options_form.h"
#include "app/progress_dialog.h"
#include "app/translate_interface.h"
#include "app/word_link.h"
#include "database/data_dir.h"
#include "base/encoding.h"
#include "base/error.h"
#include "base/text_utils.h"
#include "engine/dictionary_lookup.h"
#include "engine/engine_state.h"
#include "engine/glossary.h"
#include "engine/load_database.h"
#include "filters/interface_language.h"
#include "integration/http_server.h"
#include "integration/word/word_button.h"
#include "integration/word/word_processor.h"

namespace lexmira {

namespace {

StartupOptions Completed(StartupOptions options) {
  if (options.programDir.empty()) options.programDir = ProgramDir();
  if (options.programDir.back() != '/') options.programDir.push_back('/');
  if (options.settingsFile.isEmpty()) options.settingsFile = DefaultSettingsFile();
  if (options.glossaryFile.empty()) options.glossaryFile = UserGlossaryPath();
  return options;
}

void ShowInformation(const std::u16string& message) {
  ShowMessageBox(message, kInformationMessage, kOkButton);
}

void ShowError(const std::u16string& message) { ShowMessageBox(message, kErrorMessage, kOkButton); }

}  // namespace

StartupOptions::StartupOptions()
    : loadDatabase(LoadTranslator),
      lookUpWord(LookUpWord),
      countVoices(CountVoices),
      speechOutput([] { return std::make_unique<AudioDeviceOutput>(); }),
      wordRequestPipe(kRequestPipe),
      httpPort(kDefaultHttpPort) {}

Program::Program(StartupOptions options)
    : options_(Completed(std::move(options))),
      settings_(options_.settingsFile, ShowInformation),
      filters_(ShowError) {
  AllowMessageBoxesFromWorkers(true);
  InterfaceLanguage = kBulgarian;
  ProgramLogs().Configure(options_.logs, ShowError);
}

Program::~Program() {
  // The windows wait for their workers below; a worker that asks for a message box meanwhile must
  // not wait for this thread in turn.
  AllowMessageBoxesFromWorkers(false);
  word_.reset();
  myWords_.reset();
  dictionary_.reset();
  filtersForm_.reset();
  about_.reset();
  progress_.reset();
  optionsForm_.reset();
  mainForm_.reset();
  ProgramLogs().Configure(LogSwitches{false, false}, {});
}

bool Program::Start(const QStringList& arguments) {
  // Every window of the program, the secondary ones and the message boxes too, bears its icon.
  QApplication::setWindowIcon(ProgramIcon());
  // Before the database loader starts: no translation may read the glossary meanwhile.
  SetGlossaryFiles({options_.glossaryFile});
  mainForm_ = std::make_unique<TMainForm>(*this);
  optionsForm_ = std::make_unique<TEoptionsForm>(options_.programDir, settings_);
  progress_ = std::make_unique<TdlgProgress>();
  about_ = std::make_unique<TAboutForm>();
  filtersForm_ = std::make_unique<TdlgFilters>();
  dictionary_ = std::make_unique<TDictionaryForm>(options_.lookUpWord);
  myWords_ = std::make_unique<TMyWordsForm>(options_.glossaryFile, texts_);
  QObject::connect(dictionary_.get(), &TDictionaryForm::AddToMyWordsRequested, myWords_.get(),
                   &TMyWordsForm::AddWord);
  QObject::connect(progress_.get(), &TdlgProgress::InterruptRequested, mainForm_.get(),
                   &TMainForm::InterruptRun);
  word_ =
      std::make_unique<WordLink>(options_.programDir, options_.wordRequestPipe, progress_.get());
  if (!options_.wordPoll) options_.wordPoll = [this] { word_->WordPoll(); };
  mainForm_->MessageHook()->SetHandler(kWordRequestMessage, [] { WordRequest = true; });
  if (options_.installWordButton) {
    // unopkg takes a moment; the windows do not wait for it.
    std::thread([dir = options_.programDir] { InstallWordButtonOnce(dir); }).detach();
  }

  const std::string first =
      arguments.isEmpty() ? std::string() : WideToCp1251(arguments.constFirst().toStdU16String());
  if (UpperAnsi(first) != "HIDE") mainForm_->show();

  filters_.LoadFilterList(FolderHome(options_.programDir, "Filter"));
  mainForm_->FillFilterList(filters_.Filters(), filters_.SelectedFilter());
  filtersForm_->ShowFilters(filters_.Filters());

  try {
    texts_.LoadTranslations(FolderHome(options_.programDir, "DATA"));
  } catch (...) {
    ShowError(Utf8ToWide(CurrentExceptionMessage()));
    Terminate(1);
    return false;
  }
  ApplyLanguage(settings_.storedInterfaceLanguage);
  mainForm_->RefreshCaptions();

  // A document the desktop hands over ("Open with Lexmira") is loaded at once.
  for (const QString& argument : arguments) {
    if (QFileInfo(argument).isFile()) {
      mainForm_->LoadFile(argument);
      break;
    }
  }

  // Hidden or not, the window is there once the event loop runs.
  QTimer::singleShot(0, mainForm_.get(), [this] {
    if (!terminated_) mainForm_->show();
  });
  return !terminated_;
}

void Program::ApplyLanguage(std::int32_t language) {
  ApplyTexts(texts_, Windows(), language);
  InterfaceLanguage = language;
  toolkitTexts_.Use(language);
  if (myWords_ != nullptr) myWords_->ApplyLanguage(language);
  if (mainForm_ != nullptr) mainForm_->FormLayout();
}

void Program::SwitchLanguage() {
  ApplyLanguage(InterfaceLanguage.load() == kEnglish ? kBulgarian : kEnglish);
  mainForm_->RefreshCaptions();
  settings_.SaveSettings();
}

int Program::Run() {
  if (terminated_) return exitCode_;
  looping_ = true;
  const int code = QCoreApplication::exec();
  looping_ = false;
  return terminated_ ? exitCode_ : code;
}

void Program::Terminate(int exitCode) {
  if (!terminated_) exitCode_ = exitCode;
  terminated_ = true;
  // Only the program's own loop is ended: asked outside it, the application would refuse every
  // modal loop from then on, and start-up still has its messages to show.
  if (looping_) QCoreApplication::exit(exitCode_);
}

bool Program::WorkersBusy() const {
  return (mainForm_ != nullptr && mainForm_->WorkersBusy()) ||
         (dictionary_ != nullptr && dictionary_->Busy()) || (word_ != nullptr && word_->Busy());
}

std::vector<QWidget*> Program::Windows() const {
  return {mainForm_.get(), optionsForm_.get(), progress_.get(),    about_.get(),
          filtersForm_.get(), dictionary_.get(),  myWords_.get()};
}

}  // namespace lexmira
