#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/graph/schema/port_schema.hpp"

namespace graph_port_schema_test {

using namespace quorvexia::engine::graph;

// Catalogue ordinals used below.
enum Ordinal : std::uint8_t {
  kOscillator = 0,
  kEnvelope = 1,
  kSequencer = 2,
  kRandom = 3,
  kCounter = 4,
  kAudioInput = 5,
  kDmxInput = 6,
  kOscInput = 7,
  kMidiInput = 8,
  kAdd = 9,
  kSubtract = 10,
  kMultiply = 11,
  kDivide = 12,
  kMultiplyAdd = 13,
  kSquare = 16,
  kRose = 20,
  kSpirograph = 22,
  kRosette = 23,
  kWaveformTunnel = 24,
  kLine = 25,
  kSpectrumBars = 26,
  kCube = 27,
  kPyramid = 28,
  kOctahedron = 29,
  kSphere = 30,
  kCylinder = 31,
  kNdi = 32,
  kFile = 33,
  kFxInput = 34,
  kCameraProjection = 38,
  kColor = 39,
  kDuplicator = 41,
  kColorize = 42,
  kToChannelsRgb = 43,
  kPhasor = 44,
  kBpm = 45,
  kLaserIndex = 46,
  kTimecode = 47,
  kLaserChase = 48,
  kSin = 50,
  kCos = 51,
  kAbs = 52,
  kMin = 54,
  kMax = 55,
  kMod = 56,
  kMapRange = 59,
  kFrameSwitch = 65,
  kBrightness = 66,
  kOutput = 67,
  kNote = 68,
};

// Every schema the tables can produce: each kind once, plus the Color kind
// in every space and the FrameSwitch kind in every blend mode.
struct Variant {
  std::uint8_t ordinal;
  ColorSpace space;
  BlendMode mode;
};

std::vector<Variant> all_variants() {
  std::vector<Variant> v;
  for (std::uint8_t o = 0; o < kNodeKindCount; ++o) v.push_back({o, ColorSpace::Hsl, BlendMode::Cut});
  v.push_back({kColor, ColorSpace::Hsv, BlendMode::Cut});
  v.push_back({kColor, ColorSpace::Rgb, BlendMode::Cut});
  for (auto m : {BlendMode::Fade, BlendMode::Wipe, BlendMode::Morph})
    v.push_back({kFrameSwitch, ColorSpace::Hsl, m});
  return v;
}

std::vector<std::string> input_keys(const NodeSchema& s) {
  std::vector<std::string> keys;
  for (const auto& i : s.inputs) keys.emplace_back(i.key);
  return keys;
}

std::vector<std::string> output_keys(const NodeSchema& s) {
  std::vector<std::string> keys;
  for (const auto& o : s.outputs) keys.emplace_back(o.key);
  return keys;
}

bool is_snake_case(std::string_view key) {
  if (key.empty() || !(key.front() >= 'a' && key.front() <= 'z')) return false;
  return std::all_of(key.begin(), key.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

const InputSpec& input(const NodeSchema& s, std::string_view key) {
  auto i = s.input_index(key);
  EXPECT_TRUE(i.has_value()) << key;
  return s.inputs[i.value_or(0)];
}

TEST(PortSchema, EveryTableKeepsItsInvariants) {
  for (const auto& [ordinal, space, mode] : all_variants()) {
    SCOPED_TRACE("ordinal " + std::to_string(ordinal) + " space " + std::string(name(space)) + " mode " +
                 std::string(name(mode)));
    const NodeSchema s = schema_for_ordinal(ordinal, space, mode);

    std::set<std::string_view> in_keys, out_keys;
    for (const InputSpec& in : s.inputs) {
      SCOPED_TRACE(std::string(in.key));
      EXPECT_TRUE(is_snake_case(in.key));
      EXPECT_TRUE(in_keys.insert(in.key).second) << "duplicate input key";
      EXPECT_FALSE(in.label.empty());
      EXPECT_EQ(in.is_switch, std::holds_alternative<BoolDefault>(in.default_value));
      EXPECT_LT(in.min, in.max);
      EXPECT_GT(in.step, 0.0f);
      switch (in.port_type) {
        case PortType::Frame:
          EXPECT_EQ(in.min, kOpenMin);
          EXPECT_EQ(in.max, kOpenMax);
          EXPECT_EQ(in.step, 0.01f);
          EXPECT_EQ(in.default_value, InputDefault{ScalarDefault{0.0f}});
          EXPECT_FALSE(in.description.has_value()) << "frame inputs carry no help text";
          break;
        case PortType::Color:
          EXPECT_EQ(in.min, 0.0f);
          EXPECT_EQ(in.max, 1.0f);
          EXPECT_EQ(in.step, 0.001f);
          EXPECT_FALSE(in.is_switch);
          break;
        case PortType::Scalar:
          EXPECT_FALSE(std::holds_alternative<ColorDefault>(in.default_value));
          if (in.is_switch) {
            EXPECT_EQ(in.min, 0.0f);
            EXPECT_EQ(in.max, 1.0f);
            EXPECT_EQ(in.step, 0.001f);
          } else {
            const float d = in.scalar_default();
            EXPECT_GE(d, in.min);
            EXPECT_LE(d, in.max);
          }
          break;
      }
    }
    for (const OutputSpec& out : s.outputs) {
      EXPECT_TRUE(is_snake_case(out.key)) << out.key;
      EXPECT_TRUE(out_keys.insert(out.key).second) << "duplicate output key " << out.key;
    }

    // The input rows name each input exactly once, in input-index order.
    std::vector<std::string> row_keys;
    for (const SchemaRow& row : s.rows)
      if (const auto* in = row.input()) row_keys.emplace_back(in->key);
    EXPECT_EQ(row_keys, input_keys(s));
  }
}

TEST(PortSchema, KindsWithoutInputsOutputsOrRows) {
  const std::set<std::uint8_t> no_inputs = {kSequencer, kDmxInput, kOscInput,   kMidiInput, kNdi, kFile,
                                            kFxInput,   kBpm,      kLaserIndex, kTimecode,  kNote};
  const std::set<std::uint8_t> no_outputs = {kOutput, kNote};
  for (std::uint8_t o = 0; o < kNodeKindCount; ++o) {
    const NodeSchema s = schema_for_ordinal(o);
    EXPECT_EQ(s.inputs.empty(), no_inputs.contains(o)) << "ordinal " << int(o);
    EXPECT_EQ(s.outputs.empty(), no_outputs.contains(o)) << "ordinal " << int(o);
  }
  EXPECT_TRUE(schema_for_ordinal(kNote).rows.empty());
  EXPECT_EQ(schema_for_ordinal(kSequencer).rows.size(), 3u);  // configuration rows only

  // Outside the catalogue: the empty schema, and every query answers neutrally.
  const NodeSchema none = schema_for_ordinal(kNodeKindCount);
  EXPECT_TRUE(none.inputs.empty() && none.outputs.empty() && none.rows.empty());
  EXPECT_TRUE(kind_settings_for_ordinal(255).empty());
}

TEST(PortSchema, SchemasAreViewsOfSharedConstantTables) {
  // Repeated calls return the same storage: nothing is built per call.
  const NodeSchema a = schema_for_ordinal(kOscillator);
  const NodeSchema b = schema_for_ordinal(kOscillator);
  EXPECT_EQ(a.inputs.data(), b.inputs.data());
  EXPECT_EQ(a.rows.data(), b.rows.data());

  // Kinds documented to share one table do.
  const std::vector<std::vector<std::uint8_t>> shared = {
      {kAdd, kSubtract, kMultiply, kDivide, kMin, kMax, kMod},
      {kCube, kPyramid, kOctahedron},
      {kSphere, kCylinder},
      {kSin, kCos, kAbs},
      {kRose, kRosette},
  };
  for (const auto& group : shared)
    for (auto o : group)
      EXPECT_EQ(schema_for_ordinal(o).inputs.data(), schema_for_ordinal(group.front()).inputs.data())
          << "ordinal " << int(o);

  // Spirograph differs from Rose only in the minimum of rose_n.
  const NodeSchema rose = schema_for_ordinal(kRose), spiro = schema_for_ordinal(kSpirograph);
  ASSERT_EQ(input_keys(rose), input_keys(spiro));
  EXPECT_EQ(input(rose, "rose_n").min, 1.0f);
  EXPECT_EQ(input(spiro, "rose_n").min, 2.0f);
  // Rose shows its resolution as a row; Rosette and Spirograph keep it as an extra setting.
  EXPECT_EQ(rose.rows.size(), 4u);
  EXPECT_EQ(schema_for_ordinal(kRosette).rows.size(), 3u);
}

TEST(PortSchema, PortQueriesPastTheEndAnswerNeutrally) {
  const NodeSchema s = schema_for_ordinal(kColorize);
  ASSERT_EQ(s.inputs.size(), 6u);
  EXPECT_EQ(s.input_port_type(0), PortType::Frame);
  EXPECT_EQ(s.input_port_type(1), PortType::Color);
  EXPECT_TRUE(s.input_is_switch(2));
  EXPECT_EQ(s.input_default(2), 1.0f);  // switch on
  EXPECT_EQ(s.input_default(1), 0.0f);  // colour default reads as 0
  EXPECT_EQ(s.input_default(5), 1.0f);

  EXPECT_EQ(s.input_port_type(6), PortType::Scalar);
  EXPECT_FALSE(s.input_is_switch(6));
  EXPECT_EQ(s.input_default(6), 0.0f);
  EXPECT_EQ(s.input(6), nullptr);
  EXPECT_EQ(s.output_port_type(0), PortType::Frame);
  EXPECT_EQ(s.output_port_type(1), PortType::Scalar);
  EXPECT_EQ(s.output(1), nullptr);

  const NodeSchema out = schema_for_ordinal(kOutput);
  EXPECT_EQ(out.output_port_type(0), PortType::Scalar);

  EXPECT_EQ(scalar_reading(BoolDefault{true}), 1.0f);
  EXPECT_EQ(scalar_reading(BoolDefault{false}), 0.0f);
  EXPECT_EQ(scalar_reading(ColorDefault{1.0f, 0.5f, 0.25f}), 0.0f);
  EXPECT_EQ(scalar_reading(ScalarDefault{-2.5f}), -2.5f);
}

TEST(PortSchema, KeysAndLookupByKey) {
  EXPECT_EQ(
      input_keys(schema_for_ordinal(kOscillator)),
      (std::vector<std::string>{"cycles", "phase", "phase_offset", "level", "exponent", "pulse_width"}));
  EXPECT_EQ(output_keys(schema_for_ordinal(kOscillator)),
            (std::vector<std::string>{"out", "quadrature", "phase"}));
  EXPECT_EQ(output_keys(schema_for_ordinal(kBpm)),
            (std::vector<std::string>{"bpm", "beat_phase", "bar_phase", "beat_position"}));

  const NodeSchema chase = schema_for_ordinal(kLaserChase);
  EXPECT_EQ(chase.output_index("brightness"), 1u);
  EXPECT_EQ(chase.output_port_type(*chase.output_index("frame")), PortType::Frame);
  EXPECT_EQ(chase.input_index("width"), 2u);
  EXPECT_EQ(chase.input_index("spin"), std::nullopt);

  // The switch inputs of the whole catalogue.
  std::set<std::string> switches;
  for (std::uint8_t o = 0; o < kNodeKindCount; ++o)
    for (const auto& in : schema_for_ordinal(o).inputs)
      if (in.is_switch) switches.insert(std::to_string(o) + ":" + std::string(in.key));
  EXPECT_EQ(switches, (std::set<std::string>{"26:mirror", "26:circular", "42:preserve_brightness",
                                             "42:preserve_saturation", "65:reverse"}));
}

TEST(PortSchema, RangesDefaultsAndDisplayHints) {
  struct Case {
    std::uint8_t ordinal;
    std::string_view key;
    float def, min, max, step, scale;
    std::uint8_t decimals;
    std::optional<std::string_view> suffix;
    float unit_factor;
  };
  const float lo = kOpenMin, hi = kOpenMax;
  const Case cases[] = {
      {kOscillator, "phase_offset", 0.0f, 0.0f, 1.0f, 0.005f, 1.0f, 2, std::nullopt, 360.0f},
      {kEnvelope, "duration", 1.0f, 0.01f, 10.0f, 0.01f, 1.0f, 2, std::nullopt, 1.0f},
      {kRandom, "position", 0.0f, lo, hi, 0.01f, 1.0f, 2, std::nullopt, 1.0f},
      {kCounter, "max", 7.0f, lo, hi, 0.01f, 1.0f, 2, std::nullopt, 1.0f},
      {kAudioInput, "freq_high", 20000.0f, 20.0f, 20000.0f, 10.0f, 1.0f, 2, std::nullopt, 1.0f},
      {kSquare, "corner_radius", 0.0f, 0.0f, 0.5f, 0.01f, 100.0f, 0, "%", 1.0f},
      {kLine, "angle", 0.0f, 0.0f, 1.0f, 0.001f, 360.0f, 0, "°", 360.0f},
      {kSpectrumBars, "notch", 0.03f, 0.0f, 0.5f, 0.01f, 100.0f, 0, "%", 1.0f},
      {kSpectrumBars, "inner_radius", 0.35f, 0.2f, 0.95f, 0.01f, 1.0f, 2, std::nullopt, 1.0f},
      {kCameraProjection, "translate_z", 0.0f, -1.0f, 1.0f, 0.001f, 1.0f, 2, std::nullopt, 2.5f},
      {kCameraProjection, "roll", 0.0f, -1.0f, 1.0f, 0.005f, 1.0f, 2, std::nullopt, 180.0f},
      {kDuplicator, "rotation", 0.5f, -1.0f, 1.0f, 0.005f, 1.0f, 2, std::nullopt, 720.0f},
      {kPhasor, "speed_hz", 0.0f, -20.0f, 20.0f, 0.01f, 1.0f, 2, "Hz", 1.0f},
      {kMapRange, "from_high", 1.0f, lo, hi, 0.01f, 1.0f, 2, std::nullopt, 1.0f},
      {kOutput, "rotation", 0.0f, -1.0f, 1.0f, 0.005f, 1.0f, 2, std::nullopt, 180.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ordinal) + ":" + std::string(c.key));
    const NodeSchema s = schema_for_ordinal(c.ordinal);
    const InputSpec& in = input(s, c.key);
    EXPECT_EQ(in.default_value, InputDefault{ScalarDefault{c.def}});
    EXPECT_EQ(in.min, c.min);
    EXPECT_EQ(in.max, c.max);
    EXPECT_EQ(in.step, c.step);
    EXPECT_EQ(in.scale, c.scale);
    EXPECT_EQ(in.decimals, c.decimals);
    EXPECT_EQ(in.suffix, c.suffix);
    EXPECT_EQ(in.unit_factor, c.unit_factor);
  }

  // Colour defaults and a colour input without one.
  EXPECT_EQ(input(schema_for_ordinal(kColorize), "color").default_value,
            (InputDefault{ColorDefault{1, 1, 1}}));
  const InputSpec& rgb_in = input(schema_for_ordinal(kToChannelsRgb), "color");
  EXPECT_EQ(rgb_in.port_type, PortType::Color);
  EXPECT_EQ(rgb_in.default_value, InputDefault{ScalarDefault{0.0f}});
  EXPECT_EQ(input(schema_for_ordinal(kSpectrumBars), "mirror").default_value,
            InputDefault{BoolDefault{false}});
}

TEST(PortSchema, HelpTexts) {
  EXPECT_EQ(input(schema_for_ordinal(kBrightness), "brightness").description,
            "Brightness multiplier. 1.0 is unchanged, 0 is fully dark.");
  // The one text without a closing full stop.
  EXPECT_EQ(input(schema_for_ordinal(kPhasor), "spread").description,
            "Offsets the phase per laser, creating chase patterns across multiple outputs");
  EXPECT_EQ(input(schema_for_ordinal(kMultiplyAdd), "multiply").description, "Scale factor.");

  // Kinds and inputs without help texts.
  for (auto o : {kAdd, kSin, kCube, kColor, kToChannelsRgb, kWaveformTunnel})
    for (const auto& in : schema_for_ordinal(o).inputs) EXPECT_FALSE(in.description.has_value()) << in.key;
  EXPECT_FALSE(input(schema_for_ordinal(kMultiplyAdd), "value").description.has_value());
  EXPECT_FALSE(input(schema_for_ordinal(kLine), "size").description.has_value());
  EXPECT_TRUE(input(schema_for_ordinal(kLine), "angle").description.has_value());
}

TEST(PortSchema, ColorInputsFollowTheColourSpace) {
  struct Case {
    ColorSpace space;
    std::vector<std::string> labels;
    float light_or_value_default;
    float hue_unit_factor;
  };
  const Case cases[] = {
      {ColorSpace::Hsl, {"Hue", "Sat", "Light"}, 0.5f, 360.0f},
      {ColorSpace::Hsv, {"Hue", "Sat", "Value"}, 1.0f, 360.0f},
      {ColorSpace::Rgb, {"R", "G", "B"}, 1.0f, 1.0f},
  };
  const NodeSchema hsl = schema_for_ordinal(kColor, ColorSpace::Hsl);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name(c.space)));
    const NodeSchema s = schema_for_ordinal(kColor, c.space);
    // Stored bindings stay attached when the space changes: same keys.
    EXPECT_EQ(input_keys(s), (std::vector<std::string>{"channel_0", "channel_1", "channel_2"}));
    std::vector<std::string> labels;
    for (const auto& in : s.inputs) labels.emplace_back(in.label);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(s.inputs[0].scalar_default(), 1.0f);
    EXPECT_EQ(s.inputs[2].scalar_default(), c.light_or_value_default);
    EXPECT_EQ(s.inputs[0].unit_factor, c.hue_unit_factor);
    for (const auto& in : s.inputs) EXPECT_EQ(in.port_type, PortType::Scalar);
    EXPECT_EQ(s.outputs.data(), hsl.outputs.data());
    EXPECT_EQ(s.rows.data(), hsl.rows.data());
    ASSERT_EQ(s.outputs.size(), 1u);
    EXPECT_EQ(s.outputs[0].port_type, PortType::Color);
  }
  // The blend mode means nothing to a Color node, nor the space to others.
  EXPECT_EQ(schema_for_ordinal(kColor, ColorSpace::Rgb, BlendMode::Morph).inputs.data(),
            schema_for_ordinal(kColor, ColorSpace::Rgb).inputs.data());
  EXPECT_EQ(schema_for_ordinal(kOscillator, ColorSpace::Rgb).inputs.data(),
            schema_for_ordinal(kOscillator).inputs.data());
}

TEST(PortSchema, FrameSwitchSelectorFollowsTheBlendMode) {
  const NodeSchema cut = schema_for_ordinal(kFrameSwitch, ColorSpace::Hsl, BlendMode::Cut);
  EXPECT_EQ(input_keys(cut), (std::vector<std::string>{"selector", "a", "b", "seam", "reverse"}));
  EXPECT_EQ(cut.inputs[0].label, "Selector");
  EXPECT_EQ(cut.inputs[0].description, "Below 0.5 shows A, 0.5 and above shows B.");

  for (auto mode : {BlendMode::Fade, BlendMode::Wipe, BlendMode::Morph}) {
    SCOPED_TRACE(std::string(name(mode)));
    const NodeSchema s = schema_for_ordinal(kFrameSwitch, ColorSpace::Hsl, mode);
    ASSERT_EQ(s.inputs.size(), cut.inputs.size());
    EXPECT_EQ(s.inputs[0].label, "Mix");
    EXPECT_EQ(s.inputs[0].description, "0 shows A, 1 shows B, values between transition.");
    // Only the selector's label and help text change.
    InputSpec sel = s.inputs[0];
    sel.label = cut.inputs[0].label;
    sel.description = cut.inputs[0].description;
    EXPECT_EQ(sel.key, cut.inputs[0].key);
    EXPECT_EQ(sel.default_value, cut.inputs[0].default_value);
    EXPECT_EQ(sel.min, cut.inputs[0].min);
    EXPECT_EQ(sel.max, cut.inputs[0].max);
    EXPECT_EQ(sel.step, cut.inputs[0].step);
    for (std::size_t i = 1; i < s.inputs.size(); ++i) {
      EXPECT_EQ(s.inputs[i].key, cut.inputs[i].key);
      EXPECT_EQ(s.inputs[i].label, cut.inputs[i].label);
      EXPECT_EQ(s.inputs[i].description, cut.inputs[i].description);
      EXPECT_EQ(s.inputs[i].port_type, cut.inputs[i].port_type);
      EXPECT_EQ(s.inputs[i].is_switch, cut.inputs[i].is_switch);
    }
    EXPECT_EQ(s.rows.data(), cut.rows.data());
  }

  // The blend mode given as its stored index.
  EXPECT_EQ(schema_for_ordinal(kFrameSwitch, ColorSpace::Hsl, std::uint8_t{0}).inputs[0].label, "Selector");
  EXPECT_EQ(schema_for_ordinal(kFrameSwitch, ColorSpace::Hsl, std::uint8_t{3}).inputs[0].label, "Mix");
  const SchemaRow& first = cut.rows[0];
  ASSERT_NE(first.config(), nullptr);
  EXPECT_EQ(first.config()->field, ConfigField::BlendMode);
}

TEST(PortSchema, KindSettingsListConfigRowsThenExtras) {
  using CF = ConfigField;
  struct Case {
    std::uint8_t ordinal;
    std::vector<ConfigField> fields;
  };
  const Case cases[] = {
      {kOscillator, {CF::OscillatorWaveform}},
      {kSpirograph, {CF::ShapeResolution, CF::RoseN, CF::RoseD}},
      {kCounter, {CF::CounterCountOn, CF::CounterLimit}},
      {kSequencer,
       {CF::SequencerBipolar, CF::SequencerBeats, CF::SequencerRate, CF::CurveKeyframes, CF::SequencerSnap,
        CF::SequencerSeed, CF::CurveWidth}},
      {kAudioInput,
       {CF::AudioMode, CF::AudioChannel, CF::AudioFall, CF::AudioGain, CF::AudioFreqLow, CF::AudioFreqHigh,
        CF::AudioWaveformWindow}},
      {kLine, {CF::ShapeResolution, CF::LinePivot}},
      {kLaserChase, {CF::ChaseDirection, CF::ChaseBpmSync, CF::ChaseSyncRate}},
      {kNote, {CF::NoteText, CF::NoteWidth}},
      {kAdd, {}},
      {kOutput, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(kind_settings_for_ordinal(c.ordinal), c.fields) << int(c.ordinal);

  // Every configuration field belongs to some kind.
  std::set<ConfigField> used;
  for (std::uint8_t o = 0; o < kNodeKindCount; ++o)
    for (auto f : kind_settings_for_ordinal(o)) used.insert(f);
  EXPECT_EQ(used.size(), kConfigFieldCount);
}

}  // namespace graph_port_schema_test
