// Scroll areas with one look everywhere: handles in the palette's scroll-bar
// colour, while the content inside keeps the colours it has outside.
//
//   themed_scroll_vertical(ui, kList, rect, kCardMargin, [&](Lay& lay) { ... });
#pragma once

#include <functional>
#include <optional>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/core/id.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
class Lay;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui::theme {

// Space between a scroll area's edge and its content.
struct InnerMargin {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
  static constexpr InnerMargin symmetric(float x, float y) { return {x, x, y, y}; }
};
inline constexpr InnerMargin kPanelMargin = InnerMargin::symmetric(16.0f, 8.0f);
inline constexpr InnerMargin kListMargin = InnerMargin::symmetric(12.0f, 8.0f);
inline constexpr InnerMargin kCompactMargin = InnerMargin::symmetric(8.0f, 8.0f);

// Scroll-bar handles in the palette's scroll-bar colour until the scope
// ends. The renderer draws a scroll area's bars when the area begins, so a
// scope around the beginning alone colours the bars and nothing inside.
class ScrollbarColors {
 public:
  explicit ScrollbarColors(toolkit::Ui& ui);
  ~ScrollbarColors();
  ScrollbarColors(const ScrollbarColors&) = delete;
  ScrollbarColors& operator=(const ScrollbarColors&) = delete;
  // Puts the colours back before the scope ends.
  void restore();

 private:
  bool pushed_ = false;
};

using ScrollContent = std::function<void(toolkit::Lay&)>;

// What a caller steers and reads of a vertical scroll area in one frame.
struct ScrollState {
  // In: an offset to scroll to, or scroll so that the content's end shows;
  // either takes effect from the next frame, kept within the content.
  std::optional<float> set_offset;
  bool to_end = false;
  // Out: the offset shown, the content's height and the visible part.
  float offset = 0.0f;
  float content_height = 0.0f;
  toolkit::Rect inner;
};

// A scroll area at `rect`; the content is laid out in a column starting at
// the margin, and its size decides how far the area scrolls.
void themed_scroll_vertical(toolkit::Ui& ui, toolkit::Id id, toolkit::Rect rect, InnerMargin margin,
                            const ScrollContent& content, ScrollState* state = nullptr);
void themed_scroll_horizontal(toolkit::Ui& ui, toolkit::Id id, toolkit::Rect rect, InnerMargin margin,
                              const ScrollContent& content);
void themed_scroll_both(toolkit::Ui& ui, toolkit::Id id, toolkit::Rect rect, InnerMargin margin,
                        const ScrollContent& content);

}  // namespace quorvexia::app::ui::theme
