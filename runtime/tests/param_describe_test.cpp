// Parameter descriptions by id: object shapes, integer and range types,
// effect controls, and what each id form reads from the state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fx/controls.hpp"
#include "engine/json/writer.hpp"
#include "engine/tests/fx_test_support.hpp"
#include "runtime/control/dispatch/describe.hpp"

namespace param_describe_test {

using namespace quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
namespace fx = quorvexia::engine::fx;
namespace json = quorvexia::engine::json;

struct Show {
  std::vector<clip::Clip> clips;
  std::vector<output_group::OutputGroup> groups;
  ParameterState state;
  Show() {
    clips.push_back(*clip::Clip::make_default());
    clips[0].id = 7;
    clips[0].macros.links[2].value = 0.25f;
    output_group::OutputGroup g;
    g.id = 3;
    g.opacity = 0.5f;
    auto effect = fx::test::tint_effect();
    effect.name = "Tint";
    effect.controls.push_back(fx::EffectControl::new_scalar("narrow", "Narrow", 1, "mix", 0.0f, 0.05f, 0.0f));
    effect.controls.push_back(
        fx::EffectControl::new_scalar("wide", "Wide", 3, "speed_hz", 0.0f, 10.0f, 0.0f));
    g.effect_chain.effects.push_back(effect);
    groups.push_back(g);
    state.clips = clips;
    state.output_groups = groups;
    state.bpm = 128.5f;
    state.fps = 60;
  }
  std::string describe(const std::string& id) const {
    auto got = parameter_object(state, *ParamId::parse(id));
    return got ? json::to_text(*got) : "error " + got.error().message;
  }
};

TEST(ParamDescribe, FixedParametersAndTheirTypes) {
  Show show;
  EXPECT_EQ(show.describe("project/fps"),
            R"({"default":60.0,"id":"project/fps","max":144.0,"min":5.0,"type":"integer","value":60.0,)"
            R"("view":{"multiplier":1.0,"step":1.0,"suffix":""}})");
  EXPECT_EQ(show.describe("project/bpm"),
            R"({"default":120.0,"id":"project/bpm","max":300.0,"min":20.0,"type":"range","value":128.5,)"
            R"("view":{"multiplier":1.0,"step":0.1,"suffix":""}})");
  EXPECT_EQ(show.describe("clip:7/macro:3"),
            R"({"default":0.0,"id":"clip:7/macro:3","max":1.0,"min":0.0,"type":"range","value":0.25,)"
            R"("view":{"multiplier":1.0,"step":0.005,"suffix":""}})");
  EXPECT_EQ(show.describe("output/blackout"), R"({"id":"output/blackout","type":"bool","value":false})");
  EXPECT_NE(show.describe("group:3/opacity").find(R"("type":"range","value":0.5)"), std::string::npos);
  EXPECT_NE(show.describe("output/speed").find(R"("max":8.0)"), std::string::npos);
  EXPECT_EQ(show.describe("project/tap"), R"({"id":"project/tap","trigger":true,"type":"event"})");
}

TEST(ParamDescribe, ComponentParametersAndIntegerTypes) {
  EXPECT_TRUE(is_integer_parameter(clip::ParameterType::DuplicatorAmount));
  EXPECT_FALSE(is_integer_parameter(clip::ParameterType::DotterCount));
  Show show;
  EXPECT_NE(show.describe("clip:7/duplicator/duplicator_amount").find(R"("type":"integer")"),
            std::string::npos);
  EXPECT_NE(show.describe("clip:7/dotter/dotter_count").find(R"("type":"range")"), std::string::npos);
  const auto layer = std::to_string(show.clips[0].layers[0].id);
  EXPECT_NE(show.describe("clip:7/layer:" + layer + "/transform/scale_x").find(R"("type":"range")"),
            std::string::npos);
  EXPECT_EQ(show.describe("clip:7/layer:999/transform/scale_x"),
            "error clip:7/layer:999/transform/scale_x is not readable");
  EXPECT_EQ(show.describe("clip:8/transform/scale_x"), "error clip 8 not found");
  EXPECT_EQ(show.describe("clip:7/layer:999/name"), "error layer 999 not found");
  EXPECT_EQ(show.describe("clip:7/layer:" + layer + "/name"),
            R"({"id":"clip:7/layer:)" + layer + R"(/name","type":"string","value":"Layer 1"})");
}

TEST(ParamDescribe, EffectControls) {
  Show show;
  EXPECT_EQ(show.describe("group:3/fx:Tint/speed")
                .rfind(R"({"default":0.5,"id":"group:3/fx:Tint/speed","max":1.0,"min":0.0,)", 0),
            0u);
  EXPECT_NE(show.describe("group:3/fx:Tint/narrow").find(R"("step":0.001)"), std::string::npos);
  EXPECT_NE(show.describe("group:3/fx:Tint/wide").find(R"("step":0.1)"), std::string::npos);
  EXPECT_EQ(show.describe("group:3/fx:Tint/enabled"),
            R"({"id":"group:3/fx:Tint/enabled","type":"bool","value":true})");
  EXPECT_EQ(show.describe("group:3/fx:Tint/tint"),
            R"({"id":"group:3/fx:Tint/tint","type":"color","value":"#ffffff"})");
  EXPECT_NE(show.describe("group:3/fx:Tint/rate").find(R"("options":["bpm/32","bpm/16")"), std::string::npos);
  EXPECT_EQ(show.describe("group:3/fx:Tint/none"), "error group:3/fx:Tint/none is not readable");
  EXPECT_EQ(show.describe("group:3/fx:tint/mix"), "error effect tint not found");
  EXPECT_EQ(show.describe("group:4/fx:Tint/mix"), "error output group 4 not found");
}

TEST(ParamDescribe, ChoicesAndLayerSources) {
  EXPECT_EQ(
      json::to_text(choice_object("x", ChoiceParam::Waveform, 9)),
      R"({"id":"x","index":9,"options":["Sine","Triangle","Square","Saw"],"type":"choice","value":""})");
  Show show;
  show.clips[0].layers.make_mut().clear();
  EXPECT_EQ(show.describe("clip:7/shape/kind"), "error clip:7/shape/kind is not readable");
  EXPECT_EQ(show.describe("clip:7/text/content"), "error clip:7/text/content is not readable");
}

}  // namespace param_describe_test
