// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/window/floating_list.h"

#include <algorithm>

namespace lexmira {

namespace {

// Computes where the floating list goes beside its anchor, keeping kGap pixels between the two.
constexpr int kGap = 4;

}  // namespace

ScreenRect PlaceBeside(const ScreenRect& anchor, int width, int height, const ScreenRect& screen) {
  width = std::min(width, screen.width);
  height = std::min(height, screen.height);
  int x = anchor.x + anchor.width + kGap;
  if (x + width > screen.x + screen.width) {
    x = anchor.x - kGap - width;
    if (x < screen.x) x = screen.x + screen.width - width;
  }
  // The height was capped above, so the upper bound never drops below screen.y, which std::clamp
  // requires.
  const int y = std::clamp(anchor.y, screen.y, screen.y + screen.height - height);
  return {x, y, width, height};
}

}  // namespace lexmira
