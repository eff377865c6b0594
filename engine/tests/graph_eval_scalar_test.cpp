#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_scalar_test {

using quorvexia::engine::graph::test::GraphBuilder;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One node of `kind` with its inputs set in order, then an Output node.
float eval_one(NodeKind kind, std::initializer_list<float> inputs, const EvalSources& src = {}) {
  GraphBuilder b;
  const auto id = b.add(kind);
  const auto out = b.add(kinds::Output{});
  const NodeSchema schema = schema_for(kind);
  std::size_t i = 0;
  for (float v : inputs) b.set(id, std::string(schema.inputs[i++].key), v);
  Evaluator ev;
  const auto r = ev.evaluate_scalar_unchecked(b.compile(out), src, 0, 0, 1);
  EXPECT_TRUE(r && r->size() == 1);
  return r && !r->empty() ? r->front() : -12345.0f;
}

struct MathCase {
  const char* name;
  NodeKind kind;
  std::vector<float> inputs;
  float expected;
};

TEST(GraphEvalScalar, ArithmeticTable) {
  const std::vector<MathCase> cases = {
      {"add", kinds::Add{}, {1.5f, 2.25f}, 3.75f},
      {"subtract", kinds::Subtract{}, {1.0f, 3.0f}, -2.0f},
      {"multiply", kinds::Multiply{}, {1.5f, -2.0f}, -3.0f},
      {"divide", kinds::Divide{}, {3.0f, 2.0f}, 1.5f},
      {"divide by tiny is 0", kinds::Divide{}, {3.0f, 1e-11f}, 0.0f},
      {"divide by small negative", kinds::Divide{}, {1.0f, -1e-9f}, 1.0f / -1e-9f},
      {"multiply add", kinds::MultiplyAdd{}, {2.0f, 3.0f, 0.5f}, 6.5f},
      {"mod keeps dividend sign", kinds::Mod{}, {-3.0f, 2.0f}, -1.0f},
      {"mod by tiny is 0", kinds::Mod{}, {5.0f, 1e-11f}, 0.0f},
      {"min NaN first", kinds::Min{}, {kNaN, 3.0f}, 3.0f},
      {"max NaN second", kinds::Max{}, {3.0f, kNaN}, 3.0f},
      {"min", kinds::Min{}, {-1.0f, 3.0f}, -1.0f},
      {"clamp reversed bounds", kinds::Clamp{}, {1.5f, 1.0f, 0.0f}, 1.0f},
      {"clamp reversed bounds low", kinds::Clamp{}, {-0.5f, 1.0f, 0.0f}, 0.0f},
      {"clamp NaN gives low", kinds::Clamp{}, {kNaN, 0.25f, 0.75f}, 0.25f},
      {"mix t above 1", kinds::Mix{}, {2.0f, 5.0f, 2.0f}, 5.0f},
      {"mix t below 0", kinds::Mix{}, {2.0f, 5.0f, -1.0f}, 2.0f},
      {"mix half", kinds::Mix{}, {2.0f, 4.0f, 0.5f}, 3.0f},
      {"sin quarter turn", kinds::Sin{}, {0.25f}, std::sin(6.2831855f * 0.25f)},
      {"cos full turn", kinds::Cos{}, {1.0f}, std::cos(6.2831855f)},
      {"abs", kinds::Abs{}, {-2.5f}, 2.5f},
      {"power", kinds::Power{}, {2.0f, 10.0f}, 1024.0f},
      {"switch below half picks a", kinds::ScalarSwitch{}, {0.49f, 1.0f, 2.0f}, 1.0f},
      {"switch at half picks b", kinds::ScalarSwitch{}, {0.5f, 1.0f, 2.0f}, 2.0f},
      {"switch NaN picks b", kinds::ScalarSwitch{}, {kNaN, 1.0f, 2.0f}, 2.0f},
  };
  for (const MathCase& c : cases) {
    SCOPED_TRACE(c.name);
    GraphBuilder b;
    const auto id = b.add(c.kind);
    const auto out = b.add(kinds::Output{});
    const NodeSchema schema = schema_for(c.kind);
    for (std::size_t i = 0; i < c.inputs.size(); ++i)
      b.set(id, std::string(schema.inputs[i].key), c.inputs[i]);
    Evaluator ev;
    const auto r = ev.evaluate_scalar_unchecked(b.compile(out), EvalSources{}, 0, 0, 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ(r->front(), c.expected);
  }
}

TEST(GraphEvalScalar, BeatPositionKeepsDoublePrecisionThroughArithmetic) {
  GraphBuilder b;
  const auto bpm = b.add(kinds::Bpm{});
  const auto add = b.add(kinds::Add{});
  const auto mul = b.add(kinds::Multiply{});
  const auto out = b.add(kinds::Output{});
  b.wire(add, "a", bpm, "beat_position").set(add, "b", 1.0f);
  b.wire(mul, "a", add, "out").set(mul, "b", 0.5f);
  const CompiledGraph cg = b.compile(out);
  EvalSources src;
  src.beat_position = 123456789.123456789;
  Evaluator ev;
  EvaluatorTestAccess::size_for(ev, cg);
  const Scalar sum = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(add), 0, 1);
  const auto* p = std::get_if<Scalar::UniformPrecise>(&sum.value);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->precise, 123456789.123456789 + 1.0);
  EXPECT_EQ(p->value, static_cast<float>(123456789.123456789 + 1.0));
  const Scalar half = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(mul), 0, 1);
  ASSERT_TRUE(std::holds_alternative<Scalar::UniformPrecise>(half.value));
  EXPECT_EQ(std::get<Scalar::UniformPrecise>(half.value).precise, (123456789.123456789 + 1.0) * 0.5);

  // Without a precise input the arithmetic stays in single precision.
  const Scalar plain = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(bpm), 0, 1);
  EXPECT_TRUE(std::holds_alternative<Scalar::Uniform>(plain.value));
}

TEST(GraphEvalScalar, BpmLaserIndexAndTimecodeReadTheSources) {
  EvalSources src;
  src.bpm = 128.0f;
  src.beat_position = -0.25;
  src.laser_index = 2;
  src.laser_count = 4;
  src.laser_position = 0.5f;
  src.timecode_seconds = 12.5f;
  src.timecode_progress = 0.75f;
  GraphBuilder b;
  const auto bpm = b.add(kinds::Bpm{});
  const auto laser = b.add(kinds::LaserIndex{});
  const auto tc = b.add(kinds::Timecode{});
  const auto out = b.add(kinds::Output{});
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  const auto read = [&](std::uint64_t id, std::size_t port) {
    return ev.evaluate_scalar_unchecked(cg, src, b.pos(id), port, 1).value().front();
  };
  EXPECT_EQ(read(bpm, 0), 128.0f);
  EXPECT_EQ(read(bpm, 1), 0.75f);
  EXPECT_EQ(read(bpm, 2), 0.9375f);
  EXPECT_EQ(read(bpm, 3), -0.25f);
  EXPECT_EQ(read(laser, 0), 0.5f);
  EXPECT_EQ(read(laser, 1), 2.0f);
  EXPECT_EQ(read(laser, 2), 4.0f);
  EXPECT_EQ(read(tc, 0), 12.5f);
  EXPECT_EQ(read(tc, 1), 0.75f);
}

TEST(GraphEvalScalar, PerPointInputsGivePerPointResults) {
  // An oscillator (always per point) feeding Add and a ScalarSwitch selector.
  GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{clip::WaveformType::Saw});
  const auto add = b.add(kinds::Add{});
  const auto sw = b.add(kinds::ScalarSwitch{});
  const auto out = b.add(kinds::Output{});
  b.wire(add, "a", osc, "out").set(add, "b", 10.0f);
  b.wire(sw, "selector", osc, "phase").set(sw, "a", -1.0f).set(sw, "b", 1.0f);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  const auto saw = ev.evaluate_scalar_unchecked(cg, EvalSources{}, b.pos(osc), 0, 5).value();
  const auto sum = ev.evaluate_scalar_unchecked(cg, EvalSources{}, b.pos(add), 0, 5).value();
  ASSERT_EQ(sum.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(sum[i], saw[i] + 10.0f);

  const auto phase = ev.evaluate_scalar_unchecked(cg, EvalSources{}, b.pos(osc), 2, 5).value();
  const auto picked = ev.evaluate_scalar_unchecked(cg, EvalSources{}, b.pos(sw), 0, 5).value();
  ASSERT_EQ(picked.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(picked[i], phase[i] < 0.5f ? -1.0f : 1.0f) << i;
}

TEST(GraphEvalScalar, SwitchWithOneSidedSelectorPassesThatInputOn) {
  // Selector 0.1 and 0.2 along the frame: a's own scalar, here uniform.
  GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{clip::WaveformType::Saw});
  const auto mr = b.add(kinds::Multiply{});
  const auto sw = b.add(kinds::ScalarSwitch{});
  const auto out = b.add(kinds::Output{});
  b.set(osc, "cycles", 0.1f).set(osc, "level", 1.0f);
  b.wire(mr, "a", osc, "phase").set(mr, "b", 1.0f);
  b.wire(sw, "selector", mr, "out").set(sw, "a", 7.0f).set(sw, "b", 9.0f);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  EvaluatorTestAccess::size_for(ev, cg);
  const Scalar r = EvaluatorTestAccess::eval_scalar(ev, cg, EvalSources{}, b.pos(sw), 0, 2);
  ASSERT_TRUE(std::holds_alternative<Scalar::Uniform>(r.value));
  EXPECT_EQ(r.first(), 7.0f);
}

TEST(GraphEvalScalar, ControlInputs) {
  auto dmx = std::make_shared<DmxValues>();
  (*dmx)[dmx_address(0, 1)] = DmxInputValue{51};
  (*dmx)[dmx_address(32767, 512)] = DmxInputValue{255};
  auto osc = std::make_shared<OscValues>();
  (*osc)["/fader/1"] = OscInputValue{{0.25f, std::nullopt}, 4};
  auto midi = std::make_shared<MidiValues>();
  (*midi)[MidiKey{MidiInputSource::Note, 15, 127}] = MidiValue{3, 0.5f};
  EvalSources src;
  src.dmx_values = dmx;
  src.osc_values = osc;
  src.midi_values = midi;

  EXPECT_FLOAT_EQ(eval_one(kinds::DmxInput{DmxInputParams{0, 0}}, {}, src), 51.0f / 255.0f);
  EXPECT_EQ(eval_one(kinds::DmxInput{DmxInputParams{40000, 600}}, {}, src), 1.0f);
  EXPECT_EQ(eval_one(kinds::DmxInput{DmxInputParams{5, 5}}, {}, src), 0.0f);
  EXPECT_EQ(eval_one(kinds::OscInput{OscInputParams{"  /fader/1 ", 0}}, {}, src), 0.25f);
  EXPECT_EQ(eval_one(kinds::OscInput{OscInputParams{"/fader/1", 1}}, {}, src), 0.0f);
  EXPECT_EQ(eval_one(kinds::OscInput{OscInputParams{"/fader/1", 5}}, {}, src), 0.0f);
  EXPECT_EQ(eval_one(kinds::OscInput{OscInputParams{"fader/1", 0}}, {}, src), 0.0f);
  EXPECT_EQ(eval_one(kinds::MidiInput{MidiInputParams{200, MidiInputSource::Note, 200}}, {}, src), 0.5f);
  EXPECT_EQ(eval_one(kinds::MidiInput{MidiInputParams{0, MidiInputSource::Cc, 1}}, {}, src), 0.0f);
}

TEST(GraphEvalScalar, OscInputTakesTheNewestMessage) {
  OscValues values;
  values["/a"] = OscInputValue{{1.0f}, 7};
  EXPECT_EQ(osc_input_value(values, OscInputParams{"/a", 0}), 1.0f);
  values["/b"] = OscInputValue{{2.0f}, 9};
  EXPECT_EQ(osc_input_value(values, OscInputParams{"/b", 0}), 2.0f);
}

TEST(GraphEvalScalar, OscInputMatchesAddressPatterns) {
  OscValues values;
  values["/clip/3"] = OscInputValue{{0.5f}, 2};
  values["/clip/4/opacity"] = OscInputValue{{0.75f}, 5};
  values["/other"] = OscInputValue{{0.9f}, 9};
  EXPECT_EQ(osc_input_value(values, OscInputParams{"/clip/*", 0}), 0.5f);
  EXPECT_EQ(osc_input_value(values, OscInputParams{"/CLIP/**", 0}), 0.75f);
  EXPECT_EQ(osc_input_value(values, OscInputParams{"/clip/3/", 0}), 0.5f);
  EXPECT_EQ(osc_input_value(values, OscInputParams{"/clip", 0}), 0.0f);
}

TEST(GraphEvalScalar, AudioInputModes) {
  EvalSources src;
  src.audio_inputs[0] = ModulatorAudioData{std::make_shared<const std::vector<float>>(), 0.5f};
  Spectrum spectrum{};
  spectrum[0] = 0.8f;
  spectrum[255] = 0.2f;
  src.spectra[0] = spectrum;

  clip::AudioParams p;
  p.mode = clip::AudioOutputMode::Waveform;  // empty samples: the level
  EXPECT_EQ(eval_one(kinds::AudioInput{p}, {2.0f}, src), 1.0f);
  p.mode = clip::AudioOutputMode::Loudness;
  EXPECT_EQ(eval_one(kinds::AudioInput{p}, {3.0f}, src), 1.5f);
  p.mode = clip::AudioOutputMode::Spectrum;
  EXPECT_FLOAT_EQ(eval_one(kinds::AudioInput{p}, {1.0f, 20.0f, 20.0f}, src), 0.8f);
  EXPECT_FLOAT_EQ(eval_one(kinds::AudioInput{p}, {1.0f, 30000.0f, 30000.0f}, src), 0.2f);
  EXPECT_EQ(eval_one(kinds::AudioInput{p}, {1.0f, 20.0f, 20.0f}, EvalSources{}), 0.0f);

  // Waveform samples are swept along the frame.
  GraphBuilder b;
  p.mode = clip::AudioOutputMode::Waveform;
  const auto audio = b.add(kinds::AudioInput{p});
  const auto out = b.add(kinds::Output{});
  b.set(audio, "gain", 2.0f);
  EvalSources wave;
  wave.audio_inputs[0] =
      ModulatorAudioData{std::make_shared<const std::vector<float>>(std::vector{1.f, 2.f, 3.f}), 0};
  Evaluator ev;
  EXPECT_EQ(ev.evaluate_scalar_unchecked(b.compile(out), wave, 0, 0, 3).value(),
            (std::vector{2.f, 4.f, 6.f}));
}

}  // namespace graph_eval_scalar_test
}  // namespace quorvexia::engine::graph
