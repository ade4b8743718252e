// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a pick could not put back in place: each text with its translation, in the order the
// window shows them, and where on the screen the picked window is, so the list can sit beside it.

#include <string>
#include <vector>

#include "integration/window/x11_windows.h"

namespace lexmira {

struct ListedText {
  std::u16string source;
  std::u16string translation;
};

struct FloatingList {
  ScreenRect anchor;
  std::vector<ListedText> entries;
};

// Where a list of the given size goes: to the right of the anchor, else to its left, else over
// its right edge, always within the screen.
ScreenRect PlaceBeside(const ScreenRect& anchor, int width, int height, const ScreenRect& screen);

}  // namespace lexmira
