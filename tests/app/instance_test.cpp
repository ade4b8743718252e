// SPDX-License-Identifier: GPL-3.0-or-later
// One copy per user: the real executable, started while the lock is held, ends at once.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <filesystem>

#include "app/single_instance.h"
#include "tests/support/temp_dir.h"

namespace lexmira::testing {

class InstanceTest : public QObject {
  Q_OBJECT

 private:
  static QString Program() { return QStringLiteral(LEXMIRA_BIN_DIR "/lexmira"); }

  // Where the program keeps its settings and its lock when started by Prepare.
  static std::string LockDir(const TempDir& dir) {
    return (dir.path() / "config" / "Norvane").string();
  }
  // The program with its settings (and so its lock) in dir, off the user's own, and a runtime
  // directory of its own.
  static void Prepare(QProcess& process, const TempDir& dir, const char* runtime = "run") {
    std::filesystem::create_directories(dir.path() / runtime);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QString::fromStdString((dir.path() / runtime).string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QString::fromStdString((dir.path() / "config").string()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProgram(Program());
  }

 private slots:
  void aSecondGuardFindsTheLockTakenUntilTheFirstIsGone() {
    TempDir dir;
    auto first = std::make_unique<SingleInstanceGuard>(kInstanceLockName, dir.path().string());
    QVERIFY(!first->AlreadyRunning());
    {
      const SingleInstanceGuard second(kInstanceLockName, dir.path().string());
      QVERIFY(second.AlreadyRunning());
    }
    // Another user's name, or another program's, is another lock.
    QVERIFY(!SingleInstanceGuard("Other", dir.path().string()).AlreadyRunning());
    first.reset();
    QVERIFY(!SingleInstanceGuard(kInstanceLockName, dir.path().string()).AlreadyRunning());
  }

  void aLockFileThatCannotBeMadeDoesNotStopTheProgram() {
    const SingleInstanceGuard guard(kInstanceLockName, "/nonexistent/folder");
    QVERIFY(!guard.AlreadyRunning());
  }

  void theLockIsInTheSettingsFolder() {
    TempDir dir;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir.path() / "config").string()));
    QCOMPARE(QString::fromStdString(DefaultLockDirectory()), QString::fromStdString(LockDir(dir)));
    QVERIFY(std::filesystem::is_directory(LockDir(dir)));
    qunsetenv("XDG_CONFIG_HOME");
  }

  void aSecondCopyEndsAtOnceAndSilently() {
    TempDir dir;
    std::filesystem::create_directories(LockDir(dir));
    const SingleInstanceGuard running(kInstanceLockName, LockDir(dir));
    QProcess second;
    Prepare(second, dir);
    second.start();
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    // The first copy is untouched: its lock is still held.
    QVERIFY(SingleInstanceGuard(kInstanceLockName, LockDir(dir)).AlreadyRunning());
  }

  void aFirstCopyTakesTheLockForEverySessionOfTheUser() {
    TempDir dir;
    QProcess first;
    Prepare(first, dir, "run-1");
    first.start();
    QVERIFY(first.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(SingleInstanceGuard(kInstanceLockName, LockDir(dir)).AlreadyRunning(),
                             30000);
    // A launch from another session, with a runtime directory of its own, still finds it.
    QProcess second;
    Prepare(second, dir, "run-2");
    second.start();
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    QVERIFY(first.waitForFinished(30000));
  }
};

}  // namespace lexmira::testing

QTEST_GUILESS_MAIN(lexmira::testing::InstanceTest)
#include "instance_test.moc"
