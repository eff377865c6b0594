#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/graph/node_kind.hpp"

namespace qg = quorvexia::engine::graph;
namespace qc = quorvexia::engine::clip;
namespace kinds = qg::kinds;

namespace graph_node_kind_test {

qg::NodeKind kind_named(std::string_view name) {
  const auto ordinal = qg::node_kind_ordinal(name);
  EXPECT_TRUE(ordinal.has_value()) << name;
  return *qg::NodeKind::from_ordinal(ordinal.value_or(0));
}

TEST(GraphNodeKind, OrdinalsNamesAndParameterRecords) {
  // The 29 kinds without parameters.
  const std::set<std::string_view> unit_kinds = {
      "Add",           "Subtract",     "Multiply",   "Divide",    "MultiplyAdd",
      "Ndi",           "File",         "FxInput",    "TrimPath",  "CameraProjection",
      "ToChannelsRgb", "Bpm",          "LaserIndex", "Timecode",  "Sin",
      "Cos",           "Abs",          "Power",      "Min",       "Max",
      "Mod",           "Clamp",        "Mix",        "FromPolar", "ToPolar",
      "Merge",         "ScalarSwitch", "Brightness", "Output"};
  ASSERT_EQ(unit_kinds.size(), 29u);
  ASSERT_EQ(qg::node_kind_names().size(), 69u);
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < qg::NodeKind::kCount; ++i) {
    const auto kind = qg::NodeKind::from_ordinal(i);
    ASSERT_TRUE(kind.has_value());
    EXPECT_EQ(kind->ordinal(), i);
    EXPECT_EQ(kind->name(), qg::node_kind_names()[i]);
    EXPECT_EQ(qg::node_kind_ordinal(kind->name()), i);
    EXPECT_EQ(kind->has_params(), !unit_kinds.contains(kind->name())) << kind->name();
    EXPECT_FALSE(kind->title().empty());
    EXPECT_TRUE(seen.insert(kind->name()).second) << kind->name();
  }
  EXPECT_FALSE(qg::NodeKind::from_ordinal(69).has_value());
  // Positions fixed by the catalogue.
  const std::pair<std::size_t, std::string_view> anchors[] = {
      {0, "Oscillator"}, {13, "MultiplyAdd"}, {36, "Draw"}, {39, "Color"}, {48, "LaserChase"}, {68, "Note"}};
  for (const auto& [ordinal, name] : anchors) EXPECT_EQ(qg::node_kind_names()[ordinal], name);
  EXPECT_TRUE(qg::NodeKind().is<kinds::Oscillator>());
}

TEST(GraphNodeKind, TitlesThatDifferFromTheName) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Ndi", "Video Input"},
      {"FxInput", "Input"},
      {"ToChannelsRgb", "To Channels (RGB)"},
      {"Bpm", "BPM"},
      {"DmxInput", "DMX Input"},
      {"OscInput", "OSC Input"},
      {"MidiInput", "MIDI Input"},
      {"AudioInput", "Audio Input"},
      {"MultiplyAdd", "Multiply Add"},
      {"FrameSwitch", "Frame Switch"},
      {"MapRange", "Map Range"},
      {"Mod", "Mod"},
      {"WaveformTunnel", "Waveform Tunnel"},
      {"FromPolar", "From Polar"},
  };
  for (const auto& [name, title] : cases) EXPECT_EQ(kind_named(name).title(), title) << name;
}

TEST(GraphNodeKind, AcceptedNamesPutEachAliasBesideItsKind) {
  const auto accepted = qg::node_kind_accepted_names();
  ASSERT_EQ(accepted.size(), 73u);
  const auto pos = [&](std::string_view n) {
    return static_cast<std::size_t>(std::find(accepted.begin(), accepted.end(), n) - accepted.begin());
  };
  // Each pair in byte order, next to each other.
  EXPECT_EQ(pos("Scale"), pos("MultiplyAdd") + 1);
  EXPECT_EQ(pos("ParametricCurve"), pos("FrameBuilder") + 1);
  EXPECT_EQ(pos("LaserChase"), pos("Chase") + 1);
  EXPECT_EQ(pos("Polar"), pos("FromPolar") + 1);
  EXPECT_EQ(pos("FrameBuilder"), pos("Scale") + 1);
  const std::pair<std::string_view, std::string_view> aliases[] = {{"Scale", "MultiplyAdd"},
                                                                   {"FrameBuilder", "ParametricCurve"},
                                                                   {"Chase", "LaserChase"},
                                                                   {"Polar", "FromPolar"}};
  for (const auto& [alias, name] : aliases)
    EXPECT_EQ(qg::node_kind_ordinal(alias), qg::node_kind_ordinal(name)) << alias;
  // Every accepted name resolves; the order of the kinds is the catalogue's.
  std::size_t last = 0;
  for (std::string_view n : accepted) {
    const auto ordinal = qg::node_kind_ordinal(n);
    ASSERT_TRUE(ordinal.has_value()) << n;
    EXPECT_GE(*ordinal, last) << n;
    last = *ordinal;
  }
  EXPECT_FALSE(qg::node_kind_ordinal("add").has_value());
  EXPECT_FALSE(qg::node_kind_ordinal(" Add").has_value());
}

TEST(GraphNodeKind, PortQueriesAnswerNeutrallyPastTheEnd) {
  for (std::size_t i = 0; i < qg::NodeKind::kCount; ++i) {
    const qg::NodeKind kind = *qg::NodeKind::from_ordinal(i);
    const std::size_t inputs = kind.input_count();
    const std::size_t outputs = kind.output_port_count();
    EXPECT_FALSE(kind.input_is_switch(inputs)) << kind.name();
    EXPECT_EQ(kind.input_port_type(inputs), qg::PortType::Scalar) << kind.name();
    EXPECT_EQ(kind.default_input_value(inputs), 0.0f) << kind.name();
    EXPECT_EQ(kind.output_port_type(outputs), qg::PortType::Scalar) << kind.name();
    EXPECT_EQ(kind.default_input_value(1000), 0.0f);
    // The queries read the kind's schema.
    const qg::NodeSchema schema = qg::schema_for(kind);
    ASSERT_EQ(inputs, schema.inputs.size());
    ASSERT_EQ(outputs, schema.outputs.size());
    for (std::size_t k = 0; k < inputs; ++k) {
      EXPECT_EQ(kind.input_port_type(k), schema.inputs[k].port_type);
      EXPECT_EQ(kind.input_is_switch(k), schema.inputs[k].is_switch);
    }
    for (std::size_t k = 0; k < outputs; ++k)
      EXPECT_EQ(kind.output_port_type(k), schema.outputs[k].port_type);
  }
}

TEST(GraphNodeKind, KindsWithoutInputsOrOutputs) {
  for (std::string_view name : {"Sequencer", "DmxInput", "OscInput", "MidiInput", "Ndi", "File", "FxInput",
                                "Bpm", "LaserIndex", "Timecode", "Note"}) {
    const qg::NodeKind kind = kind_named(name);
    EXPECT_EQ(kind.input_count(), 0u) << name;
    EXPECT_FALSE(kind.input_is_switch(0));
    EXPECT_EQ(kind.input_port_type(0), qg::PortType::Scalar);
    EXPECT_EQ(kind.default_input_value(0), 0.0f);
  }
  EXPECT_EQ(kind_named("Output").output_port_count(), 0u);
  EXPECT_EQ(kind_named("Note").output_port_count(), 0u);
  EXPECT_EQ(kind_named("Note").output_port_type(0), qg::PortType::Scalar);
}

TEST(GraphNodeKind, PortTypesFollowTheSchemaOfTheValue) {
  const qg::NodeKind trim = kinds::TrimPath{};
  EXPECT_EQ(trim.input_port_type(0), qg::PortType::Frame);
  EXPECT_EQ(trim.input_port_type(1), qg::PortType::Scalar);
  EXPECT_EQ(trim.output_port_type(0), qg::PortType::Frame);
  const qg::NodeKind to_rgb = kinds::ToChannelsRgb{};
  EXPECT_EQ(to_rgb.input_port_type(0), qg::PortType::Color);
  EXPECT_EQ(to_rgb.output_port_count(), 3u);
  // A Color kind's inputs follow its space: same keys, other defaults.
  const qg::NodeKind hsl = kinds::Color{qg::ColorSpace::Hsl};
  const qg::NodeKind rgb = kinds::Color{qg::ColorSpace::Rgb};
  EXPECT_EQ(hsl.input_count(), 3u);
  EXPECT_EQ(rgb.input_count(), 3u);
  EXPECT_EQ(hsl.output_port_type(0), qg::PortType::Color);
  EXPECT_EQ(hsl.default_input_value(2), 0.5f);  // lightness
  EXPECT_EQ(rgb.default_input_value(2), 1.0f);  // blue
  EXPECT_EQ(qg::schema_for(rgb).inputs[0].label, "R");
  EXPECT_EQ(qg::schema_for(hsl).inputs[0].label, "Hue");
  // A Frame Switch relabels its selector outside Cut.
  EXPECT_EQ(qg::schema_for(kinds::FrameSwitch{qg::BlendMode::Cut}).inputs[0].label, "Selector");
  EXPECT_EQ(qg::schema_for(kinds::FrameSwitch{qg::BlendMode::Morph}).inputs[0].label, "Mix");
}

TEST(GraphNodeKind, DefaultInputValues) {
  kinds::Envelope envelope;
  envelope.params.duration = 2.5f;
  kinds::AudioInput audio;
  audio.params.gain = 3.0f;
  audio.params.freq_low = 55.0f;
  audio.params.freq_high = 880.0f;
  struct Case {
    qg::NodeKind kind;
    std::size_t input;
    float want;
  };
  const Case cases[] = {
      {envelope, 1, 2.5f},  // the envelope's own duration
      {envelope, 0, 0.0f},  // hit: the schema's default
      {audio, 0, 3.0f},     // gain, frequency range: the kind's own values
      {audio, 1, 55.0f},
      {audio, 2, 880.0f},
      {audio, 3, 0.0f},
      {kinds::Spirograph{7, 3}, 1, 7.0f},  // N and D from the parameters
      {kinds::Spirograph{7, 3}, 2, 3.0f},
      {kinds::Spirograph{7, 3}, 0, 0.5f},  // size from the schema
      {kinds::Rosette{255, 0}, 1, 255.0f},
      {kinds::Rosette{255, 0}, 2, 0.0f},
      {kinds::Rose{}, 1, 5.0f},  // Rose has no such parameters
      {kinds::Rose{}, 2, 1.0f},
      {kinds::Colorize{}, 1, 0.0f},      // a colour input
      {kinds::Colorize{}, 2, 1.0f},      // a switch that is on
      {kinds::SpectrumBars{}, 6, 0.0f},  // a switch that is off
      {kinds::Power{}, 1, 2.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.kind.default_input_value(c.input), c.want) << c.kind.name() << " input " << c.input;
  EXPECT_TRUE(qg::NodeKind(kinds::Colorize{}).input_is_switch(2));
  EXPECT_FALSE(qg::NodeKind(kinds::Colorize{}).input_is_switch(1));
  // The default AudioInput reports its record's defaults.
  const qg::NodeKind plain_audio = kinds::AudioInput{};
  EXPECT_EQ(plain_audio.default_input_value(0), 1.0f);
  EXPECT_EQ(plain_audio.default_input_value(1), 20.0f);
  EXPECT_EQ(plain_audio.default_input_value(2), 20000.0f);
}

TEST(GraphNodeKind, EqualityComparesKindAndEveryParameter) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  kinds::Envelope changed_envelope;
  changed_envelope.params.keyframes[2].curve = quorvexia::engine::CurveType::Linear;
  kinds::Sequencer random_sequencer;
  random_sequencer.params.keyframes[0].random = qc::RandomRange{0.0f, 1.0f};
  qc::TextSettings hello;
  hello.text = "hello";
  struct Case {
    qg::NodeKind a, b;
    bool equal;
  };
  const Case cases[] = {
      {kinds::Add{}, kinds::Add{}, true},
      {kinds::Add{}, kinds::Subtract{}, false},
      {kinds::Circle{}, kinds::Square{}, false},  // same record shape, other kind
      {kinds::Circle{qc::ResolutionSetting::Low}, kinds::Circle{}, false},
      {kinds::Note{"a", 240.0f}, kinds::Note{"a", 240.0f}, true},
      {kinds::Note{"a", 240.0f}, kinds::Note{"b", 240.0f}, false},
      {kinds::Note{"a", 0.0f}, kinds::Note{"a", -0.0f}, true},
      {kinds::Note{"a", nan}, kinds::Note{"a", nan}, false},
      {kinds::Colorize{{1.0f, nan, 1.0f}}, kinds::Colorize{{1.0f, nan, 1.0f}}, false},
      {kinds::Envelope{}, kinds::Envelope{}, true},
      {kinds::Envelope{}, changed_envelope, false},
      {kinds::Sequencer{}, random_sequencer, false},
      {kinds::Text{}, kinds::Text{}, true},
      {kinds::Text{}, kinds::Text{qc::TextSettings{}}, false},
      {kinds::Text{qc::TextSettings{}}, kinds::Text{qc::TextSettings{}}, true},
      {kinds::Text{hello}, kinds::Text{qc::TextSettings{}}, false},
      {kinds::OscInput{{"/a", 1}}, kinds::OscInput{{"/a", 2}}, false},
      {kinds::Remap{}, kinds::Remap{qc::RemapCurve{}, true, 240.0f}, false},
      {kinds::Random{}, kinds::Random{qg::RandomParams{8, false}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.name() << " vs " << c.b.name();
    EXPECT_EQ(c.b == c.a, c.equal);
  }
  // A NaN parameter makes a kind unequal even to itself.
  const qg::NodeKind nan_note = kinds::Note{"a", nan};
  EXPECT_FALSE(nan_note == nan_note);
}

TEST(GraphNodeKind, CloneCopiesParametersAndSharesTheDrawDocument) {
  qc::DrawObject object{7, {qc::Anchor{{0.1f, 0.2f}, {0.1f, 0.2f}, {0.3f, 0.2f}}}, true, {255, 0, 0}};
  const qg::NodeKind draw = kinds::Draw{qc::DrawDocument::make({object}), 300.0f};
  const auto& original_doc = *draw.get_if<kinds::Draw>()->document;
  EXPECT_EQ(original_doc.use_count(), 1);
  const qg::NodeKind copy = draw.clone();
  EXPECT_EQ(copy, draw);
  const auto& copied_doc = *copy.get_if<kinds::Draw>()->document;
  EXPECT_TRUE(copied_doc.shares_with(original_doc));
  EXPECT_EQ(original_doc.use_count(), 2);
  EXPECT_EQ(&copied_doc.objects(), &original_doc.objects());

  // Clones on other threads share the same document safely.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&draw] {
      for (int i = 0; i < 1000; ++i) {
        const qg::NodeKind c = draw.clone();
        ASSERT_EQ(c.get_if<kinds::Draw>()->document->objects().size(), 1u);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(original_doc.use_count(), 2);

  // Every other parameter is an independent copy.
  kinds::Sequencer sequencer;
  qg::NodeKind seq = sequencer;
  qg::NodeKind seq_clone = seq.clone();
  seq_clone.get_if<kinds::Sequencer>()->params.keyframes.push_back({0.5f, 0.5f, {}, {}});
  EXPECT_EQ(seq.get_if<kinds::Sequencer>()->params.keyframes.size(), 2u);
  EXPECT_NE(seq, seq_clone);
  qc::TextSettings settings;
  settings.text = "laser";
  qg::NodeKind text = kinds::Text{settings};
  qg::NodeKind text_clone = text.clone();
  text_clone.get_if<kinds::Text>()->settings->text += "!";
  EXPECT_EQ(text.get_if<kinds::Text>()->settings->text, "laser");
  qg::NodeKind osc = kinds::OscInput{};
  qg::NodeKind osc_clone = osc.clone();
  osc_clone.get_if<kinds::OscInput>()->params.address = "/other";
  EXPECT_EQ(osc.get_if<kinds::OscInput>()->params.address, "/osc/input");
}

TEST(GraphNodeKind, CopiesMovesAndAssignmentsAcrossEveryKind) {
  const qg::NodeKind note = kinds::Note{std::string(100, 'n'), 250.0f};
  for (std::size_t i = 0; i < qg::NodeKind::kCount; ++i) {
    const qg::NodeKind kind = *qg::NodeKind::from_ordinal(i);
    EXPECT_EQ(kind.ordinal(), i);
    qg::NodeKind copy = kind;
    EXPECT_EQ(copy, kind) << kind.name();
    qg::NodeKind moved = std::move(copy);
    EXPECT_EQ(moved, kind) << kind.name();
    // Over a kind holding a heap string, and back.
    qg::NodeKind slot = note;
    slot = kind;
    EXPECT_EQ(slot, kind) << kind.name();
    slot = note;
    EXPECT_EQ(slot, note) << kind.name();
    slot = std::move(moved);
    EXPECT_EQ(slot.ordinal(), i);
    const qg::NodeKind& same = slot;
    slot = same;
    EXPECT_EQ(slot, kind) << kind.name();
  }
  EXPECT_FALSE(qg::NodeKind::from_ordinal(qg::NodeKind::kCount).has_value());

  // A shared document is released when its kind is replaced or destroyed.
  const qg::NodeKind draw = kinds::Draw{qc::DrawDocument::make({}), 280.0f};
  const auto& doc = *draw.get_if<kinds::Draw>()->document;
  {
    qg::NodeKind a = draw;
    qg::NodeKind b = draw;
    EXPECT_EQ(doc.use_count(), 3);
    a = kinds::Add{};
    EXPECT_EQ(doc.use_count(), 2);
    a = std::move(b);
    EXPECT_EQ(doc.use_count(), 2);
    b = note;
  }
  EXPECT_EQ(doc.use_count(), 1);
}

TEST(GraphNodeKind, DrawDocumentsCompareBySharingOrContent) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const qc::DrawObject a{1, {qc::Anchor{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.2f, 0.0f}}}, false, {255, 0, 0}};
  const qc::DrawObject b{2, {}, true, {0, 255, 0}};
  const auto doc = [](qc::DrawObjectList l) {
    return kinds::Draw{qc::DrawDocument::make(std::move(l)), 280.0f};
  };
  qc::DrawObject moved = a;
  moved.anchors[0].out_handle[0] = 0.25f;
  qc::DrawObject recoloured = a;
  recoloured.color[2] = 1;
  qc::DrawObject renumbered = a;
  renumbered.id = 9;
  qc::DrawObject with_nan = a;
  with_nan.anchors[0].point[1] = nan;
  struct Case {
    qg::NodeKind x, y;
    bool equal;
  };
  const Case cases[] = {
      {doc({a, b}), doc({a, b}), true},  // distinct documents, equal content
      {doc({a, b}), doc({b, a}), false},
      {doc({a}), doc({moved}), false},
      {doc({a}), doc({recoloured}), false},
      {doc({a}), doc({renumbered}), false},
      {doc({a}), doc({a, b}), false},
      {doc({with_nan}), doc({with_nan}), false},
      {doc({}), kinds::Draw{qc::DrawDocument{}, 280.0f}, true},
      {doc({}), kinds::Draw{}, false},  // a document against none
      {kinds::Draw{}, kinds::Draw{}, true},
      {doc({a}), kinds::Draw{qc::DrawDocument::make({a}), 281.0f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.x == c.y, c.equal);
  // The same shared document is equal to itself without looking inside.
  const qg::NodeKind shared = doc({with_nan});
  EXPECT_EQ(shared, shared.clone());
}

}  // namespace graph_node_kind_test
