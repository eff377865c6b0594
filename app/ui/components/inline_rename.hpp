// The field that stands in for a name label while the user renames in
// place: it takes focus by itself, selects the whole name on its first two
// focused frames, and ends with the trimmed name (Enter, Tab, a click
// elsewhere) or a cancel (Escape, even though focus goes with it).
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

struct InlineRenameOutcome {
  struct Editing {};
  struct Committed {
    std::string name;
  };
  struct Cancelled {};
  std::variant<Editing, Committed, Cancelled> kind;
};

namespace inline_rename {

// min(280, max(120, the name's width + 32)).
float field_width_for(float text_width);
// The width of the field replacing a name shown in `family` at `size`.
float rename_field_width(toolkit::Ui& ui, std::string_view name, std::string_view family, float size);

Id frames_slot(Id field);

// One frame; the owner keeps `buffer` and calls this every frame while
// renaming.
InlineRenameOutcome inline_rename(Region& region, std::string& buffer, float width);

}  // namespace inline_rename

}  // namespace quorvexia::app::ui
