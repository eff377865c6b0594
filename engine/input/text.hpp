#pragma once

// Text as laser outlines: a line of text laid out in an OpenType, TrueType or
// SVG font into glyph polylines (the expensive step, cached by its callers),
// and a laid-out text rendered into strokes for the current trim, scale,
// anchor and resolution.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/clip/text_settings.hpp"
#include "engine/frame/frame.hpp"
#include "engine/input/vec.hpp"

namespace quorvexia::engine::input::text {

using Polyline = std::vector<Vec2>;

// One glyph's contours, already moved to its pen position (font units, y up).
struct LayoutGlyph {
  std::vector<Polyline> contours;
};

struct TextLayout {
  std::vector<LayoutGlyph> glyphs;  // only glyphs with at least one contour
  Vec2 min;                         // over every point of every glyph
  Vec2 max;
};

// Collects one glyph outline into polylines, flattening curves with a
// tolerance of 0.005 font units. Polylines of fewer than two points are dropped.
class OutlineCollector {
 public:
  static constexpr float kTolerance = 0.005f;

  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float x1, float y1, float x, float y);
  void curve_to(float x1, float y1, float x2, float y2, float x, float y);
  void close();
  // The contours; an open polyline under construction is kept when it has
  // two or more points.
  std::vector<Polyline> finish() &&;

 private:
  std::vector<Polyline> contours_;
  Polyline current_;
  Vec2 last_;
};

// Lays `text` (UTF-8, one line) out with the font; `letter_spacing` scales
// every advance and kerning value. Nothing when the text is empty, the font
// cannot be read or nothing visible results.
std::optional<TextLayout> layout_text(std::span<const std::uint8_t> font, std::string_view text,
                                      float letter_spacing);

// The layout's glyphs kept by the trim, centred in -1..1 (y down), scaled,
// anchored and resampled into white strokes within the resolution's budget.
PathFrame render_text_layout(const TextLayout& layout, const clip::TextSettings& settings);

}  // namespace quorvexia::engine::input::text
