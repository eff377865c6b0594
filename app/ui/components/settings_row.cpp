#include "app/ui/components/settings_row.hpp"

#include <algorithm>

#include "app/ui/components/palette.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui {

namespace {
// The toolkit's default proportional family.
constexpr std::string_view kTitleFamily = "sans";
}  // namespace

std::vector<std::uint32_t>& settings_row_stack() {
  thread_local std::vector<std::uint32_t> stack;
  return stack;
}

namespace settings_row {

Geometry geometry(float available, float control_width, bool has_help, bool compact) {
  Geometry g;
  available = std::max(available, 0.0f);
  g.control_width = std::min(control_width, available);
  g.stacked = available < control_width + kControlGap + kMinTextColumn;
  g.wrap_width = g.stacked ? available : available - g.control_width - kControlGap;
  g.min_height = has_help && !compact ? kMinHeightWithHelp : kMinHeight;
  return g;
}

float row_height(const Geometry& g, float text_height, bool compact) {
  if (g.stacked) return kStackedTop + text_height + g.min_height;
  return std::max(text_height + (compact ? kCompactMargin : kMargin), g.min_height);
}

bool take_first_row() {
  auto& stack = settings_row_stack();
  if (stack.empty()) return true;
  const bool first = stack.back() == 0;
  ++stack.back();
  return first;
}

}  // namespace settings_row

SettingsRowResult SettingsRow::show(Region& region, FnRef<void(Region&)> control) {
  namespace sr = settings_row;
  toolkit::Ui& ui = region.ui;
  const auto palette = theme::current();
  const bool first = sr::take_first_row();
  const float available = std::max(region.lay.available().x, 0.0f);
  const sr::Geometry g = sr::geometry(available, control_width_, help_.has_value(), compact_);

  // Laid out anew every frame in buffers the GUI thread reuses.
  thread_local toolkit::TextLayout title;
  thread_local toolkit::TextLayout help;
  toolkit::FontRegistry* fonts = ui.fonts();
  const bool can_lay_out =
      fonts && fonts->has_family(kTitleFamily) && fonts->has_family(theme::styles::kMediumFamily);
  float th = sr::kTitleSize;
  float title_h = sr::kTitleSize, help_h = 0.0f;
  if (can_lay_out) {
    title.build(*fonts,
                {kTitleFamily, sr::kTitleSize, sr::kTitleSize * 1.3f, roles::text_primary(*palette), label_},
                {.wrap_width = g.wrap_width});
    title_h = title.size().y;
    if (help_) {
      help.build(*fonts,
                 {theme::styles::kMediumFamily, sr::kHelpSize, sr::kHelpSize * 1.3f,
                  roles::text_secondary(*palette), *help_},
                 {.wrap_width = g.wrap_width});
      help_h = help.size().y;
    }
  }
  th = title_h + (help_ ? sr::kHelpGap + help_h : 0.0f);
  const float height = sr::row_height(g, th, compact_);
  const Rect row = region.lay.allocate(Vec2{available, height});
  SettingsRowResult out;
  out.response = ui.interact(row, place_id("settings_row", row.min), toolkit::Sense::hover());

  toolkit::Paint paint(ui);
  if (!first)
    paint.fill_rect({{row.min.x - sr::kDividerOverhang, row.min.y - 0.5f},
                     {row.max.x + sr::kDividerOverhang, row.min.y + 0.5f}},
                    palette->border);
  const float text_top = row.min.y + (g.stacked ? sr::kStackedTop : (height - th) * 0.5f);
  if (can_lay_out) {
    title.paint(paint, {row.min.x, text_top});
    if (help_) help.paint(paint, {row.min.x, text_top + title_h + sr::kHelpGap});
  }
  out.control_area =
      Rect{{row.max.x - g.control_width, g.stacked ? row.max.y - g.min_height : row.min.y}, row.max};
  // Controls of the interactive height sit on the band's middle line.
  const float mid = out.control_area.center().y;
  toolkit::Lay lay = toolkit::Lay::row_rtl(
      Rect{{out.control_area.min.x, std::max(out.control_area.min.y, mid - 10.0f)}, out.control_area.max},
      8.0f);
  Region inner = region.with(lay);
  control(inner);
  return out;
}

}  // namespace quorvexia::app::ui
