// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/window/accessible_tree.h"

#include <atspi/atspi.h>

#include <cstdlib>
#include <limits>
#include <set>

#include "base/encoding.h"

namespace lexmira {

namespace {

AtspiAccessible* Object(const AccessibleNode& node) {
  return static_cast<AtspiAccessible*>(node.Get());
}

// Runs a call that reports errors through a GError and forgets the error: the other program's
// failures are not ours to show.
class Swallowed {
 public:
  ~Swallowed() {
    if (error_ != nullptr) g_error_free(error_);
  }
  GError** operator&() { return &error_; }
  bool Failed() const { return error_ != nullptr; }

 private:
  GError* error_ = nullptr;
};

std::optional<std::u16string> TakeString(gchar* text, bool failed) {
  if (text == nullptr) return std::nullopt;
  std::u16string out = Utf8ToWide(text);
  g_free(text);
  if (failed) return std::nullopt;
  return out;
}

bool HasState(AtspiAccessible* object, AtspiStateType state) {
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  if (states == nullptr) return false;
  const bool has = atspi_state_set_contains(states, state);
  g_object_unref(states);
  return has;
}

bool IsTopLevelRole(AtspiRole role) {
  return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_WINDOW ||
         role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

bool IsCaptionRole(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
    case ATSPI_ROLE_HEADING:
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_PUSH_BUTTON_MENU:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_PAGE_TAB:
    case ATSPI_ROLE_LINK:
    case ATSPI_ROLE_COLUMN_HEADER:
    case ATSPI_ROLE_ROW_HEADER:
    case ATSPI_ROLE_TABLE_COLUMN_HEADER:
    case ATSPI_ROLE_TABLE_ROW_HEADER:
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TREE_ITEM:
    case ATSPI_ROLE_TABLE_CELL:
    case ATSPI_ROLE_TOOL_TIP:
      return true;
    default:
      return false;
  }
}

bool IsContentRole(AtspiRole role) {
  return role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_PARAGRAPH ||
         role == ATSPI_ROLE_DOCUMENT_TEXT;
}

std::optional<std::u16string> TextContent(AtspiAccessible* object) {
  AtspiText* text = atspi_accessible_get_text_iface(object);
  if (text == nullptr) return std::nullopt;
  Swallowed countError;
  const gint count = atspi_text_get_character_count(text, &countError);
  std::optional<std::u16string> out;
  if (!countError.Failed() && count >= 0) {
    Swallowed error;
    gchar* content = atspi_text_get_text(text, 0, count, &error);
    out = TakeString(content, error.Failed());
  }
  g_object_unref(text);
  return out;
}

}  // namespace

AccessibleNode::AccessibleNode(void* object)
    : object_(object, [](void* p) {
        if (p != nullptr) g_object_unref(p);
      }) {
  if (object == nullptr) object_.reset();
}

AccessibleDesktop::AccessibleDesktop() {
  // atspi_init answers 1 when it was initialised already, which is as good.
  const int status = atspi_init();
  // Without a bus to speak on, every later call would only fail: the frames are left alone.
  available_ = (status == 0 || status == 1) && atspi_get_a11y_bus() != nullptr;
}

AccessibleDesktop::~AccessibleDesktop() = default;

std::optional<std::u16string> AccessibleDesktop::Name(const AccessibleNode& node) {
  if (!node) return std::nullopt;
  Swallowed error;
  gchar* name = atspi_accessible_get_name(Object(node), &error);
  return TakeString(name, error.Failed());
}

std::optional<ScreenRect> AccessibleDesktop::Extents(const AccessibleNode& node) {
  if (!node) return std::nullopt;
  AtspiComponent* component = atspi_accessible_get_component_iface(Object(node));
  if (component == nullptr) return std::nullopt;
  Swallowed error;
  AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
  g_object_unref(component);
  if (rect == nullptr) return std::nullopt;
  ScreenRect out{rect->x, rect->y, rect->width, rect->height};
  g_free(rect);
  if (error.Failed()) return std::nullopt;
  return out;
}

AccessibleNode AccessibleDesktop::FindFrame(std::uint32_t pid, const std::u16string& title,
                                            const ScreenRect& rect) {
  if (!available_ || pid == 0) return {};
  AccessibleNode desktop(atspi_get_desktop(0));
  if (!desktop) return {};
  AccessibleNode best;
  long bestScore = std::numeric_limits<long>::max();
  Swallowed countError;
  const gint apps = atspi_accessible_get_child_count(Object(desktop), &countError);
  for (gint a = 0; a < apps; ++a) {
    Swallowed error;
    AccessibleNode app(atspi_accessible_get_child_at_index(Object(desktop), a, &error));
    if (!app) continue;
    Swallowed pidError;
    if (atspi_accessible_get_process_id(Object(app), &pidError) != pid || pidError.Failed())
      continue;
    Swallowed framesError;
    const gint frames = atspi_accessible_get_child_count(Object(app), &framesError);
    for (gint f = 0; f < frames; ++f) {
      Swallowed frameError;
      AccessibleNode frame(atspi_accessible_get_child_at_index(Object(app), f, &frameError));
      if (!frame) continue;
      Swallowed roleError;
      if (!IsTopLevelRole(atspi_accessible_get_role(Object(frame), &roleError))) continue;
      // A matching title outweighs any distance on the screen; among equals the nearest wins.
      std::optional<ScreenRect> extents = Extents(frame);
      long score = Name(frame) == title ? 0 : 1'000'000;
      if (extents) {
        score += std::labs(extents->x - rect.x) + std::labs(extents->y - rect.y) +
                 std::labs(extents->width - rect.width) + std::labs(extents->height - rect.height);
      } else {
        score += 100'000;
      }
      if (score < bestScore) {
        bestScore = score;
        best = frame;
      }
    }
  }
  return best;
}

AccessibleNode AccessibleDesktop::ActiveFrame(std::uint32_t excludedPid) {
  if (!available_) return {};
  AccessibleNode desktop(atspi_get_desktop(0));
  if (!desktop) return {};
  Swallowed countError;
  const gint apps = atspi_accessible_get_child_count(Object(desktop), &countError);
  for (gint a = 0; a < apps; ++a) {
    Swallowed error;
    AccessibleNode app(atspi_accessible_get_child_at_index(Object(desktop), a, &error));
    if (!app) continue;
    Swallowed pidError;
    if (atspi_accessible_get_process_id(Object(app), &pidError) == excludedPid) continue;
    Swallowed framesError;
    const gint frames = atspi_accessible_get_child_count(Object(app), &framesError);
    for (gint f = 0; f < frames; ++f) {
      Swallowed frameError;
      AccessibleNode frame(atspi_accessible_get_child_at_index(Object(app), f, &frameError));
      if (frame && HasState(Object(frame), ATSPI_STATE_ACTIVE)) return frame;
    }
  }
  return {};
}

std::vector<AccessibleText> AccessibleDesktop::Texts(const AccessibleNode& frame,
                                                     bool withFrameName) {
  std::vector<AccessibleText> out;
  if (!available_ || !frame) return out;
  std::set<void*> seen;
  // Depth first, in the program's own order; an explicit stack because trees can be deep.
  std::vector<AccessibleNode> pending{frame};
  while (!pending.empty()) {
    AccessibleNode node = pending.back();
    pending.pop_back();
    if (!seen.insert(node.Get()).second) continue;
    AtspiAccessible* object = Object(node);
    if (HasState(object, ATSPI_STATE_DEFUNCT)) continue;
    Swallowed roleError;
    const AtspiRole role = atspi_accessible_get_role(object, &roleError);
    if (roleError.Failed() || role == ATSPI_ROLE_PASSWORD_TEXT) continue;
    if (role == ATSPI_ROLE_TERMINAL) continue;  // a live console, not a control's text

    if (IsContentRole(role)) {
      if (std::optional<std::u16string> content = TextContent(object)) {
        AccessibleText text{node, TextKind::kSingleLine, *content, false};
        if (HasState(object, ATSPI_STATE_MULTI_LINE) || role == ATSPI_ROLE_DOCUMENT_TEXT ||
            role == ATSPI_ROLE_PARAGRAPH) {
          text.kind = TextKind::kMultiLine;
        } else if (HasState(object, ATSPI_STATE_EDITABLE)) {
          AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(object);
          text.writable = editable != nullptr;
          if (editable != nullptr) g_object_unref(editable);
        }
        if (!text.text.empty()) out.push_back(std::move(text));
      }
    } else if (IsCaptionRole(role) || (withFrameName && node == frame)) {
      std::optional<std::u16string> name = Name(node);
      if (!name || name->empty()) name = TextContent(object);
      if (name && !name->empty()) out.push_back({node, TextKind::kCaption, *name, false});
    }

    Swallowed countError;
    const gint children = atspi_accessible_get_child_count(object, &countError);
    for (gint i = children - 1; i >= 0; --i) {
      Swallowed childError;
      AccessibleNode child(atspi_accessible_get_child_at_index(object, i, &childError));
      if (child) pending.push_back(std::move(child));
    }
  }
  return out;
}

bool AccessibleDesktop::Write(const AccessibleNode& node, const std::u16string& text) {
  if (!node) return false;
  AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(Object(node));
  if (editable == nullptr) return false;
  Swallowed error;
  const gboolean done =
      atspi_editable_text_set_text_contents(editable, WideToUtf8(text).c_str(), &error);
  g_object_unref(editable);
  if (!done || error.Failed()) return false;
  // Some programs accept the call and keep their text; only what reads back counts as written.
  return Content(node) == text;
}

std::optional<std::u16string> AccessibleDesktop::Content(const AccessibleNode& node) {
  if (!node) return std::nullopt;
  return TextContent(Object(node));
}

}  // namespace lexmira
