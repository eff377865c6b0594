// Modulator settings from a control client's JSON: the initial configuration
// written into a scratch modulator (seven Oscillator keys, whole records for
// the other kinds) and the patch of an existing modulator.

#include <gtest/gtest.h>

#include "engine/clip/model/clip.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/modulator_config.hpp"

namespace modulator_config_test {

using namespace quorvexia::runtime;
using namespace quorvexia::runtime::modulation;
namespace clip = quorvexia::engine::clip;
namespace json = quorvexia::engine::json;
using clip::ModulatorType;

constexpr std::uint64_t kScratchId = 7;

json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? std::move(*v) : json::Value();
}

// A clip with one modulator of the kind, at its defaults, as a scratch copy
// holds it after the add.
clip::Clip scratch_with(ModulatorType type) {
  clip::Clip c;
  c.modulation.modulators.push_back(clip::Modulator::of_kind(type, kScratchId));
  c.modulation.next_modulator_id = kScratchId + 1;
  return c;
}

const clip::Modulator& scratch_modulator(const clip::Clip& c) { return c.modulation.modulators.front(); }

std::string configure(clip::Clip& c, ModulatorType type, std::string_view text) {
  auto done = apply_modulator_config(c, kScratchId, type, parse(text));
  if (done) return "ok";
  EXPECT_EQ(done.error().code, ErrorCode::BadRequest) << text;
  return done.error().message;
}

TEST(InitialOscillatorConfig, TakesSevenKeysAndRefusesOthersBeforeWritingAny) {
  const clip::Oscillator defaults = clip::Modulator::new_oscillator(kScratchId).oscillator;
  struct Case {
    std::string_view config;
    std::string_view answer;
  };
  const Case refused[] = {
      {R"({"speed": 2})", "unknown oscillator config key: speed"},
      // The first unknown key in byte order, whatever order the object holds.
      {R"({"zeta": 1, "alpha": 1})", "unknown oscillator config key: alpha"},
      {R"({"cycles": 3, "spread": 0.5})", "unknown oscillator config key: spread"},
      {R"({"waveform": null})", "invalid oscillator waveform: invalid type: unit value, expected"},
      {R"({"waveform": "Ramp"})", "invalid oscillator waveform: unknown variant `Ramp`"},
  };
  for (const Case& c : refused) {
    clip::Clip scratch = scratch_with(ModulatorType::Oscillator);
    EXPECT_EQ(configure(scratch, ModulatorType::Oscillator, c.config).rfind(c.answer, 0), 0u)
        << c.config << " -> " << configure(scratch, ModulatorType::Oscillator, c.config);
    if (!c.config.contains("waveform")) {
      EXPECT_EQ(scratch_modulator(scratch).oscillator, defaults) << c.config << " wrote before refusing";
    }
  }
}

TEST(InitialOscillatorConfig, StoresNumbersAsGivenAndSkipsNonNumbers) {
  clip::Clip scratch = scratch_with(ModulatorType::Oscillator);
  const clip::Oscillator defaults = scratch_modulator(scratch).oscillator;
  ASSERT_EQ(configure(scratch, ModulatorType::Oscillator,
                      R"({"cycles": 3, "level": "loud", "phase_offset": 90, "exponent": -1,
                          "pulse_width": 0.25, "phase_speed_hz": null, "waveform": "Line"})"),
            "ok");
  const clip::Oscillator& o = scratch_modulator(scratch).oscillator;
  EXPECT_EQ(o.cycles, 3.0f);
  EXPECT_EQ(o.phase_offset, 90.0f);
  EXPECT_EQ(o.exponent, -1.0f);
  EXPECT_EQ(o.pulse_width, 0.25f);
  EXPECT_EQ(o.level, defaults.level);  // a string keeps the default
  EXPECT_EQ(o.phase_speed_hz, defaults.phase_speed_hz);  // so does null
  EXPECT_EQ(o.waveform, clip::WaveformType::Saw);      // the older name of Saw
  EXPECT_EQ(o.speed, defaults.speed);

  // Out of range is the engine check's business, not the reader's.
  ASSERT_EQ(configure(scratch, ModulatorType::Oscillator, R"({"level": 2, "phase_speed_hz": -30})"), "ok");
  EXPECT_EQ(scratch_modulator(scratch).oscillator.level, 2.0f);
  EXPECT_EQ(scratch_modulator(scratch).oscillator.phase_speed_hz, -30.0f);

  // An empty object leaves a new modulator as it was.
  clip::Clip untouched = scratch_with(ModulatorType::Oscillator);
  ASSERT_EQ(configure(untouched, ModulatorType::Oscillator, "{}"), "ok");
  EXPECT_EQ(untouched.modulation, scratch_with(ModulatorType::Oscillator).modulation);
}

TEST(InitialRecordConfig, ReadsTheWholeRecordWithItsDefaultsAndIgnoresUnknownKeys) {
  struct Case {
    ModulatorType type;
    std::string_view config;
    std::string_view answer;  // a prefix
  };
  const Case cases[] = {
      {ModulatorType::Audio, R"({"gain": 1.0})", "invalid audio modulator config: missing field `fall`"},
      {ModulatorType::Audio, R"({"gain": 1, "fall": 0.2, "freq_low": 30})",
       "invalid audio modulator config: missing field `freq_high`"},
      {ModulatorType::Audio, R"({"gain": 1, "fall": 0.2, "freq_low": 30, "freq_high": 900, "mode": "Loud"})",
       "invalid audio modulator config: unknown variant `Loud`"},
      {ModulatorType::Envelope, R"({"duration": 2})", "invalid envelope modulator config: missing field `keyframes`"},
      {ModulatorType::Sequencer, R"({"beats": 300, "keyframes": []})",
       "invalid sequencer modulator config: invalid value: integer `300`, expected u8"},
      {ModulatorType::Noise, R"({"detail": 0.1, "speed": 0.2, "level": 0.3})",
       "invalid noise modulator config: missing field `seed`"},
      {ModulatorType::Noise, R"({"detail": 0.1, "speed": 0.2, "level": 0.3, "seed": -1})",
       "invalid noise modulator config: invalid value: integer `-1`, expected u32"},
      {ModulatorType::Noise, R"({"detail": 0.1, "speed": 0.2, "level": 0.3, "seed": 9, "colour": 1})", "ok"},
  };
  for (const Case& c : cases) {
    clip::Clip scratch = scratch_with(c.type);
    const std::string got = configure(scratch, c.type, c.config);
    EXPECT_EQ(got.rfind(c.answer, 0), 0u) << c.config << " -> " << got;
    if (c.answer != "ok") {
      EXPECT_EQ(scratch.modulation, scratch_with(c.type).modulation) << c.config;
    }
  }

  // A key left out takes the record's default, not the new modulator's.
  clip::Clip audio = scratch_with(ModulatorType::Audio);
  clip::Modulator& m = audio.modulation.modulators.front();
  m.audio_params.mode = clip::AudioOutputMode::Spectrum;
  m.audio_params.waveform_window_ms = 50.0f;
  ASSERT_EQ(configure(audio, ModulatorType::Audio,
                      R"({"gain": 0.5, "fall": 0.2, "freq_low": 30, "freq_high": 900})"),
            "ok");
  EXPECT_EQ(scratch_modulator(audio).audio_params,
            (clip::AudioParams{clip::AudioOutputMode::Loudness, 0, 0.5f, 0.2f, 30.0f, 900.0f, 20.0f}));

  clip::Clip sequencer = scratch_with(ModulatorType::Sequencer);
  ASSERT_EQ(configure(sequencer, ModulatorType::Sequencer,
                      R"({"beats": 8, "keyframes": [{"phase": 0.5, "value": 1, "curve": "Linear"}],
                          "snap": "Eighth", "bipolar": true})"),
            "ok");
  const clip::SequencerParams& s = scratch_modulator(sequencer).sequencer_params;
  EXPECT_EQ(s.beats, 8);
  ASSERT_EQ(s.keyframes.size(), 1u);
  EXPECT_EQ(s.snap, clip::SequencerSnap::Eighth);
  EXPECT_TRUE(s.bipolar);
  EXPECT_EQ(s.rate_sync_rate, clip::SyncRate::Bpm);
  EXPECT_EQ(s.seed, 0u);
}

TEST(ModulatorPatchConfig, EveryKeyOptionalNullKeepsUnknownRefused) {
  struct Case {
    ModulatorType type;
    std::string_view config;
    std::string_view answer;  // a prefix; "ok" for a patch
  };
  const Case cases[] = {
      {ModulatorType::Oscillator, R"({"speed": 2})", "ok"},
      {ModulatorType::Noise, R"({"colour": 1})", "invalid noise modulator config: unknown field `colour`, expected"},
      {ModulatorType::Envelope, "[1, 2]", "modulator config must be an object"},
      {ModulatorType::Audio, "3", "modulator config must be an object"},
      {ModulatorType::Sequencer, R"({"beats": 300})",
       "invalid sequencer modulator config: invalid value: integer `300`, expected u8"},
      {ModulatorType::Sequencer, R"({"beats": 0})", "ok"},  // for the engine check to refuse
      {ModulatorType::Oscillator, R"({"waveform": "Line", "phase_bpm_sync_rate": "bpm4x"})", "ok"},
  };
  for (const Case& c : cases) {
    auto patch = patch_from_config(c.type, parse(c.config));
    const std::string got = patch ? "ok" : patch.error().message;
    EXPECT_EQ(got.rfind(c.answer, 0), 0u) << c.config << " -> " << got;
    if (patch) {
      EXPECT_EQ(patch->kind(), c.type) << c.config;
    } else {
      EXPECT_EQ(patch.error().code, ErrorCode::BadRequest);
    }
  }

  auto level = patch_from_config(ModulatorType::Noise, parse(R"({"level": 0.5})"));
  ASSERT_TRUE(level);
  clip::NoisePatch only_level;
  only_level.level = 0.5f;
  EXPECT_EQ(*level, (clip::ModulatorPatch{only_level}));
  auto nothing = patch_from_config(ModulatorType::Noise, parse(R"({"level": null})"));
  ASSERT_TRUE(nothing);
  EXPECT_EQ(*nothing, (clip::ModulatorPatch{clip::NoisePatch{}}));
  auto speed = patch_from_config(ModulatorType::Oscillator, parse(R"({"speed": 2})"));
  ASSERT_TRUE(speed);
  EXPECT_EQ(std::get<clip::OscillatorPatch>(speed->patch).speed, 2.0f);
}

}  // namespace modulator_config_test
