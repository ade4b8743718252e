// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the window tests share: a program directory of their own (interface texts compiled from
// the data set's source, a Filter/ folder with the plug-ins a test asks for, settings beside it),
// a token engine installed by the test's database loader, and answerers for the boxes and file
// dialogs that the program opens modally.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/message_box.h"
#include "app/program.h"
#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/glossary.h"
#include "engine/token_engine.h"
#include "tests/support/temp_dir.h"
#include "tools/datac/compile_interface.h"
#include "tools/datac/compiler.h"
#include "tools/datac/data_set.h"

namespace lexmira::testing {

// Holds the tokens of a text until the flush and gives them back upper-cased, noting the
// direction of every flush. With a gate closed, the first token waits until it opens, so a test
// can interrupt a run in the middle.
class TestEngine : public TokenEngine {
 public:
  void ResetContext() override {}
  void FeedContext(const std::u16string&) override {}
  std::u16string TranslateToken(const std::u16string& token, const std::string&) override {
    {
      std::unique_lock lock(mutex_);
      tokens_.push_back(token);
      if (!token.empty() && gateClosed_) {
        waiting_ = true;
        opened_.wait(lock, [this] { return !gateClosed_; });
        waiting_ = false;
      }
    }
    if (!token.empty()) {
      held_.push_back(token);
      return u"";
    }
    std::lock_guard lock(mutex_);
    directions_.push_back(TargetLanguage.load());
    std::u16string out;
    for (std::u16string word : held_) {
      for (char16_t& c : word) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
      }
      out += word + u" ";
    }
    held_.clear();
    return out;
  }
  void ResetEngine() override { held_.clear(); }

  void CloseGate() {
    std::lock_guard lock(mutex_);
    gateClosed_ = true;
  }
  void OpenGate() {
    {
      std::lock_guard lock(mutex_);
      gateClosed_ = false;
    }
    opened_.notify_all();
  }
  bool Waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  std::vector<std::int32_t> Directions() {
    std::lock_guard lock(mutex_);
    return directions_;
  }
  // The non-empty tokens the engine was given.
  std::vector<std::u16string> Tokens() {
    std::lock_guard lock(mutex_);
    std::vector<std::u16string> out;
    for (const auto& t : tokens_) {
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool gateClosed_ = false;
  bool waiting_ = false;
  std::vector<std::u16string> held_;
  std::vector<std::u16string> tokens_;
  std::vector<std::int32_t> directions_;
};

// Answers each of the program's message boxes as it appears, noting what it showed.
class MessageBoxAnswerer : public QObject {
 public:
  struct Seen {
    QString title;
    QString text;
    QStringList buttons;  // the visible ones, by object name
  };

  explicit MessageBoxAnswerer(QString button = QStringLiteral("OKBtn"))
      : button_(std::move(button)) {
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    timer_.start(5);
  }

  const std::vector<Seen>& SeenBoxes() const { return seen_; }
  QStringList Texts() const {
    QStringList texts;
    for (const Seen& s : seen_) texts << s.text;
    return texts;
  }

 private:
  void Look() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<TMsgDlg*>(widget);
      if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) continue;
      box->setProperty("answered", true);
      Seen seen{box->windowTitle(), box->findChild<QLabel*>(QStringLiteral("MsgText"))->text(), {}};
      for (const char* name : {"OKBtn", "NoBtn", "YesBtn"}) {
        auto* b = box->findChild<QPushButton*>(QString::fromLatin1(name));
        if (b->isVisible()) seen.buttons << QString::fromLatin1(name);
      }
      seen_.push_back(seen);
      auto* chosen = box->findChild<QPushButton*>(button_);
      if (chosen != nullptr && chosen->isVisible()) {
        chosen->click();
      } else {
        box->reject();
      }
    }
  }

  QString button_;
  QTimer timer_;
  std::vector<Seen> seen_;
};

// Answers the next file dialog with a file, noting its title and file types.
class FileDialogAnswerer : public QObject {
 public:
  explicit FileDialogAnswerer(QString file) : file_(std::move(file)) {
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    timer_.start(5);
  }
  QString title;
  QStringList filters;
  QString folder;  // where the dialog opened

 private:
  void Look() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      timer_.stop();
      title = dialog->windowTitle();
      filters = dialog->nameFilters();
      folder = dialog->directory().absolutePath();
      dialog->selectFile(file_);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      return;
    }
  }

  QString file_;
  QTimer timer_;
};

inline QString Q(std::u16string_view text) {
  return QString::fromStdU16String(std::u16string(text));
}

// A program directory with the delivered interface texts and the named plug-ins, and the data
// set compiled from dataSetSource when one is given.
inline std::string MakeProgramDir(const TempDir& dir,
                                  const std::vector<std::string>& plugins = {"libtxtfilter.so"},
                                  const std::string& dataSetSource = {}) {
  datac::DataSet set;
  if (!dataSetSource.empty()) datac::CompileDataSet(dataSetSource, set);
  datac::CompileContext context(std::string(LEXMIRA_SOURCE_DIR) + "/data/", set);
  datac::CompileInterface(context);
  set.Write(dir.dir());
  const std::filesystem::path filters = dir.path() / "Filter";
  std::filesystem::create_directories(filters);
  for (const std::string& plugin : plugins) {
    std::filesystem::create_symlink(std::filesystem::path(LEXMIRA_BIN_DIR) / "Filter" / plugin,
                                    filters / plugin);
  }
  return dir.dir();
}

inline QString SettingsFileIn(const TempDir& dir) {
  return QString::fromStdString((dir.path() / "config" / "Norvane" / "Lexmira2.5.ini").string());
}

// The user's glossary, beside the settings.
inline std::string GlossaryFileIn(const TempDir& dir) {
  return (dir.path() / "config" / "Norvane" / "glossary.tsv").string();
}

// The options of a test run: its own directory and settings, the engine installed as the
// database, no HTTP server and no pause at start-up.
inline StartupOptions TestOptions(const TempDir& dir, TestEngine* engine) {
  StartupOptions options;
  options.programDir = dir.dir();
  options.settingsFile = SettingsFileIn(dir);
  options.glossaryFile = GlossaryFileIn(dir);
  options.loadDatabase = [engine](const std::string&) {
    InstallTokenEngine(engine);
    EngineReady = true;
  };
  options.httpPort = kNoHttpServer;
  // The button's pipe belongs to the user's translator; a test that wants it names its own.
  options.wordRequestPipe.clear();
  options.installWordButton = false;
  options.loaderHeadStartMs = 0;
  return options;
}

// The engine-wide state a test run may leave behind, reset for the next.
inline void ResetEngineState() {
  InstallTokenEngine(nullptr);
  EngineReady = false;
  AbortFlag = false;
  TargetLanguage = kBulgarian;
  SetComplexity(kDefaultComplexity);
  SetMaxPlans(kDefaultMaxPlans);
  ApplyComplexity();
  SetGlossaryFiles({});
}

}  // namespace lexmira::testing
