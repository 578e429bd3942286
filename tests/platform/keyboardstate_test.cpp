// The keyboard state read from the X server: Ctrl and a letter held while one of our
// windows has the focus, on a private Xvfb with keys pressed by xdotool.
#include "platform/keyboardstate.h"

#include <xcb/xcb.h>

#include <QThread>

#include <cstdlib>

#include "support/xvfb.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

TEST(KeyboardState, WithoutADisplayNoKeyIsHeld) {
  TSKeyboardState keyboard("/nonexistent/socket:0");
  EXPECT_FALSE(keyboard.IsAvailable());
  EXPECT_FALSE(keyboard.IsCtrlKeyHeld('c', 1));
}

// A top-level window of its own on the display, given the input focus.
class TSFocusedWindow {
 public:
  explicit TSFocusedWindow(const QByteArray& ADisplay) : FConnection(xcb_connect(ADisplay.constData(), nullptr)) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    Root = screen->root;
    Window = xcb_generate_id(FConnection);
    xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, Window, Root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(FConnection, Window);
    xcb_flush(FConnection);
  }
  ~TSFocusedWindow() { xcb_disconnect(FConnection); }
  // Moves the focus and waits until the server reports it.
  bool Focus(xcb_window_t AWindow) {
    for (int i = 0; i < 200; ++i) {
      xcb_set_input_focus(FConnection, XCB_INPUT_FOCUS_POINTER_ROOT, AWindow, XCB_CURRENT_TIME);
      xcb_get_input_focus_reply_t* reply =
          xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr);
      const bool focused = reply && reply->focus == AWindow;
      std::free(reply);
      if (focused) return true;
      QThread::msleep(10);
    }
    return false;
  }
  xcb_window_t Root = 0;
  xcb_window_t Window = 0;

 private:
  xcb_connection_t* FConnection;
};

TEST(KeyboardState, CtrlAndTheLetterWhileOurWindowHasTheFocus) {
  TSXvfb xvfb;
  if (!xvfb.Missing.isEmpty()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << xvfb.Missing.toStdString();
    GTEST_SKIP() << xvfb.Missing.toStdString();
  }
  const QByteArray display = xvfb.Display.toLatin1();
  TSKeyboardState keyboard(display);
  ASSERT_TRUE(keyboard.IsAvailable());
  TSFocusedWindow window(display);
  ASSERT_TRUE(window.Focus(window.Window));

  struct TSCase {
    const char* Keys;
    char Letter;
    bool OurFocus;
    bool Held;
  };
  const TSCase cases[] = {
      {"ctrl+c", 'c', true, true},       {"Control_R+c", 'c', true, true}, {"ctrl+shift+c", 'c', true, true},
      {"c", 'c', true, false},           {"ctrl", 'c', true, false},       {"ctrl+v", 'c', true, false},
      {"ctrl+v", 'v', true, true},       {"ctrl+c", 'c', false, false},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(std::string(c.Keys) + (c.OurFocus ? " in our window" : " elsewhere"));
    ASSERT_TRUE(window.Focus(c.OurFocus ? window.Window : window.Root));
    ASSERT_TRUE(xvfb.XDoTool({u"keydown"_s, QString::fromLatin1(c.Keys)}));
    // The keys reached the server before xdotool ended; a few polls cover a slow server.
    bool held = keyboard.IsCtrlKeyHeld(c.Letter, window.Window);
    for (int i = 0; i < 50 && held != c.Held; ++i) {
      QThread::msleep(10);
      held = keyboard.IsCtrlKeyHeld(c.Letter, window.Window);
    }
    EXPECT_EQ(held, c.Held);
    ASSERT_TRUE(xvfb.XDoTool({u"keyup"_s, QString::fromLatin1(c.Keys)}));
    EXPECT_FALSE(keyboard.IsCtrlKeyHeld(c.Letter, window.Window));
  }
  // No window of ours in front.
  ASSERT_TRUE(xvfb.XDoTool({u"keydown"_s, u"ctrl+c"_s}));
  EXPECT_FALSE(keyboard.IsCtrlKeyHeld('c', 0));
  ASSERT_TRUE(xvfb.XDoTool({u"keyup"_s, u"ctrl+c"_s}));
}

// Esc alone, held in our window; neither another key nor Esc in front of another window.
TEST(KeyboardState, EscapeWhileOurWindowHasTheFocus) {
  TSXvfb xvfb;
  if (!xvfb.Missing.isEmpty()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << xvfb.Missing.toStdString();
    GTEST_SKIP() << xvfb.Missing.toStdString();
  }
  const QByteArray display = xvfb.Display.toLatin1();
  TSKeyboardState keyboard(display);
  ASSERT_TRUE(keyboard.IsAvailable());
  TSFocusedWindow window(display);
  struct TSCase {
    const char* Keys;
    bool OurFocus;
    bool Held;
  };
  const TSCase cases[] = {{"Escape", true, true}, {"ctrl+Escape", true, true}, {"Tab", true, false},
                          {"Escape", false, false}};
  for (const TSCase& c : cases) {
    SCOPED_TRACE(std::string(c.Keys) + (c.OurFocus ? " in our window" : " elsewhere"));
    ASSERT_TRUE(window.Focus(c.OurFocus ? window.Window : window.Root));
    ASSERT_TRUE(xvfb.XDoTool({u"keydown"_s, QString::fromLatin1(c.Keys)}));
    bool held = keyboard.IsEscapeKeyHeld(window.Window);
    for (int i = 0; i < 50 && held != c.Held; ++i) {
      QThread::msleep(10);
      held = keyboard.IsEscapeKeyHeld(window.Window);
    }
    EXPECT_EQ(held, c.Held);
    ASSERT_TRUE(xvfb.XDoTool({u"keyup"_s, QString::fromLatin1(c.Keys)}));
    EXPECT_FALSE(keyboard.IsEscapeKeyHeld(window.Window));
  }
}

}  // namespace
