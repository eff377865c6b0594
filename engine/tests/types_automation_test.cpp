#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/json/record.hpp"
#include "engine/show/automation.hpp"
#include "engine/show/automation_override.hpp"
#include "json_test_support.hpp"

namespace qj = quorvexia::engine::json;
using namespace quorvexia::engine;
using clip::LayerScope;
using clip::MacroOwner;
using clip::MacroOwnerKind;
using clip::MacroTarget;
using clip::ModulationTarget;
using clip::OwnerKind;
using clip::ParameterOwner;
using clip::ParameterType;

using quorvexia::engine::test::read_error;

namespace types_automation_test {

AutomationKeyframe key(std::uint64_t id, std::uint64_t frame, float value,
                       CurveType curve = CurveType::Linear,
                       std::optional<AutomationColor> color = std::nullopt) {
  return AutomationKeyframe{id, frame, value, curve, color};
}

AutomationLane lane_of(std::vector<AutomationKeyframe> keys) {
  AutomationLane lane;
  lane.id = 1;
  lane.target.target = AutomationTarget::OutputGroupOpacity{2};
  lane.keyframes = std::move(keys);
  lane.next_keyframe_id = lane.keyframes.size() + 1;
  return lane;
}

void expect_color_near(const std::optional<AutomationColor>& got, AutomationColor want) {
  ASSERT_TRUE(got.has_value());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((*got)[i], want[i], 1e-6f) << "channel " << i;
}

// ---- scalar sampling ------------------------------------------------------------------

TEST(TypesAutomationSampling, ScalarLaneFollowsItsKeyframes) {
  EXPECT_FALSE(interpolate(lane_of({}), 0).has_value());
  EXPECT_FALSE(interpolate_color(lane_of({}), 0).has_value());

  const auto single = lane_of({key(1, 50, 0.3f)});
  EXPECT_EQ(interpolate(single, 0), 0.3f);
  EXPECT_EQ(interpolate(single, 1'000'000), 0.3f);

  const auto two = lane_of({key(1, 10, 0.2f), key(2, 20, 0.8f)});
  struct Case {
    std::uint64_t frame;
    float value;
  };
  for (const Case c : {Case{0, 0.2f}, Case{10, 0.2f}, Case{15, 0.5f}, Case{20, 0.8f}, Case{1000, 0.8f}})
    EXPECT_FLOAT_EQ(*interpolate(two, c.frame), c.value) << c.frame;

  // An interior keyframe yields its own value; equal frames give the later.
  const auto three = lane_of({key(1, 0, 0.0f), key(2, 10, 0.7f, CurveType::SineIn), key(3, 20, 1.0f)});
  EXPECT_EQ(interpolate(three, 10), 0.7f);
  const auto same_frame = lane_of({key(1, 0, 0.0f), key(2, 10, 0.4f), key(3, 10, 0.6f), key(4, 20, 1.0f)});
  EXPECT_EQ(interpolate(same_frame, 10), 0.6f);
}

TEST(TypesAutomationSampling, TheLaterKeyframesCurveShapesTheSegment) {
  auto lane = lane_of({key(1, 0, 0.0f, CurveType::BounceOut), key(2, 1000, 1.0f, CurveType::Hold)});
  // Hold switches to 1 once progress reaches 0.995.
  EXPECT_EQ(interpolate(lane, 994), 0.0f);
  EXPECT_EQ(interpolate(lane, 995), 1.0f);
  // The first keyframe's curve never takes part.
  lane.keyframes[1].curve = CurveType::Linear;
  const float before = *interpolate(lane, 300);
  lane.keyframes[0].curve = CurveType::ExponentialIn;
  EXPECT_EQ(*interpolate(lane, 300), before);
  EXPECT_FLOAT_EQ(before, 0.3f);
  // Colour keyframes still take part in scalar sampling by their value.
  lane.keyframes[1].color = AutomationColor{1, 0, 0};
  EXPECT_EQ(*interpolate(lane, 300), before);
}

// ---- colour sampling -----------------------------------------------------------------

TEST(TypesAutomationSampling, ColourTravelsTheShortWayRoundTheHueCircle) {
  struct Case {
    const char* name;
    AutomationColor from;
    AutomationColor to;
    AutomationColor half_way;
  };
  const Case cases[] = {
      {"red to blue through magenta", {1, 0, 0}, {0, 0, 1}, {1, 0, 1}},
      {"white keeps the other hue", {1, 1, 1}, {0, 0, 1}, {0.5f, 0.5f, 1}},
      {"black keeps the other hue", {0, 0, 0}, {0, 1, 0}, {0.25f, 0.5f, 0.25f}},
      {"blue to red through magenta", {0, 0, 1}, {1, 0, 0}, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lane =
        lane_of({key(1, 0, 0, CurveType::Linear, c.from), key(2, 100, 0, CurveType::Linear, c.to)});
    expect_color_near(interpolate_color(lane, 50), c.half_way);
    expect_color_near(interpolate_color(lane, 0), c.from);
    expect_color_near(interpolate_color(lane, 500), c.to);
  }
  // Hue 350 to hue 10 passes through 0 (red), not through 180 (cyan).
  const AutomationColor h350 = automation_hsv_to_rgb({350, 1, 1});
  const AutomationColor h10 = automation_hsv_to_rgb({10, 1, 1});
  const auto wrap = lane_of({key(1, 0, 0, CurveType::Linear, h350), key(2, 100, 0, CurveType::Linear, h10)});
  expect_color_near(interpolate_color(wrap, 50), {1, 0, 0});
}

TEST(TypesAutomationSampling, ColourIgnoresScalarKeyframes) {
  const auto lane = lane_of({key(1, 0, 0, CurveType::Linear, AutomationColor{1, 0, 0}), key(2, 40, 0.9f),
                             key(3, 100, 0, CurveType::Linear, AutomationColor{0, 0, 1})});
  EXPECT_TRUE(is_color_lane(lane));
  expect_color_near(interpolate_color(lane, 50), {1, 0, 1});
  EXPECT_FALSE(is_color_lane(lane_of({key(1, 0, 0.5f)})));
  EXPECT_FALSE(interpolate_color(lane_of({key(1, 0, 0.5f)}), 0).has_value());
  // One colour keyframe gives its colour everywhere.
  const auto one =
      lane_of({key(1, 30, 0, CurveType::Linear, AutomationColor{0.1f, 0.2f, 0.3f}), key(2, 90, 1)});
  expect_color_near(interpolate_color(one, 0), {0.1f, 0.2f, 0.3f});
  expect_color_near(interpolate_color(one, 60), {0.1f, 0.2f, 0.3f});
}

TEST(TypesAutomationSampling, HsvConversionHandlesGreysAndNaN) {
  const Hsv grey = automation_rgb_to_hsv({0.5f, 0.5f, 0.5f});
  EXPECT_EQ(grey.h, 0.0f);
  EXPECT_EQ(grey.s, 0.0f);
  EXPECT_EQ(grey.v, 0.5f);
  const Hsv yellow = automation_rgb_to_hsv({1, 1, 0});
  EXPECT_FLOAT_EQ(yellow.h, 60.0f);
  // A NaN channel is ignored by the max and min.
  const Hsv with_nan = automation_rgb_to_hsv({std::nanf(""), 0, 1});
  EXPECT_EQ(with_nan.v, 1.0f);
  EXPECT_EQ(with_nan.s, 1.0f);
  // A negative or NaN hue sector falls back to sector 0.
  const AutomationColor back = automation_hsv_to_rgb({-60, 1, 1});
  expect_color_near(back, {1, 0, 1});
}

// ---- targets ---------------------------------------------------------------------------

TEST(TypesAutomationTarget, OutputGroupAccessorAndReassignment) {
  AutomationTarget fx;
  fx.target = AutomationTarget::OutputGroupFxControl{3, "fx-1", "amount"};
  const AutomationTarget moved = with_output_group(fx, 9);
  EXPECT_EQ(moved.output_group_id(), 9u);
  EXPECT_EQ(fx.output_group_id(), 3u);
  const auto& c = std::get<AutomationTarget::OutputGroupFxControl>(moved.target);
  EXPECT_EQ(c.effect_id, "fx-1");
  EXPECT_EQ(c.control_key, "amount");

  AutomationTarget param;
  param.target = AutomationTarget::OutputGroupClipParam{
      1, ModulationTarget{ParameterOwner::modulator(clip::ModulatorType::Oscillator, 3),
                          ParameterType::OscLevel}};
  EXPECT_EQ(with_output_group(param, 4).output_group_id(), 4u);
  EXPECT_NE(with_output_group(param, 4), param);
  EXPECT_EQ(with_output_group(param, 1), param);
}

TEST(TypesAutomationTarget, JsonFormsOfTheFourVariants) {
  const char* forms[] = {
      R"({"OutputGroupClipParam":{"output_group_id":1,"target":{"owner":"XOscillator","param":"OscCycles"}}})",
      R"({"OutputGroupClipParam":{"output_group_id":1,"target":{"owner":{"Modulator":["Oscillator",3]},"param":"OscLevel"}}})",
      R"({"OutputGroupMacro":{"output_group_id":1,"link_index":2}})",
      R"({"OutputGroupFxControl":{"output_group_id":1,"effect_id":"e","control_key":"k"}})",
      R"({"OutputGroupOpacity":{"output_group_id":4294967295}})",
  };
  for (const char* text : forms) {
    auto t = qj::from_text<AutomationTarget>(text);
    ASSERT_TRUE(t.has_value()) << text << ": " << t.error().message;
    EXPECT_EQ(qj::to_json_text(*t), text);
  }
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"OutputGroupOpacity":{"output_group_id":1,"extra":[1]}})", "ok"},
      {R"({"OutputGroupMacro":{"link_index":2}})", "missing field `output_group_id`"},
      {R"({"OutputGroupFxControl":{"output_group_id":1,"effect_id":"e"}})", "missing field `control_key`"},
      {R"({"OutputGroupVolume":{"output_group_id":1}})",
       "unknown variant `OutputGroupVolume`, expected one of `OutputGroupClipParam`, `OutputGroupMacro`, "
       "`OutputGroupFxControl`, `OutputGroupOpacity`"},
      {R"("OutputGroupOpacity")", "invalid type: unit variant, expected struct variant"},
      {R"({"OutputGroupOpacity":null})", "invalid type: unit value, expected struct variant"},
      {R"({"OutputGroupOpacity":{"output_group_id":4294967296}})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"OutputGroupClipParam":{"output_group_id":1,"target":{"owner":"Color"}}})",
       "missing field `param`"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<AutomationTarget>(c.text), c.error) << c.text;
}

// ---- lanes -------------------------------------------------------------------------------

TEST(TypesAutomationLane, WritesKeysInOrderAndReadsBackEqual) {
  AutomationLane lane = lane_of(
      {key(1, 10, 0.25f, CurveType::SineIn), key(2, 20, 0.5f, CurveType::Hold, AutomationColor{1, 0.5f, 0})});
  lane.enabled = false;
  const std::string text = qj::to_json_text(lane);
  EXPECT_EQ(text, R"({"id":1,"target":{"OutputGroupOpacity":{"output_group_id":2}},"keyframes":[)"
                  R"({"id":1,"frame":10,"value":0.25,"curve":"SineIn"},)"
                  R"({"id":2,"frame":20,"value":0.5,"curve":"Hold","color":[1.0,0.5,0.0]}],)"
                  R"("enabled":false,"next_keyframe_id":3})");
  EXPECT_EQ(qj::to_json_text(lane), text);
  auto back = qj::from_text_tree<AutomationLane>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, lane);
  auto pretty = qj::from_text<AutomationLane>(qj::to_json_text(lane, qj::Style::Pretty));
  ASSERT_TRUE(pretty.has_value());
  EXPECT_EQ(*pretty, lane);
  // The tree writer lists keys by name and widens floats.
  const std::string tree = qj::to_text(qj::to_json_tree(lane_of({key(7, 1, 0.1f)})));
  EXPECT_EQ(
      tree,
      R"({"enabled":true,"id":1,"keyframes":[{"curve":"Linear","frame":1,"id":7,"value":0.10000000149011612}],)"
      R"("next_keyframe_id":2,"target":{"OutputGroupOpacity":{"output_group_id":2}}})");
}

TEST(TypesAutomationLane, ReadingRules) {
  const std::string target = R"("target":{"OutputGroupOpacity":{"output_group_id":2}})";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"id":1,"keyframes":[],"enabled":true,"next_keyframe_id":1})", "missing field `target`"},
      {"{\"id\":1," + target + R"(,"keyframes":[],"enabled":true})", "missing field `next_keyframe_id`"},
      {"{\"id\":1," + target +
           R"(,"keyframes":[{"id":1,"frame":2,"value":0.5}],"enabled":true,"next_keyframe_id":1})",
       "missing field `curve`"},
      {"{\"id\":1," + target +
           R"(,"keyframes":[{"id":1,"frame":2,"value":0.5,"curve":"Smooth"}],"enabled":true,"next_keyframe_id":1})",
       "unknown variant `Smooth`, expected one of `Linear`, `SineIn`, `SineOut`, `SineInOut`, `Hold`, "
       "`ExponentialIn`, `ExponentialOut`, `BounceIn`, `BounceOut`"},
      {"{\"id\":1," + target +
           R"(,"keyframes":[[1,2,0.5,"Linear",[1,0,0]]],"enabled":true,"next_keyframe_id":1,"note":"x"})",
       "ok"},
      {"{\"id\":1," + target + R"(,"keyframes":[[1,2,0.5]],"enabled":true,"next_keyframe_id":1})",
       "invalid length 3, expected struct AutomationKeyframe with 5 elements"},
      {"[1,{\"OutputGroupOpacity\":{\"output_group_id\":2}},[],true]",
       "invalid length 4, expected struct AutomationLane with 5 elements"},
      {"[1,{\"OutputGroupOpacity\":{\"output_group_id\":2}},[],true,1]", "ok"},
      {"{\"id\":1," + target +
           R"(,"keyframes":[{"id":1,"frame":2,"value":0.5,"curve":"Linear","color":null}],"enabled":true,"next_keyframe_id":1})",
       "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<AutomationLane>(c.text), c.error) << c.text;

  auto dup = qj::from_text<AutomationLane>("{\"id\":1," + target + "," + target +
                                           R"(,"keyframes":[],"enabled":true,"next_keyframe_id":1})");
  ASSERT_FALSE(dup.has_value());
  EXPECT_EQ(dup.error().message, "duplicate field `target`");
}

TEST(TypesAutomationLane, KeyframesAreSortedByFrameWhenRead) {
  // An edited file lists keyframes out of order; equal frames keep their order.
  const std::string text =
      R"({"id":1,"target":{"OutputGroupOpacity":{"output_group_id":2}},"keyframes":[)"
      R"({"id":1,"frame":20,"value":0.8,"curve":"Linear"},{"id":2,"frame":10,"value":0.2,"curve":"Linear"},)"
      R"({"id":3,"frame":20,"value":0.9,"curve":"Linear"},{"id":4,"frame":0,"value":0.0,"curve":"Linear"}],)"
      R"("enabled":true,"next_keyframe_id":5})";
  auto lane = qj::from_text_tree<AutomationLane>(text);
  ASSERT_TRUE(lane.has_value());
  std::vector<std::uint64_t> ids;
  for (const auto& k : lane->keyframes) ids.push_back(k.id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{4, 2, 1, 3}));
  EXPECT_FLOAT_EQ(*interpolate(*lane, 15), 0.5f);
  EXPECT_FLOAT_EQ(*interpolate(*lane, 25), 0.9f);
  EXPECT_FLOAT_EQ(*interpolate(*lane, 5), 0.1f);
}

// ---- editing --------------------------------------------------------------------------

TEST(TypesAutomationLane, AddingKeyframesHandsOutFreshIds) {
  AutomationLane lane = lane_of({});
  lane.next_keyframe_id = 1;
  EXPECT_EQ(add_keyframe(lane, 20, 0.5f, CurveType::Linear), 1u);
  EXPECT_EQ(add_keyframe(lane, 10, 0.2f, CurveType::Linear), 2u);
  EXPECT_EQ(add_keyframe(lane, 20, 0.6f, CurveType::Linear), 3u);
  EXPECT_EQ(lane.next_keyframe_id, 4u);
  std::vector<std::uint64_t> ids;
  for (const auto& k : lane.keyframes) ids.push_back(k.id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{2, 1, 3}));

  // A counter behind the ids in use (an edited file) never repeats an id.
  lane.next_keyframe_id = 2;
  EXPECT_EQ(take_keyframe_id(lane), 4u);
  EXPECT_EQ(lane.next_keyframe_id, 5u);
}

TEST(TypesAutomationLane, KeyframeIdsRunOutInsteadOfWrapping) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  AutomationLane lane = lane_of({});
  lane.next_keyframe_id = kMax - 1;
  EXPECT_EQ(take_keyframe_id(lane), kMax - 1);
  EXPECT_EQ(lane.next_keyframe_id, kMax);
  const auto before = lane;
  EXPECT_EQ(add_keyframe(lane, 0, 0.0f, CurveType::Linear).error(), AutomationError::KeyframeIdsExhausted);
  EXPECT_EQ(lane, before);
  EXPECT_EQ(message(AutomationError::KeyframeIdsExhausted), "no keyframe id is left in this automation lane");

  // A keyframe that already holds the largest id leaves none either.
  AutomationLane full = lane_of({key(kMax, 0, 0.0f)});
  full.next_keyframe_id = 1;
  EXPECT_FALSE(take_keyframe_id(full).has_value());
  EXPECT_EQ(full.next_keyframe_id, 1u);
}

TEST(TypesAutomationLane, EnsureColorKeyframeUpdatesOrAdds) {
  AutomationLane lane = lane_of({key(1, 10, 0.7f, CurveType::Linear), key(2, 30, 0.1f)});
  lane.next_keyframe_id = 3;
  ASSERT_TRUE(ensure_color_keyframe(lane, 10, {0, 1, 0}, CurveType::SineOut));
  EXPECT_EQ(lane.keyframes[0], key(1, 10, 0.7f, CurveType::SineOut, AutomationColor{0, 1, 0}));
  ASSERT_TRUE(ensure_color_keyframe(lane, 20, {0, 0, 1}, CurveType::Linear));
  ASSERT_EQ(lane.keyframes.size(), 3u);
  EXPECT_EQ(lane.keyframes[1], key(3, 20, 0.0f, CurveType::Linear, AutomationColor{0, 0, 1}));
  EXPECT_EQ(lane.next_keyframe_id, 4u);
}

TEST(TypesAutomationLane, EqualityComparesEveryFieldWithIeeeFloats) {
  const AutomationLane a = lane_of({key(1, 10, 0.5f)});
  AutomationLane b = a;
  EXPECT_EQ(a, b);
  b.keyframes[0].color = AutomationColor{0, 0, 0};
  EXPECT_NE(a, b);
  const AutomationLane nan = lane_of({key(1, 10, std::nanf(""))});
  EXPECT_NE(nan, nan);
}

// ---- active overrides ---------------------------------------------------------------------

MacroTarget hue() {
  return MacroTarget::param(MacroOwner::of(MacroOwnerKind::Color), ParameterType::ColorHue);
}

TEST(TypesActiveAutomation, ResetAndEmptiness) {
  ActiveAutomation a;
  EXPECT_TRUE(a.is_empty());
  a.reset(7, false);
  EXPECT_FALSE(a.is_empty());  // a selected clip without automation
  a.record_override(hue(), LayerScope::all(), 1, 0.5f);
  ASSERT_TRUE(a.record_macro_link(5, 2, 0.25f));
  EXPECT_FALSE(a.record_macro_link(6, 2, 0.25f));
  a.reset(std::nullopt, false);
  EXPECT_TRUE(a.is_empty());
  EXPECT_TRUE(a.overrides.empty());
  a.record_macro_link(0, 3, 1.0f);
  EXPECT_FALSE(a.is_empty());
}

TEST(TypesActiveAutomation, RecordingReplacesTheSameScopeAndTarget) {
  ActiveAutomation a;
  a.reset(1, true);
  a.record_override(hue(), LayerScope::all(), 1, 0.1f);
  a.record_override(MacroTarget::node_input(4, "gain"), LayerScope::all(), 2, 0.2f);
  a.record_override(hue(), LayerScope::all(), 3, 0.3f);
  ASSERT_EQ(a.overrides.size(), 2u);
  EXPECT_EQ(a.overrides[0].lane_id, 3u);  // replaced in place
  EXPECT_EQ(a.overrides[0].value, 0.3f);
  a.record_override(hue(), LayerScope::specific(7), 4, 0.4f);
  EXPECT_EQ(a.overrides.size(), 3u);
}

TEST(TypesActiveAutomation, LayerSpecificOverridesWin) {
  ActiveAutomation a;
  a.reset(1, true);
  a.record_override(hue(), LayerScope::specific(7), 10, 0.7f);
  a.record_override(hue(), LayerScope::all(), 20, 0.2f);
  EXPECT_EQ(a.param_override(hue(), 7), (ParamOverride{10, 0.7f, true}));
  EXPECT_EQ(a.param_override(hue(), 8), (ParamOverride{20, 0.2f, true}));

  ActiveAutomation only_specific;
  only_specific.reset(1, false);
  only_specific.record_override(hue(), LayerScope::specific(7), 10, 0.7f);
  EXPECT_FALSE(only_specific.param_override(hue(), 8).has_value());
  EXPECT_FALSE(only_specific.param_override(MacroTarget::node_input(4, "gain"), 7).has_value());

  // Modulator ids and node inputs must match exactly.
  a.record_override(MacroTarget::param(MacroOwner::modulator(1), ParameterType::NoiseLevel),
                    LayerScope::all(), 30, 1);
  EXPECT_FALSE(a.param_override(MacroTarget::param(MacroOwner::modulator(2), ParameterType::NoiseLevel), 7));
  a.record_override(MacroTarget::node_input(4, "gain"), LayerScope::all(), 40, 1);
  EXPECT_FALSE(a.param_override(MacroTarget::node_input(5, "gain"), 7));
  EXPECT_FALSE(a.param_override(MacroTarget::node_input(4, "Gain"), 7));
  EXPECT_TRUE(a.param_override(MacroTarget::node_input(4, "gain"), 7));
}

TEST(TypesActiveAutomation, PlayingFlagFollowsTheLastReset) {
  ActiveAutomation a;
  a.reset(1, false);
  a.record_override(hue(), LayerScope::all(), 1, 0.5f);
  a.playing = true;  // as a later reset would set it, without clearing
  EXPECT_TRUE(a.param_override(hue(), 0)->playing);
  ActiveAutomation copy = a;
  EXPECT_EQ(copy, a);
  copy.overrides[0].value = std::nanf("");
  EXPECT_NE(copy, copy);
}

}  // namespace types_automation_test
