// Reply snapshots rendered from a published state: every kind's JSON (keys
// sorted, 32-bit floats widened, non-finite ones null), the clip errors,
// the frame-rate warnings of graph replies, layer conversions, DAC arming,
// and the cue and timecode values the show thread publishes.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/graph/node_kind.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/helpers.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/pipeline/config.hpp"
#include "support/control_show.hpp"
#include "support/show_fakes.hpp"

namespace reply_snapshots_test {

using namespace quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;
namespace json = quorvexia::engine::json;
using graph::NodeSpec;

std::string render(Snapshot s, const PipelineState& state) {
  auto r = std::move(s).render(state);
  if (!r) return "error " + std::string(wire_name(r.error().code)) + ": " + r.error().message;
  return *r ? json::to_text(**r) : "no body";
}

NodeSpec node(graph::NodeKind kind, std::uint64_t id) {
  return NodeSpec::defaults_for(std::move(kind), id, {0.0f, 0.0f});
}
NodeSpec wired(NodeSpec n, const std::string& key, std::uint64_t from, const std::string& port) {
  n.inputs[key].connection = graph::Connection{from, port};
  return n;
}

// Two per-point values into once-per-frame inputs: oscillator 3 into the
// polygon's sides, oscillator 4 into the duplicator's amount.
graph::NodeGraph two_wirings() {
  graph::NodeList nodes;
  nodes.push_back(node(graph::kinds::Oscillator{}, 3));
  nodes.push_back(node(graph::kinds::Oscillator{}, 4));
  nodes.push_back(wired(node(graph::kinds::Polygon{}, 5), "sides", 3, "out"));
  nodes.push_back(wired(wired(node(graph::kinds::Duplicator{}, 7), "frame", 5, "frame"), "amount", 4, "out"));
  nodes.push_back(wired(node(graph::kinds::Output{}, 6), "frame", 7, "frame"));
  return graph::NodeGraph(std::move(nodes), 6);
}

clip::Layer simple(std::uint64_t id, std::string name) {
  clip::Layer l = *clip::Layer::new_simple(std::move(name), clip::InputMode::Shape);
  l.id = id;
  return l;
}
clip::Layer graph_layer(std::uint64_t id, graph::NodeGraph g) {
  clip::Layer l;
  l.id = id;
  l.name = "Graph";
  l.content = clip::LayerContent(clip::NodeGraphLayer{clip::SimpleLayerCommon{}, std::move(g)});
  return l;
}

// Clip 1 (selected): a shape layer 10, a default graph layer 11, a graph
// layer 12 with two frame-rate wirings, one oscillator modulator. Clip 2:
// no layers.
struct Show {
  PipelineState state = PipelineState::make_default();
  Show() {
    clip::Clip one;
    one.id = 1;
    one.layers = clip::LayerList({simple(10, "Shape"), graph_layer(11, graph::NodeGraph::default_graph()),
                                  graph_layer(12, two_wirings())});
    one.modulation.modulators.push_back(clip::Modulator::new_oscillator(40));
    clip::Clip two;
    two.id = 2;
    two.row = 4;
    two.layers = clip::LayerList(std::vector<clip::Layer>{});
    state.project.clips = std::make_shared<const std::vector<clip::Clip>>(std::vector<clip::Clip>{one, two});
    state.clips = state.project.clips;
    state.selected_clip_id = 1;
    state.group_assignments = std::make_shared<const std::map<std::uint32_t, std::uint64_t>>(
        std::map<std::uint32_t, std::uint64_t>{{3, 1}});
    state.project.project_generation = 7;
    state.frame_rate = 60;
    state.bpm = 128.5f;
    state.timecode_position = 9000;
  }
};

TEST(ReplySnapshots, StateValuesAndCarriedData) {
  Show show;
  PipelineState& s = show.state;
  struct Case {
    Snapshot snapshot;
    const char* expected;
  };
  std::vector<Case> cases;
  cases.push_back({Snapshot{}, "no body"});
  cases.push_back({snapshot::Json{json::Value("as given")}, R"("as given")"});
  cases.push_back({snapshot::ActiveLayer{11}, R"({"active_layer":11})"});
  cases.push_back({snapshot::Bpm{}, R"({"bpm":128.5})"});
  cases.push_back({snapshot::Fps{}, R"({"fps":60})"});
  cases.push_back({snapshot::Blackout{}, R"({"blackout":false})"});
  cases.push_back({snapshot::TimecodePosition{}, R"({"position":9000})"});
  cases.push_back({snapshot::ClipSelection{2, 5}, R"({"column":5,"row":2,"selected_clip":1})"});
  cases.push_back({snapshot::GroupClip{3}, R"({"clip_id":1,"group_id":3})"});
  cases.push_back({snapshot::GroupClip{4}, R"({"clip_id":null,"group_id":4})"});
  cases.push_back({snapshot::ClipRoutedToDac{"Front DAC", 2, 3, 1},
                   R"({"clip_id":1,"dac_name":"Front DAC","group_id":3,"laser_id":2})"});
  cases.push_back({snapshot::ProjectLoaded{"/shows/a.qvx", 5},
                   R"({"clip_count":2,"loaded_clip_count":5,"path":"/shows/a.qvx"})"});
  cases.push_back({snapshot::ProjectSaved{"/shows/a.qvx", 7}, R"({"path":"/shows/a.qvx"})"});
  // Another project replaced this one while the save was pending.
  cases.push_back({snapshot::ProjectSaved{"/shows/a.qvx", 6},
                   "error project_save_failed: project replaced while save was pending"});
  for (auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(render(std::move(c.snapshot), s), c.expected);
  }

  // Speed is normalised over 0 to 8 and limited to 1; 32-bit floats are
  // written widened, a non-finite one as null.
  s.blackout = true;
  s.project.speed_multiplier = 10.0f;
  EXPECT_EQ(render(snapshot::GlobalParam{quorvexia::engine::GlobalOutputParam::Speed}, s),
            R"({"param":"Speed","value":1.0})");
  EXPECT_EQ(render(snapshot::GlobalParam{quorvexia::engine::GlobalOutputParam::Blackout}, s),
            R"({"param":"Blackout","value":1.0})");
  s.project.speed_multiplier = 0.1f;
  EXPECT_EQ(render(snapshot::SpeedMultiplier{}, s), R"({"speed_multiplier":0.10000000149011612})");
  s.project.speed_multiplier = NAN;
  EXPECT_EQ(render(snapshot::SpeedMultiplier{}, s), R"({"speed_multiplier":null})");
  s.selected_clip_id.reset();
  EXPECT_EQ(render(snapshot::ClipSelection{0, 0}, s), R"({"column":0,"row":0,"selected_clip":null})");
}

TEST(ReplySnapshots, ClipsLayersAndModulation) {
  Show show;
  PipelineState& s = show.state;
  const std::string shape =
      R"({"id":10,"input_mode":"shape","mode":"simple","name":"Shape","opacity":1.0,"visible":true})";
  const std::string layers1 =
      "[" + shape +
      R"(,{"id":11,"input_mode":"shape","mode":"node_graph","name":"Graph","opacity":1.0,"visible":true})"
      R"(,{"id":12,"input_mode":"shape","mode":"node_graph","name":"Graph","opacity":1.0,"visible":true}])";
  EXPECT_EQ(render(snapshot::Layers{1}, s), R"({"layers":)" + layers1 + "}");
  EXPECT_EQ(render(snapshot::Layers{99}, s), R"({"layers":[]})");
  // A carried layer id wins; without one the clip's last layer, 0 for a
  // clip without layers or a missing clip.
  EXPECT_EQ(render(snapshot::LayerCreated{11, 1}, s), R"({"layer_id":11,"layers":)" + layers1 + "}");
  EXPECT_EQ(render(snapshot::LayerCreated{std::nullopt, 1}, s),
            R"({"layer_id":12,"layers":)" + layers1 + "}");
  EXPECT_EQ(render(snapshot::LayerCreated{std::nullopt, 2}, s), R"({"layer_id":0,"layers":[]})");
  EXPECT_EQ(render(snapshot::LayerCreated{std::nullopt, 99}, s), R"({"layer_id":0,"layers":[]})");
  EXPECT_EQ(render(snapshot::ActiveClip{2}, s), R"({"active_clip":2,"layers":)" + layers1 + "}");
  EXPECT_EQ(render(snapshot::Clip{2}, s), R"({"column":0,"id":2,"input_mode":"shape","layers":[],"row":4})");

  const std::string modulation = render(snapshot::ClipModulation{1}, s);
  EXPECT_EQ(modulation.rfind(R"({"modulators":[{"id":40,"oscillator":{)", 0), 0u) << modulation;
  EXPECT_EQ(render(snapshot::SelectedClipModulation{}, s), modulation);

  struct Gone {
    Snapshot snapshot;
    const char* expected;
  };
  std::vector<Gone> gone;
  gone.push_back({snapshot::ClipModulation{5}, "error clip_not_found: clip 5 no longer exists"});
  gone.push_back({snapshot::GraphLayer{5, 11}, "error clip_not_found: clip 5 no longer exists"});
  gone.push_back({snapshot::NodeCount{5, 11}, "error clip_not_found: clip 5 no longer exists"});
  gone.push_back({snapshot::NodeAdded{5, 11, 2}, "error clip_not_found: clip 5 no longer exists"});
  gone.push_back({snapshot::Clip{5}, "error clip_not_found: clip no longer selected"});
  gone.push_back({snapshot::NodeState{1, 11, 99}, "error clip_not_found: clip no longer selected"});
  gone.push_back({snapshot::NodeState{1, 10, 0}, "error clip_not_found: clip no longer selected"});
  for (auto& g : gone) {
    SCOPED_TRACE(g.expected);
    EXPECT_EQ(render(std::move(g.snapshot), s), g.expected);
  }
  s.selected_clip_id = 5;
  EXPECT_EQ(render(snapshot::SelectedClipModulation{}, s), "error clip_not_found: clip no longer selected");
  EXPECT_EQ(render(snapshot::ActiveClip{5}, s), R"({"active_clip":5,"layers":[]})");
  EXPECT_EQ(helpers::clip_gone_error(), (ControlError{ErrorCode::ClipNotFound, "clip no longer selected"}));
}

TEST(ReplySnapshots, GraphRepliesAndFrameRateWarnings) {
  Show show;
  const PipelineState& s = show.state;
  // Without wirings: no "warnings" key at all. A layer without a graph
  // counts 0 nodes.
  EXPECT_EQ(render(snapshot::GraphLayer{1, 11}, s), R"({"layer_id":11,"node_count":3})");
  EXPECT_EQ(render(snapshot::GraphLayer{1, 10}, s), R"({"layer_id":10,"node_count":0})");
  EXPECT_EQ(render(snapshot::NodeCount{1, 12}, s), R"({"node_count":5})");
  EXPECT_EQ(render(snapshot::NodeAdded{1, 12, 7}, s), R"({"node_count":5,"stable_id":7})");
  EXPECT_EQ(render(snapshot::NodeState{1, 11, 2}, s),
            R"({"input_count":6,"kind":"Output","node_stable_id":2})");

  const auto wirings = two_wirings().frame_rate_wirings();
  ASSERT_EQ(wirings.size(), 2u);
  const std::string polygon = json::to_text(json::Value(wirings[0].message()));
  const std::string duplicator = json::to_text(json::Value(wirings[1].message()));
  EXPECT_EQ(render(snapshot::GraphLayer{1, 12}, s),
            R"({"layer_id":12,"node_count":5,"warnings":[)" + polygon + "," + duplicator + "]}");
  // A connection reports only the wirings it introduced.
  EXPECT_EQ(render(snapshot::NodesConnected{{wirings[0]}, 1, 12}, s),
            R"({"connected":true,"warnings":[)" + duplicator + "]}");
  EXPECT_EQ(render(snapshot::NodesConnected{wirings, 1, 12}, s), R"({"connected":true})");
  // The clip is not required.
  EXPECT_EQ(render(snapshot::NodesConnected{{}, 5, 12}, s), R"({"connected":true})");
}

TEST(ReplySnapshots, LayerConversionsNoteWhatTheyMade) {
  Show show;
  const PipelineState& s = show.state;
  const std::string layers = render(snapshot::Layers{1}, s);
  const std::string tail = "," + layers.substr(1);  // ,"layers":[...]}
  const std::string added =
      R"({"converted":{"layer_id":11,"name":"Graph","note":"added layer 11 \"Graph\" after the original layer 10, which is now hidden; delete the original if it is no longer needed)";
  // A graph conversion that added layer 11 (12 existed before) ends with
  // the "replace" hint; a drawing conversion without it.
  EXPECT_EQ(
      render(snapshot::LayerConverted{{10, 12}, 1, 10, false, false}, s),
      added +
          R"( or send \"replace\": true to convert a layer in place","original_hidden":true,"original_layer_id":10,"replaced":false})" +
          tail);
  EXPECT_EQ(render(snapshot::LayerConverted{{10, 12}, 1, 10, true, false}, s),
            added + R"(","original_hidden":true,"original_layer_id":10,"replaced":false})" + tail);
  EXPECT_EQ(
      render(snapshot::LayerConverted{{10, 11, 12}, 1, 12, false, true}, s),
      R"({"converted":{"layer_id":12,"name":"Graph","note":"layer 12 \"Graph\" was converted in place","original_hidden":false,"original_layer_id":12,"replaced":true})" +
          tail);
  // Nothing new, or the replaced layer gone: the layers alone.
  EXPECT_EQ(render(snapshot::LayerConverted{{10, 11, 12}, 1, 10, false, false}, s), layers);
  EXPECT_EQ(render(snapshot::LayerConverted{{10}, 1, 77, false, true}, s), layers);
}

TEST(ReplySnapshots, DacArmingAnswersWithTheFlagsOrWhyNot) {
  Show show;
  PipelineState& s = show.state;
  auto dac = [](std::string id, bool connected, bool connecting) {
    DacState d;
    d.device.stable_id = std::move(id);
    d.connected = connected;
    d.connecting = connecting;
    return d;
  };
  s.dacs = std::make_shared<const std::vector<DacState>>(std::vector<DacState>{
      dac("d1", false, true), dac("d2", true, false), dac("d3", false, false), dac("d5", true, false)});
  dac::DacArmingState d2{"d2", std::nullopt, false, std::nullopt};
  dac::DacArmingState d4{"d4", std::nullopt, true, std::nullopt};
  dac::DacArmingState d5{"d5", std::nullopt, true, std::nullopt};
  s.dac_arming =
      std::make_shared<const std::vector<dac::DacArmingState>>(std::vector<dac::DacArmingState>{d2, d4, d5});
  struct Case {
    const char* dac;
    bool arm;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"d1", true, "error dac_not_ready: dac 'd1' is still connecting; the laser stays disarmed"},
      {"d2", true, "error dac_not_ready: dac 'd2' did not arm; the laser stays disarmed"},
      {"d3", true, "error dac_not_ready: dac 'd3' is not connected; the laser stays disarmed"},
      {"d9", true, "error dac_not_ready: dac 'd9' did not arm; the laser stays disarmed"},
      {"d5", true, R"({"armed":true,"connected":true,"name":"d5"})"},
      {"d4", true, R"({"armed":true,"connected":false,"name":"d4"})"},
      // A disarm always answers with the flags.
      {"d1", false, R"({"armed":false,"connected":false,"name":"d1"})"},
      {"d3", false, R"({"armed":false,"connected":false,"name":"d3"})"},
      {"d9", false, R"({"armed":false,"connected":false,"name":"d9"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dac) + (c.arm ? " arm" : " disarm"));
    EXPECT_EQ(render(snapshot::DacArm{c.dac, c.arm}, s), c.expected);
  }
}

TEST(ReplySnapshots, CuePlaybackAndTimecodeComeFromThePublishedState) {
  quorvexia::runtime::testing::ControlShow show;
  auto cues = std::make_unique<quorvexia::runtime::testing::FakeCueManager>();
  quorvexia::runtime::testing::FakeCueManager& manager = *cues;
  show.pipeline->show.cue_manager = std::move(cues);
  const std::uint64_t list = *show.pipeline->cues.add_list("Main");
  show.pipeline->cues.list(list)->items.resize(4);
  show.pipeline->marks.cues = true;
  manager.state = CuePlayback::Playing;
  manager.current_index = 3;
  show.pipeline->show.timecode.frames = 4321;
  const PipelineState& s = show.publish();
  EXPECT_EQ(render(snapshot::CueState{}, s),
            R"({"cue_count":4,"current_index":3,"loop_enabled":false,"playback_state":"playing"})");
  EXPECT_EQ(render(snapshot::TimecodePosition{}, s), R"({"position":4321})");

  manager.state = CuePlayback::Stopped;
  manager.current_index.reset();
  const auto shared_cues = s.cues;
  const PipelineState& next = show.publish();
  EXPECT_EQ(render(snapshot::CueState{}, next),
            R"({"cue_count":4,"current_index":null,"loop_enabled":false,"playback_state":"stopped"})");
  // Playback moved, the cue document did not: it is still shared.
  EXPECT_EQ(next.cues, shared_cues);
}

}  // namespace reply_snapshots_test
