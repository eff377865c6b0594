#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/clip/modulation/modulator.hpp"
#include "engine/json/record.hpp"

namespace json = quorvexia::engine::json;
using namespace quorvexia::engine;
using namespace quorvexia::engine::clip;

namespace clip_modulator_test {

template <class T>
std::string read_error(std::string_view text) {
  auto r = json::from_text_tree<T>(text);
  return r ? std::string("<ok>") : r.error().message;
}

Modulator read_ok(std::string_view text) {
  auto r = json::from_text_tree<Modulator>(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : Modulator{};
}

constexpr const char* kDefaultNoise =
    R"({"detail":0.5,"speed":0.5,"level":1.0,"seed":0,"sync_across_lasers":false})";

TEST(ClipModulator, OnlyTheRecordOfItsKindIsWritten) {
  const Modulator noise = read_ok(R"({"id": 4, "mode": "Noise"})");
  EXPECT_EQ(noise, Modulator::new_noise(4));
  EXPECT_EQ(noise.noise_params, (NoiseParams{0.5f, 0.5f, 1.0f, 0, false}));
  EXPECT_EQ(json::to_json_text(noise),
            std::string(R"({"id":4,"mode":"Noise","noise_params":)") + kDefaultNoise + "}");
  EXPECT_EQ(read_ok(R"({"id": 4, "mode": "Noise", "noise_params": null})"), noise);
  // Through a value tree the keys come sorted.
  EXPECT_EQ(json::to_text(json::to_json_tree(noise)),
            R"({"id":4,"mode":"Noise","noise_params":{"detail":0.5,"level":1.0,"seed":0,"speed":0.5,)"
            R"("sync_across_lasers":false}})");

  // A record of another kind is kept in memory and counts for equality, but
  // is not written.
  const Modulator audio =
      read_ok(R"({"id": 3, "mode": "Audio", "envelope_params": {"duration": 2, "keyframes": []}})");
  EXPECT_EQ(audio.mode, ModulatorType::Audio);
  EXPECT_EQ(audio.envelope_params, (EnvelopeParams{2.0f, {}}));
  EXPECT_EQ(audio.audio_params, AudioParams{});
  EXPECT_NE(audio, Modulator::new_audio(3));
  EXPECT_EQ(json::to_json_text(audio),
            R"({"id":3,"mode":"Audio","audio_params":{"mode":"Loudness","channel":0,"gain":1.0,"fall":0.1,)"
            R"("freq_low":20.0,"freq_high":20000.0,"waveform_window_ms":20.0}})");
  EXPECT_EQ(json::to_json_text(Modulator::new_audio(3)), json::to_json_text(audio));

  // "Lfo" is the older name of the oscillator kind.
  const Modulator lfo = read_ok(R"({"id": 0, "mode": "Lfo", "oscillator": null})");
  EXPECT_EQ(lfo, Modulator::new_oscillator(0));
  EXPECT_EQ(
      json::to_json_text(lfo),
      R"({"id":0,"mode":"Oscillator","oscillator":{"cycles":1.0,"phase_offset":0.0,"level":0.0,)"
      R"("exponent":0.0,"pulse_width":0.5,"waveform":"Sine","phase_speed_hz":0.0,"phase_bpm_sync":false,)"
      R"("phase_bpm_sync_rate":"bpm"}})");

  // Every kind comes back as written.
  for (ModulatorType kind : {ModulatorType::Oscillator, ModulatorType::Audio, ModulatorType::Envelope,
                             ModulatorType::Sequencer, ModulatorType::Noise}) {
    const Modulator m = Modulator::of_kind(kind, 9);
    EXPECT_EQ(json::from_text_tree<Modulator>(json::to_json_text(m)), m) << name(kind);
    EXPECT_EQ(json::from_tree<Modulator>(json::to_json_tree(m)), m) << name(kind);
  }
}

TEST(ClipModulator, PositionalForm) {
  EXPECT_EQ(read_ok(R"([5, "Envelope"])"), Modulator::new_envelope(5));
  EXPECT_EQ(read_ok(R"([5, "Noise", null, null, null, null, [1, 1, 0, 7]])").noise_params.seed, 7u);
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"[]", "invalid length 0, expected struct StoredModulator with 7 elements"},
      {"[5]", "invalid length 1, expected struct StoredModulator with 7 elements"},
      {R"([5, "Noise", null, null, null, null, null, null])",
       "invalid length 8, expected fewer elements in array"},
      {R"("Noise")", "invalid type: string \"Noise\", expected struct StoredModulator"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<Modulator>(c.text), c.message) << c.text;
}

TEST(ClipModulator, ReadingErrors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"mode": "Noise"})", "missing field `id`"},
      {R"({"id": 1})", "missing field `mode`"},
      {R"({"id": -1, "mode": "Noise"})", "invalid value: integer `-1`, expected u64"},
      {R"({"id": 3.0, "mode": "Noise"})", "invalid type: floating point `3.0`, expected u64"},
      {R"({"id": 1, "mode": "LFO"})",
       "unknown variant `LFO`, expected one of `Lfo`, `Oscillator`, `Audio`, `Envelope`, `Sequencer`, "
       "`Noise`"},
      {R"({"id": 1, "mode": "Noise", "noise_params": {"detail": 1, "speed": 1, "level": 0}})",
       "missing field `seed`"},
      {R"({"id": 1, "mode": "Noise", "noise_params": {"detail": 1, "speed": 1, "level": 0, "seed": 4294967296}})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"id": 1, "mode": "Noise", "noise_params": {"detail": 1, "speed": 1, "level": 0, "seed": 0,
          "sync_across_lasers": null}})",
       "invalid type: unit value, expected a boolean"},
      {R"({"id": 1, "mode": "Audio", "audio_params": {"fall": 0.1}})", "missing field `gain`"},
      {R"({"id": 1, "mode": "Envelope", "envelope_params": {"duration": 1}})", "missing field `keyframes`"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<Modulator>(c.text), c.message) << c.text;
  // Unknown keys are skipped here and reported with their path.
  std::vector<std::string> unknown;
  auto m = json::from_text_tree<Modulator>(
      R"({"id": 1, "mode": "Noise", "colour": 3, "noise_params": {"detail": 1, "speed": 1, "level": 0, "seed": 2,
          "octaves": 4}})",
      [&](std::string_view path, std::string_view key) {
        unknown.push_back(std::string(path) + "/" + std::string(key));
      });
  ASSERT_TRUE(m);
  EXPECT_EQ(m->noise_params, (NoiseParams{1.0f, 1.0f, 0.0f, 2, false}));
  EXPECT_EQ(unknown, (std::vector<std::string>{"/colour", "noise_params/octaves"}));
}

TEST(ClipModulator, TheListIsReadStrictly) {
  EXPECT_EQ(read_error<std::vector<Modulator>>(
                R"([{"id": 0, "mode": "Noise"}, {"id": 1, "mode": "Audio"}, {"id": 2}])"),
            "missing field `mode`");
  EXPECT_EQ(read_error<std::vector<Modulator>>("{}"), "invalid type: map, expected a sequence");
  auto empty = json::from_text_tree<std::vector<Modulator>>("[]");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(ClipModulator, EqualityComparesEveryRecordAsNumbers) {
  Modulator a = Modulator::new_sequencer(1);
  Modulator b = a;
  b.audio_params.gain = 2.0f;  // an inactive record
  EXPECT_NE(a, b);
  EXPECT_EQ(json::to_json_text(a), json::to_json_text(b));
  b = a;
  b.noise_params.level = -0.0f;
  a.noise_params.level = 0.0f;
  EXPECT_EQ(a, b);
  a.oscillator.spread = std::nanf("");
  EXPECT_NE(a, Modulator(a));
}

TEST(ClipModulator, NonFiniteKeyframesInAFileFallBackToZero) {
  Modulator m = Modulator::new_envelope(2);
  m.envelope_params.keyframes[1].phase = std::nanf("");
  m.envelope_params.keyframes[2].value = -INFINITY;
  m.envelope_params.duration = INFINITY;
  // Compact text writes null, which reading refuses.
  EXPECT_EQ(read_error<Modulator>(json::to_json_text(m)), "invalid type: unit value, expected f32");
  testing::internal::CaptureStderr();
  const std::string file = json::to_file_text(m);
  const std::string warnings = testing::internal::GetCapturedStderr();
  for (const char* key : {"`phase`", "`value`", "`duration`"})
    EXPECT_NE(warnings.find(key), std::string::npos) << key << ": " << warnings;
  const Modulator back = read_ok(file);
  Modulator expected = Modulator::new_envelope(2);
  expected.envelope_params.keyframes[1].phase = 0.0f;
  expected.envelope_params.keyframes[2].value = 0.0f;
  expected.envelope_params.duration = 1.0f;  // the record's own default
  EXPECT_EQ(back, expected);
}

TEST(ClipModulator, DiagnosticTexts) {
  EXPECT_EQ(to_string(NoiseParams{}),
            "NoiseParams { detail: 0.5, speed: 0.5, level: 1.0, seed: 0, sync_across_lasers: false }");
  EXPECT_EQ(
      to_string(AudioParams{}),
      "AudioParams { mode: Loudness, channel: 0, gain: 1.0, fall: 0.1, freq_low: 20.0, freq_high: 20000.0, "
      "waveform_window_ms: 20.0 }");
  EXPECT_EQ(
      to_string(
          EnvelopeParams{0.5f, {SequencerKeyframe{0.0f, 1.0f, CurveType::Hold, RandomRange{0.25f, 0.75f}}}}),
      "EnvelopeParams { duration: 0.5, keyframes: [SequencerKeyframe { phase: 0.0, value: 1.0, curve: Hold, "
      "random: RandomRange { min: 0.25, max: 0.75 } }] }");
  EXPECT_EQ(to_string(RemapCurve{{}}), "RemapCurve { keyframes: [] }");
  EXPECT_EQ(
      to_string(SequencerParams{}),
      "SequencerParams { beats: 4, keyframes: [SequencerKeyframe { phase: 0.0, value: 1.0, curve: Linear, "
      "random: none }, SequencerKeyframe { phase: 1.0, value: 0.0, curve: Linear, random: none }], "
      "rate_sync_rate: Bpm, bipolar: false, snap: Sixteenth, seed: 0 }");
}

}  // namespace clip_modulator_test
