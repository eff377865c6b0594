#include "app/ui/components/rotary_dial.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/ui/components/palette.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

namespace rotary_dial {

namespace {
// The toolkit's default proportional family.
constexpr std::string_view kPercentFamily = "sans";
constexpr float kPercentSize = 10.0f;
}  // namespace

int arc_segments(float value) {
  const float s = value * kSweep;
  if (!(s > 0.001f)) return 0;
  return std::max(2, static_cast<int>(std::ceil(s / 0.1f)));
}

std::string percent_text(float value) {
  const double p = std::round(static_cast<double>(value) * 100.0);
  std::int32_t n = 0;
  if (std::isnan(p))
    n = 0;
  else if (p >= 2147483647.0)
    n = INT32_MAX;
  else if (p <= -2147483648.0)
    n = INT32_MIN;
  else
    n = static_cast<std::int32_t>(p);
  return std::to_string(n);
}

}  // namespace rotary_dial

Response RotaryDial::ui(Region& region) {
  namespace rd = rotary_dial;
  toolkit::Ui& ui = region.ui;
  const bool interactive = region.enabled && !read_only_;
  const Rect rect = region.lay.allocate(Vec2{size_, size_});
  const Id id = place_id("rotary_dial", rect.min);
  Response r = interactive ? ui.interact(rect, id, toolkit::Sense::click_and_drag().focusable())
                           : ui.interact(rect, id, toolkit::Sense::hover());
  r.enabled = interactive;
  if (interactive && r.dragged) {
    value_ = std::clamp(value_ + rd::kDragPerPoint * r.drag_delta.y, 0.0f, 1.0f);
    r.mark_changed();
  }

  const auto palette = theme::current();
  const Color32 arc = read_only_        ? roles::automation(*palette)
                      : !region.enabled ? roles::control_disabled(*palette)
                                        : roles::dial_arc(*palette);
  const Color32 marker = read_only_        ? roles::automation(*palette)
                         : !region.enabled ? roles::control_disabled(*palette)
                                           : roles::dial_marker(*palette);
  const Color32 percent =
      interactive || read_only_ ? roles::text_secondary(*palette) : roles::control_disabled(*palette);
  const Vec2 c = rect.center();
  const float radius = size_ * 0.5f - stroke_;
  auto at = [&](float angle, float q) { return Vec2{c.x + q * std::cos(angle), c.y + q * std::sin(angle)}; };
  toolkit::Paint paint(ui);
  for (int i = 0; i < rd::kTrackSegments; ++i) {
    const float a0 = rd::kStartAngle + static_cast<float>(i) / rd::kTrackSegments * rd::kSweep;
    const float a1 = rd::kStartAngle + static_cast<float>(i + 1) / rd::kTrackSegments * rd::kSweep;
    paint.line(at(a0, radius), at(a1, radius), stroke_, roles::dial_track(*palette));
  }
  const float s = value_ * rd::kSweep;
  if (const int n = rd::arc_segments(value_); n > 0) {
    for (int i = 0; i < n; ++i) {
      const float a0 = rd::kStartAngle + static_cast<float>(i) / n * s;
      const float a1 = rd::kStartAngle + static_cast<float>(i + 1) / n * s;
      paint.line(at(a0, radius), at(a1, radius), stroke_, arc);
    }
  }
  const float a = rd::kStartAngle + s;
  paint.line(at(a, radius - stroke_ * 0.5f), at(a, radius + stroke_ * 0.5f), stroke_, marker);
  if (second_) {
    const float m = rd::kStartAngle + std::clamp(*second_, 0.0f, 1.0f) * rd::kSweep;
    paint.line(at(m, radius - stroke_ * 0.5f - 1.0f), at(m, radius + stroke_ * 0.5f + 2.0f), 2.0f,
               roles::automation(*palette));
  }
  if (show_value_) {
    const std::string text = rd::percent_text(value_);
    const LineText line = measure_line(ui, rd::kPercentFamily, rd::kPercentSize, text);
    paint_line(ui, line, c - line.extent * 0.5f, percent);
  }
  return r;
}

}  // namespace quorvexia::app::ui
