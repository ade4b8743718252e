#include "app/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include "app/version.h"

namespace lexmira {

namespace {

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
  painter.drawText(QRect(0, 170, kSplashWidth - 12, 30), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdU16String(std::u16string(kProgramVersion)));
  return picture;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kBrandBlue);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(pixmap.rect(), size / 6.0, size / 6.0);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(size * 3 / 4);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("L"));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QIcon FlagIcon(int image) {
  QPixmap flag(kFlagWidth, kFlagHeight);
  QPainter painter(&flag);
  if (image == kBulgarianFlagImage) {
    const int band = kFlagHeight / 3;
    painter.fillRect(0, 0, kFlagWidth, band, Qt::white);
    painter.fillRect(0, band, kFlagWidth, band, QColor(0x00, 0x96, 0x6e));
    painter.fillRect(0, 2 * band, kFlagWidth, kFlagHeight - 2 * band, QColor(0xd6, 0x26, 0x12));
  } else {
    // England's cross of St George.
    painter.fillRect(flag.rect(), Qt::white);
    const QColor red(0xce, 0x11, 0x24);
    painter.fillRect(kFlagWidth / 2 - 2, 0, 4, kFlagHeight, red);
    painter.fillRect(0, kFlagHeight / 2 - 2, kFlagWidth, 4, red);
  }
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, kFlagWidth - 1, kFlagHeight - 1);
  painter.end();
  return QIcon(flag);
}

}  // namespace lexmira
