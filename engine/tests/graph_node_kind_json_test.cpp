#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "engine/graph/node_kind.hpp"
#include "engine/json/record.hpp"

namespace qg = quorvexia::engine::graph;
namespace qc = quorvexia::engine::clip;
namespace qj = quorvexia::engine::json;
namespace kinds = qg::kinds;

namespace graph_node_kind_json_test {

// The outcome of reading `text` as a node kind: the compact text written back
// by the text writer, or "!" followed by the error message.
std::string outcome(const std::expected<qg::NodeKind, qj::Error>& r) {
  if (!r) return "!" + r.error().message;
  return qj::to_json_text(*r);
}

std::expected<qg::NodeKind, qj::Error> read_tree(std::string_view text) {
  return qj::from_text_tree<qg::NodeKind>(text);
}

std::expected<qg::NodeKind, qj::Error> read_buffered(std::string_view text) {
  auto parsed = qj::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  if (!parsed) return std::unexpected(qj::Error{"unparsable test input"});
  return qj::from_buffered<qg::NodeKind>(*parsed);
}

std::string tree_text(const qg::NodeKind& k) { return qj::to_text(qj::to_json_tree(k)); }

struct Case {
  std::string_view input;
  std::string_view tree;      // written back, or "!message"
  std::string_view buffered;  // the same for the buffered reader; empty: as `tree`
};

void run_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(read_tree(c.input)), c.tree) << "tree: " << c.input;
    const std::string_view buffered = c.buffered.empty() ? c.tree : c.buffered;
    EXPECT_EQ(outcome(read_buffered(c.input)), buffered) << "buffered: " << c.input;
  }
}

constexpr std::string_view kAllNamesMessage =
    "unknown variant `add`, expected one of `Oscillator`, `Envelope`, `Sequencer`, `Random`, `Counter`, "
    "`AudioInput`, `DmxInput`, `OscInput`, `MidiInput`, `Add`, `Subtract`, `Multiply`, `Divide`, "
    "`MultiplyAdd`, `Scale`, `FrameBuilder`, `ParametricCurve`, `Circle`, `Square`, `Polygon`, `Star`, "
    "`Wave`, `Rose`, `Spiral`, `Spirograph`, `Rosette`, `WaveformTunnel`, `Line`, `SpectrumBars`, `Cube`, "
    "`Pyramid`, `Octahedron`, `Sphere`, `Cylinder`, `Ndi`, `File`, `FxInput`, `Text`, `Draw`, `TrimPath`, "
    "`CameraProjection`, `Color`, `Dotter`, `Duplicator`, `Colorize`, `ToChannelsRgb`, `Phasor`, `Bpm`, "
    "`LaserIndex`, `Timecode`, `Chase`, `LaserChase`, `Noise`, `Sin`, `Cos`, `Abs`, `Power`, `Min`, `Max`, "
    "`Mod`, `Clamp`, `Mix`, `MapRange`, `Remap`, `FromPolar`, `Polar`, `ToPolar`, `Merge`, `ScalarSwitch`, "
    "`FrameSwitch`, `Brightness`, `Output`, `Note`";

TEST(GraphNodeKindJson, ShapeOfTheValue) {
  const Case cases[] = {
      {R"("Add")", R"("Add")", ""},
      {R"({"Add":null})", R"("Add")", ""},
      {R"({"Add":{}})", "!invalid type: map, expected unit", R"("Add")"},
      {R"({"Add":5})", "!invalid type: integer `5`, expected unit", ""},
      {R"("Circle")", "!invalid type: unit variant, expected struct variant", ""},
      {R"({"Circle":{}})", R"({"Circle":{"resolution":"high"}})", ""},
      {R"({"Circle":[]})", "!invalid type: sequence, expected struct variant",
       R"({"Circle":{"resolution":"high"}})"},
      {R"({"Circle":null})", "!invalid type: unit value, expected struct variant", ""},
      {R"({"Circle":"x"})", "!invalid type: string \"x\", expected struct variant", ""},
      {R"({})", "!invalid value: map, expected map with a single key", ""},
      {R"({"Add":null,"Sin":null})", "!invalid value: map, expected map with a single key", ""},
      {R"(5)", "!invalid type: integer `5`, expected string or map", ""},
      {R"(null)", "!invalid type: unit value, expected string or map", ""},
      {R"([])", "!invalid type: sequence, expected string or map", ""},
      {R"(true)", "!invalid type: boolean `true`, expected string or map", ""},
      {R"(2.5)", "!invalid type: floating point `2.5`, expected string or map", ""},
  };
  run_cases(cases);
  // An unknown name lists all 73 accepted names, whatever the payload.
  for (std::string_view text : {R"("add")", R"({"add":{}})", R"({"add":null})"}) {
    EXPECT_EQ(outcome(read_tree(text)), "!" + std::string(kAllNamesMessage)) << text;
    EXPECT_EQ(outcome(read_buffered(text)), "!" + std::string(kAllNamesMessage)) << text;
  }
}

TEST(GraphNodeKindJson, AliasesReadAsTheirKindAndAreWrittenUnderItsName) {
  const Case cases[] = {
      {R"("Scale")", R"("MultiplyAdd")", ""},
      {R"({"Scale":null})", R"("MultiplyAdd")", ""},
      {R"("Polar")", R"("FromPolar")", ""},
      {R"({"FrameBuilder":{"resolution":"low"}})",
       R"({"ParametricCurve":{"resolution":"low","default_color":[1.0,1.0,1.0]}})", ""},
      {R"({"Chase":{"direction":"Bounce"}})",
       R"({"LaserChase":{"direction":"Bounce","bpm_sync":false,"bpm_sync_rate":"bpm"}})", ""},
      {R"("FrameBuilder")", "!invalid type: unit variant, expected struct variant", ""},
      {R"({"Polar":{}})", "!invalid type: map, expected unit", R"("FromPolar")"},
  };
  run_cases(cases);
  const auto scale = read_tree(R"("Scale")");
  ASSERT_TRUE(scale);
  EXPECT_TRUE(scale->is<kinds::MultiplyAdd>());
  EXPECT_EQ(tree_text(*scale), R"("MultiplyAdd")");
}

TEST(GraphNodeKindJson, RecordDefaultsWhenKeysAreAbsent) {
  const Case cases[] = {
      {R"({"Rosette":{}})", R"({"Rosette":{"rose_n":5,"rose_d":1,"resolution":"high"}})", ""},
      {R"({"Spirograph":{"rose_n":7}})", R"({"Spirograph":{"rose_n":7,"rose_d":1,"resolution":"high"}})", ""},
      {R"({"Line":{}})", R"({"Line":{"pivot":"Center","resolution":"high"}})", ""},
      {R"({"Counter":{}})", R"({"Counter":{"count_on":"Beat","limit":"Loop"}})", ""},
      {R"({"MapRange":{}})", R"({"MapRange":{"limit":"Off"}})", ""},
      {R"({"Random":{}})", R"({"Random":{"params":{"steps":8,"sync_across_lasers":true}}})", ""},
      {R"({"Random":{"params":{"steps":3}}})",
       R"({"Random":{"params":{"steps":3,"sync_across_lasers":false}}})", ""},
      {R"({"Random":{"params":[4]}})", R"({"Random":{"params":{"steps":4,"sync_across_lasers":false}}})", ""},
      {R"({"Noise":{}})", R"({"Noise":{"sync_across_lasers":false}})", ""},
      {R"({"Envelope":{}})",
       R"({"Envelope":{"params":{"duration":1.0,"keyframes":[{"phase":0.0,"value":0.0,"curve":"ExponentialOut"},)"
       R"({"phase":0.1,"value":1.0,"curve":"ExponentialOut"},{"phase":0.25,"value":0.7,"curve":"Hold"},)"
       R"({"phase":0.7,"value":0.7,"curve":"ExponentialOut"},{"phase":1.0,"value":0.0,"curve":"Linear"}]},)"
       R"("width":240.0}})",
       ""},
      {R"({"Sequencer":{"width":100}})",
       R"({"Sequencer":{"params":{"beats":4,"keyframes":[{"phase":0.0,"value":1.0,"curve":"Linear"},)"
       R"({"phase":1.0,"value":0.0,"curve":"Linear"}],"rate_sync_rate":"bpm","bipolar":false,"snap":"Sixteenth",)"
       R"("seed":0},"width":100.0}})",
       ""},
      {R"({"Remap":{}})",
       R"({"Remap":{"curve":{"keyframes":[{"phase":0.0,"value":0.0,"curve":"Linear"},)"
       R"({"phase":1.0,"value":1.0,"curve":"Linear"}]},"bipolar":false,"width":240.0}})",
       ""},
      {R"({"AudioInput":{}})",
       R"({"AudioInput":{"params":{"mode":"Loudness","channel":0,"gain":1.0,"fall":0.1,"freq_low":20.0,)"
       R"("freq_high":20000.0,"waveform_window_ms":20.0}}})",
       ""},
      {R"({"DmxInput":{}})", R"({"DmxInput":{"params":{"universe":0,"channel":1}}})", ""},
      {R"({"OscInput":{}})", R"({"OscInput":{"params":{"address":"/osc/input","arg_index":0}}})", ""},
      {R"({"MidiInput":{}})", R"({"MidiInput":{"params":{"channel":0,"source":"Cc","number":0}}})", ""},
      {R"({"DmxInput":{"params":{}}})", R"({"DmxInput":{"params":{"universe":0,"channel":1}}})", ""},
      {R"({"Text":{}})", R"({"Text":{}})", ""},
      {R"({"Text":{"settings":null}})", R"({"Text":{}})", ""},
      {R"({"Draw":{}})", R"({"Draw":{"width":280.0}})", ""},
      {R"({"Draw":{"document":null,"width":10}})", R"({"Draw":{"width":10.0}})", ""},
      {R"({"Color":{}})", R"({"Color":{"space":"Hsl"}})", ""},
      {R"({"Dotter":{}})", R"({"Dotter":{"corner_mode":false,"default_color":[1.0,1.0,1.0]}})", ""},
      {R"({"Duplicator":{}})", R"({"Duplicator":{"mirror_mode":"Off"}})", ""},
      {R"({"Phasor":{}})", R"({"Phasor":{"bpm_sync":false,"bpm_sync_rate":"bpm","unbounded":false}})", ""},
      {R"({"FrameSwitch":{}})", R"({"FrameSwitch":{"mode":"Cut"}})", ""},
      {R"({"Note":{}})", R"({"Note":{"text":"","width":240.0}})", ""},
      // A present record-valued key is read whole by its own type.
      {R"({"Random":{"params":{}}})", "!missing field `steps`", ""},
      {R"({"Random":{"params":[]}})", "!invalid length 0, expected struct RandomParams with 2 elements", ""},
      {R"({"Sequencer":{"params":{}}})", "!missing field `beats`", ""},
      {R"({"Sequencer":{"params":null}})", "!invalid type: unit value, expected struct SequencerParams", ""},
      {R"({"Envelope":{"params":{"duration":2}}})", "!missing field `keyframes`", ""},
      {R"({"AudioInput":{"params":{}}})", "!missing field `gain`", ""},
      {R"({"Remap":{"curve":{}}})", "!missing field `keyframes`", ""},
      {R"({"Remap":{"curve":[]}})", "!invalid length 0, expected struct RemapCurve with 1 element", ""},
  };
  run_cases(cases);
}

TEST(GraphNodeKindJson, FieldValueRulesAndMessages) {
  const Case cases[] = {
      {R"({"Circle":{"resolution":"High"}})",
       "!unknown variant `High`, expected one of `auto`, `manual`, `low`, `medium`, `high`, `very_high`", ""},
      {R"({"Circle":{"resolution":"auto"}})", R"({"Circle":{"resolution":"high"}})", ""},
      {R"({"Circle":{"resolution":{"manual":0}}})", R"({"Circle":{"resolution":"low"}})", ""},
      {R"({"Circle":{"resolution":{"manual":100}}})", R"({"Circle":{"resolution":"very_high"}})", ""},
      {R"({"Circle":{"resolution":"manual"}})", "!invalid type: unit variant, expected newtype variant", ""},
      {R"({"Spirograph":{"rose_n":300}})", "!invalid value: integer `300`, expected u8", ""},
      {R"({"Spirograph":{"rose_n":3.0}})", "!invalid type: floating point `3.0`, expected u8", ""},
      {R"({"Spirograph":{"rose_d":-1}})", "!invalid value: integer `-1`, expected u8", ""},
      {R"({"Spirograph":{"rose_n":"7"}})", "!invalid type: string \"7\", expected u8", ""},
      {R"({"Oscillator":{"waveform":"Line"}})", R"({"Oscillator":{"waveform":"Saw"}})", ""},
      {R"({"Oscillator":{"waveform":"sine"}})",
       "!unknown variant `sine`, expected one of `Sine`, `Triangle`, `Square`, `Line`, `Saw`", ""},
      {R"({"Oscillator":{"waveform":{"Square":null}}})", R"({"Oscillator":{"waveform":"Square"}})", ""},
      {R"({"Oscillator":{"waveform":5}})", "!invalid type: integer `5`, expected string or map", ""},
      {R"({"Oscillator":{"waveform":{}}})", "!invalid value: map, expected map with a single key", ""},
      {R"({"Oscillator":{"waveform":{"Sine":1}}})", "!invalid type: integer `1`, expected unit", ""},
      {R"({"Colorize":{"default_color":[1,0,0]}})", R"({"Colorize":{"default_color":[1.0,0.0,0.0]}})", ""},
      {R"({"Colorize":{"default_color":[1,0]}})", "!invalid length 2, expected an array of length 3", ""},
      {R"({"Colorize":{"default_color":[1,0,0,0]}})", "!invalid length 4, expected fewer elements in array",
       "!invalid length 4, expected 3 elements in sequence"},
      {R"({"Colorize":{"default_color":"red"}})",
       "!invalid type: string \"red\", expected an array of length 3", ""},
      {R"({"Colorize":{"default_color":[1,true,0]}})", "!invalid type: boolean `true`, expected f32", ""},
      {R"({"Dotter":{"corner_mode":1}})", "!invalid type: integer `1`, expected a boolean", ""},
      {R"({"Note":{"text":5}})", "!invalid type: integer `5`, expected a string", ""},
      {R"({"Note":{"text":"","width":300}})", R"({"Note":{"text":"","width":300.0}})", ""},
      {R"({"Note":{"width":null}})", "!invalid type: unit value, expected f32", ""},
      {R"({"Note":{"width":"wide"}})", "!invalid type: string \"wide\", expected f32", ""},
      {R"({"Color":{"space":"hsv"}})", "!unknown variant `hsv`, expected one of `Hsl`, `Hsv`, `Rgb`", ""},
      {R"({"Color":{"space":{"Rgb":null}}})", R"({"Color":{"space":"Rgb"}})", ""},
      {R"({"Color":{"space":{"Rgb":{}}}})", "!invalid type: map, expected unit",
       R"({"Color":{"space":"Rgb"}})"},
      {R"({"Counter":{"limit":"zigzag"}})",
       "!unknown variant `zigzag`, expected one of `Off`, `Clamp`, `Loop`, `Zigzag`", ""},
      {R"({"Counter":{"count_on":"Bar"}})", "!unknown variant `Bar`, expected `Beat` or `Trigger`", ""},
      {R"({"Phasor":{"bpm_sync_rate":"bpm16x"}})",
       "!unknown variant `bpm16x`, expected one of `bpm_div32`, `bpm_div16`, `bpm_div8`, `bpm_div4`, "
       "`bpm_div2`, `bpm`, `bpm2x`, `bpm3x`, `bpm4x`, `bpm6x`, `bpm8x`",
       ""},
      {R"({"FrameSwitch":{"mode":"Dissolve"}})",
       "!unknown variant `Dissolve`, expected one of `Cut`, `Fade`, `Wipe`, `Morph`", ""},
      {R"({"Text":{"settings":5}})", "!invalid type: integer `5`, expected struct TextSettings", ""},
      {R"({"Text":{"settings":{},"extra":true}})",
       R"({"Text":{"settings":{"text":"","scale_x":1.0,"scale_y":1.0,"letter_spacing":1.0,"trim":0.0,)"
       R"("anchor_x":"Center","resolution":"high"}}})",
       ""},
      {R"({"Draw":{"document":{"objects":[{"id":1}]}}})",
       R"({"Draw":{"document":{"objects":[{"id":1,"anchors":[],"closed":false,"color":[255,255,255]}]},)"
       R"("width":280.0}})",
       ""},
      {R"({"Draw":{"document":"x"}})", "!invalid type: string \"x\", expected struct DocumentOwned", ""},
      // Unknown keys are skipped with their values and not written back.
      {R"({"Noise":{"sync_across_lasers":true,"extra":[1,2]}})", R"({"Noise":{"sync_across_lasers":true}})",
       ""},
      {R"({"Noise":{"seed":3,"sync_across_lasers":true}})", R"({"Noise":{"sync_across_lasers":true}})", ""},
  };
  run_cases(cases);
}

TEST(GraphNodeKindJson, OscillatorRequiresItsWaveform) {
  const Case cases[] = {
      {R"({"Oscillator":{}})", "!missing field `waveform`", ""},
      {R"({"Oscillator":{"other":1}})", "!missing field `waveform`", ""},
      {R"({"Oscillator":[]})", "!invalid type: sequence, expected struct variant",
       "!invalid length 0, expected struct variant NodeKind::Oscillator with 1 element"},
      {R"({"Oscillator":["Triangle"]})", "!invalid type: sequence, expected struct variant",
       R"({"Oscillator":{"waveform":"Triangle"}})"},
  };
  run_cases(cases);
}

TEST(GraphNodeKindJson, RepeatedKeysFailInBufferedContentAndKeepTheLastInATree) {
  const Case cases[] = {
      {R"({"Noise":{"sync_across_lasers":true,"sync_across_lasers":false}})",
       R"({"Noise":{"sync_across_lasers":false}})", "!duplicate field `sync_across_lasers`"},
      {R"({"Circle":{"resolution":"low","resolution":"very_high"}})",
       R"({"Circle":{"resolution":"very_high"}})", "!duplicate field `resolution`"},
      // A repeat inside a nested record.
      {R"({"DmxInput":{"params":{"universe":1,"universe":2}}})",
       R"({"DmxInput":{"params":{"universe":2,"channel":1}}})", "!duplicate field `universe`"},
      // A repeated "settings" fails even when the first one was null.
      {R"({"Text":{"settings":null,"settings":null}})", R"({"Text":{}})", "!duplicate field `settings`"},
  };
  run_cases(cases);
}

TEST(GraphNodeKindJson, BufferedContentAcceptsTheArrayForm) {
  const Case cases[] = {
      {R"({"Spirograph":[7]})", "!invalid type: sequence, expected struct variant",
       R"({"Spirograph":{"rose_n":7,"rose_d":1,"resolution":"high"}})"},
      {R"({"Line":["Tip","low"]})", "!invalid type: sequence, expected struct variant",
       R"({"Line":{"pivot":"Tip","resolution":"low"}})"},
      {R"({"Line":["Tip","low","x"]})", "!invalid type: sequence, expected struct variant",
       "!invalid length 3, expected 2 elements in sequence"},
      {R"({"Noise":[true,1]})", "!invalid type: sequence, expected struct variant",
       "!invalid length 2, expected 1 element in sequence"},
      {R"({"Note":["hi"]})", "!invalid type: sequence, expected struct variant",
       R"({"Note":{"text":"hi","width":240.0}})"},
  };
  run_cases(cases);
}

TEST(GraphNodeKindJson, ControllerInputParamsForms) {
  const Case cases[] = {
      {R"({"DmxInput":{"params":[5]}})", R"({"DmxInput":{"params":{"universe":5,"channel":1}}})", ""},
      {R"({"DmxInput":{"params":[1,2,3]}})", "!invalid length 3, expected fewer elements in array",
       "!invalid length 3, expected 2 elements in sequence"},
      {R"({"DmxInput":{"params":{"channel":600}}})",
       R"({"DmxInput":{"params":{"universe":0,"channel":600}}})", ""},
      {R"({"DmxInput":{"params":{"channel":65536}}})", "!invalid value: integer `65536`, expected u16", ""},
      {R"({"DmxInput":{"params":{"universe":1.5}}})", "!invalid type: floating point `1.5`, expected u16",
       ""},
      {R"({"DmxInput":{"params":"x"}})", "!invalid type: string \"x\", expected struct DmxInputParams", ""},
      {R"({"OscInput":{"params":[" /a ",2]}})", R"({"OscInput":{"params":{"address":" /a ","arg_index":2}}})",
       ""},
      {R"({"OscInput":{"params":{"address":null}}})", "!invalid type: unit value, expected a string", ""},
      {R"({"OscInput":{"params":{"arg_index":256}}})", "!invalid value: integer `256`, expected u8", ""},
      {R"({"MidiInput":{"params":5}})", "!invalid type: integer `5`, expected struct MidiInputParams", ""},
      {R"({"MidiInput":{"params":null}})", "!invalid type: unit value, expected struct MidiInputParams", ""},
      {R"({"MidiInput":{"params":[3,"Note",64]}})",
       R"({"MidiInput":{"params":{"channel":3,"source":"Note","number":64}}})", ""},
      {R"({"MidiInput":{"params":[1,"Note",2,3]}})", "!invalid length 4, expected fewer elements in array",
       "!invalid length 4, expected 3 elements in sequence"},
      {R"({"MidiInput":{"params":{"channel":200,"number":255}}})",
       R"({"MidiInput":{"params":{"channel":200,"source":"Cc","number":255}}})", ""},
      {R"({"MidiInput":{"params":{"source":{"Note":null}}}})",
       R"({"MidiInput":{"params":{"channel":0,"source":"Note","number":0}}})", ""},
      {R"({"MidiInput":{"params":{"source":"Pitch"}}})", "!unknown variant `Pitch`, expected `Cc` or `Note`",
       ""},
      // Buffered content may give the source by its variant index.
      {R"({"MidiInput":{"params":{"source":1}}})", "!invalid type: integer `1`, expected string or map",
       R"({"MidiInput":{"params":{"channel":0,"source":"Note","number":0}}})"},
      {R"({"MidiInput":{"params":{"source":2}}})", "!invalid type: integer `2`, expected string or map",
       "!invalid value: integer `2`, expected variant index 0 <= i < 2"},
  };
  run_cases(cases);
}

TEST(GraphNodeKindJson, TreeWriterOrdersKeysByByteAndWidensFloats) {
  struct WriteCase {
    qg::NodeKind kind;
    std::string_view text;
    std::string_view tree;
  };
  kinds::Remap remap;
  remap.bipolar = true;
  const WriteCase cases[] = {
      {remap,
       R"({"Remap":{"curve":{"keyframes":[{"phase":0.0,"value":0.0,"curve":"Linear"},)"
       R"({"phase":1.0,"value":1.0,"curve":"Linear"}]},"bipolar":true,"width":240.0}})",
       R"({"Remap":{"bipolar":true,"curve":{"keyframes":[{"curve":"Linear","phase":0.0,"value":0.0},)"
       R"({"curve":"Linear","phase":1.0,"value":1.0}]},"width":240.0}})"},
      {kinds::LaserChase{},
       R"({"LaserChase":{"direction":"Forward","bpm_sync":false,"bpm_sync_rate":"bpm"}})",
       R"({"LaserChase":{"bpm_sync":false,"bpm_sync_rate":"bpm","direction":"Forward"}})"},
      {kinds::ParametricCurve{}, R"({"ParametricCurve":{"resolution":"high","default_color":[1.0,1.0,1.0]}})",
       R"({"ParametricCurve":{"default_color":[1.0,1.0,1.0],"resolution":"high"}})"},
      {kinds::Spirograph{}, R"({"Spirograph":{"rose_n":5,"rose_d":1,"resolution":"high"}})",
       R"({"Spirograph":{"resolution":"high","rose_d":1,"rose_n":5}})"},
      {kinds::Note{"hi", 0.1f}, R"({"Note":{"text":"hi","width":0.1}})",
       R"({"Note":{"text":"hi","width":0.10000000149011612}})"},
      {kinds::Brightness{}, R"("Brightness")", R"("Brightness")"},
  };
  for (const WriteCase& c : cases) {
    EXPECT_EQ(qj::to_json_text(c.kind), c.text);
    EXPECT_EQ(tree_text(c.kind), c.tree);
    // Both forms read back to the same kind.
    auto from_text = read_buffered(c.text);
    auto from_tree = qj::from_tree<qg::NodeKind>(qj::to_json_tree(c.kind));
    ASSERT_TRUE(from_text) << from_text.error().message;
    ASSERT_TRUE(from_tree) << from_tree.error().message;
    EXPECT_EQ(*from_text, c.kind);
    EXPECT_EQ(*from_tree, c.kind);
  }
}

TEST(GraphNodeKindJson, EveryKindRoundTripsThroughBothWritersAndReaders) {
  for (std::size_t i = 0; i < qg::NodeKind::kCount; ++i) {
    const qg::NodeKind kind = *qg::NodeKind::from_ordinal(i);
    const std::string text = qj::to_json_text(kind);
    const std::string pretty = qj::to_json_text(kind, qj::Style::Pretty);
    // Unit kinds are bare strings, the others one-member objects.
    EXPECT_EQ(text.front() == '"', !kind.has_params()) << text;
    for (const std::string& t : {text, pretty}) {
      auto tree = read_tree(t);
      auto buffered = read_buffered(t);
      ASSERT_TRUE(tree) << t << ": " << tree.error().message;
      ASSERT_TRUE(buffered) << t << ": " << buffered.error().message;
      EXPECT_EQ(*tree, kind) << t;
      EXPECT_EQ(*buffered, kind) << t;
    }
    auto from_tree = qj::from_tree<qg::NodeKind>(qj::to_json_tree(kind));
    ASSERT_TRUE(from_tree) << text;
    EXPECT_EQ(*from_tree, kind);
    // The text writer's bytes depend on the value alone.
    EXPECT_EQ(qj::to_json_text(kind.clone()), text);
  }
}

TEST(GraphNodeKindJson, NonFiniteNumbersNeverMakeAFileUnreadable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  kinds::Envelope envelope;
  envelope.width = inf;
  envelope.params.duration = nan;
  envelope.params.keyframes[1].value = nan;
  kinds::Draw draw;
  draw.width = -inf;
  draw.document = qc::DrawDocument::make({qc::DrawObject{1, {qc::Anchor{{nan, 0.5f}, {0, 0}, {0, 0}}}}});
  struct NonFiniteCase {
    qg::NodeKind kind;
    std::string_view file_text;  // the compact equivalent of what a file holds
  };
  const NonFiniteCase cases[] = {
      {kinds::Note{"n", nan}, R"({"Note":{"text":"n","width":240.0}})"},
      {kinds::Colorize{{0.5f, nan, 1.0f}}, R"({"Colorize":{"default_color":[0.5,0.0,1.0]}})"},
      {envelope,
       R"({"Envelope":{"params":{"duration":1.0,"keyframes":[{"phase":0.0,"value":0.0,"curve":"ExponentialOut"},)"
       R"({"phase":0.1,"value":0.0,"curve":"ExponentialOut"},{"phase":0.25,"value":0.7,"curve":"Hold"},)"
       R"({"phase":0.7,"value":0.7,"curve":"ExponentialOut"},{"phase":1.0,"value":0.0,"curve":"Linear"}]},)"
       R"("width":240.0}})"},
      {draw, R"({"Draw":{"document":{"objects":[{"id":1,"anchors":[{"point":[0.0,0.5],"in_handle":[0.0,0.0],)"
             R"("out_handle":[0.0,0.0]}],"closed":false,"color":[255,255,255]}]},"width":280.0}})"},
  };
  for (const NonFiniteCase& c : cases) {
    // Plain writers write null, which no reader takes back.
    const std::string plain = qj::to_json_text(c.kind);
    EXPECT_NE(plain.find("null"), std::string::npos) << plain;
    EXPECT_FALSE(read_tree(plain)) << plain;
    // A file gets the field's default instead, and reads back.
    const std::string file = qj::to_file_text(c.kind);
    auto back = read_tree(file);
    ASSERT_TRUE(back) << file << ": " << back.error().message;
    EXPECT_EQ(qj::to_json_text(*back), c.file_text);
  }
}

TEST(GraphNodeKindJson, ErrorsNameThePathOfTheFailingValue) {
  auto r = read_tree(R"({"MidiInput":{"params":{"source":"Pitch"}}})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().path, "MidiInput.params.source");
  std::vector<std::string> unknown;
  auto skipped =
      qj::from_text_tree<qg::NodeKind>(R"({"Noise":{"seed":3,"sync_across_lasers":true}})",
                                       [&](std::string_view parent, std::string_view key) {
                                         unknown.push_back(std::string(parent) + "/" + std::string(key));
                                       });
  ASSERT_TRUE(skipped);
  EXPECT_EQ(unknown, std::vector<std::string>{"Noise/seed"});
}

}  // namespace graph_node_kind_json_test
