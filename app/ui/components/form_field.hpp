// Field captions and free-text boxes in the form look: a compact box (the
// form input colours, radius 4, margins 6 × 2) and a large one (the large
// input colours, radius 6, margins 12 × 8, always 14-point proportional
// text), and the name field that commits a trimmed name when it loses focus.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "app/ui/components/line_edit.hpp"
#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui::form_field {

inline constexpr float kCaptionSize = 14.0f;
inline constexpr float kLargeTextSize = 14.0f;
// The toolkit's default proportional family.
inline constexpr std::string_view kProportionalFamily = "sans";

// What the caller asks of a text box: its buffer, id, width and font.
struct TextEdit {
  std::string& buffer;
  Id id;
  float width = 200.0f;
  std::string_view family = "medium";
  float size = 12.0f;
  std::string_view hint;
};

void form_label(Region& region, std::string_view caption);
void form_label_with_addon(Region& region, std::string_view caption, std::string_view addon,
                           Color32 addon_color);

LineEditResult text_input(Region& region, const TextEdit& edit);
LineEditResult text_input_large(Region& region, const TextEdit& edit);

// The name field's key words combined with an object's id.
struct Salt {
  std::string_view word;
  std::uint32_t id = 0;
};
Id name_buffer_slot(Salt salt);
Id name_previous_slot(Salt salt);

// Edits `current`: an outside change of it wins over typing; losing focus
// (Enter, Escape, Tab, a click elsewhere) returns the trimmed text when it
// is neither empty nor the current name. `width` infinite fills the row.
std::optional<std::string> name_field_input(Region& region, Salt salt, std::string_view current, float width);

}  // namespace quorvexia::app::ui::form_field
