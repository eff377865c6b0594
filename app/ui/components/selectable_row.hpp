// A list row with arbitrary content that fills its background when selected
// or hovered and reports primary, double and secondary clicks. It takes no
// keyboard focus and claims no press: it reads the pointer itself, so
// buttons and toggles inside the row keep working. The hover fill follows
// the previous frame's hover (a repaint is asked for when it changes), so
// the background can lie under content laid out after it.
#pragma once

#include <string_view>

#include "app/ui/components/fn_ref.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/theme/text_styles.hpp"

namespace quorvexia::app::ui {

namespace selectable {
inline constexpr float kMargin = 4.0f;
inline constexpr float kRadius = 4.0f;
inline constexpr float kTextSize = 12.0f;
inline constexpr float kContentSpacing = 8.0f;

// A row's main label: 12 points, primary text when selected, secondary when not.
theme::styles::RichText row_text(std::string_view text, bool selected);
}  // namespace selectable

struct SelectableRowResponse {
  Response response;
  bool clicked = false;
  bool double_clicked = false;
  bool secondary_clicked = false;
};

// `content` is laid out left to right inside a 4-point margin; `row_id`
// must stay the same for the same item from frame to frame.
SelectableRowResponse selectable_row(Region& region, Id row_id, bool selected, FnRef<void(Region&)> content);

}  // namespace quorvexia::app::ui
