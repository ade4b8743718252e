// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include "app/version.h"

namespace lexmira {

namespace {

// Paints pictures into pixmaps with QPainter, taking positions and font sizes from fixed
// dimensions or from the requested size. ProgramIcon collects the results of ProgramIconPicture at
// three sizes, while the splash and the badges are drawn on their own. The blue defined here is
// shared by all of them. QPixmap needs a running QGuiApplication, so these functions have to be
// called after it is created.
constexpr int kSplashWidth = 400;
constexpr int kSplashHeight = 220;
constexpr int kFlagWidth = 24;
constexpr int kFlagHeight = 16;
const QColor kBrandBlue(0x1f, 0x4e, 0x8c);

}  // namespace

QPixmap SplashPicture() {
  QPixmap picture(kSplashWidth, kSplashHeight);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, kSplashHeight);
  sky.setColorAt(0, kBrandBlue);
  sky.setColorAt(1, QColor(0x0b, 0x1f, 0x3a));
  // A new pixmap has undefined contents; the gradient covers every pixel of it.
  painter.fillRect(picture.rect(), sky);
  painter.setPen(Qt::white);
  QFont title(QStringLiteral("Arial"), 26, QFont::Bold);
  painter.setFont(title);
  painter.drawText(QRect(0, 50, kSplashWidth, 50), Qt::AlignCenter,
                   QString::fromStdU16String(std::u16string(kProgramName)));
  QFont line(QStringLiteral("Arial"), 11);
  painter.setFont(line);
  painter.drawText(
      QRect(0, 105, kSplashWidth, 30), Qt::AlignCenter,
      QStringLiteral("English \u2194 \u0411\u044a\u043b\u0433\u0430\u0440\u0441\u043a\u0438"));
  // The rectangle stops 12 pixels short, so right-aligned text ends at x = 388 of 400.
  painter.drawText(QRect(0, 170, kSplashWidth - 12, 30), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdU16String(std::u16string(kProgramVersion)));
  return picture;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 64}) icon.addPixmap(ProgramIconPicture(size));
  return icon;
}

QPixmap ProgramIconPicture(int size) {
  QPixmap pixmap(size, size);
  // Without this the corners outside the rounded square would hold undefined pixels.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(kBrandBlue);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(pixmap.rect(), size / 6.0, size / 6.0);
  painter.setPen(Qt::white);
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  // The letter scales with the icon: 12 pixels high at size 16, 24 at 32.
  font.setPixelSize(size * 3 / 4);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("L"));
  painter.end();
  return pixmap;
}

QIcon FlagIcon(int image) {
  // Not a country's flag, which English has no single one of, but a badge with the language's
  // own two letters.
  QPixmap badge(kFlagWidth, kFlagHeight);
  badge.fill(Qt::transparent);
  QPainter painter(&badge);
  painter.setRenderHint(QPainter::Antialiasing);
  // Every other value of image, not just kEnglishFlagImage, gives the English badge.
  const bool bulgarian = image == kBulgarianFlagImage;
  painter.setPen(Qt::NoPen);
  painter.setBrush(bulgarian ? QColor(0x00, 0x96, 0x6e) : kBrandBlue);
  painter.drawRoundedRect(QRectF(badge.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter.setPen(Qt::white);
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  font.setPixelSize(kFlagHeight - 5);
  painter.setFont(font);
  painter.drawText(badge.rect(), Qt::AlignCenter,
                   bulgarian ? QStringLiteral("\u0411\u0413") : QStringLiteral("EN"));
  // Painting has to end before QIcon takes its copy of the pixmap.
  painter.end();
  return QIcon(badge);
}

}  // namespace lexmira
