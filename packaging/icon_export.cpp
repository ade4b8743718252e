// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-icons OUTDIR: writes the program's icon into OUTDIR/<size>x<size>/apps/lexmira.png for
// each size of the freedesktop icon theme, drawn by the same code as the window's icon.

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

#include "app/artwork.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lexmira-icons OUTDIR\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString dir = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1x%1/apps").arg(size);
    if (!QDir().mkpath(dir) ||
        !lexmira::ProgramIconPicture(size).save(dir + QStringLiteral("/lexmira.png"), "PNG")) {
      std::fprintf(stderr, "lexmira-icons: cannot write %s\n", qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
