// A small round control for a value from 0 to 1: a 270° track from the lower
// left to the lower right, the value as a coloured arc with a square marker,
// an optional thin second marker (automation) and the value as a whole
// percentage in the middle. Dragging up raises it; 200 points cover the range.
#pragma once

#include <optional>
#include <string>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

namespace rotary_dial {
inline constexpr float kStartAngle = 2.3561945f;  // 3π/4
inline constexpr float kSweep = 4.712389f;        // 3π/2
inline constexpr int kTrackSegments = 48;
inline constexpr float kDragPerPoint = -0.005f;

// The value arc's segment count (0: no arc) for `value`.
int arc_segments(float value);
// The value as a whole percentage, rounded half away from zero, saturated to
// 32 bits, NaN as 0.
std::string percent_text(float value);
}  // namespace rotary_dial

class RotaryDial {
 public:
  explicit RotaryDial(float& value) : value_(value) {}
  RotaryDial& size(float s) {
    size_ = s;
    return *this;
  }
  RotaryDial& stroke_width(float w) {
    stroke_ = w;
    return *this;
  }
  RotaryDial& show_value(bool on) {
    show_value_ = on;
    return *this;
  }
  RotaryDial& read_only(bool on = true) {
    read_only_ = on;
    return *this;
  }
  RotaryDial& second_marker(float v) {
    second_ = v;
    return *this;
  }

  Response ui(Region& region);

 private:
  float& value_;
  float size_ = 32.0f;
  float stroke_ = 3.0f;
  bool show_value_ = true;
  bool read_only_ = false;
  std::optional<float> second_;
};

}  // namespace quorvexia::app::ui
