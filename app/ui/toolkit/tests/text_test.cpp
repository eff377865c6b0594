#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui::toolkit {
namespace {

// In DejaVu Sans, not in DejaVu Sans Mono: "Ǆ".
constexpr char32_t kOnlyInSans = 0x01C4;

TEST(FontRegistry, BakesEachSizeAtThePixelsPerPoint) {
  for (const float ppp : {1.0f, 2.0f}) {
    FontRegistry fonts;
    ASSERT_TRUE(fonts.add_family("sans", {FontSource::file(FontRegistry::kDejaVuSans)}));
    fonts.want("sans", 14);
    fonts.want("sans", 20);
    ASSERT_EQ(fonts.bake(ppp), true);
    for (const float size : {14.0f, 20.0f}) {
      ImFont* font = fonts.font("sans", size);
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(fonts.baked_size(font), size);
      EXPECT_EQ(font->FontSize, size * ppp);
      EXPECT_EQ(font->Scale, 1.0f / ppp);
      EXPECT_NE(font->FindGlyphNoFallback(U'é'), nullptr);
      EXPECT_NE(font->FindGlyphNoFallback(U'\u2014'), nullptr);  // em dash
    }
    EXPECT_NE(fonts.font("sans", 14), fonts.font("sans", 20));
    // Nothing new asked: nothing baked.
    EXPECT_EQ(fonts.bake(ppp), false);
  }
}

TEST(FontRegistry, LaterSourcesFillGlyphsMissingFromEarlierOnes) {
  FontRegistry fonts;
  ASSERT_TRUE(fonts.add_family("mono", {FontSource::file(FontRegistry::kDejaVuSansMono)}));
  ASSERT_TRUE(fonts.add_family("mono+sans", {FontSource::file(FontRegistry::kDejaVuSansMono),
                                             FontSource::file(FontRegistry::kDejaVuSans)}));
  ASSERT_TRUE(fonts.add_family("sans", {FontSource::file(FontRegistry::kDejaVuSans)}));
  for (const char* family : {"mono", "mono+sans", "sans"}) fonts.want(family, 16);
  ASSERT_TRUE(fonts.bake(1.0f));
  ImFont* mono = fonts.font("mono", 16);
  ImFont* merged = fonts.font("mono+sans", 16);
  ImFont* sans = fonts.font("sans", 16);
  EXPECT_EQ(mono->FindGlyphNoFallback(kOnlyInSans), nullptr);
  ASSERT_NE(merged->FindGlyphNoFallback(kOnlyInSans), nullptr);
  EXPECT_EQ(merged->FindGlyphNoFallback(kOnlyInSans)->AdvanceX,
            sans->FindGlyphNoFallback(kOnlyInSans)->AdvanceX);
  // Glyphs in both come from the first source.
  EXPECT_EQ(merged->FindGlyphNoFallback('i')->AdvanceX, mono->FindGlyphNoFallback('i')->AdvanceX);
  EXPECT_NE(merged->FindGlyphNoFallback('i')->AdvanceX, sans->FindGlyphNoFallback('i')->AdvanceX);
}

TEST(FontRegistry, FamiliesFromMemoryAndMissingFiles) {
  FontRegistry fonts;
  const auto missing = fonts.add_family("gone", {FontSource::file("/nonexistent/font.ttf")});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "cannot read font /nonexistent/font.ttf");
  EXPECT_FALSE(fonts.has_family("gone"));
  EXPECT_EQ(fonts.font("gone", 12), nullptr);

  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  {
    FILE* f = std::fopen(FontRegistry::kDejaVuSans, "rb");
    ASSERT_NE(f, nullptr);
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    std::fclose(f);
  }
  ASSERT_TRUE(fonts.add_family("embedded", {FontSource::memory(bytes)}));
  fonts.want("embedded", 12);
  ASSERT_TRUE(fonts.bake(1.0f));
  ASSERT_NE(fonts.font("embedded", 12), nullptr);
  EXPECT_NE(fonts.font("embedded", 12)->FindGlyphNoFallback('Q'), nullptr);
}

TEST(FontRegistry, ASizeAskedMidFrameIsBakedBeforeTheNextFrame) {
  UiHarness h;
  float first = 0, second = 0;
  std::uint64_t generation_during_frame = 0;
  h.step([&](Ui& ui) {
    first = ui.fonts()->baked_size(ui.fonts()->font(UiHarness::kFamily, 17));
    generation_during_frame = ui.fonts()->generation();
    // Asking again in the same frame changes nothing mid-frame.
    EXPECT_EQ(ui.fonts()->baked_size(ui.fonts()->font(UiHarness::kFamily, 17)), UiHarness::kDefaultSize);
    EXPECT_EQ(ui.fonts()->generation(), generation_during_frame);
  });
  h.step([&](Ui& ui) { second = ui.fonts()->baked_size(ui.fonts()->font(UiHarness::kFamily, 17)); });
  EXPECT_EQ(first, UiHarness::kDefaultSize);  // the nearest baked size draws meanwhile
  EXPECT_EQ(second, 17.0f);
  EXPECT_GT(h.fonts().generation(), generation_during_frame);
}

TextRun run(std::string_view text, float size = 14, Color32 color = Color32::opaque(200, 200, 200)) {
  return {UiHarness::kFamily, size, size + 4, color, text};
}

TEST(TextLayout, ElidedLineEndsWithAnEllipsisAndFitsItsWidth) {
  UiHarness h;
  TextLayout layout;
  const std::string_view long_name = "Laser output group with a very long descriptive name";
  for (const float width : {60.0f, 120.0f, 200.0f}) {
    layout.build(h.fonts(), run(long_name), {width, 1});
    ASSERT_TRUE(layout.elided()) << width;
    EXPECT_TRUE(layout.text().ends_with(TextLayout::kEllipsis)) << layout.text();
    EXPECT_LE(layout.size().x, width);
    EXPECT_EQ(layout.lines().size(), 1u);
    EXPECT_TRUE(
        long_name.starts_with(layout.text().substr(0, layout.text().size() - TextLayout::kEllipsis.size())));
    // Not cut more than needed: one more character would not fit.
    const float next =
        TextLayout::measure(h.fonts(), UiHarness::kFamily, 14, 18,
                            long_name.substr(0, layout.text().size() - TextLayout::kEllipsis.size() + 1))
            .x;
    EXPECT_GT(next + layout.glyphs().back().advance, width) << width;
  }
  layout.build(h.fonts(), run("Short"), {200.0f, 1});
  EXPECT_FALSE(layout.elided());
  EXPECT_EQ(layout.text(), "Short");
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords) {
  UiHarness h;
  TextLayout layout;
  const float word = TextLayout::measure(h.fonts(), UiHarness::kFamily, 14, 18, "beam").x;
  const float space = TextLayout::measure(h.fonts(), UiHarness::kFamily, 14, 18, " ").x;
  layout.build(h.fonts(), run("beam beam beam"), {2 * word + space + 1});
  ASSERT_EQ(layout.lines().size(), 2u);
  EXPECT_EQ(layout.lines()[0].glyph_count, 10u);  // "beam beam "
  EXPECT_EQ(layout.lines()[1].top, 18.0f);
  EXPECT_EQ(layout.glyphs()[10].position, (Vec2{0, 18}));
  EXPECT_EQ(layout.size().y, 36.0f);

  layout.build(h.fonts(), run("beambeambeam"), {word + 1});
  EXPECT_EQ(layout.lines().size(), 3u);
  for (const auto& line : layout.lines()) EXPECT_LE(line.width, word + 1);

  layout.build(h.fonts(), run("one\n\nthree"));
  ASSERT_EQ(layout.lines().size(), 3u);
  EXPECT_EQ(layout.lines()[1].glyph_count, 0u);
  EXPECT_EQ(layout.lines()[2].top, 36.0f);
}

TEST(TextLayout, CaretsAndHighlights) {
  UiHarness h;
  TextLayout layout;
  layout.build(h.fonts(), run("ab cd"));
  const auto g = layout.glyphs();
  EXPECT_EQ(layout.byte_at({-5, 5}), 0u);
  EXPECT_EQ(layout.byte_at({g[1].position.x + g[1].advance * 0.25f, 5}), 1u);
  EXPECT_EQ(layout.byte_at({g[1].position.x + g[1].advance * 0.75f, 5}), 2u);
  EXPECT_EQ(layout.byte_at({1000, 5}), 5u);
  std::vector<Rect> rects;
  layout.highlight_rects(1, 4, rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], (Rect{{g[1].position.x, 0}, {g[3].position.x + g[3].advance, 18}}));
}

TEST(TextLayout, RunsKeepTheirStylesAndShareABaseline) {
  UiHarness h;
  const Color32 grey = Color32::opaque(128, 128, 128), white = Color32::opaque(255, 255, 255);
  const TextRun runs[] = {run("Tempo ", 14, grey), run("128", 20, white), run(" BPM", 14, grey)};
  TextLayout layout;
  h.step([&](Ui& ui) {
    layout.build(*ui.fonts(), runs);
    Paint paint(ui);
    layout.paint(paint, {10, 10});
  });
  h.step([&](Ui& ui) {  // 20 is baked now
    layout.build(*ui.fonts(), runs);
    Paint paint(ui);
    layout.paint(paint, {10, 10});
  });
  ASSERT_EQ(layout.lines().size(), 1u);
  EXPECT_EQ(layout.lines()[0].height, 24.0f);
  const auto& texts = h.drawn().texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "Tempo ");
  EXPECT_EQ(texts[0].color, grey);
  EXPECT_EQ(texts[1].text, "128");
  EXPECT_EQ(texts[1].color, white);
  EXPECT_EQ(texts[1].size, 20.0f);
  EXPECT_EQ(texts[2].text, " BPM");
  // The larger run starts higher: the baselines meet.
  EXPECT_LT(texts[1].position.y, texts[0].position.y);
  EXPECT_EQ(texts[0].position.y, texts[2].position.y);
  EXPECT_EQ(texts[1].position.x, 10 + layout.glyphs()[6].position.x);
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
