// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The pick's hold on the pointer: a grab of the whole screen on a connection of its own, with the
// cross cursor, so the next button release anywhere comes to us and not to the window under it.
// The owner watches Descriptor() and calls NextRelease() when it is readable.

#include <optional>

struct xcb_connection_t;

namespace lexmira {

struct ButtonRelease {
  int button = 0;  // 1 left, 2 middle, 3 right
  int x = 0;       // root coordinates
  int y = 0;
};

class PointerGrab {
 public:
  PointerGrab();
  ~PointerGrab();
  PointerGrab(const PointerGrab&) = delete;
  PointerGrab& operator=(const PointerGrab&) = delete;

  // Grabs the pointer; false while a button is held down or another client holds the pointer.
  bool Grab();
  void Release();
  bool Grabbed() const { return grabbed_; }
  // The connection's socket, -1 without a display.
  int Descriptor() const;
  // Drains the queued events and returns the last button release among them, if any.
  std::optional<ButtonRelease> NextRelease();

 private:
  xcb_connection_t* connection_ = nullptr;
  unsigned root_ = 0;
  unsigned cursor_ = 0;
  bool grabbed_ = false;
};

}  // namespace lexmira
