// Migrations of older project documents, the document steps and the
// node-graph steps.
#include <gtest/gtest.h>

#include <string>

#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"
#include "engine/project/load.hpp"
#include "engine/project/migrations/graph_steps.hpp"
#include "engine/project/migrations/json_edit.hpp"
#include "engine/project/migrations/migrate.hpp"

namespace project_migrations_test {

namespace qj = quorvexia::engine::json;
using quorvexia::engine::project::migrate;
namespace mig = quorvexia::engine::project::migrations;

qj::Value doc(std::string_view text) {
  auto v = qj::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : qj::Value{};
}

// The compact text of `text` after migrating from `from`.
std::string migrated(std::string_view text, std::uint32_t from) {
  auto out = migrate(doc(text), from);
  EXPECT_TRUE(out);
  return out ? qj::to_text(*out) : std::string();
}

std::string compact(std::string_view text) { return qj::to_text(doc(text)); }

TEST(ProjectMigrate, CurrentAndNewerDocumentsPassAndVersionsBelowTwoFail) {
  const std::string text = R"({"colorize":1,"clips":[]})";
  EXPECT_EQ(migrated(text, 34), text);
  EXPECT_EQ(migrated(text, 1000), text);
  for (std::uint32_t v : {0u, 1u}) {
    auto r = migrate(doc(text), v);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(),
              "No migration available from project version " + std::to_string(v) + " to 34.");
  }
}

TEST(ProjectMigrate, Step3DropsOldEffectsAndAddsGroupEffects) {
  EXPECT_EQ(migrated(R"({"colorize":{},"strobe":1,"clips":[]})", 3), R"({"clips":[],"group_effects":{}})");
  EXPECT_EQ(migrated(R"({"group_effects":null})", 3), R"({"group_effects":null})");
  EXPECT_EQ(migrated(R"([1,2])", 3), R"([1,2])");
}

TEST(ProjectMigrate, Step16HalvesEveryDotterPathMix) {
  const std::string text = R"({"group_effects":{},"clips":[{
      "layers":[{"content":{"dotter":{"path_mix":0.8},"graph":{"nodes":[
          {"kind":{"Dotter":{}},"inputs":{"path_mix":{"default":1}}},
          {"kind":{"Dotter":{}},"inputs":{"path_mix":{"default":"0.8"}}}]}}}],
      "modulation":{"routings":[{"target":{"param":"DotterPathMix"},"amount":0.5},
                                {"target":{"param":"ColorHue"},"amount":0.5}]},
      "macros":{"m1":{"params":[{"target":{"input_key":"path_mix"},"range":[0,1]},
                                {"target":{"param":"DotterPathMix"},"range":["a",1]}]}}}]})";
  const std::string out = migrated(text, 16);
  EXPECT_EQ(out, compact(R"({"group_effects":{},"clips":[{
      "layers":[{"content":{"dotter":{"path_mix":0.4},"graph":{"nodes":[
          {"kind":{"Dotter":{}},"inputs":{"path_mix":{"default":0.5}}},
          {"kind":{"Dotter":{}},"inputs":{"path_mix":{"default":"0.8"}}}]}}}],
      "modulation":{"routings":[{"target":{"param":"DotterPathMix"},"amount":0.25},
                                {"target":{"param":"ColorHue"},"amount":0.5}]},
      "macros":{"m1":{"params":[{"target":{"input_key":"path_mix"},"range":[0.0,0.5]},
                                {"target":{"param":"DotterPathMix"},"range":["a",0.5]}]}}}]})"));

  const std::string effects = R"({"group_effects":{"1":{"effects":[{"controls":[
      {"input_key":"path_mix","kind":{"scalar":{"min":0,"max":1,"default":0.5}}}]}]}},
      "timeline":{"automation_lanes":[{"target":{"OutputGroupClipParam":{"target":{"param":"DotterPathMix"}}},
                                       "keyframes":[{"value":0.6}]}]}})";
  EXPECT_EQ(migrated(effects, 16), compact(R"({"group_effects":{"1":{"effects":[{"controls":[
      {"input_key":"path_mix","kind":{"scalar":{"min":0.0,"max":0.5,"default":0.25}}}]}]}},
      "timeline":{"automation_lanes":[{"target":{"OutputGroupClipParam":{"target":{"param":"DotterPathMix"}}},
                                       "keyframes":[{"value":0.3}]}],"start_bpm":120.0}})"));
}

TEST(ProjectMigrate, Step24SquaresAudioGainAndStep31SetsTheStartTempo) {
  EXPECT_EQ(
      migrated(R"({"clips":[{"modulation":{"modulators":[
      {"mode":"Audio","audio_params":{"gain":3}},{"mode":"Lfo","audio_params":{"gain":3}}]}}]})",
               24),
      R"({"clips":[{"modulation":{"modulators":[{"mode":"Audio","audio_params":{"gain":9.0}},{"mode":"Lfo","audio_params":{"gain":3}}]}}]})");
  EXPECT_EQ(migrated(R"({"bpm":128,"timeline":{"start_bpm":90}})", 31),
            R"({"bpm":128,"timeline":{"start_bpm":128.0}})");
  EXPECT_EQ(migrated(R"({"timeline":{}})", 31), R"({"timeline":{"start_bpm":120.0}})");
  EXPECT_EQ(migrated(R"({"bpm":128})", 31), R"({"bpm":128})");
}

TEST(ProjectMigrate, LegacyNodeKindsAreCanonicalised) {
  struct Case {
    std::string_view kind;
    std::string_view expected;
  };
  const Case cases[] = {
      {R"("FrameBuilder")", R"({"ParametricCurve":{}})"},
      {R"({"FrameBuilder":{"point_count":64,"x":1}})", R"({"ParametricCurve":{"x":1}})"},
      {R"({"Wave":{"point_count":10}})", R"({"Wave":{}})"},
      {R"("FrameSwitch")", R"({"FrameSwitch":{}})"},
      {R"({"FrameSwitch":{"point_count":3}})", R"({"FrameSwitch":{"point_count":3}})"},
      {R"({"Wave":{},"Text":{}})", R"({"Wave":{},"Text":{}})"},
      {R"("Oscillator")", R"("Oscillator")"},
      {"7", "7"},
  };
  for (const Case& c : cases) {
    qj::Value graph = doc(R"({"nodes":[{"kind":)" + std::string(c.kind) + "}]}");
    mig::canonicalize_legacy_node_kinds_in_graph(graph);
    const std::string once = qj::to_text(graph);
    EXPECT_EQ(once, R"({"nodes":[{"kind":)" + std::string(c.expected) + "}]}") << c.kind;
    mig::canonicalize_legacy_node_kinds_in_graph(graph);
    EXPECT_EQ(qj::to_text(graph), once);
  }
}

TEST(ProjectMigrate, Step2MovesShapeParametersIntoInputDefaults) {
  const std::string text = R"({"clips":[{"layers":[{"content":{"node_graph":{"graph":{"nodes":[
      {"kind":{"Rose":{"rose_n":3,"rose_d":"x"}},"inputs":[{},{},{}]},
      {"kind":{"Square":{"corner_radius":0.1}},"inputs":[{},{}]}]}}}}]}]})";
  auto out = migrate(doc(text), 2);
  ASSERT_TRUE(out);
  const qj::Value* nodes = mig::pointer(*out, "/clips/0/layers/0/content/node_graph/graph/nodes");
  ASSERT_TRUE(nodes);
  const qj::Value& rose = (*nodes->array())[0];
  EXPECT_EQ(qj::to_text(*rose.find("kind")), R"({"Rose":{}})");
  EXPECT_EQ(qj::to_text(*rose.find("inputs")), R"([{},{"default":3.0},{}])");
  const qj::Value& square = (*nodes->array())[1];
  EXPECT_EQ(qj::to_text(*square.find("inputs")), "[{},{}]");  // position 2 does not fit
}

TEST(ProjectMigrate, Step4KeysInputsConnectionsAndTheOutputNode) {
  const std::string text = R"({"clips":[{"layers":[{"id":5,"content":{"graph":{"output_node":2,"nodes":[
      {"kind":"Add","stable_id":7,"inputs":[{"default":0.5},{"connection":[2,1]}]},
      {"kind":"Bogus","stable_id":8,"inputs":[]},
      {"kind":"MultiplyAdd","stable_id":9,"inputs":[{"default":0.5},{"connection":[0,0]}]}]}}}],
      "macros":{"m":{"params":[{"target":{"node_stable_id":9,"input_index":1}},
                               {"target":{"node_stable_id":8}},
                               {"layer_id":5,"target":{"node_stable_id":4,"input_index":0}}]}}}]})";
  auto out = migrate(doc(text), 4);
  ASSERT_TRUE(out);
  const qj::Value* graph = mig::pointer(*out, "/clips/0/layers/0/content/graph");
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->find("output_node"), nullptr);
  EXPECT_EQ(qj::to_text(*graph->find("output_node_stable_id")), "9");
  const qj::Array& nodes = *graph->find("nodes")->array();
  EXPECT_EQ(qj::to_text(*nodes[0].find("inputs")),
            R"({"a":{"default":0.5},"b":{"connection":{"from_node":9,"from_port":"out"},"default":0.0}})");
  EXPECT_EQ(qj::to_text(*nodes[1].find("inputs")), R"({"a":{"default":0.0},"b":{"default":0.0}})");
  EXPECT_EQ(
      qj::to_text(*nodes[2].find("inputs")),
      R"({"value":{"default":0.5},"multiply":{"connection":{"from_node":7,"from_port":"out"},"default":1.0},)"
      R"("add":{"default":0.0}})");
  const qj::Value* params = mig::pointer(*out, "/clips/0/macros/m/params");
  EXPECT_EQ(
      qj::to_text(*params),
      R"([{"target":{"node_stable_id":9,"input_key":"multiply"}},{"target":{"node_stable_id":8,"input_key":""}},)"
      R"({"layer_id":5,"target":{"node_stable_id":4,"input_key":""}}])");

  for (auto [given, expected] :
       {std::pair<std::string_view, std::string_view>{"5", R"("output_node_stable_id":0)"}, {"null", ""}}) {
    auto r = migrate(doc(R"({"clips":[{"layers":[{"content":{"graph":{"nodes":[],"output_node":)" +
                         std::string(given) + "}}}]}]}"),
                     4);
    ASSERT_TRUE(r);
    EXPECT_EQ(qj::to_text(*mig::pointer(*r, "/clips/0/layers/0/content/graph")),
              "{\"nodes\":[]" + std::string(expected.empty() ? "" : ",") + std::string(expected) + "}");
  }
}

TEST(ProjectMigrate, Step4KeysGroupEffectControls) {
  auto out = migrate(doc(R"({"group_effects":{"1":{"effects":[{"graph":{"nodes":[
      {"kind":"MultiplyAdd","stable_id":3,"inputs":{}}]},
      "controls":[{"node":0,"input":2},{"node":4,"input":0},{"node_stable_id":1,"input_key":"k","node":0}]}]}}})"),
                     4);
  ASSERT_TRUE(out);
  EXPECT_EQ(qj::to_text(*mig::pointer(*out, "/group_effects/1/effects/0/controls")),
            R"([{"node_stable_id":3,"input_key":"add"},{"node_stable_id":0,"input_key":""},)"
            R"({"node_stable_id":1,"input_key":"k","node":0}])");
}

TEST(ProjectMigrate, Step10CopiesAudioFrequenciesIntoInputDefaults) {
  const std::string graph = R"({"clips":[{"layers":[{"content":{"graph":{"nodes":[
      {"kind":{"AudioInput":{"params":{"freq_low":120}}},"inputs":{"freq_low":{"default":20}}},
      {"kind":{"AudioInput":{"params":{"freq_low":120}}},"inputs":{"freq_low":5}}]}}}]}]})";
  auto out = migrate(doc(graph), 10);
  ASSERT_TRUE(out);
  EXPECT_EQ(qj::to_text(*mig::pointer(*out, "/clips/0/layers/0/content/graph/nodes/0/inputs")),
            R"({"freq_low":{"default":120}})");
  EXPECT_EQ(qj::to_text(*mig::pointer(*out, "/clips/0/layers/0/content/graph/nodes/1/inputs")),
            R"({"freq_low":5})");
}

TEST(ProjectMigrate, AVersionTwoDocumentRunsEveryStepAndLoads) {
  const std::string text = R"({"version":2,"bpm":100,"colorize":{},"clips":[],"timeline":null})";
  auto loaded = quorvexia::engine::project::load_project_from_str(text, std::nullopt);
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  EXPECT_EQ(loaded->project.bpm, 100.0f);
  auto old = quorvexia::engine::project::load_project_from_str(R"({"version":1,"clips":[]})", std::nullopt);
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error().to_string(), "No migration available from project version 1 to 34.");
}

}  // namespace project_migrations_test
