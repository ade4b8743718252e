// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/window/window_translation.h"

#include <unistd.h>

#include "engine/service.h"

namespace lexmira {

// Translates the texts of another program's window, writing them back where possible and
// collecting the rest in a FloatingList. TranslateWindowAt walks the X windows under a point and
// hands each to TranslateOneWindow, which does the title and then looks up the matching accessible
// frame. TranslateFrame starts from a frame directly. Both routes end in TranslateFrameTexts.
// framesDone_ lives as long as the object and is consulted only on the X route.
WindowTranslation::WindowTranslation(X11Windows& windows, AccessibleDesktop& desktop,
                                     TextTranslator translate)
    : windows_(windows), desktop_(desktop), translate_(std::move(translate)) {
  if (!translate_) translate_ = [](const std::u16string& text) { return TranslateText(text); };
}

FloatingList WindowTranslation::TranslateWindowAt(int x, int y) {
  FloatingList list;
  try {
    const XWindowId top = windows_.WindowAt(x, y);
    if (top == 0) return list;
    const XWindowId client = windows_.ClientWindow(top);
    // The application's own window is preferred over the window manager's frame around it. Without
    // a rectangle the anchor stays all zeros.
    if (std::optional<ScreenRect> rect = windows_.Extents(client != 0 ? client : top)) {
      list.anchor = *rect;
    }
    std::vector<XWindowId> all{top};
    for (XWindowId w : windows_.Descendants(top)) all.push_back(w);
    std::set<XWindowId> done;
    const auto self = static_cast<std::uint32_t>(getpid());
    for (XWindowId w : all) {
      // The tree is read with one request per window, so a window moved to another parent
      // meanwhile can turn up twice.
      if (!done.insert(w).second) continue;
      // A window that names no process reports 0 and is therefore still translated.
      if (windows_.ProcessId(w) == self) continue;
      try {
        TranslateOneWindow(w, list);
      } catch (...) {
        // One window failing leaves the others to go on.
      }
    }
  } catch (...) {
  }
  return list;
}

void WindowTranslation::TranslateOneWindow(XWindowId window, FloatingList& list) {
  const std::optional<std::u16string> title = windows_.Title(window);
  if (title) {
    if (std::optional<std::u16string> translated = TranslateControlText(*title, translate_)) {
      if (!windows_.SetTitle(window, *translated)) list.entries.push_back({*title, *translated});
    }
  }
  const std::uint32_t pid = windows_.ProcessId(window);
  if (pid == 0 || !desktop_.Available()) return;
  const std::optional<ScreenRect> rect = windows_.Extents(window);
  // The frame is looked up by the title as it was, before the translation replaced it.
  AccessibleNode frame = desktop_.FindFrame(pid, title.value_or(u""), rect.value_or(ScreenRect{}));
  // Several X windows of one process can lead to the same frame; only the first visit translates
  // its texts.
  if (!frame || !framesDone_.insert(frame.Get()).second) return;
  // The frame's name is left out, as the title was already handled through X.
  TranslateFrameTexts(frame, false, list);
}

FloatingList WindowTranslation::TranslateFrame(const AccessibleNode& frame) {
  FloatingList list;
  if (!frame) return list;
  try {
    if (std::optional<ScreenRect> rect = desktop_.Extents(frame)) list.anchor = *rect;
    TranslateFrameTexts(frame, true, list);
  } catch (...) {
  }
  return list;
}

void WindowTranslation::TranslateFrameTexts(const AccessibleNode& frame, bool withFrameName,
                                            FloatingList& list) {
  for (const AccessibleText& text : desktop_.Texts(frame, withFrameName)) {
    try {
      std::optional<std::u16string> translated;
      if (text.kind == TextKind::kCaption) {
        translated = TranslateControlText(text.text, translate_);
      } else {
        // A field's content is the user's own text: an "&" or a TAB in it is kept as typed.
        translated = TranslateContentText(text.text, translate_);
      }
      if (!translated) continue;
      // Write is tried only on writable single-line fields; if it returns false, the text falls
      // through to the list like captions and multi-line texts.
      if (text.writable && text.kind == TextKind::kSingleLine &&
          desktop_.Write(text.node, *translated)) {
        continue;
      }
      list.entries.push_back({text.text, *translated});
    } catch (...) {
    }
  }
}

}  // namespace lexmira
