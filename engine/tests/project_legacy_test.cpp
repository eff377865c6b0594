// Projects of the earlier product: reading their records and converting
// their clips.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/json/value.hpp"

#include "engine/project/legacy/convert.hpp"
#include "engine/project/legacy/params.hpp"
#include "engine/project/legacy/schema.hpp"
#include "engine/project/load.hpp"
#include "log_capture.hpp"

namespace project_legacy_test {

namespace legacy = quorvexia::engine::project::legacy;
namespace clip = quorvexia::engine::clip;
using quorvexia::engine::log::Level;
using quorvexia::engine::test::LogCapture;

// A legacy clip: the members of a plain line clip, with `extra` members
// ("key": value, ...) replacing or adding to them.
std::string clip_text(const std::string& extra = "") {
  std::vector<std::pair<std::string, std::string>> members = {{"lineNumPoints", "500"},
                                                              {"pointsNumPoints", "100"},
                                                              {"drawMode", "\"line\""},
                                                              {"duplicator", R"({"MirrorMode": "none"})"},
                                                              {"oscX", R"({"waveform": "sine"})"},
                                                              {"oscY", R"({"waveform": "sine"})"},
                                                              {"oscZ", R"({"waveform": "sine"})"},
                                                              {"image", "{}"},
                                                              {"color", "{}"},
                                                              {"camera", "{}"},
                                                              {"position", "{}"}};
  auto parsed = quorvexia::engine::json::parse("{" + extra + "}");
  EXPECT_TRUE(parsed) << extra;
  std::string text = "{";
  for (auto& [key, value] : members) {
    const auto* given = parsed ? parsed->find(key) : nullptr;
    if (given) continue;
    text += "\"" + key + "\": " + value + ", ";
  }
  text += extra.empty() ? std::string() : extra + ", ";
  text.resize(text.size() - 2);
  return text + "}";
}

std::string read_error(const std::string& text) {
  auto r = legacy::read_legacy_project(text);
  return r ? std::string("read") : r.error().message;
}

legacy::LegacyClip read_clip(const std::string& text) {
  auto r = legacy::read_legacy_project(R"({"clips": [)" + text + "]}");
  EXPECT_TRUE(r) << (r ? "" : r.error().message);
  return r ? r->clips.at(0) : legacy::LegacyClip{};
}

const clip::SimpleLayerCommon& common_of(const clip::Clip& c) { return c.layers.front().content.common(); }

TEST(LegacyRecords, TheReadingRulesAndTheirMessages) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string clip14 =
      R"([1, 1, true, 10, 10, "line", {"MirrorMode": "x"}, {"waveform": "sine"}, {"waveform": "sine"},
          {"waveform": "sine"}, {}, {}, {}, {}])";
  const Case cases[] = {
      {"{}", "missing field `clips`"},
      {"[]", "invalid length 0, expected struct LegacyProject with 1 element"},
      {R"({"clips": null})", "invalid type: unit value, expected a sequence"},
      {R"({"clips": [{}]})", "missing field `lineNumPoints`"},
      {R"({"clips": [5]})", "invalid type: integer `5`, expected struct LegacyClip"},
      {R"({"clips": [[]]})", "invalid length 3, expected struct LegacyClip with 15 elements"},
      {R"({"clips": [)" + clip14.substr(0, clip14.size() - 1) + R"(, [], 7]]})", "trailing characters"},
      {R"({"clips": [)" + clip_text(R"("column": {"value": 2})") + "]}", "invalid type: map, expected usize"},
      {R"({"clips": [)" + clip_text(R"("dirty": 1)") + "]}", "invalid type: integer `1`, expected a boolean"},
      {R"({"clips": [{"lineNumPoints": 200.0}]})", "invalid type: floating point `200.0`, expected usize"},
      {R"({"clips": [{"lineNumPoints": -1}]})", "invalid value: integer `-1`, expected usize"},
      {R"({"clips": [{"lineNumPoints": {"min": 1}}]})", "invalid type: map, expected usize"},
      {R"({"clips": [{"lineNumPoints": {"value": "x"}}]})", "invalid type: string \"x\", expected usize"},
      {R"({"clips": [{"oscX": {"waveform": "sine"}, )" + clip_text().substr(1) + "]}",
       "duplicate field `oscX`"},
      {R"({"clips": [)" +
           clip_text(R"("modulators": [{"id": "a", "type": "lfo", "lfo": {"waveform": "sine"}}])") + "]}",
       "missing field `level`"},
      {R"({"clips": [)" +
           clip_text(R"("modulators": [{"id": "a", "type": "x", "audioVolume": {"gain": 1, "fall": {}}}])") +
           "]}",
       "invalid type: integer `1`, expected struct LegacyAudioParam"},
      {R"({"clips": [)" + clip_text(R"("modulators": [{"id": "a", "type": "x", "sequencer": [[1, 2]]}])") +
           "]}",
       "invalid length 1, expected struct LegacySequencer with 4 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.text).substr(0, c.message.size()), c.message) << c.text;

  EXPECT_EQ(read_error(R"({"clips": [], "bpm": 120})"), "read");
  EXPECT_EQ(read_error(R"([[]])"), "read");
  EXPECT_EQ(read_error(R"({"clips": [)" + clip14 + "]}"), "read");
}

TEST(LegacyRecords, ValueFormsAndDefaults) {
  const auto c = read_clip(clip_text(R"("lineNumPoints": {"value": 200, "min": 10, "modulator": "m"},
      "image": {"colorize": {"value": 1, "modulator": "x"}},
      "duplicator": {"MirrorMode": "horizontal", "Scale": 3},
      "modulators": [{"id": "e", "type": "envelope", "envelope": {"attack": 0.5, "decay": {"value": 0.5, "modulator": "q"},
                      "sustain": 1, "release": 2, "level": 3}, "lfo": null}])"));
  EXPECT_EQ(c.lineNumPoints, 200u);
  EXPECT_EQ(c.column, 0u);
  EXPECT_TRUE(c.dirty);
  EXPECT_EQ(c.image.colorize, 1.0f);
  EXPECT_EQ(c.duplicator.scale.value, 1.0f);
  EXPECT_EQ(c.position.scale.value, 0.0f);
  ASSERT_EQ(c.modulators.size(), 1u);
  EXPECT_EQ(c.modulators[0].envelope->decay, 0.5f);
  EXPECT_FALSE(c.modulators[0].lfo);
}

TEST(LegacyConvert, GridPlacementCopiesAndResolution) {
  struct Case {
    std::string extra;
    std::uint64_t column, row;
    std::uint32_t copies;
    clip::ResolutionSetting resolution;
  };
  const Case cases[] = {
      {R"("column": 3, "layer": 2)", 2, 1, 0, clip::ResolutionSetting::High},
      {R"("duplicator": {"MirrorMode": "x", "duplications": {"value": 3.5}})", 0, 0, 4,
       clip::ResolutionSetting::Low},
      {R"("lineNumPoints": 1000)", 0, 0, 0, clip::ResolutionSetting::High},
      {R"("lineNumPoints": 2000)", 0, 0, 0, clip::ResolutionSetting::VeryHigh},
  };
  for (const Case& c : cases) {
    const auto converted = legacy::convert_clip(read_clip(clip_text(c.extra)));
    ASSERT_TRUE(converted) << c.extra;
    EXPECT_EQ(converted->column, c.column) << c.extra;
    EXPECT_EQ(converted->row, c.row) << c.extra;
    ASSERT_EQ(converted->layers.size(), 1u);
    const auto& common = common_of(*converted);
    EXPECT_EQ(common.duplicator.amount, c.copies) << c.extra;
    const auto* synth = common.source.get_if<clip::LissajousSettings>();
    ASSERT_TRUE(synth);
    EXPECT_EQ(synth->resolution, c.resolution) << c.extra;
  }
  // Points mode: the dots share the divisor, 250 copies divide by 100.
  const auto points = legacy::convert_clip(read_clip(clip_text(
      R"("drawMode": "Points", "duplicator": {"MirrorMode": "vertical", "duplications": {"value": 250}})")));
  const auto& common = common_of(*points);
  EXPECT_EQ(common.duplicator.amount, 250u);
  EXPECT_EQ(common.duplicator.mirror_mode, clip::MirrorMode::Vertical);
  EXPECT_TRUE(common.dotter.enabled);
  EXPECT_FLOAT_EQ(common.dotter.count, 1.0f);
  const auto image = legacy::convert_clip(read_clip(clip_text(R"("drawMode": "IMAGE")")));
  const auto* file = common_of(*image).source.get_if<clip::FileSettings>();
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->image_path);
  EXPECT_FALSE(file->ilda_frame_rate);
}

TEST(LegacyConvert, ModulatorsAreNumberedInListOrderWhateverTheirType) {
  LogCapture logs;
  const std::string lfo = R"({"level": {"value": 50}, "freq": {}, "exponent": {}, "waveform": "sine",
                             "phaseOffset": {}, "phaseMod": {}})";
  const auto c = legacy::convert_clip(read_clip(clip_text(
      R"("modulators": [{"id": "A", "type": "lfo", "lfo": )" + lfo + R"(}, {"id": "B", "type": "wobble"},
                        {"id": "C", "type": "lfo", "lfo": )" +
      lfo + R"(}],
         "color": {"hue": {"value": 10, "modulator": "C"}, "saturation": {"value": 5, "modulator": "B"}})")));
  ASSERT_TRUE(c);
  ASSERT_EQ(c->modulation.modulators.size(), 2u);
  EXPECT_EQ(c->modulation.modulators[0].id, 0u);
  EXPECT_EQ(c->modulation.modulators[1].id, 2u);
  EXPECT_EQ(c->modulation.next_modulator_id, 3u);
  EXPECT_EQ(c->modulation.modulators[0].oscillator.level, 0.5f);
  EXPECT_TRUE(logs.contains(Level::Warn, "Unknown modulator type: wobble"));
  // Routings to the hue (from C) and the saturation (from the passed-over B),
  // both scoped to the one layer.
  ASSERT_EQ(c->modulation.routings.size(), 2u);
  EXPECT_EQ(c->modulation.routings[0].source_id, 2u);
  EXPECT_EQ(c->modulation.routings[1].source_id, 1u);
  EXPECT_EQ(c->modulation.routings[0].layer_id, c->layers.front().id);
}

TEST(LegacyConvert, MixersEnvelopesAndSequencers) {
  LogCapture logs;
  const auto c = legacy::convert_clip(read_clip(clip_text(R"("modulators": [
      {"id": "K", "type": "mixer", "mixer": {"input1": {"value": 10}, "input2": {"value": 10}, "input3": {},
                                             "input4": {}, "modifier": {"value": 1}}},
      {"id": "R", "type": "mixer", "mixer": {"input1": {"modulator": "S"}, "input2": {}, "input3": {},
                                             "input4": {}, "modifier": {"value": 0.5}}},
      {"id": "X", "type": "mixer", "mixer": {"input1": {}, "input2": {"modulator": "S"}, "input3": {},
                                             "input4": {}, "modifier": {}}},
      {"id": "S", "type": "sequencer", "sequencer": {"steps": [1, -1, 0, 1], "rate": 12, "start": 1, "end": 20}},
      {"id": "E", "type": "envelope", "envelope": {"attack": 0, "decay": 0, "sustain": 50, "release": 0,
                                                   "level": 80, "hitModulator": "R"}}],
      "oscX": {"waveform": "Line", "freq": {"value": 3}, "level": {"value": 50, "modulator": "K"},
               "phaseMod": {"value": 200}},
      "oscY": {"waveform": "sawtooth", "phaseMod": {"value": 100}, "phaseModSyncRate": {"value": 9}},
      "oscZ": {"waveform": "Noise", "level": {"value": 50, "modulator": "X"}})")));
  ASSERT_TRUE(c);
  const auto* synth = common_of(*c).source.get_if<clip::LissajousSettings>();
  ASSERT_TRUE(synth);
  EXPECT_FLOAT_EQ(synth->x.level, 0.7f);  // 50 + 100 × 20 / 100
  EXPECT_EQ(synth->x.cycles, 1.0f);       // a line: one static sweep
  EXPECT_EQ(synth->x.phase_speed_hz, 0.0f);
  EXPECT_EQ(synth->y.waveform, clip::WaveformType::Saw);
  EXPECT_EQ(synth->y.phase_speed_hz, 5.0f);
  EXPECT_EQ(synth->y.phase_mod_sync_rate, clip::SyncRate::Bpm8x);
  EXPECT_EQ(synth->z.waveform, clip::WaveformType::Sine);
  EXPECT_TRUE(logs.contains(Level::Warn, "Unknown waveform type: Noise, defaulting to Sine"));
  EXPECT_TRUE(logs.contains(Level::Warn, "Mixer modulator 'X' uses multiple modulated inputs"));
  EXPECT_TRUE(logs.contains(Level::Warn, "Parameter references unknown modulator ID: X"));

  ASSERT_EQ(c->modulation.modulators.size(), 2u);
  const auto& seq = c->modulation.modulators[0];
  EXPECT_EQ(seq.mode, clip::ModulatorType::Sequencer);
  ASSERT_EQ(seq.sequencer_params.keyframes.size(), 3u);
  EXPECT_FLOAT_EQ(seq.sequencer_params.keyframes[1].phase, 1.0f / 3.0f);
  EXPECT_EQ(seq.sequencer_params.keyframes[0].value, 0.0f);  // (-1 + 1) / 2
  EXPECT_EQ(seq.sequencer_params.beats, 3);
  EXPECT_EQ(seq.sequencer_params.rate_sync_rate, clip::SyncRate::Bpm);
  const auto& env = c->modulation.modulators[1];
  EXPECT_EQ(env.envelope_params.duration, 0.01f);
  ASSERT_EQ(env.envelope_params.keyframes.size(), 4u);
  EXPECT_FLOAT_EQ(env.envelope_params.keyframes[1].value, 0.8f);
  EXPECT_FLOAT_EQ(env.envelope_params.keyframes[2].value, 0.4f);
  // The envelope's hit comes from the replaced mixer's input, at its amount.
  bool hit = false;
  for (const auto& r : c->modulation.routings)
    hit |= r.target.param == clip::ParameterType::EnvelopeHit && r.source_id == 0 && r.amount == 0.5f &&
           !r.layer_id;
  EXPECT_TRUE(hit);
}

TEST(LegacyConvert, SyncRatesFromLegacyNumbers) {
  const std::pair<float, clip::SyncRate> cases[] = {{0.0f, clip::SyncRate::BpmDiv8},
                                                    {1.0f, clip::SyncRate::BpmDiv8},
                                                    {4.0f, clip::SyncRate::Bpm},
                                                    {9.0f, clip::SyncRate::Bpm8x},
                                                    {12.0f, clip::SyncRate::Bpm}};
  for (auto [value, rate] : cases) EXPECT_EQ(legacy::legacy_sync_rate(value), rate) << value;
}

TEST(LegacyProjectLoad, ALegacyDocumentOpensAsACurrentProject) {
  const std::string text = R"({"clips": [)" + clip_text(R"("column": 20, "layer": 1)") + ", " +
                           clip_text(R"("dirty": false)") + "]}";
  auto loaded = quorvexia::engine::project::load_project_from_str_to_loaded(text, std::nullopt);
  ASSERT_TRUE(loaded) << loaded.error().to_string();
  EXPECT_TRUE(loaded->imported_legacy);
  const auto& p = loaded->project;
  EXPECT_EQ(p.version, 34u);
  EXPECT_EQ(p.bpm, 120.0f);
  EXPECT_FALSE(p.cues);
  EXPECT_FALSE(p.timeline);
  ASSERT_EQ(p.clips.size(), 1u);  // the clean clip is not imported
  EXPECT_LT(p.clips[0].column, 16u);
  auto bad = quorvexia::engine::project::load_project_from_str(R"({"clips": [{}]})", std::nullopt);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(),
            "Failed to parse project: clips[0]: missing field `lineNumPoints` at line 1 column 12");
}

}  // namespace project_legacy_test
