// A row of mutually exclusive segments on a dark track; the selected one
// sits on a raised pill that slides and stretches to a newly chosen segment
// over a tenth of a second. The view builds the control every frame with
// its current value and maps `selected` back to its value when `changed`.
//
// A selection beyond the segments shows no pill (the value matches none of
// them); a click then selects the clicked segment.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "app/ui/components/rect_list.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/icon_font/icon.hpp"

namespace quorvexia::app::ui {

namespace segmented {
inline constexpr float kTrackHeight = 24.0f;
inline constexpr float kPadding = 2.0f;
inline constexpr float kSegmentHeight = 20.0f;
inline constexpr float kGap = 2.0f;
inline constexpr float kContentMargin = 7.0f;
inline constexpr float kTrackRadius = 6.0f;
inline constexpr float kPillRadius = 4.0f;
inline constexpr float kTextSize = 11.0f;
inline constexpr float kIconSize = 14.0f;
}  // namespace segmented

struct Segment {
  // Shown instead of the label, which becomes its hover help.
  std::optional<icon_font::Icon> icon;
  std::string_view label;
};

struct SegmentedResponse {
  RectList segment_rects;
  // After this frame's click; 0 when nothing is selected.
  std::size_t selected = 0;
  Rect rect;
  bool changed = false;
};

class SegmentedControl {
 public:
  SegmentedControl(Id id, std::span<const Segment> segments, std::size_t selected)
      : id_(id), segments_(segments), selected_(selected) {}
  static SegmentedControl with_optional(Id id, std::span<const Segment> segments,
                                        std::optional<std::size_t> selected) {
    SegmentedControl c(id, segments, 0);
    c.selected_ = selected;
    return c;
  }

  SegmentedResponse show(Region& region) &&;

 private:
  Id id_;
  std::span<const Segment> segments_;
  std::optional<std::size_t> selected_;
};

}  // namespace quorvexia::app::ui
