// The window's own event path, driven by real X input: a second client
// connection fakes keys, buttons and pointer motion with the XTest extension,
// the X server delivers them to the window, and the test reads what reached
// the input queue. Runs under xvfb-run (see the CMake file).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/ui/toolkit/host/window.hpp"
#include "app/ui/toolkit/paint/cursors.hpp"
#include "app/ui/toolkit/text/fonts.hpp"

// Last: Xlib defines macros that would collide with ordinary names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace quorvexia::app::ui::toolkit {
namespace {

constexpr const char* kAppId = "quorvexia-window-input-test";
// Loop turns allowed for faked input to come through; each turn polls the
// window's connection once, so this bounds frames, not time.
constexpr int kMaxFrames = 60;

std::string modifiers_text(Modifiers m) {
  std::string out;
  if (m.has_ctrl()) out += " ctrl";
  if (m.has_shift()) out += " shift";
  if (m.has_alt()) out += " alt";
  return out;
}

bool is_modifier(Key k) {
  return k == Key::LeftShift || k == Key::LeftControl || k == Key::RightShift || k == Key::RightControl ||
         k == Key::LeftAlt || k == Key::RightAlt || k == Key::LeftSuper || k == Key::RightSuper;
}

// The queue's events as lines; pointer motion and the modifier keys' own
// presses are left out (their order against the others is the X server's).
std::vector<std::string> describe(std::span<const InputEvent> events) {
  std::vector<std::string> out;
  for (const InputEvent& e : events) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) {
      if (is_modifier(k->key)) continue;
      out.push_back("key " + std::string(key_name(k->key)) + (k->pressed ? " down" : " up") +
                    modifiers_text(k->modifiers));
    } else if (const auto* t = std::get_if<TextEvent>(&e)) {
      out.push_back("text " + std::to_string(static_cast<std::uint32_t>(t->codepoint)));
    } else if (const auto* c = std::get_if<ClipboardEvent>(&e)) {
      out.push_back(c->kind == ClipboardKind::Copy ? "copy" : c->kind == ClipboardKind::Cut ? "cut" : "paste");
    } else if (const auto* w = std::get_if<WheelEvent>(&e)) {
      out.push_back("wheel " + std::to_string(static_cast<int>(w->delta.x)) + " " +
                    std::to_string(static_cast<int>(w->delta.y)));
    } else if (const auto* b = std::get_if<PointerButtonEvent>(&e)) {
      out.push_back("button " + std::to_string(static_cast<int>(b->button)) + (b->pressed ? " down" : " up") +
                    " at " + std::to_string(static_cast<int>(b->position.x)) + "," +
                    std::to_string(static_cast<int>(b->position.y)) + modifiers_text(b->modifiers));
    }
  }
  return out;
}

// The test's own connection to the X server, and the window found on it by
// its class.
struct XClient {
  Display* display = nullptr;
  ::Window window = 0;
  int root_x = 0, root_y = 0;

  XClient() : display(XOpenDisplay(nullptr)) {}
  ~XClient() {
    if (display) XCloseDisplay(display);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool find_window() {
    ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
    for (unsigned int i = 0; i < count && !window; ++i) {
      XClassHint hint{};
      if (!XGetClassHint(display, children[i], &hint)) continue;
      if (hint.res_class && std::string(hint.res_class) == kAppId) window = children[i];
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    XFree(children);
    ::Window child = 0;
    return window && XTranslateCoordinates(display, window, root, 0, 0, &root_x, &root_y, &child);
  }
  void move_to(int x, int y) { XTestFakeMotionEvent(display, -1, root_x + x, root_y + y, CurrentTime); }
  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, CurrentTime);
  }
  void tap(KeySym sym) {
    key(sym, true);
    key(sym, false);
  }
  void button(unsigned int b, bool down) { XTestFakeButtonEvent(display, b, down ? True : False, CurrentTime); }
  void click(unsigned int b) {
    button(b, true);
    button(b, false);
  }
};

struct OpenWindow {
  FontRegistry fonts;
  std::unique_ptr<WindowHost> host;
  std::string error;
  explicit OpenWindow(const WindowOptions& options) {
    if (!fonts.add_family("sans", {FontSource::file(FontRegistry::kDejaVuSans)})) return;
    fonts.want("sans", 14);
    auto opened = WindowHost::open(options, fonts);
    if (opened)
      host = std::move(*opened);
    else
      error = opened.error();
  }
  // Runs frames until `done` holds or the frame bound is spent; every frame
  // polls the window's events without waiting.
  bool run_until(const std::function<void(Ui&)>& frame, const std::function<bool()>& done) {
    for (int i = 0; i < kMaxFrames && host->is_open(); ++i) {
      if (done()) return true;
      host->ui().request_repaint();
      host->run_once(frame);
    }
    return done();
  }
};

WindowOptions test_options() {
  WindowOptions options;
  options.app_id = kAppId;
  options.width = 640;
  options.height = 400;
  options.min_width = 320;
  options.min_height = 240;
  options.swap_interval = 0;
  return options;
}

bool have_display() { return std::getenv("DISPLAY") != nullptr; }

TEST(UiWindow, RealInputArrivesInTheQueueInOrder) {
  if (!have_display()) GTEST_SKIP() << "needs a display; ctest runs it under xvfb-run";
  OpenWindow w(test_options());
  ASSERT_TRUE(w.host) << w.error;
  XClient x;
  ASSERT_NE(x.display, nullptr);
  ASSERT_TRUE(w.run_until([](Ui&) {}, [&] { return x.find_window(); }));
  // Keys go to the window that has the focus; without a window manager
  // nobody else gives it.
  x.move_to(100, 80);
  XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
  XSync(x.display, False);

  struct Case {
    const char* name;
    std::function<void(XClient&)> act;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a key with modifiers",
       [](XClient& c) {
         c.key(XK_Control_L, true);
         c.key(XK_Shift_L, true);
         c.tap(XK_Delete);
         c.key(XK_Shift_L, false);
         c.key(XK_Control_L, false);
       },
       {"key Delete down ctrl shift", "key Delete up ctrl shift"}},
      {"typed text, shifted and not",
       [](XClient& c) {
         c.tap(XK_q);
         c.key(XK_Shift_L, true);
         c.tap(XK_1);
         c.key(XK_Shift_L, false);
       },
       {"key Q down", "text 113", "key Q up", "key 1 down shift", "text 33", "key 1 up shift"}},
      {"the clipboard keys",
       [](XClient& c) {
         c.key(XK_Control_L, true);
         c.tap(XK_c);
         c.tap(XK_x);
         c.key(XK_Control_L, false);
       },
       {"key C down ctrl", "copy", "key C up ctrl", "key X down ctrl", "cut", "key X up ctrl"}},
      {"the wheel, up then down", [](XClient& c) {
         c.click(4);
         c.click(5);
       }, {"wheel 0 1", "wheel 0 -1"}},
      {"a click where the pointer is",
       [](XClient& c) {
         c.move_to(150, 90);
         c.click(1);
       },
       {"button 0 down at 150,90", "button 0 up at 150,90"}},
      {"a secondary click with ctrl held",
       [](XClient& c) {
         c.key(XK_Control_L, true);
         c.click(3);
         c.key(XK_Control_L, false);
       },
       {"button 1 down at 150,90 ctrl", "button 1 up at 150,90 ctrl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> seen;
    auto frame = [&](Ui& ui) {
      for (const std::string& line : describe(ui.input().events())) seen.push_back(line);
    };
    // One frame takes in whatever the last case left behind.
    w.host->ui().request_repaint();
    w.host->run_once(frame);
    seen.clear();
    c.act(x);
    XSync(x.display, False);
    w.run_until(frame, [&] { return seen.size() >= c.expected.size(); });
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(UiWindow, IconMinimumSizeAndCursorReachTheXServer) {
  if (!have_display()) GTEST_SKIP() << "needs a display; ctest runs it under xvfb-run";
  WindowOptions options = test_options();
  // Every pixel different, so a swapped channel or row shows.
  Image icon = Image::blank(16, 8);
  for (int y = 0; y < icon.height; ++y)
    for (int xx = 0; xx < icon.width; ++xx) {
      std::uint8_t* p = icon.pixel(xx, y);
      p[0] = static_cast<std::uint8_t>(xx * 16);
      p[1] = static_cast<std::uint8_t>(y * 32);
      p[2] = static_cast<std::uint8_t>(255 - xx * 8);
      p[3] = static_cast<std::uint8_t>(128 + y * 16);
    }
  options.icon = icon;
  OpenWindow w(options);
  ASSERT_TRUE(w.host) << w.error;
  XClient x;
  ASSERT_NE(x.display, nullptr);
  ASSERT_TRUE(w.run_until([](Ui&) {}, [&] { return x.find_window(); }));

  // The icon: width, height, then one ARGB value per pixel.
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(x.display, x.window, XInternAtom(x.display, "_NET_WM_ICON", False), 0, 1 << 16,
                               False, XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
  std::vector<unsigned long> cardinals;
  if (data) {
    // Xlib hands format-32 values over as longs, sign-extended from 32 bits.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) cardinals.push_back(values[i] & 0xffffffffUL);
    XFree(data);
  }
  std::vector<unsigned long> expected = {16, 8};
  for (int y = 0; y < icon.height; ++y)
    for (int xx = 0; xx < icon.width; ++xx) {
      const std::uint8_t* p = icon.pixel(xx, y);
      expected.push_back((static_cast<unsigned long>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2]);
    }
  EXPECT_EQ(cardinals, expected);

  // The minimum size is a hint the window manager enforces on every resize;
  // Xvfb runs none, so the hint itself is what can be read back.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(x.display, x.window, &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 320);
  EXPECT_EQ(hints.min_height, 240);

  // The shown pointer follows the frame's cursor: a drawn one, then back.
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(x.display, &event_base, &error_base))
    GTEST_SKIP() << "the X server cannot report the shown cursor (no XFIXES)";
  x.move_to(200, 100);
  XSync(x.display, False);
  const CursorImage grab = *cursor_image(CursorIcon::Grab);
  struct Shown {
    int width = 0, height = 0, hot_x = 0, hot_y = 0;
    bool operator==(const Shown&) const = default;
  };
  auto shown = [&] {
    Shown s;
    if (XFixesCursorImage* image = XFixesGetCursorImage(x.display)) {
      s = {image->width, image->height, image->xhot, image->yhot};
      XFree(image);
    }
    return s;
  };
  const Shown before = shown();
  const Shown drawn{grab.image.width, grab.image.height, grab.hot_x, grab.hot_y};
  ASSERT_NE(before, drawn) << "the default pointer looks like the drawn one; nothing to tell apart";
  CursorIcon wanted = CursorIcon::Grab;
  auto frame = [&](Ui& ui) { ui.set_cursor(wanted); };
  EXPECT_TRUE(w.run_until(frame, [&] { return shown() == drawn; }));
  wanted = CursorIcon::Default;
  EXPECT_TRUE(w.run_until(frame, [&] { return shown() == before; }));
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
