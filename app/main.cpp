// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira: the desktop translator. One copy per user: a second one ends at once, silently.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/logs.h"
#include "app/program.h"
#include "app/single_instance.h"
#include "app/version.h"

int main(int argc, char** argv) {
  const lexmira::SingleInstanceGuard guard;
  if (guard.AlreadyRunning()) return 0;

  QApplication application(argc, argv);
  QApplication::setApplicationName(
      QString::fromStdU16String(std::u16string(lexmira::kApplicationTitle)));
  QApplication::setQuitOnLastWindowClosed(false);

  int exitCode = 0;
  {
    lexmira::Program program{lexmira::StartupOptions{}};
    program.Start(application.arguments().mid(1));
    exitCode = program.Run();
    if (program.WorkersBusy()) {
      // The database loader cannot be stopped half-way and a translation stops only between
      // units; the user asked to quit, so the process ends now instead of waiting for them.
      lexmira::ProgramLogs().CloseLogs();
      std::fflush(nullptr);
      std::_Exit(exitCode);
    }
  }
  return exitCode;
}
