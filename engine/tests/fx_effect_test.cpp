// Effect records: equality, revisions, which controls fit an edited graph,
// control values read and written through the graph, and the JSON form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/fx/controls.hpp"
#include "engine/json/record.hpp"
#include "fx_test_support.hpp"
#include "json_test_support.hpp"

namespace quorvexia::engine::fx {
namespace fx_effect_test {

using test::tint_effect;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(FxEffect, EqualityFollowsEveryFieldAndNaNNeverEquals) {
  const EffectInstance a = tint_effect();
  const EffectInstance copy = a;
  EXPECT_TRUE(copy.graph().nodes().shares_with(a.graph().nodes()));
  EXPECT_EQ(copy, a);

  EffectInstance b = a;
  b.controls[0] = EffectControl::new_scalar("mix", "Mix", 1, "mix", 0.0f, 1.0f, 0.5f);
  EXPECT_NE(b, a);

  const EffectControl nan = EffectControl::new_scalar("k", "K", 1, "mix", kNaN, 1.0f, 0.0f);
  EXPECT_FALSE(nan == nan);
  EXPECT_EQ(EffectControl::new_sync_rate("r", "R", 3, clip::SyncRate::Bpm).input_key, "");
}

TEST(FxEffect, RevisionsMoveWithEditsAndStayWithCopies) {
  EffectInstance e = tint_effect();
  const EffectInstance copy = e;
  EXPECT_EQ(copy.graph_revision(), e.graph_revision());
  EXPECT_EQ(copy.defaults_revision(), e.defaults_revision());

  const auto graph_rev = e.graph_revision();
  const auto defaults_rev = e.defaults_revision();
  ASSERT_TRUE(e.set_input_default(1, "mix", 0.25f));
  EXPECT_EQ(e.graph_revision(), graph_rev);
  EXPECT_NE(e.defaults_revision(), defaults_rev);

  const auto refused_rev = e.defaults_revision();
  EXPECT_FALSE(e.set_input_default(1, "nope", 0.25f));
  EXPECT_EQ(e.defaults_revision(), refused_rev);

  e.edit_graph();
  EXPECT_NE(e.graph_revision(), graph_rev);
  // A newly made effect never repeats a revision of another.
  EXPECT_NE(EffectInstance{}.graph_revision(), EffectInstance{}.graph_revision());
}

TEST(FxEffect, ControlsThatNoLongerFitTheGraphAreDropped) {
  const graph::NodeGraph g = test::tint_graph(false);
  struct Case {
    const char* what;
    EffectControl control;
    bool fits;
  };
  const Case cases[] = {
      {"scalar on a scalar input", EffectControl::new_scalar("a", "A", 1, "mix", 0, 1, 0), true},
      {"switch on a scalar input", EffectControl::new_switch("a", "A", 1, "preserve_brightness", true), true},
      {"colour on a colour input", EffectControl::new_color("a", "A", 1, "color", {1, 0, 0}), true},
      {"scalar on a colour input", EffectControl::new_scalar("a", "A", 1, "color", 0, 1, 0), false},
      {"colour on a scalar input", EffectControl::new_color("a", "A", 1, "mix", {1, 0, 0}), false},
      {"scalar on a frame input", EffectControl::new_scalar("a", "A", 1, "frame", 0, 1, 0), false},
      {"unknown input", EffectControl::new_scalar("a", "A", 1, "nope", 0, 1, 0), false},
      {"node gone", EffectControl::new_scalar("a", "A", 9, "mix", 0, 1, 0), false},
      {"sync rate on a phasor", EffectControl::new_sync_rate("a", "A", 3, clip::SyncRate::Bpm), true},
      {"sync rate on a colorize", EffectControl::new_sync_rate("a", "A", 1, clip::SyncRate::Bpm), false},
  };
  for (const Case& c : cases) EXPECT_EQ(control_fits(c.control, g), c.fits) << c.what;

  // Deleting the colorize leaves only the phasor's controls, in order.
  EffectInstance e = tint_effect();
  ASSERT_TRUE(e.edit_graph().remove_node(1));
  const auto kept = fitting_controls(e.controls, e.graph());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].key, "rate");
  EXPECT_EQ(kept[1].key, "speed");
}

TEST(FxEffect, ChainReportsEnabledEffects) {
  EffectChain chain;
  EXPECT_FALSE(chain.has_enabled_effects());
  chain.effects = {tint_effect(), tint_effect()};
  chain.effects[0].enabled = false;
  chain.effects[1].enabled = false;
  EXPECT_FALSE(chain.has_enabled_effects());
  chain.effects[1].enabled = true;
  EXPECT_TRUE(chain.has_enabled_effects());
}

TEST(FxControls, EnabledIsTheEffectsOwnFlag) {
  EffectInstance e = tint_effect();
  EXPECT_EQ(control_value(e, "enabled"), 1.0f);
  EXPECT_TRUE(set_control_value(e, "enabled", 0.4999f));
  EXPECT_FALSE(e.enabled);
  EXPECT_EQ(control_value(e, "enabled"), 0.0f);
  EXPECT_TRUE(set_control_value(e, "enabled", 0.5f));
  EXPECT_TRUE(e.enabled);
  // Not finite: refused, the flag stays.
  EXPECT_FALSE(set_control_value(e, "enabled", kNaN));
  EXPECT_TRUE(e.enabled);
}

TEST(FxControls, ScalarAndSwitchValuesAreStoredInTheGraph) {
  EffectInstance e = tint_effect();
  struct Case {
    const char* key;
    float value;
    bool written;
    float stored;
  };
  const Case cases[] = {
      {"mix", 0.3f, true, 0.3f},   {"mix", 7.0f, true, 1.0f},    {"mix", -1.0f, true, 0.0f},
      {"speed", 2.0f, true, 1.0f}, {"speed", -1.0f, true, 0.0f},  // min 1, max 0: the same range
      {"keep", 0.5f, true, 1.0f},  {"keep", 0.49f, true, 0.0f},  {"mix", kNaN, false, 0.0f},
      {"mix", kInf, false, 0.0f},  {"keep", -kInf, false, 0.0f}, {"tint", 0.5f, false, 0.0f},
      {"rate", 0.5f, false, 0.0f}, {"none", 0.5f, false, 0.0f},
  };
  for (const Case& c : cases) {
    const auto before = control_value(e, c.key);
    EXPECT_EQ(set_control_value(e, c.key, c.value), c.written) << c.key << " " << c.value;
    if (c.written)
      EXPECT_EQ(control_value(e, c.key), c.stored) << c.key << " " << c.value;
    else
      EXPECT_EQ(control_value(e, c.key), before) << c.key << " " << c.value;
  }
  EXPECT_EQ(e.graph().input_default_keyed(3, "speed_hz"), 0.0f);
  EXPECT_FALSE(control_value(e, "tint").has_value());

  // A NaN bound yields to the other bound.
  e.controls.push_back(EffectControl::new_scalar("half", "Half", 1, "fade_ends", kNaN, 0.5f, 0.0f));
  EXPECT_TRUE(set_control_value(e, "half", 0.9f));
  EXPECT_EQ(control_value(e, "half"), 0.5f);
}

TEST(FxControls, ColoursKeepTheirPrecisionUnlessTheBytesChange) {
  const Rgb8 expected{0, 255, 128};
  EXPECT_EQ(color_to_rgb8({-0.2f, 1.7f, 0.5f}), expected);
  EXPECT_EQ(color_to_rgb8({0.998f, kNaN, 1.0f}), (Rgb8{254, 0, 255}));

  EffectInstance e = tint_effect();
  ASSERT_TRUE(set_control_color(e, "tint", {0.3f, 2.0f, -1.0f}));  // stored as given
  EXPECT_EQ(control_color(e, "tint"), (Rgb{0.3f, 2.0f, -1.0f}));
  EXPECT_FALSE(set_control_color_rgb8(e, "tint", {77, 255, 0}));
  EXPECT_EQ(control_color(e, "tint"), (Rgb{0.3f, 2.0f, -1.0f}));
  EXPECT_TRUE(set_control_color_rgb8(e, "tint", {255, 0, 51}));
  EXPECT_EQ(control_color(e, "tint"), (Rgb{1.0f, 0.0f, 0.2f}));

  EXPECT_FALSE(set_control_color(e, "mix", {1, 1, 1}));
  EXPECT_FALSE(set_control_color_rgb8(e, "none", {1, 1, 1}));
  EXPECT_FALSE(control_color(e, "mix").has_value());
  EXPECT_FALSE(set_control_color(e, "tint", {kNaN, 0, 0}));
}

TEST(FxControls, SyncRateOnlyWhileTheNodeIsAPhasor) {
  EffectInstance e = tint_effect();
  EXPECT_EQ(control_sync_rate(e, "rate"), clip::SyncRate::Bpm);
  const EffectInstance before = e;
  EXPECT_TRUE(set_control_sync_rate(e, "rate", clip::SyncRate::Bpm4x));
  EXPECT_EQ(control_sync_rate(e, "rate"), clip::SyncRate::Bpm4x);
  EXPECT_EQ(control_sync_rate(before, "rate"), clip::SyncRate::Bpm);  // the copy shares nothing changed
  EXPECT_TRUE(set_control_sync_rate(e, "rate", clip::SyncRate::Bpm4x));
  EXPECT_FALSE(set_control_sync_rate(e, "mix", clip::SyncRate::Bpm));

  ASSERT_TRUE(e.edit_graph().set_node_config(3, graph::kinds::Oscillator{}));
  EXPECT_FALSE(set_control_sync_rate(e, "rate", clip::SyncRate::Bpm));
  EXPECT_FALSE(control_sync_rate(e, "rate").has_value());
}

// ---- JSON ----

using engine::test::read_error;
using engine::test::read_ok;
using engine::test::text_read_error;

TEST(FxJson, ControlsAreWrittenInTheirDeclaredOrder) {
  EXPECT_EQ(json::to_json_text(EffectControl::new_scalar("rate", "Rate", 1, "speed_hz", 0.1f, 32.0f, 16.0f)),
            R"({"key":"rate","name":"Rate","node_stable_id":1,"input_key":"speed_hz",)"
            R"("kind":{"scalar":{"min":0.1,"max":32.0,"default":16.0}}})");
  EXPECT_EQ(json::to_json_text(EffectControl::new_sync_rate("rate", "Rate", 1, clip::SyncRate::Bpm2x)),
            R"({"key":"rate","name":"Rate","node_stable_id":1,"input_key":"",)"
            R"("kind":{"sync_rate":{"default":"bpm2x"}}})");
  EXPECT_EQ(json::to_json_text(EffectControl::new_color("c", "C", 2, "color", {1.0f, 0.5f, 0.0f}).kind),
            R"({"color":{"default":[1.0,0.5,0.0]}})");
  EXPECT_EQ(json::to_json_text(EffectControl::new_switch("s", "S", 2, "x", true).kind),
            R"({"switch":{"default":true}})");

  for (const EffectControl& c : tint_effect().controls)
    EXPECT_EQ(read_ok<EffectControl>(json::to_json_text(c)), c);
}

TEST(FxJson, EffectsAndChainsWriteOptionalKeysAsDeclared) {
  EffectInstance e = tint_effect();
  e.source_preset.reset();
  const std::string text = json::to_json_text(e);
  EXPECT_EQ(text.rfind(R"({"id":"fx-1","source_preset":null,"enabled":true,"retrigger_on_enable":false,)"
                       R"("name":"Tint","graph":{)",
                       0),
            0u)
      << text;
  e.exclusive_group = "strobes";
  e.name_override = "My tint";
  EXPECT_NE(json::to_json_text(e).find(R"("exclusive_group":"strobes","name_override":"My tint","name")"),
            std::string::npos);
  EXPECT_EQ(read_ok<EffectInstance>(json::to_json_text(e)), e);

  EffectChain chain;
  chain.effects = {tint_effect()};
  EXPECT_EQ(json::to_json_text(chain).find("removed_default_effect_presets"), std::string::npos);
  chain.removed_default_effect_presets = {"builtin-fx-strobe"};
  EXPECT_NE(json::to_json_text(chain).find(R"("removed_default_effect_presets":["builtin-fx-strobe"])"),
            std::string::npos);
  EXPECT_EQ(read_ok<EffectChain>(json::to_json_text(chain)), chain);
}

TEST(FxJson, ReadingFillsDefaultsAndDropsTheEnabledControl) {
  const std::string graph = json::to_json_text(test::tint_graph(false));
  const EffectInstance e = read_ok<EffectInstance>(
      R"({"id":"fx-9","name":"T","graph":)" + graph +
      R"(,"controls":[{"key":"enabled","name":"On","node_stable_id":1,"kind":{"switch":{"default":true}}},)"
      R"({"key":"mix","name":"Mix","node_stable_id":1,"input_key":"mix","kind":{"scalar":{"min":0,"max":1,"default":1}}}]})");
  EXPECT_TRUE(e.enabled);
  EXPECT_FALSE(e.retrigger_on_enable);
  EXPECT_FALSE(e.source_preset.has_value());
  ASSERT_EQ(e.controls.size(), 1u);
  EXPECT_EQ(e.controls[0].key, "mix");
  EXPECT_EQ(read_ok<EffectChain>("{}").effects.size(), 0u);
}

TEST(FxJson, MalformedRecordsFailWithTheReadersTexts) {
  const std::string graph = json::to_json_text(test::tint_graph(false));
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"name":"T","graph":)" + graph + "}", "missing field `id`"},
      {R"({"id":"a","graph":)" + graph + "}", "missing field `name`"},
      {R"({"id":"a","name":"T"})", "missing field `graph`"},
      {R"({"id":"a","name":"T","graph":)" + graph +
           R"(,"controls":[{"key":"k","name":"K","node_stable_id":1,"kind":{"ramp":{}}}]})",
       "unknown variant `ramp`, expected one of `scalar`, `color`, `switch`, `sync_rate`"},
      {R"({"id":"a","name":"T","graph":)" + graph +
           R"(,"controls":[{"key":"k","name":"K","node_stable_id":1,"kind":{"scalar":{"min":0,"max":1}}}]})",
       "missing field `default`"},
      {R"({"id":"a","name":"T","graph":)" + graph +
           R"(,"controls":[{"key":"k","name":"K","node_stable_id":1}]})",
       "missing field `kind`"},
      {R"({"id":"a","name":"T","graph":)" + graph + R"(,"controls":{}})",
       "invalid type: map, expected a sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<EffectInstance>(c.text), c.error) << c.text;
  EXPECT_EQ(read_error<EffectChain>("5"), "invalid type: integer `5`, expected struct EffectChain");
  EXPECT_EQ(read_error<EffectControl>("true"), "invalid type: boolean `true`, expected struct EffectControl");
  EXPECT_EQ(read_error<EffectInstance>(R"(["a"])"),
            "invalid length 6, expected struct EffectInstance with 9 elements");
  EXPECT_EQ(read_error<EffectControl>(R"(["k","K"])"),
            "invalid length 2, expected struct EffectControl with 5 elements");
  EXPECT_EQ(text_read_error<EffectControl>(R"({"key":"a","key":"b"})"), "duplicate field `key`");
}

}  // namespace fx_effect_test
}  // namespace quorvexia::engine::fx
