// The control API's reply records in their JSON form: clips and layers,
// modulation with every modulator type and routing shape, cue playback,
// output groups and lasers with each DAC status.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/dto.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace control_records_test {

using namespace quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;
namespace json = quorvexia::engine::json;
namespace qdac = quorvexia::dac;

std::string text(const json::Value& v) { return json::to_text(v); }

clip::Layer layer(std::uint64_t id, std::string name, clip::InputMode mode) {
  clip::Layer l = *clip::Layer::new_simple(std::move(name), mode);
  l.id = id;
  return l;
}

TEST(ControlRecords, ClipsAndLayers) {
  clip::Clip c;
  c.id = 42;
  c.column = 3;
  c.row = 1;
  clip::Layer g;
  g.id = 5;
  g.name = "Graph";
  g.opacity = 0.1f;
  g.content =
      clip::LayerContent(clip::NodeGraphLayer{clip::SimpleLayerCommon{}, graph::NodeGraph::default_graph()});
  g.content.common_mut().set_input_mode(clip::InputMode::Lissajous);
  clip::Layer t = layer(6, "Words", clip::InputMode::Text);
  t.visible = false;
  t.opacity = NAN;
  clip::Layer m = *clip::Layer::new_mask("Mask");
  m.id = 7;
  c.layers = clip::LayerList({g, t, m});

  // The first layer's input mode names the clip's; floats are widened, a
  // non-finite one is null.
  EXPECT_EQ(
      text(ApiClip::from_clip(c).to_json()),
      R"({"column":3,"id":42,"input_mode":"lissajous","layers":[)"
      R"({"id":5,"input_mode":"lissajous","mode":"node_graph","name":"Graph","opacity":0.10000000149011612,"visible":true},)"
      R"({"id":6,"input_mode":"text","mode":"simple","name":"Words","opacity":null,"visible":false},)"
      R"({"id":7,"input_mode":"shape","mode":"mask","name":"Mask","opacity":1.0,"visible":true}],"row":1})");

  // The detail adds the modulation beside the same keys.
  const json::Value detail = ApiClipDetail::from_clip(c).to_json();
  ASSERT_NE(detail.find("modulation"), nullptr);
  EXPECT_EQ(text(*detail.find("modulation")), R"({"modulators":[],"routings":[]})");
  EXPECT_EQ(detail.find("layers")->array()->size(), 3u);

  // A clip built without layers reports the default mode instead of
  // reading past its list.
  clip::Clip bare;
  bare.id = 9;
  bare.layers = clip::LayerList(std::vector<clip::Layer>{});
  EXPECT_EQ(text(ApiClip::from_clip(bare).to_json()),
            R"({"column":0,"id":9,"input_mode":"shape","layers":[],"row":0})");
}

TEST(ControlRecords, ModulationWritesOneParameterObjectPerModulatorAndRoutingsAsStored) {
  clip::Clip c;
  c.id = 1;
  auto& mods = c.modulation.modulators;
  for (std::uint64_t i = 0; i < 5; ++i)
    mods.push_back(clip::Modulator::of_kind(static_cast<clip::ModulatorType>(i), 10 + i));
  mods.push_back(clip::Modulator::new_envelope(20));
  mods.push_back(clip::Modulator::new_envelope(21));
  mods[0].oscillator.waveform = clip::WaveformType::Square;
  mods[3].sequencer_params.beats = 8;
  mods[3].sequencer_params.keyframes = {
      {0.0f, 0.5f, quorvexia::engine::CurveType::Hold, clip::RandomRange{0.1f, 0.2f}}};

  clip::ModulationRouting plain;
  plain.id = 1;
  plain.source_id = 10;
  plain.target = {clip::ParameterOwner::of(clip::OwnerKind::Color), clip::ParameterType::ColorHue};
  plain.amount = 0.5f;
  clip::ModulationRouting scoped = plain;
  scoped.id = 2;
  scoped.layer_id = 77;
  scoped.invert = true;
  scoped.target = {clip::ParameterOwner::modulator(clip::ModulatorType::Envelope, 3),
                   clip::ParameterType::OscCycles};
  clip::RemapCurve curve;
  curve.keyframes = {{0.0f, 0.0f, quorvexia::engine::CurveType::Linear, std::nullopt},
                     {1.0f, 1.0f, quorvexia::engine::CurveType::SineIn, clip::RandomRange{0.25f, 0.75f}}};
  scoped.curve = curve;
  c.modulation.routings = {plain, scoped};

  const json::Value v = ApiModulation::from_clip(c).to_json();
  const auto& modulators = *v.find("modulators")->array();
  ASSERT_EQ(modulators.size(), 7u);
  const std::array<const char*, 5> keys = {"oscillator", "audio", "envelope", "sequencer", "noise"};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(keys[i]);
    const auto& object = *modulators[i].object();
    EXPECT_EQ(object.size(), 3u);  // "id", "type" and one parameter object
    EXPECT_EQ(*modulators[i].find("type")->string(), clip::kModulatorTypeNames[i]);
    EXPECT_NE(modulators[i].find(keys[i]), nullptr);
  }
  EXPECT_EQ(
      text(*modulators[0].find("oscillator")),
      R"({"cycles":1.0,"exponent":0.0,"level":0.0,"phase_offset":0.0,"phase_speed_hz":0.0,"pulse_width":0.5,"waveform":"Square"})");
  // Modulator keyframes never carry their random range.
  EXPECT_EQ(text(*modulators[3].find("sequencer")),
            R"({"beats":8,"bipolar":false,"keyframes":[{"curve":"Hold","phase":0.0,"value":0.5}]})");
  EXPECT_EQ(text(*modulators[4].find("noise")),
            R"({"detail":0.5,"level":1.0,"seed":0,"speed":0.5,"sync_across_lasers":false})");

  const auto& routings = *v.find("routings")->array();
  ASSERT_EQ(routings.size(), 2u);
  // No layer scope, no curve: neither key at all.
  EXPECT_EQ(
      text(routings[0]),
      R"({"amount":0.5,"id":1,"invert":false,"modulator_id":10,"target_owner":"Color","target_param":"ColorHue"})");
  // A modulator owner by type and position; a remap keyframe's random range
  // only where it has one.
  EXPECT_EQ(
      text(routings[1]),
      R"({"amount":0.5,"curve":{"keyframes":[{"curve":"Linear","phase":0.0,"value":0.0},)"
      R"({"curve":"SineIn","phase":1.0,"random":{"max":0.75,"min":0.25},"value":1.0}]},)"
      R"("id":2,"invert":true,"layer_id":77,"modulator_id":10,"target_owner":{"Modulator":["Envelope",3]},"target_param":"OscCycles"})");
}

TEST(ControlRecords, CuePlaybackAndOutputGroups) {
  PipelineState state = PipelineState::make_default();
  EXPECT_EQ(text(ApiCueState::from_state(state).to_json()),
            R"({"cue_count":0,"current_index":null,"loop_enabled":false,"playback_state":"stopped"})");

  quorvexia::engine::CueState cues;
  (void)cues.add_list("A");
  const std::uint64_t b = *cues.add_list("B");
  cues.list(b)->items.resize(3);
  cues.list(b)->loop_enabled = true;
  cues.set_active(b);
  state.cues = std::make_shared<const quorvexia::engine::CueState>(cues);
  state.cue_playback = CuePlayback::Paused;
  state.current_cue_index = 2;
  EXPECT_EQ(text(ApiCueState::from_state(state).to_json()),
            R"({"cue_count":3,"current_index":2,"loop_enabled":true,"playback_state":"paused"})");

  output_group::OutputGroup group;
  group.id = 4;
  group.name = "Left";
  group.laser_ids = {3, 1};
  group.opacity = 0.5f;
  EXPECT_EQ(text(ApiOutputGroup::from_group(group, std::nullopt).to_json()),
            R"({"clip_id":null,"id":4,"laser_ids":[3,1],"name":"Left","opacity":0.5})");
  EXPECT_EQ(*ApiOutputGroup::from_group(group, 12).to_json().find("clip_id"), json::Value(std::uint64_t{12}));
}

TEST(ControlRecords, LasersNameTheirDacsStatus) {
  quorvexia::engine::laser_profile::LaserProfile fast;
  fast.id = 8;
  fast.pps = 45000;
  const std::vector<quorvexia::engine::laser_profile::LaserProfile> profiles = {fast};
  auto dac = [](std::string id, qdac::DacType type, bool connected, bool connecting, bool pps_rejected,
                std::optional<std::string> error) {
    DacState d;
    d.device.stable_id = std::move(id);
    d.device.dac_type = std::move(type);
    d.connected = connected;
    d.connecting = connecting;
    d.pps_rejected = pps_rejected;
    d.last_error = std::move(error);
    return d;
  };
  const std::vector<DacState> dacs = {
      dac("e1", qdac::DacType(qdac::DacFamily::EtherDream), true, false, false, std::nullopt),
      dac("h1", qdac::DacType(qdac::DacFamily::Helios), true, false, true, std::nullopt),
      dac("h2", qdac::DacType(qdac::DacFamily::Helios), true, false, true, std::string("too fast")),
      dac("v1", qdac::DacType::custom("Virtual"), false, true, false, std::nullopt),
      dac("c1", qdac::DacType::custom("Virtual2"), false, false, false, std::nullopt),
      dac("l1", qdac::DacType(qdac::DacFamily::LaserCubeNetwork), false, false, false, std::nullopt),
  };
  struct Case {
    std::optional<std::string> dac;
    const char* status;      // "connection", "dac", "dac_kind"
    const char* last_error;  // "last_error"
  };
  const std::vector<Case> cases = {
      {std::nullopt, R"("connection":"no_dac","dac":null,"dac_kind":null)", R"("last_error":null)"},
      {"gone", R"("connection":"missing","dac":"gone","dac_kind":null)", R"("last_error":null)"},
      {"e1", R"("connection":"connected","dac":"e1","dac_kind":"ether_dream")", R"("last_error":null)"},
      {"h1", R"("connection":"disconnected","dac":"h1","dac_kind":"helios")", R"("last_error":null)"},
      {"h2", R"("connection":"unavailable","dac":"h2","dac_kind":"helios")", R"("last_error":"too fast")"},
      {"v1", R"("connection":"connecting","dac":"v1","dac_kind":"virtual")", R"("last_error":null)"},
      {"c1", R"("connection":"disconnected","dac":"c1","dac_kind":"custom")", R"("last_error":null)"},
      {"l1", R"("connection":"disconnected","dac":"l1","dac_kind":"lasercube_wifi")", R"("last_error":null)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dac.value_or("none"));
    quorvexia::engine::laser::Laser laser;
    laser.id = 2;
    laser.name = "Front";
    laser.dac = c.dac;
    laser.laser_profile_id = 8;
    EXPECT_EQ(text(ApiLaser::from_laser(laser, true, profiles, dacs).to_json()),
              std::string(R"({"armed":true,)") + c.status + R"(,"id":2,)" + c.last_error +
                  R"(,"name":"Front","pps":45000})");
  }
  // An unknown profile falls back to the built-in default's rate.
  quorvexia::engine::laser::Laser plain;
  plain.laser_profile_id = 99;
  EXPECT_EQ(
      *ApiLaser::from_laser(plain, false, profiles, dacs).to_json().find("pps"),
      json::Value(std::uint64_t{quorvexia::engine::laser_profile::resolve_profile(std::nullopt, {}).pps}));
}

}  // namespace control_records_test
