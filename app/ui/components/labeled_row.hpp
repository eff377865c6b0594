// The two-column form row: a label right-aligned in a fixed column (wrapped
// to at most two rows, cut with "…" and shown whole on hover), then the
// row's content. Help text belongs to the label only.
#pragma once

#include <optional>
#include <string_view>

#include "app/ui/components/fn_ref.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/toolkit/input/response.hpp"

namespace quorvexia::app::ui {

namespace labeled_row {
inline constexpr float kInteractiveHeight = 18.0f;
inline constexpr float kItemSpacing = 8.0f;
inline constexpr float kLabelGap = 4.0f;
inline constexpr float kMinHeight = kInteractiveHeight + 8.0f;
inline constexpr float kLabelSize = 14.0f;
inline constexpr float kLabelLineHeight = 16.0f;
}  // namespace labeled_row

struct LabeledRowResult {
  Response response;  // the whole row
  Response label;     // the label, or an empty placeholder where it would start
};

class LabeledRow {
 public:
  explicit LabeledRow(std::string_view label) : label_(label) {}
  LabeledRow& help(std::string_view text) {
    help_ = text;
    return *this;
  }
  LabeledRow& label_width(float w) {
    label_width_ = w;
    return *this;
  }
  LabeledRow& sense(toolkit::Sense s) {
    sense_ = s;
    return *this;
  }

  // Lays out the row in `region` and calls `content` once with the row's
  // area, after the label column.
  LabeledRowResult show(Region& region, FnRef<void(Region&)> content);

 private:
  std::string_view label_;
  std::optional<std::string_view> help_;
  float label_width_ = 96.0f;
  toolkit::Sense sense_ = toolkit::Sense::hover();
};

}  // namespace quorvexia::app::ui
