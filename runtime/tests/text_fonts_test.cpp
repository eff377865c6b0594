// The font listing and the resolution of a Text node's font, over a font
// source the test scripts.

#include <gtest/gtest.h>

#include "engine/graph/kinds/media.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/text_fonts.hpp"

namespace text_fonts_test {

using namespace quorvexia::runtime;
using text_fonts::FontEntry;
namespace graph = quorvexia::engine::graph;
namespace json = quorvexia::engine::json;

struct ScriptedFonts final : text_fonts::FontSource {
  std::vector<FontEntry> bundled{{"Hershey Sans", "HersheySans1.svg", "/fonts/HersheySans1.svg"},
                                 {"Mono", "mono.ttf", "/fonts/mono.ttf"}};
  std::optional<std::string> fallback = "/fonts/HersheySans1.svg";
  mutable std::vector<std::string> lookups;
  mutable int scans = 0;

  std::vector<FontEntry> bundled_fonts() const override { return bundled; }
  std::shared_ptr<const std::vector<FontEntry>> os_fonts() const override {
    ++scans;
    return std::make_shared<const std::vector<FontEntry>>(
        std::vector<FontEntry>{{"Serif \"Book\"", "serif.otf", "/usr/share/fonts/serif.otf"}});
  }
  std::optional<std::string> default_font_path() const override { return fallback; }
  std::optional<std::string> resolve_font_path(const std::string& name) const override {
    lookups.push_back(name);
    if (name == "mono.ttf") return "/fonts/mono.ttf";
    if (name.starts_with("/")) return name;
    return std::nullopt;
  }
};

graph::NodeKind text_node(std::optional<std::string> font, bool with_settings = true) {
  graph::kinds::Text text;
  if (with_settings) {
    text.settings.emplace();
    text.settings->font_path = std::move(font);
  }
  return graph::NodeKind(std::move(text));
}

std::optional<std::string> font_of(const graph::NodeKind& kind) {
  const auto* text = kind.get_if<graph::kinds::Text>();
  return text && text->settings ? text->settings->font_path : std::nullopt;
}

TEST(TextFonts, ResolvesANewFontAndLeavesThePreviousOneAlone) {
  struct Case {
    std::optional<std::string> font;
    std::optional<std::string> previous;
    bool with_settings;
    std::optional<std::string> expected;  // the font afterwards
    std::vector<std::string> lookups;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, true, "/fonts/HersheySans1.svg", {}},
      {"", "mono.ttf", true, "/fonts/HersheySans1.svg", {}},
      {std::nullopt, std::nullopt, false, "/fonts/HersheySans1.svg", {}},
      {"mono.ttf", std::nullopt, true, "/fonts/mono.ttf", {"mono.ttf"}},
      {"mono.ttf", "other.ttf", true, "/fonts/mono.ttf", {"mono.ttf"}},
      // Unchanged, even though no such file exists: never looked up.
      {"gone.ttf", "gone.ttf", true, "gone.ttf", {}},
  };
  for (const auto& c : cases) {
    ScriptedFonts fonts;
    graph::NodeKind kind = text_node(c.font, c.with_settings);
    auto resolved = text_fonts::resolve_text_font(kind, c.previous, fonts);
    ASSERT_TRUE(resolved.has_value()) << resolved.error().message;
    EXPECT_EQ(font_of(kind), c.expected) << c.font.value_or("(none)");
    EXPECT_EQ(fonts.lookups, c.lookups) << c.font.value_or("(none)");
  }
}

TEST(TextFonts, AnUnknownFontNamesTheProgramsFontFiles) {
  ScriptedFonts fonts;
  graph::NodeKind kind = text_node("Nope");
  auto resolved = text_fonts::resolve_text_font(kind, std::string("Nope "), fonts);
  ASSERT_FALSE(resolved.has_value());
  EXPECT_EQ(resolved.error().code, ErrorCode::BadRequest);
  EXPECT_EQ(resolved.error().message,
            "font not found: Nope; use a font file's path or a bundled font: HersheySans1.svg, mono.ttf");
  EXPECT_EQ(font_of(kind), "Nope");

  // Other kinds carry no font and pass untouched.
  graph::NodeKind other;
  const graph::NodeKind before = other;
  EXPECT_TRUE(text_fonts::resolve_text_font(other, std::nullopt, fonts).has_value());
  EXPECT_TRUE(other == before);
  EXPECT_TRUE(fonts.lookups.size() == 1);
}

TEST(GetFonts, ListsTheProgramsFontsThenTheSystems) {
  auto fonts = std::make_shared<ScriptedFonts>();
  PipelineState state = PipelineState::make_default();
  const std::array<double, 2> timings{};
  auto result = GetFontsMutation(fonts).apply(ControlContext{state, timings});
  ASSERT_TRUE(result.has_value());
  const auto& immediate = std::get<outcome::Immediate>(result->value);
  EXPECT_EQ(
      json::to_text(immediate.value),
      R"({"bundled":[{"filename":"HersheySans1.svg","name":"Hershey Sans","path":"/fonts/HersheySans1.svg"},)"
      R"({"filename":"mono.ttf","name":"Mono","path":"/fonts/mono.ttf"}],)"
      R"("system":[{"filename":"serif.otf","name":"Serif \"Book\"","path":"/usr/share/fonts/serif.otf"}]})");
  EXPECT_EQ(fonts->scans, 1);
}

}  // namespace text_fonts_test
