// The whole way a user goes: the desktop program runs, Writer runs with our extension, the user
// selects text and presses "Преведи"; the macro reaches the program's pipe, the 300 ms timer
// starts the worker, and the selection comes back translated while the progress dialog shows
// and then hides again.

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/progress_dialog.h"
#include "app/word_link.h"
#include "integration/word/word_processor.h"
#include "tests/app/app_test_support.h"
#include "tests/support/loaded_data_set.h"
#include "tests/word/headless_writer.h"

namespace lexmira::testing {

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
  void initTestCase() {
    data_ = std::make_unique<LoadedDataSet>(LEXMIRA_STARTER_DIR);
    writer_ = std::make_unique<HeadlessWriter>(HeadlessWriter::kWithOurExtension);
  }
  void cleanupTestCase() {
    writer_.reset();
    data_.reset();
  }

  void theButtonTranslatesTheSelectionInPlace() {
    TempDir dir;
    MakeProgramDir(dir);
    std::filesystem::create_symlink(std::filesystem::path(LEXMIRA_BIN_DIR) / "lexmira_writer.so",
                                    dir.path() / "lexmira_writer.so");
    StartupOptions options = TestOptions(dir, nullptr);
    options.loadDatabase = [](const std::string&) {};  // the starter set is loaded already
    options.wordRequestPipe = kRequestPipe;
    Program program(std::move(options));
    QVERIFY(program.Start({}));

    const std::string source = "The cat sleeps under the white chair.";
    writer_->Build(
        {{"paragraphs", nlohmann::json::array({nlohmann::json::array(
                            {nlohmann::json::array({source, nlohmann::json::object()})})})},
         {"select", nlohmann::json::array({nlohmann::json::array({0, 0}),
                                           nlohmann::json::array({0, source.size()})})}});
    writer_->RunMacro();
    QTRY_VERIFY_WITH_TIMEOUT(program.ProgressDialog()->isVisible() || WordBusy.load(), 10000);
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
