// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/window/x11_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/encoding.h"

namespace lexmira {

namespace {

// Wraps the XCB requests needed to find, read and retitle windows. Each query sends a request and
// waits for its reply, which Reply frees with std::free because XCB allocates replies with malloc.
// Atom and Property are the base for Title, ProcessId and ClientWindow, while WindowAt relies on
// Viewable and Extents. A null reply becomes an empty result, so callers must expect windows to
// disappear between two calls.
template <typename T>
struct FreeDeleter {
  void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// Property values larger than this are not window titles or process ids.
constexpr std::uint32_t kMaxPropertyWords = 16384;

}  // namespace

X11Windows::X11Windows() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  // A failed xcb_connect still hands back an object, which must be disconnected. connection_ stays
  // null on this path, and that is what Connected() reports.
  if (connection == nullptr || xcb_connection_has_error(connection)) {
    if (connection != nullptr) xcb_disconnect(connection);
    return;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Advances to the display's chosen screen; rem is 0 if there is no such screen.
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = it.data->root;
}

X11Windows::~X11Windows() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

// The 0 for only_if_exists has the server create an unknown name, so XCB_ATOM_NONE comes back only
// when the request itself failed. Property turns that value into nullopt. Each call costs a round
// trip. Needs a live connection unless the argument is only passed on to Property.
std::uint32_t X11Windows::Atom(const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_,
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  if (reply == nullptr) return XCB_ATOM_NONE;
  return reply->atom;
}

// Returns the raw bytes of the value. A missing property gives nullopt, but one stored under a
// type other than the requested one gives an empty string, since the server then reports the real
// type and sends no data.
std::optional<std::string> X11Windows::Property(XWindowId window, std::uint32_t property,
                                                std::uint32_t type) {
  if (connection_ == nullptr || property == XCB_ATOM_NONE) return std::nullopt;
  // The limit counts 32-bit units, so at most 16384 * 4 = 65536 bytes are fetched and a longer
  // value is cut there.
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, property, type, 0, kMaxPropertyWords),
      nullptr));
  if (reply == nullptr || reply->type == XCB_ATOM_NONE) return std::nullopt;
  const int length = xcb_get_property_value_length(reply.get());
  const char* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return std::string(value, static_cast<std::size_t>(length));
}

XWindowId X11Windows::WindowAt(int x, int y) {
  if (connection_ == nullptr) return 0;
  Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (tree == nullptr) return 0;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  // The children come bottom to top; the topmost one that shows the point wins.
  for (int i = count - 1; i >= 0; --i) {
    // Unmapped windows have a geometry too, so without this check a hidden window could win the
    // point.
    if (!Viewable(children[i])) continue;
    std::optional<ScreenRect> rect = Extents(children[i]);
    if (rect && rect->Contains(x, y)) return children[i];
  }
  return 0;
}

std::vector<XWindowId> X11Windows::Descendants(XWindowId window) {
  std::vector<XWindowId> out;
  if (connection_ == nullptr) return out;
  // An explicit stack: window trees can be deep, and the list grows as far as they go.
  std::vector<XWindowId> pending{window};
  while (!pending.empty()) {
    const XWindowId current = pending.back();
    pending.pop_back();
    if (current != window) out.push_back(current);
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, current), nullptr));
    // A window that vanished after being listed stays in the result but adds no children.
    if (tree == nullptr) continue;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // Pushed in reverse so they pop in the server's order. If the window has children A and B, and
    // A has a child A1, the result is A, A1, B.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
      pending.push_back(children[i]);
    }
  }
  return out;
}

XWindowId X11Windows::ClientWindow(XWindowId window) {
  const std::uint32_t wmState = Atom("WM_STATE");
  // Only the presence of the property matters, so any type is accepted. The window itself is tried
  // first, which covers a client that has no frame around it.
  if (Property(window, wmState, XCB_GET_PROPERTY_TYPE_ANY)) return window;
  for (XWindowId child : Descendants(window)) {
    if (Property(child, wmState, XCB_GET_PROPERTY_TYPE_ANY)) return child;
  }
  return 0;
}

std::optional<std::u16string> X11Windows::Title(XWindowId window) {
  const std::uint32_t utf8 = Atom("UTF8_STRING");
  if (std::optional<std::string> name = Property(window, Atom("_NET_WM_NAME"), utf8)) {
    return Utf8ToWide(*name);
  }
  std::optional<std::string> name = Property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
  if (!name) return std::nullopt;
  // WM_NAME of type STRING is Latin-1; UTF8_STRING and anything else is taken as UTF-8.
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
      nullptr));
  if (reply != nullptr && reply->type == XCB_ATOM_STRING) {
    std::u16string out;
    // Latin-1 codes equal the first 256 Unicode code points, so byte 0xE9 becomes U+00E9. Reading
    // it as a signed char would give U+FFE9 instead.
    for (unsigned char c : *name) out += static_cast<char16_t>(c);
    return out;
  }
  return Utf8ToWide(*name);
}

bool X11Windows::SetTitle(XWindowId window, const std::u16string& title) {
  if (connection_ == nullptr) return false;
  const std::string utf8Title = WideToUtf8(title);
  const std::uint32_t utf8 = Atom("UTF8_STRING");
  const auto length = static_cast<std::uint32_t>(utf8Title.size());
  // Both changes are sent before either is waited for. WM_NAME is stored as UTF8_STRING as well,
  // which the fallback in Title decodes as UTF-8.
  xcb_void_cookie_t a =
      xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_NAME"),
                                  utf8, 8, length, utf8Title.data());
  xcb_void_cookie_t b =
      xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                                  utf8, 8, length, utf8Title.data());
  bool ok = true;
  for (xcb_void_cookie_t cookie : {a, b}) {
    // Waits for the server's verdict on one request; a returned error belongs to the caller. One
    // refusal is enough for false, even if the other property was changed.
    if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
      std::free(error);
      ok = false;
    }
  }
  xcb_flush(connection_);
  return ok;
}

std::uint32_t X11Windows::ProcessId(XWindowId window) {
  std::optional<std::string> pid = Property(window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
  // Also catches the empty string Property gives for a value of another type.
  if (!pid || pid->size() < 4) return 0;
  std::uint32_t value = 0;
  // XCB delivers 32-bit items in the client's byte order, so the bytes are copied as they are;
  // memcpy avoids relying on the alignment of the string's buffer.
  std::memcpy(&value, pid->data(), sizeof value);
  return value;
}

std::optional<ScreenRect> X11Windows::Extents(XWindowId window) {
  if (connection_ == nullptr) return std::nullopt;
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  if (geometry == nullptr) return std::nullopt;
  // The geometry's own x and y are relative to the parent, so the window's (0, 0) is translated to
  // the root instead. This origin lies inside the border, matching the width and height, which
  // exclude it.
  Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
  if (origin == nullptr) return std::nullopt;
  return ScreenRect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

bool X11Windows::Viewable(XWindowId window) {
  if (connection_ == nullptr) return false;
  Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window), nullptr));
  // Viewable means that the window and all its ancestors are mapped; a mapped child of an unmapped
  // parent does not count.
  return attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace lexmira
