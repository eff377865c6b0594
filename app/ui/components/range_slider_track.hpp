// The range slider: two handles on one track selecting a sub-range, the band
// between them filled and, when enabled, draggable as a whole. Handles never
// cross; coincident handles are taken by the low one. A secondary click
// restores the reset range.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

namespace range_slider_track {
Id low_flag_slot(Id slider);
Id high_flag_slot(Id slider);
Id band_flag_slot(Id slider);
}  // namespace range_slider_track

// Built for one frame and consumed by `show`; defined for f32 and i64.
template <class T>
class RangeSliderTrack {
 public:
  RangeSliderTrack(T& low, T& high, T minimum, T maximum, float width, Color32 fill)
      : low_(low), high_(high), minimum_(minimum), maximum_(maximum), width_(width), fill_(fill) {}

  RangeSliderTrack& step(double s) {
    step_ = s;
    return *this;
  }
  RangeSliderTrack& track_color(Color32 c) {
    track_color_ = c;
    return *this;
  }
  RangeSliderTrack& band_drag(bool on = true) {
    band_drag_ = on;
    return *this;
  }
  RangeSliderTrack& reset_range(T low, T high) {
    reset_ = std::pair{low, high};
    return *this;
  }
  RangeSliderTrack& id(Id id) {
    id_ = id;
    return *this;
  }

  Response show(Region& region);

 private:
  T& low_;
  T& high_;
  T minimum_;
  T maximum_;
  float width_;
  Color32 fill_;
  std::optional<double> step_;
  std::optional<Color32> track_color_;
  bool band_drag_ = false;
  std::optional<std::pair<T, T>> reset_;
  std::optional<Id> id_;
};

extern template class RangeSliderTrack<float>;
extern template class RangeSliderTrack<std::int64_t>;

}  // namespace quorvexia::app::ui
