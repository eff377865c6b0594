#include "app/ui/toolkit/text/layout.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"

namespace quorvexia::app::ui::toolkit {

namespace {
constexpr char32_t kEllipsisCodepoint = 0x2026;

// Decodes one character; invalid bytes come out as U+FFFD, one byte each.
std::uint8_t next_char(std::string_view text, std::size_t at, char32_t& out) {
  unsigned int c = 0;
  const int n = ImTextCharFromUtf8(&c, text.data() + at, text.data() + text.size());
  out = static_cast<char32_t>(c);
  return static_cast<std::uint8_t>(n > 0 ? n : 1);
}

float advance_of(ImFont* font, float scale, char32_t c) {
  return font ? font->GetCharAdvance(static_cast<ImWchar>(c)) * scale : 0.0f;
}
}  // namespace

void TextLayout::finish_line(std::uint32_t end_glyph, float empty_line_height, float empty_baseline) {
  Line line;
  line.first_glyph = lines_.empty() ? 0 : lines_.back().first_glyph + lines_.back().glyph_count;
  line.glyph_count = end_glyph - line.first_glyph;
  line.top = lines_.empty() ? 0.0f : lines_.back().top + lines_.back().height;
  line.height = empty_line_height;
  line.baseline = empty_baseline;
  if (line.glyph_count > 0) {
    line.height = 0.0f;
    line.baseline = 0.0f;
  }
  const auto line_index = static_cast<std::uint16_t>(lines_.size());
  for (std::uint32_t i = line.first_glyph; i < end_glyph; ++i) {
    Glyph& g = glyphs_[i];
    const RunStyle& run = runs_[g.run];
    g.line = line_index;
    g.position.y = line.top;
    line.height = std::max(line.height, run.line_height);
    line.baseline = std::max(line.baseline, (run.line_height - run.size) * 0.5f + run.ascent);
    line.width = g.position.x + g.advance;
  }
  lines_.push_back(line);
  size_.x = std::max(size_.x, line.width);
  size_.y = line.top + line.height;
}

void TextLayout::elide_line(float width, std::uint16_t run, std::uint32_t cut_byte) {
  const RunStyle& style = runs_[run];
  const float ellipsis = advance_of(style.font, style.scale, kEllipsisCodepoint);
  const std::uint32_t line_start = lines_.empty() ? 0 : lines_.back().first_glyph + lines_.back().glyph_count;
  float x = glyphs_.size() > line_start ? glyphs_.back().position.x + glyphs_.back().advance : 0.0f;
  while (glyphs_.size() > line_start && x + ellipsis > width) {
    cut_byte = glyphs_.back().byte;
    x = glyphs_.back().position.x;
    glyphs_.pop_back();
  }
  text_.resize(cut_byte);
  glyphs_.push_back({{x, 0.0f},
                     ellipsis,
                     kEllipsisCodepoint,
                     cut_byte,
                     run,
                     0,
                     static_cast<std::uint8_t>(kEllipsis.size())});
  text_.append(kEllipsis);
  elided_ = true;
}

void TextLayout::build(FontRegistry& fonts, std::span<const TextRun> runs, const TextOptions& options) {
  text_.clear();
  runs_.clear();
  glyphs_.clear();
  lines_.clear();
  size_ = {};
  elided_ = false;
  for (const TextRun& run : runs) {
    RunStyle style;
    style.font = fonts.font(run.family, run.size);
    style.size = run.size;
    style.scale = style.font ? run.size / style.font->FontSize : 0.0f;
    style.ascent = style.font ? style.font->Ascent * style.scale : run.size;
    style.line_height = run.line_height;
    style.color = run.color;
    runs_.push_back(style);
    text_.append(run.text);
  }

  const float wrap = options.wrap_width;
  const auto last_line_allowed = [&] {
    return options.max_lines > 0 && lines_.size() + 1 >= static_cast<std::size_t>(options.max_lines);
  };
  std::uint32_t byte = 0;
  std::uint32_t line_start = 0;  // first glyph of the current line
  std::uint32_t break_at = 0;    // first glyph after the line's last space, 0: none
  float x = 0.0f;
  for (std::uint16_t r = 0; r < runs.size(); ++r) {
    const RunStyle& style = runs_[r];
    const std::uint32_t end = byte + static_cast<std::uint32_t>(runs[r].text.size());
    while (byte < end) {
      char32_t c = 0;
      const std::uint8_t n = next_char(std::string_view(text_.data(), end), byte, c);
      if (c == '\n') {
        if (last_line_allowed() && byte + n < text_.size()) {
          elide_line(wrap, r, byte);
          finish_line(static_cast<std::uint32_t>(glyphs_.size()), style.line_height, style.ascent);
          return;
        }
        finish_line(static_cast<std::uint32_t>(glyphs_.size()), style.line_height,
                    (style.line_height - style.size) * 0.5f + style.ascent);
        line_start = static_cast<std::uint32_t>(glyphs_.size());
        break_at = 0;
        x = 0.0f;
        byte += n;
        continue;
      }
      const float advance = advance_of(style.font, style.scale, c);
      if (x + advance > wrap && glyphs_.size() > line_start && c != ' ') {
        if (last_line_allowed()) {
          elide_line(wrap, r, byte);
          finish_line(static_cast<std::uint32_t>(glyphs_.size()), style.line_height, style.ascent);
          return;
        }
        const std::uint32_t next =
            break_at > line_start ? break_at : static_cast<std::uint32_t>(glyphs_.size());
        finish_line(next, style.line_height, style.ascent);
        const float shift = next < glyphs_.size() ? glyphs_[next].position.x : x;
        for (std::size_t i = next; i < glyphs_.size(); ++i) glyphs_[i].position.x -= shift;
        x -= shift;
        line_start = next;
        break_at = 0;
      }
      glyphs_.push_back({{x, 0.0f}, advance, c, byte, r, 0, n});
      x += advance;
      if (c == ' ') break_at = static_cast<std::uint32_t>(glyphs_.size());
      byte += n;
    }
  }
  const RunStyle* last = runs_.empty() ? nullptr : &runs_.back();
  finish_line(static_cast<std::uint32_t>(glyphs_.size()), last ? last->line_height : 0.0f,
              last ? (last->line_height - last->size) * 0.5f + last->ascent : 0.0f);
}

std::uint32_t TextLayout::byte_at(Vec2 point) const {
  if (lines_.empty()) return 0;
  const Line* line = &lines_.back();
  for (const Line& l : lines_) {
    if (point.y < l.top + l.height) {
      line = &l;
      break;
    }
  }
  const auto first = glyphs_.begin() + line->first_glyph;
  const auto last = first + line->glyph_count;
  for (auto g = first; g != last; ++g)
    if (point.x < g->position.x + g->advance * 0.5f) return g->byte;
  if (first == last) {
    // An empty line: the position after the previous line's text.
    return line->first_glyph > 0 ? glyphs_[line->first_glyph - 1].byte + glyphs_[line->first_glyph - 1].bytes
                                 : 0;
  }
  return (last - 1)->byte + (last - 1)->bytes;
}

void TextLayout::highlight_rects(std::uint32_t begin, std::uint32_t end, std::vector<Rect>& out) const {
  out.clear();
  for (const Line& line : lines_) {
    float x0 = 0.0f, x1 = 0.0f;
    bool any = false;
    for (std::uint32_t i = line.first_glyph; i < line.first_glyph + line.glyph_count; ++i) {
      const Glyph& g = glyphs_[i];
      if (g.byte < begin || g.byte >= end) continue;
      x0 = any ? std::min(x0, g.position.x) : g.position.x;
      x1 = any ? std::max(x1, g.position.x + g.advance) : g.position.x + g.advance;
      any = true;
    }
    if (any) out.push_back({{x0, line.top}, {x1, line.top + line.height}});
  }
}

void TextLayout::paint(Paint& paint, Vec2 origin) const {
  for (const Line& line : lines_) {
    std::uint32_t i = line.first_glyph;
    const std::uint32_t end = line.first_glyph + line.glyph_count;
    while (i < end) {
      std::uint32_t j = i + 1;
      while (j < end && glyphs_[j].run == glyphs_[i].run) ++j;
      const RunStyle& style = runs_[glyphs_[i].run];
      const Glyph& first = glyphs_[i];
      const Glyph& last = glyphs_[j - 1];
      if (style.font) {
        const Vec2 at{origin.x + first.position.x, origin.y + line.top + line.baseline - style.ascent};
        paint.text(at, style.font, style.size, style.color,
                   std::string_view(text_).substr(first.byte, last.byte + last.bytes - first.byte));
      }
      i = j;
    }
  }
}

void TextLayout::paint_highlight(Paint& paint, Vec2 origin, std::uint32_t begin, std::uint32_t end,
                                 Color32 color) const {
  auto& rects = const_cast<std::vector<Rect>&>(scratch_);
  highlight_rects(begin, end, rects);
  for (const Rect& r : rects) paint.fill_rect(r.translate(origin), color);
}

Vec2 TextLayout::measure(FontRegistry& fonts, std::string_view family, float size, float line_height,
                         std::string_view text) {
  ImFont* font = fonts.font(family, size);
  const float scale = font ? size / font->FontSize : 0.0f;
  float width = 0.0f;
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    at += next_char(text, at, c);
    width += advance_of(font, scale, c);
  }
  return {width, line_height};
}

}  // namespace quorvexia::app::ui::toolkit
