// SPDX-License-Identifier: GPL-3.0-or-later
// A Qt window with one of each control the window pick reads: a menu with a shortcut, a label, a
// button, a one-line field and a multi-line box. Arguments name=value replace the texts; it
// prints "ready" once it shows.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <map>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::map<QString, QString> texts{
      {"title", "Notes"},          {"menu", "&File"},  {"item", "&Open\tCtrl+O"},
      {"label", "Name"},           {"button", "Save"}, {"entry", "boat"},
      {"document", "house\nboat"}, {"x", "440"},       {"y", "60"}};
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromUtf8(argv[i]);
    const qsizetype equals = arg.indexOf(QLatin1Char('='));
    if (equals > 0) texts[arg.left(equals)] = arg.mid(equals + 1);
  }

  QMainWindow window;
  window.setWindowTitle(texts["title"]);
  QMenu* menu = window.menuBar()->addMenu(texts["menu"]);
  menu->addAction(texts["item"]);
  auto* central = new QWidget(&window);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(new QLabel(texts["label"], central));
  layout->addWidget(new QPushButton(texts["button"], central));
  layout->addWidget(new QLineEdit(texts["entry"], central));
  layout->addWidget(new QPlainTextEdit(texts["document"], central));
  window.setCentralWidget(central);
  window.resize(360, 260);
  window.move(texts["x"].toInt(), texts["y"].toInt());
  window.show();
  QTimer::singleShot(0, [] { std::puts("ready"), std::fflush(stdout); });
  return app.exec();
}
