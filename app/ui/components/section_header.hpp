// A titled band with a rule under it: the sections of the node menu.
#pragma once

#include <string_view>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

struct RuleStroke {
  float width = 1.0f;
  Color32 color;
};

struct SectionHeader {
  static constexpr float kTextSize = 12.0f;
  static constexpr float kTextInset = 16.0f;

  std::string_view title;
  bool filled = false;

  // Paints into `rect`: the band when filled, the title, the rule on the bottom edge.
  void paint(toolkit::Ui& ui, Rect rect, RuleStroke rule_stroke, Color32 fill) const;
};

}  // namespace quorvexia::app::ui
