// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/window/pointer_grab.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace lexmira {

namespace {

// The cross-hair of the X core cursor font, and its mask, the next glyph.
constexpr std::uint16_t kCrosshairGlyph = 34;

}  // namespace

// Every failure returns before connection_ is set. The other methods test it for null, so without
// a display the object stays inert and Grab() just answers false.
PointerGrab::PointerGrab() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  // xcb_connect reports failure through an error state on the object it returns, and even a failed
  // connection has to be disconnected to free it.
  if (connection == nullptr || xcb_connection_has_error(connection)) {
    if (connection != nullptr) xcb_disconnect(connection);
    return;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Steps to the screen that xcb_connect chose; rem reaches 0 if the server has fewer screens than
  // that number.
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = it.data->root;
  const xcb_font_t font = xcb_generate_id(connection_);
  xcb_open_font(connection_, font, 6, "cursor");
  cursor_ = xcb_generate_id(connection_);
  // Black foreground on a white background. The cursor keeps the glyphs it was made from, so the
  // font can be closed straight away.
  xcb_create_glyph_cursor(connection_, cursor_, font, font, kCrosshairGlyph, kCrosshairGlyph + 1, 0,
                          0, 0, 0xffff, 0xffff, 0xffff);
  xcb_close_font(connection_, font);
  xcb_flush(connection_);
}

PointerGrab::~PointerGrab() {
  if (connection_ == nullptr) return;
  Release();
  xcb_free_cursor(connection_, cursor_);
  xcb_disconnect(connection_);
}

bool PointerGrab::Grab() {
  if (connection_ == nullptr) return false;
  if (grabbed_) return true;
  // Not while a button is held: its release belongs to the window that saw the press (the tray
  // icon), which would otherwise think the button held down for ever.
  std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
      xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr),
      &std::free);
  constexpr std::uint16_t kAnyButton = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                       XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
  if (pointer == nullptr || (pointer->mask & kAnyButton) != 0) return false;
  // With owner_events 0, button events are reported to the root window, whichever window the
  // pointer is over. The async modes keep input flowing during the grab.
  std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)> reply(
      xcb_grab_pointer_reply(
          connection_,
          xcb_grab_pointer(
              connection_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, cursor_, XCB_CURRENT_TIME),
          nullptr),
      &std::free);
  grabbed_ = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
  return grabbed_;
}

void PointerGrab::Release() {
  if (connection_ == nullptr || !grabbed_) return;
  xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
  // The ungrab request only sits in the output buffer until flushed, and the pointer would stay
  // held meanwhile.
  xcb_flush(connection_);
  grabbed_ = false;
}

int PointerGrab::Descriptor() const {
  return connection_ != nullptr ? xcb_get_file_descriptor(connection_) : -1;
}

std::optional<ButtonRelease> PointerGrab::NextRelease() {
  std::optional<ButtonRelease> last;
  if (connection_ == nullptr) return last;
  // Empties the queue completely: one read of the socket can bring in several events, and the
  // descriptor does not turn readable again for those already in memory.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // The top bit marks events sent by another client, so 0x85 and 0x05 both count as a release.
    if ((event->response_type & 0x7f) == XCB_BUTTON_RELEASE) {
      auto* release = reinterpret_cast<xcb_button_release_event_t*>(event);
      last = ButtonRelease{release->detail, release->root_x, release->root_y};
    }
    std::free(event);
  }
  return last;
}

}  // namespace lexmira
