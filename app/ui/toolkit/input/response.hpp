// What a widget's rectangle did with the pointer this frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/ui/toolkit/core/clock.hpp"
#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/input/keys.hpp"

namespace quorvexia::app::ui::toolkit {

// What a widget listens to.
struct Sense {
  static constexpr std::uint8_t kClick = 1, kDrag = 2, kFocus = 4;
  std::uint8_t bits = 0;

  static constexpr Sense hover() { return {}; }
  static constexpr Sense click() { return {kClick}; }
  static constexpr Sense drag() { return {kDrag}; }
  static constexpr Sense click_and_drag() { return {kClick | kDrag}; }
  constexpr Sense focusable() const { return {static_cast<std::uint8_t>(bits | kFocus)}; }
  constexpr bool clicks() const { return bits & kClick; }
  constexpr bool drags() const { return bits & kDrag; }
  constexpr bool focuses() const { return bits & kFocus; }
};

struct Response {
  Id id;
  Rect rect;
  // The pointer is over the rectangle, nothing above it covers the point,
  // and no other widget holds the pointer.
  bool hovered = false;
  // The pointer was pressed on this widget and is held (or released this frame).
  bool pressed = false;
  // Pressed and released on the widget without a drag, per button.
  std::array<bool, kPointerButtons> clicked{};
  bool double_clicked = false;
  bool triple_clicked = false;
  bool drag_started = false;
  bool dragged = false;  // a drag is under way (also on its first and last frame)
  bool drag_stopped = false;
  Vec2 drag_delta;  // pointer movement since the last frame of the drag
  // Where and when the current press began; the same on every frame of one
  // press, so a gesture can be told from the next one.
  std::optional<Vec2> press_origin;
  std::optional<TimePoint> press_time;
  bool has_focus = false;
  // The widget changed its value this frame (set by the widget).
  bool changed = false;
  // The widget takes input; a disabled widget senses hover only (set by the widget).
  bool enabled = true;

  bool clicked_primary() const { return clicked[0]; }
  bool clicked_secondary() const { return clicked[1]; }
  void mark_changed() { changed = true; }
};

}  // namespace quorvexia::app::ui::toolkit
