// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The thin layer over the X server that window translation needs: the window at a screen point,
// a window's descendants, its title, its owner's process id and its place on the screen. Every
// request is checked on its own, so a window that vanishes or refuses a request only yields an
// empty answer; nothing here throws.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace lexmira {

using XWindowId = std::uint32_t;

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

class X11Windows {
 public:
  // Connects to the display named by DISPLAY; Connected() tells whether that worked.
  X11Windows();
  ~X11Windows();
  X11Windows(const X11Windows&) = delete;
  X11Windows& operator=(const X11Windows&) = delete;

  bool Connected() const { return connection_ != nullptr; }
  XWindowId Root() const { return root_; }

  // The top-level window (a child of the root, topmost first) that holds the point; 0 for none.
  XWindowId WindowAt(int x, int y);
  // The window's children at every depth, depth first, each child before its own children.
  std::vector<XWindowId> Descendants(XWindowId window);
  // The first of window and its descendants that the window manager manages (it carries
  // WM_STATE): the application's own window inside a frame. 0 for none.
  XWindowId ClientWindow(XWindowId window);

  // _NET_WM_NAME, or WM_NAME where that is missing, as UTF-16; nullopt when the window has none.
  std::optional<std::u16string> Title(XWindowId window);
  // Writes both title properties as UTF-8 and flushes; false if the server refused.
  bool SetTitle(XWindowId window, const std::u16string& title);
  // _NET_WM_PID; 0 when the window does not say.
  std::uint32_t ProcessId(XWindowId window);
  // The window's rectangle in root coordinates; nullopt when it is gone.
  std::optional<ScreenRect> Extents(XWindowId window);
  bool Viewable(XWindowId window);

 private:
  std::uint32_t Atom(const char* name);
  std::optional<std::string> Property(XWindowId window, std::uint32_t property, std::uint32_t type);

  xcb_connection_t* connection_ = nullptr;
  XWindowId root_ = 0;
};

}  // namespace lexmira
