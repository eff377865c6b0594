// Hover help attached to a widget after it was added: a tooltip over the
// widget (the kind for enabled widgets or the kind for disabled ones, after
// the hover delay, at most the tooltip width wide) and, for `help`, the
// widget's screen-reader description. Nothing is kept but which widget the
// pointer rests on and since when.
//
//   help(ui, Button("Sync").ui(region), "Reset beat phase to now");
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

namespace help_style {
// The theme's tooltip delay and width.
inline constexpr double kTooltipDelay = 0.5;
inline constexpr float kTooltipWidth = 320.0f;
inline constexpr float kTextSize = 12.0f;
inline constexpr float kLineHeight = 16.0f;
inline constexpr float kPadding = 6.0f;
}  // namespace help_style

// Describes the widget with `text` and shows it as hover help, enabled or not.
const Response& help(toolkit::Ui& ui, const Response& response, std::string_view text);
// Hover help whose content the caller draws in the tooltip's region (already
// narrowed to the tooltip width). Does not describe the widget.
const Response& help_ui(toolkit::Ui& ui, const Response& response,
                        const std::function<void(Region&)>& content);
// The reason, as a tooltip shown only while the widget is disabled.
const Response& disabled_reason(toolkit::Ui& ui, const Response& response, std::string_view reason);

// The screen-reader node of the widget takes `text` as its description, and
// its first line as its label when it has neither label nor value.
void describe_for_screen_readers(toolkit::Ui& ui, const Response& response, std::string_view text);

// The first line of `text`: up to the first line feed, without a carriage
// return just before it.
std::string_view first_line(std::string_view text);

// A plain wrapped label at the tooltip's text style, as wide as the region.
void help_label(Region& region, std::string_view text);

}  // namespace quorvexia::app::ui
