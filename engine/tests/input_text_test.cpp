#include "engine/input/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/fonts.hpp"
#include "engine/tests/temp_dir.hpp"

namespace quorvexia::engine::input::text {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A single-stroke SVG font: A to E are slanted strokes, "-" is flat.
std::vector<std::uint8_t> svg_font(const std::string& face = R"(<font-face units-per-em="1000"/>)",
                                   const std::string& font_attrs = R"(horiz-adv-x="500")") {
  std::string doc = R"(<?xml version="1.0"?><!DOCTYPE svg><svg><defs><font )";
  doc += font_attrs;
  doc += ">";
  doc += face;
  for (char c = 'A'; c <= 'E'; ++c) {
    doc += R"(<glyph unicode=")";
    doc += c;
    doc += R"(" d="M0 0 L100 1000"/>)";
  }
  doc += R"(<glyph unicode="-" d="M0 500 L400 500" horiz-adv-x="450"/><glyph unicode="xy" d="M0 0 L1 1"/>)";
  doc += "</font></defs></svg>";
  return bytes(doc);
}

TEST(InputText, LayoutsThatGiveNothing) {
  const auto font = svg_font();
  EXPECT_FALSE(layout_text(font, "", 1.0f));
  EXPECT_FALSE(layout_text(font, "   ", 1.0f));
  EXPECT_FALSE(layout_text(font, "-", 1.0f));  // flat: zero height
  EXPECT_FALSE(layout_text(svg_font(R"(<font-face units-per-em="0.5"/>)"), "A", 1.0f));
  EXPECT_FALSE(layout_text(svg_font(""), "A", 1.0f));
  EXPECT_FALSE(layout_text(bytes("not a font"), "A", 1.0f));
  EXPECT_TRUE(layout_text(svg_font(R"(<font-face units-per-em="x"/>)"), "A", 1.0f));
}

TEST(InputText, SvgFontAdvancesAndSpacing) {
  const auto font = svg_font();
  const auto missing = layout_text(font, "A?A", 1.0f);
  ASSERT_TRUE(missing);
  ASSERT_EQ(missing->glyphs.size(), 2u);
  EXPECT_EQ(missing->glyphs[1].contours[0][0].x, 1000.0f);  // A's 500 plus the font's 500 for "?"
  const auto stacked = layout_text(font, "AB", 0.0f);
  EXPECT_EQ(stacked->glyphs[1].contours[0][0].x, 0.0f);
  const auto doubled = layout_text(font, "-A", 2.0f);
  EXPECT_EQ(doubled->glyphs[1].contours[0][0].x, 900.0f);  // the glyph's own 450, doubled
  EXPECT_EQ(doubled->min, (Vec2{0, 0}));
  EXPECT_EQ(doubled->max, (Vec2{1000, 1000}));
  // Without horiz-adv-x on the font, the default advance is 1000.
  const auto plain = layout_text(svg_font(R"(<font-face/>)", ""), "A?A", 1.0f);
  EXPECT_EQ(plain->glyphs[1].contours[0][0].x, 2000.0f);
}

TEST(InputText, OpenTypeFontDrawsUnmappedCharactersAsTheMissingGlyph) {
  std::ifstream in(kDejaVu, std::ios::binary);
  ASSERT_TRUE(in) << "fonts-dejavu-core is installed by scripts/deps.sh";
  const std::vector<std::uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto hello = layout_text(font, "Hi", 1.0f);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->glyphs.size(), 2u);
  for (const auto& c : hello->glyphs[0].contours) EXPECT_EQ(c.front(), c.back());  // closed outlines
  const auto unmapped = layout_text(font, "\xee\x80\x80", 1.0f);                   // U+E000, private use
  ASSERT_TRUE(unmapped);
  EXPECT_FALSE(unmapped->glyphs[0].contours.empty());
  EXPECT_FALSE(layout_text(font, " ", 1.0f));
}

TEST(InputText, TrimKeepsGlyphsFromTheStartOrTheEnd) {
  const auto layout = layout_text(svg_font(), "ABCDE", 1.0f);
  ASSERT_TRUE(layout);
  clip::TextSettings s;
  const auto strokes_for = [&](float trim) {
    s.trim = trim;
    return render_text_layout(*layout, s);
  };
  EXPECT_EQ(strokes_for(0.0f).size(), 5u);
  const PathFrame first3 = strokes_for(-0.5f);
  ASSERT_EQ(first3.size(), 3u);
  const PathFrame last3 = strokes_for(0.5f);
  ASSERT_EQ(last3.size(), 3u);
  EXPECT_LT(first3[0].points[0].x, last3[0].points[0].x);
  EXPECT_TRUE(strokes_for(-1.0f).empty());
  EXPECT_TRUE(strokes_for(1.0f).empty());
}

TEST(InputText, ScaleAnchorAndBudget) {
  const auto layout = layout_text(svg_font(), "ABC", 1.0f);
  clip::TextSettings s;
  s.scale_x = 3.0f;
  s.trim = 0.4f;  // keeps B and C, so the kept glyphs do not start at the left edge
  s.anchor_x = clip::AnchorX::Left;
  const PathFrame left = render_text_layout(*layout, s);
  float lo = 10, hi = -10, top = 10;
  std::size_t points = 0;
  for (const Stroke& st : left)
    for (const PathPoint& p : st.points) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
      top = std::min(top, p.y);
      ++points;
      EXPECT_EQ(p.r, 255);
    }
  EXPECT_FLOAT_EQ(lo, -2.0f);  // scale 3 used as 2
  EXPECT_LE(hi, 2.0f);
  EXPECT_NEAR(top, 1.0f - 2.0f * 1050.0f / 1100.0f, 1e-5f);  // y points down, centred in the wider box
  EXPECT_EQ(left.size(), 2u);

  s.trim = 0.0f;
  s.scale_x = 1.0f;
  s.resolution = clip::ResolutionSetting::Low;
  std::size_t low = 0;
  for (const Stroke& st : render_text_layout(*layout_text(svg_font(), "A", 1.0f), s)) low += st.points.size();
  EXPECT_GE(low, 33u);  // at least 32 steps and the end point
  s.resolution = clip::ResolutionSetting::VeryHigh;
  std::size_t high = 0;
  const auto long_layout = layout_text(svg_font(), std::string(150, 'A'), 1.0f);
  const PathFrame long_frame = render_text_layout(*long_layout, s);
  for (const Stroke& st : long_frame) high += st.points.size();
  EXPECT_LE(high, 4096u + 2 * long_frame.size());
}

TEST(InputText, OutlineCollectorClosesOnlyOpenLoops) {
  OutlineCollector c;
  c.move_to(0, 0);
  c.line_to(1, 0);
  c.line_to(0, 1);
  c.line_to(0, 0);
  c.close();  // already back at the start: no extra point
  c.move_to(5, 5);
  c.line_to(6, 5);
  c.line_to(6, 6);
  c.close();
  c.move_to(9, 9);  // a lone point is dropped
  c.move_to(7, 7);
  c.quad_to(8, 8, 9, 7);
  const auto contours = std::move(c).finish();
  ASSERT_EQ(contours.size(), 3u);
  EXPECT_EQ(contours[0].size(), 4u);
  EXPECT_EQ(contours[1].size(), 4u);
  EXPECT_EQ(contours[1].back(), (Vec2{5, 5}));
  EXPECT_EQ(contours[2].back(), (Vec2{9, 7}));
}

TEST(InputText, FontPathsResolveUnderAssetFolders) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "assets" / "fonts");
  dir.write("assets/fonts/Mine.svg", "x");
  const std::vector<std::filesystem::path> bases = {dir.path() / "engine" / "deep"};
  const auto found = assets::resolve_font_path_under("Mine.svg", bases);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::filesystem::path(*found), dir.path() / "assets" / "fonts" / "Mine.svg");
  EXPECT_FALSE(assets::resolve_font_path_under("Other.svg", bases));
  EXPECT_FALSE(assets::resolve_font_path_under((dir.path() / "none.ttf").string(), bases));
  EXPECT_EQ(assets::resolve_font_path(kDejaVu), std::optional<std::string>(kDejaVu));
}

}  // namespace
}  // namespace quorvexia::engine::input::text
