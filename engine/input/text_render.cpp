// Rendering a laid-out text into laser strokes.
#include <algorithm>
#include <cmath>

#include "engine/clip/shape_settings.hpp"
#include "engine/input/sampling.hpp"
#include "engine/input/text.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::input::text {

namespace {

// The glyphs [first, first + count) that the trim keeps.
std::pair<std::size_t, std::size_t> kept_range(std::size_t n, float trim) {
  const float t = std::clamp(trim, -1.0f, 1.0f);
  const auto count = [n](float fraction) {
    return std::min(n, saturating_cast<std::size_t>(round_half_away(fraction * static_cast<float>(n))));
  };
  if (t > 0.0f) {
    const std::size_t k = count(1.0f - t);
    return {n - k, k};
  }
  return {0, count(t + 1.0f)};
}

}  // namespace

PathFrame render_text_layout(const TextLayout& layout, const clip::TextSettings& settings) {
  const std::size_t n = layout.glyphs.size();
  if (n == 0) return {};
  const auto [first, count] = kept_range(n, settings.trim);

  const float w = layout.max.x - layout.min.x, h = layout.max.y - layout.min.y;
  const float s = std::max(w, h);
  if (!(s >= 1e-10f)) return {};
  const float sx = std::clamp(settings.scale_x, -2.0f, 2.0f), sy = std::clamp(settings.scale_y, -2.0f, 2.0f);

  std::vector<Polyline> lines;
  float lo = std::numeric_limits<float>::infinity(), hi = -lo;
  for (std::size_t g = first; g < first + count; ++g) {
    for (const Polyline& contour : layout.glyphs[g].contours) {
      Polyline mapped;
      mapped.reserve(contour.size());
      for (Vec2 p : contour) {
        const float x = (2.0f * (p.x - layout.min.x + (s - w) / 2.0f) / s - 1.0f) * sx;
        const float y = (1.0f - 2.0f * (p.y - layout.min.y + (s - h) / 2.0f) / s) * sy;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        mapped.push_back({x, y});
      }
      lines.push_back(std::move(mapped));
    }
  }

  const float a = std::min(std::fabs(settings.scale_x), 2.0f);
  float shift = 0.0f;
  if (settings.anchor_x == clip::AnchorX::Left && std::isfinite(lo)) shift = -a - lo;
  if (settings.anchor_x == clip::AnchorX::Right && std::isfinite(hi)) shift = a - hi;
  float total = 0.0f;
  std::erase_if(lines, [](const Polyline& l) { return l.size() < 2; });
  for (Polyline& l : lines) {
    for (Vec2& p : l) p.x += shift;
    for (std::size_t i = 1; i < l.size(); ++i) total += length(l[i] - l[i - 1]);
  }
  if (!(total >= 1e-10f)) return {};

  const float spacing = total / static_cast<float>(clip::point_count(settings.resolution, total));
  PathFrame out;
  for (const Polyline& l : lines) {
    Stroke stroke;
    sample_polyline_to_path_points(l, 255, 255, 255, stroke.points, spacing);
    if (!stroke.points.empty()) out.push_back(std::move(stroke));
  }
  return out;
}

}  // namespace quorvexia::engine::input::text
