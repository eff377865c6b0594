#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/json/record.hpp"
#include "engine/show/transition.hpp"

namespace qj = quorvexia::engine::json;
using quorvexia::engine::BlendMode;
using quorvexia::engine::ClipTransition;

namespace types_transition_test {

// Reads through the tree path and straight from text; both must agree.
std::string read_both(std::string_view text, ClipTransition* out = nullptr) {
  auto tree = qj::from_text_tree<ClipTransition>(text);
  auto direct = qj::from_text<ClipTransition>(text);
  EXPECT_EQ(tree.has_value(), direct.has_value()) << text;
  if (tree && direct) {
    EXPECT_EQ(*tree, *direct) << text;
    if (out) *out = *tree;
    return "ok";
  }
  if (tree) return direct.error().message;
  if (!direct) {
    EXPECT_EQ(tree.error().message, direct.error().message) << text;
  }
  return tree.error().message;
}

TEST(ClipTransition, ValuesAreDistinctAndWriteTheirForm) {
  struct Case {
    ClipTransition value;
    std::string_view text;
  };
  const Case cases[] = {
      {ClipTransition::fade(), R"("Fade")"},
      {ClipTransition::blend(BlendMode::Cut), R"({"Blend":"Cut"})"},
      {ClipTransition::blend(BlendMode::Fade), R"({"Blend":"Fade"})"},
      {ClipTransition::blend(BlendMode::Wipe), R"({"Blend":"Wipe"})"},
      {ClipTransition::blend(BlendMode::Morph), R"({"Blend":"Morph"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qj::to_json_text(c.value), c.text);
    EXPECT_EQ(qj::to_text(qj::to_json_tree(c.value)), c.text);
    ClipTransition back = ClipTransition::blend(BlendMode::Cut);
    if (c.value == back) back = ClipTransition::fade();
    EXPECT_EQ(read_both(c.text, &back), "ok") << c.text;
    EXPECT_EQ(back, c.value) << c.text;
    for (const Case& other : cases) EXPECT_EQ(c.value == other.value, c.text == other.text);
  }
  EXPECT_EQ(qj::to_json_text(ClipTransition::blend(BlendMode::Morph), qj::Style::Pretty),
            "{\n  \"Blend\": \"Morph\"\n}");
  EXPECT_TRUE(ClipTransition{}.is_fade());
  EXPECT_EQ(ClipTransition{}.blend_mode(), nullptr);
}

TEST(ClipTransition, ReadsTheOtherAcceptedForms) {
  struct Case {
    std::string_view text;
    ClipTransition want;
  };
  const Case cases[] = {
      {R"({"Fade":null})", ClipTransition::fade()},
      {R"({"Blend":{"Wipe":null}})", ClipTransition::blend(BlendMode::Wipe)},
      {R"({"Blend":"Fade"})", ClipTransition::blend(BlendMode::Fade)},
  };
  for (const Case& c : cases) {
    ClipTransition got = ClipTransition::blend(BlendMode::Morph);
    ASSERT_EQ(read_both(c.text, &got), "ok") << c.text;
    EXPECT_EQ(got, c.want) << c.text;
  }
}

TEST(ClipTransition, RefusesBadValuesWithTheirMessages) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {R"("Blend")", "invalid type: unit variant, expected newtype variant"},
      {R"({"Fade":1})", "invalid type: integer `1`, expected unit"},
      {R"({"Fade":"x"})", "invalid type: string \"x\", expected unit"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"Fade":null,"Blend":"Cut"})", "invalid value: map, expected map with a single key"},
      {"null", "invalid type: unit value, expected string or map"},
      {"true", "invalid type: boolean `true`, expected string or map"},
      {"3", "invalid type: integer `3`, expected string or map"},
      {"2.5", "invalid type: floating point `2.5`, expected string or map"},
      {R"(["Fade"])", "invalid type: sequence, expected string or map"},
      {R"("fade")", "unknown variant `fade`, expected `Fade` or `Blend`"},
      {R"({"Cut":null})", "unknown variant `Cut`, expected `Fade` or `Blend`"},
      {R"({"Blend":"Dissolve"})",
       "unknown variant `Dissolve`, expected one of `Cut`, `Fade`, `Wipe`, `Morph`"},
      {R"({"Blend":null})", "invalid type: unit value, expected string or map"},
      {R"({"Blend":{"Wipe":1}})", "invalid type: integer `1`, expected unit"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_both(c.text), c.message) << c.text;
}

TEST(ClipTransition, ErrorsNameThePathOfTheMode) {
  auto r = qj::from_text_tree<ClipTransition>(R"({"Blend":"wipe"})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().path, "Blend");
}

}  // namespace types_transition_test
