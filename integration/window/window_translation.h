// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Translating another program's window in place. The window's own titles go through the X server;
// the texts of its controls and menus through the accessibility bus, one text at a time through
// TranslateText. What can be written back (titles, single-line fields) is written back; what the
// program shows read-only, and every multi-line text, which is never replaced, goes to the list
// the caller shows beside the window. A failure on the other side skips that text silently.

#include <cstdint>
#include <set>

#include "integration/window/accessible_tree.h"
#include "integration/window/control_text.h"
#include "integration/window/floating_list.h"
#include "integration/window/x11_windows.h"

namespace lexmira {

class WindowTranslation {
 public:
  // The translator defaults to the service's TranslateText.
  WindowTranslation(X11Windows& windows, AccessibleDesktop& desktop, TextTranslator translate = {});

  // The top-level window at the screen point and all its descendants, each once, in order.
  // Windows of this very process are left alone.
  FloatingList TranslateWindowAt(int x, int y);
  // One window's title, then the texts of the accessible frame that shows it.
  void TranslateOneWindow(XWindowId window, FloatingList& list);
  // Without X (a Wayland session): an accessible frame, its title included, found by the caller.
  FloatingList TranslateFrame(const AccessibleNode& frame);

 private:
  void TranslateFrameTexts(const AccessibleNode& frame, bool withFrameName, FloatingList& list);

  X11Windows& windows_;
  AccessibleDesktop& desktop_;
  TextTranslator translate_;
  std::set<void*> framesDone_;
};

}  // namespace lexmira
