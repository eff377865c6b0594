// One row of a dropdown list or a small menu: the hover and selection fill,
// the content (prefix painter, label with its matched part emphasised,
// trailing painter) and a whole clickable menu row made of both.
#pragma once

#include <optional>
#include <string_view>

#include "app/ui/components/dropdown/nav.hpp"
#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

struct DropdownItem;

namespace row {

inline constexpr float kMenuRowHeight = 20.0f;
inline constexpr float kInset = 4.0f;
inline constexpr float kPrefixWidth = 20.0f;
inline constexpr float kGap = 4.0f;
inline constexpr float kRadius = 4.0f;
inline constexpr float kLabelSize = 12.0f;

// Nothing when neither flag is set; the selected fill wins over the active one.
void paint_row_background(toolkit::Ui& ui, Rect row, bool selected, bool active);
// Prefix, label on one line (cut with "…") and trailing painter; the painters
// are called once and consumed.
void paint_item_content(toolkit::Ui& ui, Rect row, DropdownItem& item, Color32 label_color,
                        std::optional<MatchRange> match);
// A 20-point menu row keyed by `key`: clickable when the item is enabled,
// hover help from the item, the fill following hover and selection.
Response menu_row(Region& region, std::string_view key, DropdownItem item);

}  // namespace row

}  // namespace quorvexia::app::ui
