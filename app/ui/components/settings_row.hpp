// One row of a settings card: a title and optional help on the left, the
// caller's control at the right, side by side when the page is wide enough
// and stacked (control below the texts) when not. Every row but the first of
// its group draws a divider along its top.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/ui/components/fn_ref.hpp"
#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

// The GUI thread's row counters, one per settings group being drawn: a group
// pushes 0 before its card and pops after it.
std::vector<std::uint32_t>& settings_row_stack();

namespace settings_row {

inline constexpr float kTitleSize = 14.0f;
inline constexpr float kHelpSize = 12.0f;
inline constexpr float kMinHeight = 48.0f;
inline constexpr float kMinHeightWithHelp = 64.0f;
inline constexpr float kMargin = 24.0f;
inline constexpr float kCompactMargin = 16.0f;
inline constexpr float kHelpGap = 2.0f;
inline constexpr float kControlGap = 16.0f;
inline constexpr float kMinTextColumn = 80.0f;
inline constexpr float kStackedTop = 12.0f;
inline constexpr float kDividerOverhang = 16.0f;

// The row's arithmetic for `available` width and a text block `text_height`
// tall (measured at `wrap_width`).
struct Geometry {
  bool stacked = false;
  float control_width = 0.0f;
  float wrap_width = 0.0f;
  float min_height = 0.0f;
};
Geometry geometry(float available, float control_width, bool has_help, bool compact);
float row_height(const Geometry& g, float text_height, bool compact);

// Increments the innermost counter; true for the first row of its group (or
// a row outside any group).
bool take_first_row();

}  // namespace settings_row

struct SettingsRowResult {
  Response response;
  Rect control_area;
};

class SettingsRow {
 public:
  explicit SettingsRow(std::string_view label) : label_(label) {}
  SettingsRow& help(std::string_view text) {
    help_ = text;
    return *this;
  }
  SettingsRow& control_width(float w) {
    control_width_ = w;
    return *this;
  }
  SettingsRow& compact(bool on = true) {
    compact_ = on;
    return *this;
  }

  SettingsRowResult show(Region& region, FnRef<void(Region&)> control);

 private:
  std::string_view label_;
  std::optional<std::string_view> help_;
  float control_width_ = 240.0f;
  bool compact_ = false;
};

}  // namespace quorvexia::app::ui
