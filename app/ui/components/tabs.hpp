// A horizontal strip of tabs, each an icon and a label; one is selected.
// The view passes its current tab every frame and reads back the tab after
// this frame's clicks. No state is kept between frames.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "app/ui/components/rect_list.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/icon_font/icon.hpp"

namespace quorvexia::app::ui {

namespace tabs {
inline constexpr float kHeight = 24.0f;
// 10 padding, a 14-point icon square, a 4-point gap, the label, 10 padding.
inline constexpr float kChrome = 38.0f;
inline constexpr float kGap = 4.0f;
inline constexpr float kRadius = 6.0f;
inline constexpr float kTextSize = 12.0f;
inline constexpr float kIconSize = 14.0f;

// Where a strip of tabs with these label widths starts and how wide it is.
struct Strip {
  float lead = 0.0f;
  float total = 0.0f;
};
Strip strip(std::span<const float> label_widths, float available, bool centered);
}  // namespace tabs

struct Tab {
  std::string_view label;
  icon_font::Icon icon;
};

struct TabsResponse {
  RectList tab_rects;
  std::size_t selected = 0;
  // `selected` differs from the (clamped) tab passed in.
  bool changed = false;
};

struct Tabs {
  std::span<const Tab> tabs;
  std::size_t selected = 0;
  bool centered = false;

  TabsResponse show(Region& region) &&;
};

}  // namespace quorvexia::app::ui
