// What the window reports, in the order it happened: the events of one frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/core/image.hpp"
#include "app/ui/toolkit/input/keys.hpp"

namespace quorvexia::app::ui::toolkit {

struct KeyEvent {
  Key key = Key::Unknown;
  bool pressed = true;  // false: released
  bool repeat = false;  // a held key's repetition
  Modifiers modifiers;
};
// One character typed (after the keyboard layout and compose keys).
struct TextEvent {
  char32_t codepoint = 0;
};
struct PointerMoved {
  Vec2 position;
};
struct PointerLeft {};
struct PointerButtonEvent {
  PointerButton button = PointerButton::Primary;
  bool pressed = true;
  Vec2 position;
  Modifiers modifiers;
};
// Scroll amounts in lines (a wheel notch is 1).
struct WheelEvent {
  Vec2 delta;
};
struct FilesDropped {
  std::vector<std::string> paths;
};
// The window's copy, cut and paste requests; a paste carries the
// clipboard's text. An editor that acts on one takes it out of the queue.
enum class ClipboardKind : std::uint8_t { Copy, Cut, Paste };
struct ClipboardEvent {
  ClipboardKind kind = ClipboardKind::Copy;
  std::string text;
};
// The window's close button or the desktop asked the window to close; the
// app may cancel it with the viewport command in the same frame.
struct CloseRequested {};
// The answer to a screenshot command, one frame later.
struct ScreenshotEvent {
  std::shared_ptr<const Image> image;
};

using InputEvent = std::variant<KeyEvent, TextEvent, PointerMoved, PointerLeft, PointerButtonEvent,
                                WheelEvent, FilesDropped, CloseRequested, ScreenshotEvent, ClipboardEvent>;

}  // namespace quorvexia::app::ui::toolkit
