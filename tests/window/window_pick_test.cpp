// SPDX-License-Identifier: GPL-3.0-or-later
// The window pick on a real desktop: a GTK window and a Qt window, each its own process, picked
// from the tray with real pointer clicks and their texts read back through the X server and the
// accessibility bus, as the user would see them.

#include "app/window_pick.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTreeWidget>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/floating_list_form.h"
#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/token_engine.h"
#include "integration/window/accessible_tree.h"
#include "integration/window/window_translation.h"
#include "integration/window/x11_windows.h"
#include "tests/window/x_session.h"

namespace lexmira {
namespace {

using testing::Child;

// Translates word by word from a small dictionary; words it does not know come back as they are.
class DictionaryEngine : public TokenEngine {
 public:
  void ResetContext() override {}
  void FeedContext(const std::u16string&) override {}
  std::u16string TranslateToken(const std::u16string& token, const std::string&) override {
    if (token.empty()) return u"";
    std::u16string key = token;
    for (char16_t& c : key) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
    }
    auto it = words_.find(key);
    return (it != words_.end() ? it->second : token) + u" ";
  }
  void ResetEngine() override {}

 private:
  std::map<std::u16string, std::u16string> words_{
      {u"notes", u"бележки"}, {u"file", u"файл"},  {u"open", u"отваряне"}, {u"name", u"име"},
      {u"save", u"запис"},    {u"house", u"къща"}, {u"boat", u"лодка"}};
};

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
    usleep(10000);
  }
  return done();
}

// One program's test window, started with its own texts, found on the screen and on the bus.
struct TestWindow {
  Child child;
  XWindowId client = 0;
  ScreenRect rect;
  AccessibleNode frame;
  std::u16string title;

  QPoint Centre() const { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }
};

class WindowPickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTokenEngine(&engine_);
    EngineReady = true;
    TargetLanguage = kBulgarian;
    tray_ = std::make_unique<QSystemTrayIcon>();
    ASSERT_TRUE(WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
        << "the tray did not come up";
  }
  void TearDown() override {
    pick_.reset();
    tray_.reset();
    for (TestWindow& w : windows_) testing::Stop(w.child);
    InstallTokenEngine(nullptr);
    EngineReady = false;
  }

  void MakePick() {
    pick_ = std::make_unique<WindowPick>(tray_.get());
    tray_->setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    tray_->show();
    ASSERT_TRUE(WaitUntil([this] {
      const QRect g = tray_->geometry();
      return g.isValid() && g.width() > 0 && g.x() > 0;
    })) << "the tray icon never showed";
  }

  // Starts a test window; args are the program and name=value texts.
  TestWindow& Start(std::vector<std::string> args, const std::u16string& title) {
    args.push_back("title=" + WideToUtf8(title));
    TestWindow& w = windows_.emplace_back();
    w.title = title;
    w.child = testing::Spawn(args, true);
    EXPECT_TRUE(testing::WaitForLine(w.child, "ready", 20000)) << args[0] << " did not start";
    const auto pid = static_cast<std::uint32_t>(w.child.pid);
    EXPECT_TRUE(WaitUntil([&] {
      for (XWindowId id : x_.Descendants(x_.Root())) {
        if (x_.ProcessId(id) == pid && x_.Viewable(id) && x_.Title(id) == title) {
          w.client = id;
          w.rect = x_.Extents(id).value_or(ScreenRect{});
          return true;
        }
      }
      return false;
    })) << "no window of "
        << args[0];
    EXPECT_TRUE(WaitUntil([&] {
      w.frame = desktop_.FindFrame(pid, title, w.rect);
      return w.frame && !desktop_.Texts(w.frame, false).empty();
    })) << args[0]
        << " shows nothing on the accessibility bus";
    return w;
  }
  TestWindow& StartGtk(const std::u16string& title) {
    return Start({"/usr/bin/python3", LEXMIRA_WINDOW_TEST_DIR "/gtk_window.py", "x=40", "y=60"},
                 title);
  }
  TestWindow& StartQt(const std::u16string& title) {
    return Start({LEXMIRA_QT_WINDOW, "x=40", "y=400"}, title);
  }

  // The gesture as the user makes it: a right click on the tray icon, a left click at the point.
  bool Gesture(QPoint release) {
    const QPoint tray = tray_->geometry().center();
    // Two right clicks on the icon closer than a double click would make the second one a
    // double click, which arms nothing: the user's pace, not a machine's.
    usleep(static_cast<useconds_t>(QApplication::doubleClickInterval() + 100) * 1000);
    finished_.reset();
    QObject::connect(pick_.get(), &WindowPick::PickFinished, pick_.get(),
                     [this](bool translated) { finished_ = translated; });
    if (!testing::Run({"xdotool", "mousemove", std::to_string(tray.x()), std::to_string(tray.y()),
                       "click", "3"})) {
      return false;
    }
    if (!WaitUntil([this] { return pick_->PickMode(); })) {
      ADD_FAILURE() << "the right click on the tray icon did not arm the pick";
      return false;
    }
    if (!testing::Run({"xdotool", "mousemove", std::to_string(release.x()),
                       std::to_string(release.y()), "click", "1"})) {
      return false;
    }
    if (!WaitUntil([this] { return finished_.has_value(); }, 30000)) {
      ADD_FAILURE() << "the left click did not complete the pick";
      return false;
    }
    return true;
  }

  std::optional<std::u16string> Content(const TestWindow& w, TextKind kind) {
    for (const AccessibleText& text : desktop_.Texts(w.frame, false)) {
      if (text.kind == kind) return desktop_.Content(text.node);
    }
    return std::nullopt;
  }

  std::map<std::u16string, std::u16string> Listed() {
    std::map<std::u16string, std::u16string> out;
    if (pick_->List() == nullptr || !pick_->List()->isVisible()) return out;
    QTreeWidget* rows = pick_->List()->Rows();
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
      out[rows->topLevelItem(i)->text(0).toStdU16String()] =
          rows->topLevelItem(i)->text(1).toStdU16String();
    }
    return out;
  }

  DictionaryEngine engine_;
  X11Windows x_;
  AccessibleDesktop desktop_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<WindowPick> pick_;
  std::list<TestWindow> windows_;  // stable: the tests hold references
  std::optional<bool> finished_;
};

// Windows made by the test on a connection of its own: a top-level window with a child that has
// two children of its own, and a sibling child, each named.
class OwnWindows {
 public:
  OwnWindows() : connection_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    top_ = Make(screen->root, "Top", 600, 80, 300, 200);
    const xcb_window_t a = Make(top_, "First", 10, 10, 100, 100);
    Make(a, "Inner one", 5, 5, 20, 20);
    Make(a, "Inner two", 30, 5, 20, 20);
    Make(top_, "Second", 150, 10, 100, 100);
    xcb_map_window(connection_, top_);
    xcb_flush(connection_);
  }
  ~OwnWindows() { xcb_disconnect(connection_); }
  XWindowId Top() const { return top_; }

 private:
  xcb_window_t Make(xcb_window_t parent, const std::string& name, int x, int y, int w, int h) {
    const xcb_window_t id = xcb_generate_id(connection_);
    // Override-redirect: the window manager leaves it where it is and undecorated.
    const std::uint32_t values[] = {1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, parent, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, static_cast<std::uint32_t>(name.size()), name.data());
    // The top-level window is mapped last, once it holds its children.
    if (top_ != 0) xcb_map_window(connection_, id);
    return id;
  }

  xcb_connection_t* connection_;
  xcb_window_t top_ = 0;
};

TEST_F(WindowPickTest, AWindowAndItsDescendantsAreTranslatedInOrderEachOnce) {
  OwnWindows own;
  ASSERT_TRUE(WaitUntil([&] { return x_.Viewable(own.Top()); }));
  std::vector<std::u16string> asked;
  WindowTranslation translation(x_, desktop_, [&](const std::u16string& text) {
    asked.push_back(text);
    return u"[" + text + u"]";
  });
  const FloatingList list = translation.TranslateWindowAt(700, 150);
  EXPECT_EQ(asked,
            (std::vector<std::u16string>{u"Top", u"First", u"Inner one", u"Inner two", u"Second"}));
  EXPECT_EQ(x_.Title(own.Top()), u"[Top]");
  EXPECT_TRUE(list.entries.empty());
  // Nothing under the point: nothing asked.
  asked.clear();
  WindowTranslation(x_, desktop_, [&](const std::u16string& text) {
    asked.push_back(text);
    return text;
  }).TranslateWindowAt(-50, -50);
  EXPECT_TRUE(asked.empty());
}

TEST_F(WindowPickTest, PickedWindowsComeBackTranslatedInPlaceAndInTheList) {
  TestWindow& gtk = StartGtk(u"Notes");
  TestWindow& qt = StartQt(u"Notes");
  MakePick();
  ASSERT_TRUE(x_.Connected() && desktop_.Available());

  struct Case {
    TestWindow* window;
    std::u16string entry, entryTranslated, document;
    std::map<std::u16string, std::u16string> listed;
  };
  const Case cases[] = {
      {&gtk,
       u"house",
       u"къща",
       u"boat\nhouse",
       {{u"Name", u"Име"}, {u"Save", u"Запис"}, {u"File", u"Файл"}, {u"Open", u"Отваряне"}}},
      {&qt,
       u"boat",
       u"лодка",
       u"house\nboat",
       {{u"Name", u"Име"},
        {u"Save", u"Запис"},
        {u"File", u"Файл"},
        {u"Open\tCtrl+O", u"Отваряне\tCtrl+O"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.entry));
    ASSERT_EQ(Content(*c.window, TextKind::kSingleLine), c.entry);
    ASSERT_TRUE(Gesture(c.window->Centre()));
    EXPECT_TRUE(*finished_);
    EXPECT_FALSE(pick_->PickMode());
    // In place: the title and the one-line field.
    EXPECT_EQ(x_.Title(c.window->client), u"Бележки");
    EXPECT_EQ(Content(*c.window, TextKind::kSingleLine), c.entryTranslated);
    // The document keeps its text; its translation is in the list, line for line.
    EXPECT_EQ(Content(*c.window, TextKind::kMultiLine), c.document);
    std::map<std::u16string, std::u16string> listed = Listed();
    ASSERT_TRUE(listed.count(c.document));
    EXPECT_NE(listed[c.document].find(u"лодка"), std::u16string::npos);
    EXPECT_NE(listed[c.document].find(u"къща"), std::u16string::npos);
    // What the toolkit shows read-only is in the list, the shortcut text as it was.
    for (const auto& [source, translation] : c.listed) {
      EXPECT_EQ(listed[source], translation) << WideToUtf8(source);
    }
    // The field was written back, so it is not listed; the list sits beside the window.
    EXPECT_FALSE(listed.count(c.entry));
    const QRect list = pick_->List()->frameGeometry();
    EXPECT_FALSE(list.intersects(
        QRect(c.window->rect.x, c.window->rect.y, c.window->rect.width, c.window->rect.height)));
  }
}

TEST_F(WindowPickTest, ReleaseNextToTheArmingPointTranslatesNothing) {
  TestWindow& gtk = StartGtk(u"Notes");
  MakePick();
  // By the gesture: released beside the tray icon.
  const QPoint tray = tray_->geometry().center();
  ASSERT_TRUE(Gesture(tray + QPoint(6, -6)));
  EXPECT_FALSE(*finished_);
  EXPECT_FALSE(pick_->PickMode());
  EXPECT_EQ(x_.Title(gtk.client), u"Notes");

  // A right click while armed arms again where it is: a release next to that point is no pick.
  const QPoint centre = gtk.Centre();
  const QPoint trayNow = tray_->geometry().center();
  usleep(static_cast<useconds_t>(QApplication::doubleClickInterval() + 100) * 1000);
  ASSERT_TRUE(testing::Run({"xdotool", "mousemove", std::to_string(trayNow.x()),
                            std::to_string(trayNow.y()), "click", "3"}));
  ASSERT_TRUE(WaitUntil([this] { return pick_->PickMode(); }));
  ASSERT_TRUE(testing::Run({"xdotool", "mousemove", std::to_string(centre.x()),
                            std::to_string(centre.y()), "click", "3"}));
  ASSERT_TRUE(WaitUntil([&] { return pick_->PickOrigin() == centre; }));
  ASSERT_TRUE(testing::Run({"xdotool", "mousemove", std::to_string(centre.x() + 5),
                            std::to_string(centre.y() + 5), "click", "1"}));
  ASSERT_TRUE(WaitUntil([this] { return !pick_->PickMode(); }));
  EXPECT_EQ(x_.Title(gtk.client), u"Notes");

  // At the edge of the slack on a window: 15 pixels on both axes is still next to it...
  pick_->Arm(centre);
  ASSERT_TRUE(WaitUntil([this] { return pick_->PickMode(); }));
  pick_->Complete(centre + QPoint(15, -15));
  EXPECT_FALSE(pick_->PickMode());
  EXPECT_EQ(x_.Title(gtk.client), u"Notes");
  EXPECT_EQ(Content(gtk, TextKind::kSingleLine), u"house");
  // ...and 16 on one of them picks the window.
  pick_->Arm(centre);
  ASSERT_TRUE(WaitUntil([this] { return pick_->PickMode(); }));
  pick_->Complete(centre + QPoint(0, 16));
  EXPECT_EQ(x_.Title(gtk.client), u"Бележки");
}

TEST_F(WindowPickTest, FailedTranslationsAreNeverWrittenBack) {
  TestWindow& gtk = StartGtk(u"Notes");
  MakePick();
  // An engine that fails on every token: the service answers with its error piece.
  struct Failing : TokenEngine {
    void ResetContext() override {}
    void FeedContext(const std::u16string&) override {}
    std::u16string TranslateToken(const std::u16string&, const std::string&) override {
      throw std::runtime_error("broken");
    }
    void ResetEngine() override {}
  } failing;
  InstallTokenEngine(&failing);
  ASSERT_TRUE(Gesture(gtk.Centre()));
  InstallTokenEngine(&engine_);
  EXPECT_EQ(x_.Title(gtk.client), u"Notes");
  EXPECT_EQ(Content(gtk, TextKind::kSingleLine), u"house");
  EXPECT_TRUE(Listed().empty());
}

TEST_F(WindowPickTest, WaylandOffersTheActiveWindowInTheTrayMenu) {
  TestWindow& gtk = StartGtk(u"Notes");
  setenv("XDG_SESSION_TYPE", "wayland", 1);
  MakePick();
  const std::u16string hint = PickTrayHint(false);
  unsetenv("XDG_SESSION_TYPE");
  ASSERT_NE(pick_->TrayMenu(), nullptr);
  EXPECT_NE(hint.find(u"Translate the active window"), std::u16string::npos);
  ASSERT_TRUE(testing::Run({"xdotool", "windowactivate", "--sync", std::to_string(gtk.client)}));
  ASSERT_TRUE(WaitUntil([&] { return desktop_.ActiveFrame(getpid()) == gtk.frame; }));

  finished_.reset();
  QObject::connect(pick_.get(), &WindowPick::PickFinished, pick_.get(),
                   [this](bool translated) { finished_ = translated; });
  emit pick_->TrayMenu()->aboutToShow();
  pick_->TrayMenu()->actions().front()->trigger();
  ASSERT_TRUE(finished_.value_or(false));
  // Without X the title cannot be written: it is listed with the read-only texts.
  EXPECT_EQ(Content(gtk, TextKind::kSingleLine), u"къща");
  std::map<std::u16string, std::u16string> listed = Listed();
  EXPECT_EQ(listed[u"Notes"], u"Бележки");
  EXPECT_EQ(listed[u"Save"], u"Запис");
  EXPECT_EQ(Content(gtk, TextKind::kMultiLine), u"boat\nhouse");
}

}  // namespace
}  // namespace lexmira

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  try {
    lexmira::testing::XSession session;
    int result = 0;
    {
      QApplication app(argc, argv);
      result = RUN_ALL_TESTS();
    }
    return result;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window pick tests: %s\n", e.what());
    return 1;
  }
}
