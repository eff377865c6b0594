// Laid-out text: runs of one style each (family, size, line height,
// colour), wrapped at a width, optionally cut to a number of lines with "…"
// at the end of the last one, with every glyph's position for carets,
// hit tests and highlights. A layout is rebuilt in place: once its buffers
// have grown, building the same kind of text again allocates nothing.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/paint/color.hpp"

struct ImFont;

namespace quorvexia::app::ui::toolkit {

class FontRegistry;
class Paint;

struct TextRun {
  std::string_view family;
  float size = 14.0f;
  float line_height = 18.0f;
  Color32 color;
  std::string_view text;
};

struct TextOptions {
  float wrap_width = std::numeric_limits<float>::infinity();
  // 0: as many lines as the text needs.
  int max_lines = 0;
};

class TextLayout {
 public:
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // "…"

  struct Glyph {
    Vec2 position;  // left edge on the line, top of the line
    float advance = 0.0f;
    char32_t codepoint = 0;
    std::uint32_t byte = 0;  // offset in text()
    std::uint16_t run = 0;
    std::uint16_t line = 0;
    std::uint8_t bytes = 0;  // its length in text()
  };
  struct Line {
    float top = 0.0f;
    float height = 0.0f;
    float width = 0.0f;
    float baseline = 0.0f;  // from the top of the line
    std::uint32_t first_glyph = 0;
    std::uint32_t glyph_count = 0;
  };

  void build(FontRegistry& fonts, std::span<const TextRun> runs, const TextOptions& options = {});
  void build(FontRegistry& fonts, const TextRun& run, const TextOptions& options = {}) {
    build(fonts, std::span<const TextRun>(&run, 1), options);
  }

  Vec2 size() const { return size_; }
  bool elided() const { return elided_; }
  // The text laid out, ellipsis included when elided.
  std::string_view text() const { return text_; }
  std::span<const Glyph> glyphs() const { return glyphs_; }
  std::span<const Line> lines() const { return lines_; }

  // The byte offset of the caret position nearest to `point` (layout coordinates).
  std::uint32_t byte_at(Vec2 point) const;
  // Rectangles covering the bytes [begin, end), one per line touched.
  void highlight_rects(std::uint32_t begin, std::uint32_t end, std::vector<Rect>& out) const;

  void paint(Paint& paint, Vec2 origin) const;
  void paint_highlight(Paint& paint, Vec2 origin, std::uint32_t begin, std::uint32_t end,
                       Color32 color) const;

  // The size of one line of `text` in one style, unwrapped.
  static Vec2 measure(FontRegistry& fonts, std::string_view family, float size, float line_height,
                      std::string_view text);

 private:
  struct RunStyle {
    ImFont* font = nullptr;
    float size = 0.0f;
    float scale = 0.0f;
    float ascent = 0.0f;
    float line_height = 0.0f;
    Color32 color;
  };
  void finish_line(std::uint32_t end_glyph, float empty_line_height, float empty_baseline);
  void elide_line(float width, std::uint16_t run, std::uint32_t cut_byte);

  std::string text_;
  std::vector<RunStyle> runs_;
  std::vector<Glyph> glyphs_;
  std::vector<Line> lines_;
  std::vector<Rect> scratch_;
  Vec2 size_;
  bool elided_ = false;
};

}  // namespace quorvexia::app::ui::toolkit
