// The slider: a thin track with a round handle that grows when hovered and
// lengthens while dragged, optionally filled from an origin to the handle,
// horizontal or vertical, linear, on a power curve (symmetric about zero for
// ranges across it), snapped to a step, or cyclic. A press near the handle
// grabs it where it was pressed; a press farther away waits for a drag or a
// click and then jumps the handle to the pointer. A secondary click restores
// the reset value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

namespace slider_track {

inline constexpr float kTrackInset = 5.0f;
inline constexpr float kGrabDistance = 8.0f;
inline constexpr float kStandardWidth = 100.0f;
inline constexpr float kCrossSize = 18.0f;

// The value at `position` along a track from `start` over `length`.
double value_from_track_position(float position, float start, float length, double minimum, double maximum,
                                 std::optional<double> exponent, std::optional<double> step, bool inverted,
                                 bool wrap);
// The handle's fraction along the track for `value` (not clamped on linear
// mappings); vertical sliders count from the top.
float fraction_from_value(double value, double minimum, double maximum, std::optional<double> exponent,
                          bool inverted);

Id drag_flag_slot(Id slider);
Id grab_offset_slot(Id slider);

}  // namespace slider_track

// Built for one frame and consumed by `show`; defined for f32 and u64.
template <class T>
class SliderTrack {
 public:
  SliderTrack(T& value, T minimum, T maximum) : value_(value), minimum_(minimum), maximum_(maximum) {}

  SliderTrack& fill_from(double origin) {
    fill_from_ = origin;
    return *this;
  }
  SliderTrack& power(double exponent) {
    exponent_ = exponent;
    return *this;
  }
  SliderTrack& step(double s) {
    step_ = s;
    return *this;
  }
  SliderTrack& reset_to(T v) {
    reset_ = v;
    return *this;
  }
  SliderTrack& fill_color(Color32 c) {
    fill_color_ = c;
    return *this;
  }
  SliderTrack& width(float w) {
    width_ = w;
    return *this;
  }
  SliderTrack& help(std::string_view text) {
    help_ = text;
    return *this;
  }
  SliderTrack& vertical() {
    vertical_ = true;
    return *this;
  }
  SliderTrack& wrap() {
    wrap_ = true;
    return *this;
  }
  SliderTrack& id(Id id) {
    id_ = id;
    return *this;
  }

  Response show(Region& region);

 private:
  T& value_;
  T minimum_;
  T maximum_;
  std::optional<double> fill_from_;
  std::optional<double> exponent_;
  std::optional<double> step_;
  std::optional<T> reset_;
  std::optional<Color32> fill_color_;
  std::optional<float> width_;
  std::optional<std::string_view> help_;
  bool vertical_ = false;
  bool wrap_ = false;
  std::optional<Id> id_;
};

extern template class SliderTrack<float>;
extern template class SliderTrack<std::uint64_t>;

}  // namespace quorvexia::app::ui
