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

  // The program with its lock and its settings in dir, off the user's own.
  static void Prepare(QProcess& process, const TempDir& dir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QString::fromStdString(dir.path().string()));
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

  void aSecondCopyEndsAtOnceAndSilently() {
    TempDir dir;
    const SingleInstanceGuard running(kInstanceLockName, dir.path().string());
    QProcess second;
    Prepare(second, dir);
    second.start();
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    // The first copy is untouched: its lock is still held.
    QVERIFY(SingleInstanceGuard(kInstanceLockName, dir.path().string()).AlreadyRunning());
  }

  void aFirstCopyTakesTheLock() {
    TempDir dir;
    QProcess first;
    Prepare(first, dir);
    first.start();
    QVERIFY(first.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(
        SingleInstanceGuard(kInstanceLockName, dir.path().string()).AlreadyRunning(), 30000);
    first.kill();
    QVERIFY(first.waitForFinished(30000));
  }
};

}  // namespace lexmira::testing

QTEST_GUILESS_MAIN(lexmira::testing::InstanceTest)
#include "instance_test.moc"
