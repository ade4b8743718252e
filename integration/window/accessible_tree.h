// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The thin layer over the accessibility bus (AT-SPI) that window translation needs: the frame of
// an application found by its process id, title and place; every text the frame's controls
// expose; and writing a single-line field back. Errors of the other program (a call that fails
// or times out, an object that has gone) only yield empty answers; nothing here throws.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "integration/window/x11_windows.h"

namespace lexmira {

// One object of another program's accessible tree; empty when it refers to nothing.
class AccessibleNode {
 public:
  AccessibleNode() = default;
  // Takes over one reference to an AtspiAccessible.
  explicit AccessibleNode(void* object);
  explicit operator bool() const { return object_ != nullptr; }
  void* Get() const { return object_.get(); }
  bool operator==(const AccessibleNode& other) const { return Get() == other.Get(); }

 private:
  std::shared_ptr<void> object_;
};

enum class TextKind {
  kCaption,     // the name of a label, button, menu, menu item, tab, check box…
  kSingleLine,  // the content of a one-line field
  kMultiLine,   // the content of a document or a multi-line box
};

struct AccessibleText {
  AccessibleNode node;
  TextKind kind = TextKind::kCaption;
  std::u16string text;
  // The program lets the text be replaced through the bus (an editable single-line field).
  bool writable = false;
};

class AccessibleDesktop {
 public:
  // Connects to the accessibility bus; Available() tells whether that worked.
  AccessibleDesktop();
  ~AccessibleDesktop();
  AccessibleDesktop(const AccessibleDesktop&) = delete;
  AccessibleDesktop& operator=(const AccessibleDesktop&) = delete;

  bool Available() const { return available_; }

  // The top-level frame of the application run by process pid that best fits the window: the
  // same title, then the nearest extents. Empty when the program exposes nothing.
  AccessibleNode FindFrame(std::uint32_t pid, const std::u16string& title, const ScreenRect& rect);
  // The frame, of any program but excludedPid, that says it is active.
  AccessibleNode ActiveFrame(std::uint32_t excludedPid);

  // Every text below frame (the frame's own name only when withFrameName), in tree order, each
  // object once. Password fields are never read.
  std::vector<AccessibleText> Texts(const AccessibleNode& frame, bool withFrameName);
  std::optional<std::u16string> Name(const AccessibleNode& node);
  std::optional<ScreenRect> Extents(const AccessibleNode& node);
  // Replaces the content of an editable field; false when the program refused.
  bool Write(const AccessibleNode& node, const std::u16string& text);
  // The current content of a field, as the program reports it.
  std::optional<std::u16string> Content(const AccessibleNode& node);

 private:
  bool available_ = false;
};

}  // namespace lexmira
