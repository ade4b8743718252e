// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's pictures, drawn at start-up rather than shipped as image files: the splash
// picture, the program's icon (window and tray) and the two language badges of the language menu
// item.

#include <QIcon>
#include <QPixmap>

namespace lexmira {

QPixmap SplashPicture();
QIcon ProgramIcon();
// The program's icon at size x size pixels, as the desktop's icon theme is given it too.
QPixmap ProgramIconPicture(int size);

// The language item's image list: image 0 the English badge ("EN"), image 1 the Bulgarian one
// ("БГ"); the item shows the language it switches to.
inline constexpr int kEnglishFlagImage = 0;
inline constexpr int kBulgarianFlagImage = 1;
QIcon FlagIcon(int image);

}  // namespace lexmira
