// SPDX-License-Identifier: GPL-3.0-or-later
// The whole way a user goes: the desktop program runs, Writer runs with our extension, the user
// selects text and presses "Преведи"; the macro reaches the program's pipe, the 300 ms timer
// starts the worker, and the selection comes back translated while the progress dialog shows
// and then hides again.

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/application_messages.h"
#include "app/progress_dialog.h"
#include "app/word_link.h"
#include "integration/word/word_processor.h"
#include "tests/app/app_test_support.h"
#include "tests/support/loaded_data_set.h"
#include "tests/word/headless_writer.h"

namespace lexmira::testing {

// Counts how often a window is shown.
class ShowCounter : public QObject {
 public:
  explicit ShowCounter(QWidget* window) { window->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shown;
    return false;
  }
  int shown = 0;
};

class DesktopWordTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<LoadedDataSet> data_;
  std::unique_ptr<HeadlessWriter> writer_;

  static std::string Joined(const nlohmann::json& paragraph) {
    std::string text;
    for (const nlohmann::json& portion : paragraph) text += portion["text"].get<std::string>();
    return text;
  }

 private slots:
  // A program of its own, with the Writer module in its directory and the button's pipe.
  static std::unique_ptr<Program> StartProgram(const TempDir& dir) {
    MakeProgramDir(dir);
    std::filesystem::create_symlink(std::filesystem::path(LEXMIRA_BIN_DIR) / "lexmira_writer.so",
                                    dir.path() / "lexmira_writer.so");
    StartupOptions options = TestOptions(dir, nullptr);
    options.loadDatabase = [](const std::string&) {};  // the starter set is loaded already
    options.wordRequestPipe = kRequestPipe;
    auto program = std::make_unique<Program>(std::move(options));
    if (!program->Start({})) return nullptr;
    return program;
  }

  void initTestCase() { data_ = std::make_unique<LoadedDataSet>(LEXMIRA_STARTER_DIR); }
  void cleanupTestCase() {
    writer_.reset();
    data_.reset();
  }

  void withoutWriterARequestEndsQuietly() {
    TempDir dir;
    std::unique_ptr<Program> program = StartProgram(dir);
    QVERIFY(program != nullptr);
    ShowCounter progress(program->ProgressDialog());
    PostApplicationMessage(kWordRequestMessage);
    // The worker starts on a tick of the timer, finds no Writer and still takes its dialog away.
    QTRY_COMPARE_WITH_TIMEOUT(progress.shown, 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!WordBusy.load() && !program->ProgressDialog()->isVisible(), 10000);
    QVERIFY(!WordRequest.load());
  }

  void theButtonTranslatesTheSelectionInPlace() {
    writer_ = std::make_unique<HeadlessWriter>(HeadlessWriter::kWithOurExtension);
    TempDir dir;
    std::unique_ptr<Program> started = StartProgram(dir);
    QVERIFY(started != nullptr);
    Program& program = *started;

    const std::string source = "The cat sleeps under the white chair.";
    writer_->Build(
        {{"paragraphs", nlohmann::json::array({nlohmann::json::array(
                            {nlohmann::json::array({source, nlohmann::json::object()})})})},
         {"select", nlohmann::json::array({nlohmann::json::array({0, 0}),
                                           nlohmann::json::array({0, source.size()})})}});
    ShowCounter progress(program.ProgressDialog());
    writer_->RunMacro();
    QTRY_COMPARE_WITH_TIMEOUT(progress.shown, 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!WordBusy.load() && !program.ProgressDialog()->isVisible(), 20000);
    QVERIFY(!WordRequest.load());
    const std::string translated = Joined(writer_->Dump()[0]);
    QCOMPARE(QString::fromStdString(translated),
             QString::fromStdString(LoadedDataSet::Translate(source, kBulgarian) + " "));
  }
};

}  // namespace lexmira::testing

QTEST_MAIN(lexmira::testing::DesktopWordTest)
#include "desktop_word_test.moc"
