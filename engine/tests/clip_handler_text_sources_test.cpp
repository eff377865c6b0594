#include "engine/clip_handler/text_sources.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/tests/temp_dir.hpp"

namespace quorvexia::engine::clip_handler {
namespace {

using namespace std::chrono_literals;

const char* kFont =
    R"(<svg><defs><font horiz-adv-x="500"><font-face units-per-em="1000"/>)"
    R"(<glyph unicode="A" d="M0 0 L100 1000"/><glyph unicode="B" d="M0 0 L200 1000 L0 900"/></font></defs></svg>)";

struct FakeClock {
  std::chrono::steady_clock::time_point now{};
};

TEST(ClipHandlerTextSources, EqualSettingsRenderFromTheCache) {
  test::TempDir dir;
  TextSources sources;
  clip::TextSettings s;
  s.font_path = dir.write("font.svg", kFont);
  s.text = "AB";
  const FontBytes font = sources.font(s.font_path);
  ASSERT_TRUE(font);
  EXPECT_EQ(sources.font(s.font_path), font);  // read once per path

  const PathFrame first = sources.render(kSimpleTextLayerKey, font, s);
  ASSERT_FALSE(first.empty());
  const auto* laid = &sources.layouts().at(kSimpleTextLayerKey).layout.glyphs.front();
  EXPECT_EQ(sources.render(kSimpleTextLayerKey, font, s), first);
  EXPECT_EQ(&sources.layouts().at(kSimpleTextLayerKey).layout.glyphs.front(), laid);

  // The shared frame of an unchanged text is the cached one itself.
  const auto frame = sources.render_frame(kSimpleTextLayerKey, font, s);
  EXPECT_EQ(sources.render_frame(kSimpleTextLayerKey, font, s), frame);
  ASSERT_EQ(frame->size(), first.size());
  EXPECT_EQ(std::get<Stroke>(frame->front().value), first.front());

  // Scale alone: rendered again from the same layout.
  s.scale_x = 0.5f;
  const PathFrame narrow = sources.render(kSimpleTextLayerKey, font, s);
  EXPECT_NE(narrow, first);
  EXPECT_NE(sources.render_frame(kSimpleTextLayerKey, font, s), frame);
  EXPECT_EQ(&sources.layouts().at(kSimpleTextLayerKey).layout.glyphs.front(), laid);

  // A line feed becomes a space: the settings differ but the layout is reused.
  s.text = "A\nB";
  sources.render(kSimpleTextLayerKey, font, s);
  EXPECT_EQ(sources.layouts().at(kSimpleTextLayerKey).text, "A B");

  // Keys are separate; a text that cannot be laid out clears its key.
  EXPECT_FALSE(sources.render(0, font, s).empty());
  s.text = "\n\n";
  EXPECT_TRUE(sources.render(0, font, s).empty());
  EXPECT_FALSE(sources.layouts().contains(0));
  EXPECT_TRUE(sources.layouts().contains(kSimpleTextLayerKey));
  EXPECT_EQ(sources.rendered_count(), 1u);
}

TEST(ClipHandlerTextSources, MissingFontIsRetriedOncePerSecondAfterItAppears) {
  test::TempDir dir;
  FakeClock clock;
  TextSources sources([&] { return clock.now; });
  const std::string path = dir.file("late.svg");
  EXPECT_FALSE(sources.font(path));
  EXPECT_FALSE(sources.font(std::nullopt));
  dir.write("late.svg", kFont);
  clock.now += 500ms;
  EXPECT_FALSE(sources.font(path));  // looked for at most once a second
  clock.now += 600ms;
  const FontBytes font = sources.font(path);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->size(), std::string(kFont).size());
}

}  // namespace
}  // namespace quorvexia::engine::clip_handler
