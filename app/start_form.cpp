// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/start_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "app/artwork.h"

namespace lexmira {

TStartForm::TStartForm(QWidget* owner)
    : QWidget(owner,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
  setObjectName(QStringLiteral("StartForm"));
  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("Image1"));
  const QPixmap picture = SplashPicture();
  image->setPixmap(picture);
  // The picture control takes the picture's size and the window the control's.
  image->resize(picture.size());
  setFixedSize(image->size());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

}  // namespace lexmira
