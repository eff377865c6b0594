#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/schema/config.hpp"
#include "engine/graph/schema/config_field.hpp"
#include "engine/graph/schema/help.hpp"
#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"

namespace qg = quorvexia::engine::graph;
namespace qj = quorvexia::engine::json;
namespace catalog = qg::catalog;
namespace config = qg::config;
namespace kinds = qg::kinds;
using CF = qg::ConfigField;

namespace graph_config_fields_test {

qj::Value json(std::string_view text) {
  auto v = qj::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? qj::to_tree(std::move(*v)) : qj::Value{};
}

std::string joined_path(CF f) {
  std::string out;
  for (std::string_view key : qg::path(f)) {
    if (!out.empty()) out += '.';
    out += key;
  }
  return out;
}

std::vector<std::string> choice_names(const qg::FieldValues& v) {
  std::vector<std::string> names;
  const auto* c = std::get_if<qg::FieldValues::Choices>(&v.kind);
  if (c == nullptr) return names;
  for (const qj::Value& x : c->values) names.push_back(x.string() ? *x.string() : "<not a string>");
  return names;
}

std::string text_of(const std::expected<qj::Value, config::ConfigError>& v) {
  if (!v) return "!" + v.error().message;
  return qj::to_text(*v);
}

// ---- labels, paths, values ------------------------------------------------------

TEST(ConfigFields, NamesRoundTrip) {
  for (std::size_t i = 0; i < qg::kConfigFieldCount; ++i) {
    const auto f = static_cast<CF>(i);
    EXPECT_EQ(qg::config_field_from_name(qg::name(f)), f) << i;
    EXPECT_FALSE(qg::label(f).empty()) << qg::name(f);
    EXPECT_FALSE(qg::description(f).empty()) << qg::name(f);
    EXPECT_FALSE(qg::path(f).empty()) << qg::name(f);
  }
  EXPECT_EQ(qg::config_field_from_name("Waveform"), std::nullopt);
}

TEST(ConfigFields, LabelsPathsAndValues) {
  struct Case {
    CF field;
    std::string_view label;
    std::string_view path;
  };
  const Case cases[] = {
      {CF::OscillatorWaveform, "Waveform", "waveform"},
      {CF::AudioMode, "Mode", "params.mode"},
      {CF::NoiseSyncAcrossLasers, "Sync lasers", "sync_across_lasers"},
      {CF::RandomSyncAcrossLasers, "Sync lasers", "params.sync_across_lasers"},
      {CF::SequencerRate, "Rate", "params.rate_sync_rate"},
      {CF::PhasorWrap, "Wrap", "unbounded"},
      {CF::PhasorBpmSync, "BPM Sync", "bpm_sync"},
      {CF::AudioWaveformWindow, "Window", "params.waveform_window_ms"},
      {CF::OscArgIndex, "Argument", "params.arg_index"},
      {CF::DefaultColor, "Color", "default_color"},
      {CF::TextAnchor, "Anchor", "settings.anchor_x"},
      {CF::TextLetterSpacing, "Spacing", "settings.letter_spacing"},
      {CF::DrawDocument, "Drawing", "document"},
      {CF::NoteText, "Text", "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(qg::name(c.field)));
    EXPECT_EQ(qg::label(c.field), c.label);
    EXPECT_EQ(joined_path(c.field), c.path);
  }

  // Choices are the serialised names in enumeration order.
  const std::vector<std::string> sync_rates = {"bpm_div32", "bpm_div16", "bpm_div8", "bpm_div4",
                                               "bpm_div2",  "bpm",       "bpm2x",    "bpm3x",
                                               "bpm4x",     "bpm6x",     "bpm8x"};
  const std::vector<std::string> limits = {"Off", "Clamp", "Loop", "Zigzag"};
  const std::vector<std::string> resolutions = {"low", "medium", "high", "very_high"};
  struct ChoiceCase {
    CF field;
    std::vector<std::string> names;
  };
  const ChoiceCase choice_cases[] = {
      {CF::OscillatorWaveform, {"Sine", "Triangle", "Square", "Saw"}},
      {CF::ShapeResolution, resolutions},
      {CF::TextResolution, resolutions},
      {CF::AudioMode, {"Loudness", "Spectrum", "Waveform"}},
      {CF::DuplicatorMirrorMode, {"Off", "Horizontal", "Vertical"}},
      {CF::SequencerRate, sync_rates},
      {CF::PhasorSyncRate, sync_rates},
      {CF::ChaseSyncRate, sync_rates},
      {CF::CounterCountOn, {"Beat", "Trigger"}},
      {CF::CounterLimit, limits},
      {CF::MapRangeLimit, limits},
      {CF::BlendMode, {"Cut", "Fade", "Wipe", "Morph"}},
      {CF::LinePivot, {"Base", "Center", "Tip"}},
      {CF::ChaseDirection, {"Forward", "Reverse", "Bounce", "Random"}},
      {CF::ColorSpace, {"Hsl", "Hsv", "Rgb"}},
      {CF::SequencerSnap, {"Off", "Half", "Quarter", "Eighth", "Sixteenth", "ThirtySecond"}},
      {CF::MidiSource, {"Cc", "Note"}},
      {CF::TextAnchor, {"Left", "Center", "Right"}},
  };
  for (const ChoiceCase& c : choice_cases)
    EXPECT_EQ(choice_names(qg::values(c.field)), c.names) << qg::name(c.field);

  using V = qg::FieldValues;
  struct ValueCase {
    CF field;
    V expected;
  };
  const ValueCase value_cases[] = {
      {CF::AudioChannel, V{V::Integer{0, std::nullopt}}},
      {CF::SequencerSeed, V{V::Integer{0, 4294967295u}}},
      {CF::SequencerBeats, V{V::Integer{1, 16}}},
      {CF::DmxChannel, V{V::Integer{1, 512}}},
      {CF::RoseN, V{V::Integer{1, 12}}},
      {CF::AudioFall, V{V::Number{0.01f, 5.0f}}},
      {CF::TextLetterSpacing, V{V::Number{-0.5f, 2.0f}}},
      {CF::NoteWidth, V{V::Number{120.0f, 720.0f}}},
      {CF::CurveWidth, V{V::Number{240.0f, 1600.0f}}},
      {CF::DrawWidth, V{V::Number{200.0f, 1200.0f}}},
      {CF::PhasorWrap, V{V::Bool{true}}},
      {CF::DotterCornerMode, V{V::Bool{false}}},
      {CF::OscAddress, V{V::Text{}}},
      {CF::DefaultColor, V{V::Color{}}},
      {CF::CurveKeyframes, V{V::Structured{}}},
      {CF::RemapCurve, V{V::Structured{}}},
      {CF::DrawDocument, V{V::Structured{}}},
  };
  for (const ValueCase& c : value_cases) EXPECT_EQ(qg::values(c.field), c.expected) << qg::name(c.field);

  // Wrap is the only inverted switch.
  for (std::size_t i = 0; i < qg::kConfigFieldCount; ++i) {
    const auto f = static_cast<CF>(i);
    const qg::FieldValues v = qg::values(f);
    if (const auto* b = std::get_if<V::Bool>(&v.kind)) {
      EXPECT_EQ(b->inverted, f == CF::PhasorWrap) << qg::name(f);
    }
  }
}

TEST(ConfigFields, SharedPathsAndTexts) {
  // The two limits share path and choices, not their help.
  EXPECT_EQ(joined_path(CF::CounterLimit), joined_path(CF::MapRangeLimit));
  EXPECT_EQ(qg::values(CF::CounterLimit), qg::values(CF::MapRangeLimit));
  EXPECT_NE(qg::description(CF::CounterLimit), qg::description(CF::MapRangeLimit));
  // The three widths share a path with different ranges.
  EXPECT_EQ(joined_path(CF::NoteWidth), "width");
  EXPECT_EQ(joined_path(CF::CurveWidth), "width");
  EXPECT_EQ(joined_path(CF::DrawWidth), "width");

  EXPECT_EQ(
      qg::description(CF::BlendMode),
      "Cut jumps from A to B when Selector reaches 0.5. The other modes transition as Mix goes from 0 to "
      "1: Fade dims A out while B dims in, Wipe draws less of A and more of B along the path, and Morph "
      "moves A's paths into the shape of B's, pairing them in order.");
  EXPECT_EQ(qg::description(CF::BlendMode).size(), 256u);
  EXPECT_EQ(qg::description(CF::ShapeResolution), "Sets how many points are sampled along the path.");
  EXPECT_EQ(qg::description(CF::TextResolution), qg::description(CF::ShapeResolution));
  EXPECT_EQ(
      qg::description(CF::PhasorWrap),
      "When off, the output keeps counting up (1, 2, 3, …) instead of jumping back to 0 after each cycle.");
  // Fields kept only so older projects load say so.
  for (CF f : {CF::ChaseBpmSync, CF::ChaseSyncRate})
    EXPECT_TRUE(qg::description(f).starts_with("Unused: kept so older projects load.")) << qg::name(f);
  // The switches shared with modulatable parameters explain themselves alike.
  EXPECT_EQ(qg::description(CF::DotterCornerMode),
            "Places a dot on every detected corner and spreads the remaining dots between them.");
  EXPECT_EQ(
      qg::description(CF::NoiseSyncAcrossLasers),
      "When enabled, all lasers show identical noise. When disabled, each laser gets a unique pattern.");
  EXPECT_EQ(qg::description(CF::SequencerBipolar),
            "When enabled, keyframes range from -1 to 1. When disabled, they range from 0 to 1.");
}

// Every field of every catalogue kind lies at its path in the kind's
// serialised parameters, holds a value its field accepts, and writing that
// value back changes nothing. Every field belongs to some kind.
TEST(ConfigFields, EveryPathReachesTheKindsParameters) {
  std::set<CF> seen;
  for (const catalog::CatalogEntry& entry : catalog::entries()) {
    const qg::NodeKind kind = entry.constructor();
    SCOPED_TRACE(std::string(kind.name()));
    for (CF f : qg::settings::kind_settings(kind)) {
      SCOPED_TRACE(std::string(qg::name(f)));
      seen.insert(f);
      EXPECT_EQ(config::find_field(kind, qg::path(f)), f);
      const auto value = config::get(kind, f);
      ASSERT_TRUE(value.has_value()) << value.error().message;
      EXPECT_FALSE(value->is_null());
      qg::NodeKind copy = kind;
      const auto written = config::set(copy, f, *value);
      ASSERT_TRUE(written.has_value()) << written.error().message;
      EXPECT_EQ(copy, kind);
    }
  }
  EXPECT_EQ(seen.size(), qg::kConfigFieldCount);
}

TEST(ConfigFields, FindFieldByPath) {
  struct Case {
    qg::NodeKind kind;
    std::string_view path;
    std::optional<CF> field;
  };
  const Case cases[] = {
      {catalog::counter(), "limit", CF::CounterLimit},
      {catalog::map_range(), "limit", CF::MapRangeLimit},
      {catalog::note(), "width", CF::NoteWidth},
      {catalog::remap(), "width", CF::CurveWidth},
      {catalog::envelope(), "width", CF::CurveWidth},
      {catalog::draw(), "width", CF::DrawWidth},
      {catalog::text(), "settings.text", CF::TextString},
      {catalog::spirograph(), "rose_n", CF::RoseN},
      {catalog::audio_input(), "params.channel", CF::AudioChannel},
      {catalog::midi_input(), "params.channel", CF::MidiChannel},
      {catalog::audio_input(), "params", std::nullopt},
      {catalog::audio_input(), "channel", std::nullopt},
      {catalog::circle(), "limit", std::nullopt},
      {catalog::rose(), "rose_n", std::nullopt},  // an input of Rose, not a field
      {catalog::add(), "", std::nullopt},
      {catalog::text(), "settings.text.x", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(config::find_field(c.kind, c.path), c.field) << c.kind.name() << " " << c.path;
}

TEST(ConfigFields, GetReadsTheSerialisedValue) {
  struct Case {
    qg::NodeKind kind;
    CF field;
    std::string_view expected;  // JSON text, or "!message"
  };
  const Case cases[] = {
      {catalog::phasor(), CF::PhasorSyncRate, R"("bpm")"},
      {catalog::phasor(), CF::PhasorWrap, "false"},
      {catalog::colorize(), CF::DefaultColor, "[1.0,0.0,0.0]"},
      {catalog::audio_input(), CF::AudioFall, "0.10000000149011612"},
      {catalog::sequencer(), CF::SequencerSeed, "0"},
      {catalog::remap(), CF::RemapCurve,
       R"({"keyframes":[{"curve":"Linear","phase":0.0,"value":0.0},{"curve":"Linear","phase":1.0,"value":1.0}]})"},
      {catalog::draw(), CF::DrawDocument, R"({"objects":[]})"},
      // Left out of the parameters: null.
      {qg::NodeKind(kinds::Text{}), CF::TextString, "null"},
      {qg::NodeKind(kinds::Draw{}), CF::DrawDocument, "null"},
      {catalog::circle(), CF::MidiChannel, "!Circle has no configuration field MidiChannel"},
      {catalog::add(), CF::ShapeResolution, "!Add has no configuration field ShapeResolution"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_of(config::get(c.kind, c.field)), c.expected) << c.kind.name() << " " << qg::name(c.field);
}

TEST(ConfigFields, SetWritesTheParameter) {
  qg::NodeKind phasor = catalog::phasor();
  ASSERT_TRUE(config::set(phasor, CF::PhasorWrap, qj::Value(true)));
  ASSERT_TRUE(config::set_path(phasor, "bpm_sync_rate", qj::Value("bpm2x")));
  EXPECT_TRUE(phasor.get_if<kinds::Phasor>()->unbounded);
  EXPECT_EQ(phasor.get_if<kinds::Phasor>()->bpm_sync_rate, quorvexia::engine::clip::SyncRate::Bpm2x);

  // A Text node without settings starts from the default settings.
  qg::NodeKind text = qg::NodeKind(kinds::Text{});
  ASSERT_TRUE(config::set(text, CF::TextString, qj::Value("hello")));
  ASSERT_TRUE(text.get_if<kinds::Text>()->settings.has_value());
  quorvexia::engine::clip::TextSettings expected_settings;
  expected_settings.text = "hello";
  EXPECT_EQ(*text.get_if<kinds::Text>()->settings, expected_settings);

  // The widest values.
  qg::NodeKind audio = catalog::audio_input();
  ASSERT_TRUE(config::set(audio, CF::AudioChannel, qj::Value(std::uint64_t{1} << 40)));
  EXPECT_EQ(audio.get_if<kinds::AudioInput>()->params.channel, std::uint64_t{1} << 40);
  qg::NodeKind sequencer = catalog::sequencer();
  ASSERT_TRUE(config::set(sequencer, CF::SequencerSeed, qj::Value(std::uint64_t{4294967295u})));
  EXPECT_EQ(sequencer.get_if<kinds::Sequencer>()->params.seed, 4294967295u);

  // The colour space changes the inputs' labels, not their keys.
  qg::NodeKind color = catalog::color();
  ASSERT_TRUE(config::set_path(color, "space", qj::Value("Rgb")));
  EXPECT_EQ(qg::schema_for(color).inputs[0].label, "R");

  // A drawing can be left out again: the node then draws the layer's own.
  qg::NodeKind draw = catalog::draw();
  ASSERT_TRUE(config::set(draw, CF::DrawDocument, qj::Value{}));
  EXPECT_FALSE(draw.get_if<kinds::Draw>()->document.has_value());

  // Keyframes go through their reader.
  qg::NodeKind envelope = catalog::envelope();
  ASSERT_TRUE(
      config::set(envelope, CF::CurveKeyframes,
                  json(R"([{"phase":0,"value":1,"curve":"Hold"},{"phase":1,"value":0,"curve":"Linear"}])")));
  const auto& keys = envelope.get_if<kinds::Envelope>()->params.keyframes;
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].curve, quorvexia::engine::CurveType::Hold);
  EXPECT_EQ(keys[1].phase, 1.0f);
}

TEST(ConfigFields, SetRefusesAndLeavesTheKindUnchanged) {
  using Code = config::ConfigError::Code;
  struct Case {
    qg::NodeKind kind;
    std::string_view path;
    std::string_view value;  // JSON text
    Code code;
    std::string message;
  };
  const Case cases[] = {
      {catalog::osc(), "waveform", R"("Pulse")", Code::InvalidValue,
       "OscillatorWaveform: unknown variant `Pulse`, expected one of `Sine`, `Triangle`, `Square`, `Saw`"},
      // Older names the reader accepts are not offered choices.
      {catalog::osc(), "waveform", R"("Line")", Code::InvalidValue,
       "OscillatorWaveform: unknown variant `Line`, expected one of `Sine`, `Triangle`, `Square`, `Saw`"},
      {catalog::osc(), "waveform", "3", Code::InvalidValue,
       "OscillatorWaveform: invalid type: integer `3`, expected string"},
      {catalog::sequencer(), "params.beats", "17", Code::InvalidValue,
       "SequencerBeats: invalid value: integer `17`, expected an integer from 1 to 16"},
      {catalog::sequencer(), "params.beats", "0", Code::InvalidValue,
       "SequencerBeats: invalid value: integer `0`, expected an integer from 1 to 16"},
      {catalog::sequencer(), "params.beats", "-1", Code::InvalidValue,
       "SequencerBeats: invalid value: integer `-1`, expected an integer from 1 to 16"},
      {catalog::sequencer(), "params.beats", "4.5", Code::InvalidValue,
       "SequencerBeats: invalid type: floating point `4.5`, expected an integer from 1 to 16"},
      {catalog::sequencer(), "params.seed", "4294967296", Code::InvalidValue,
       "SequencerSeed: invalid value: integer `4294967296`, expected an integer from 0 to 4294967295"},
      {catalog::audio_input(), "params.fall", "0.001", Code::InvalidValue,
       "AudioFall: invalid value: floating point `0.001`, expected a number from 0.01 to 5.0"},
      {catalog::note(), "width", "720.5", Code::InvalidValue,
       "NoteWidth: invalid value: floating point `720.5`, expected a number from 120.0 to 720.0"},
      {catalog::note(), "width", "1e300", Code::InvalidValue,
       "NoteWidth: invalid value: floating point `1" + std::string(300, '0') +
           ".0`, expected a number from 120.0 to 720.0"},
      {catalog::note(), "width", R"("wide")", Code::InvalidValue,
       "NoteWidth: invalid type: string \"wide\", expected a number from 120.0 to 720.0"},
      {catalog::noise(), "sync_across_lasers", "1", Code::InvalidValue,
       "NoiseSyncAcrossLasers: invalid type: integer `1`, expected a boolean"},
      {catalog::osc_input(), "params.address", "5", Code::InvalidValue,
       "OscAddress: invalid type: integer `5`, expected a string"},
      {catalog::colorize(), "default_color", "[1, 2, 0]", Code::InvalidValue,
       "DefaultColor: invalid value: integer `2`, expected [r, g, b] with each number from 0 to 1"},
      {catalog::colorize(), "default_color", "[1, 0]", Code::InvalidValue,
       "DefaultColor: invalid length 2, expected [r, g, b] with each number from 0 to 1"},
      {catalog::remap(), "curve",
       R"({"keyframes":[{"phase":1,"value":0,"curve":"Linear"},{"phase":0,"value":1,"curve":"Linear"}]})",
       Code::InvalidValue,
       "RemapCurve: a curve needs at least one keyframe, phases and values from 0 to 1 and phases in "
       "ascending "
       "order"},
      {catalog::remap(), "curve", R"({"keyframes":[{"phase":0,"value":1e300,"curve":"Linear"}]})",
       Code::InvalidValue, "RemapCurve: a number does not fit a 32-bit float"},
      {catalog::envelope(), "params.keyframes", R"([{"phase":0,"value":1}])", Code::InvalidValue,
       "CurveKeyframes: missing field `curve` at Envelope.params.keyframes[0]"},
      {catalog::circle(), "limit", R"("Off")", Code::NotAField,
       "Circle has no configuration field at 'limit'"},
      {catalog::add(), "resolution", R"("high")", Code::NotAField,
       "Add has no configuration field at 'resolution'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.name()) + " " + std::string(c.path) + " = " + std::string(c.value));
    qg::NodeKind kind = c.kind;
    const auto r = config::set_path(kind, c.path, json(c.value));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, c.code);
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_EQ(kind, c.kind);
  }

  // A field the kind does not have, named directly.
  qg::NodeKind circle = catalog::circle();
  const auto r = config::set(circle, CF::MidiChannel, qj::Value(std::uint64_t{1}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().code, Code::NotAField);
  EXPECT_EQ(r.error().message, "Circle has no configuration field MidiChannel");
}

// ---- input help texts -------------------------------------------------------------

TEST(InputHelp, LookupByKey) {
  qg::NodeKind cut = catalog::frame_switch();
  qg::NodeKind fade = cut;
  ASSERT_TRUE(config::set(fade, CF::BlendMode, qj::Value("Fade")));
  EXPECT_EQ(qg::input_help(cut, "selector"), "Below 0.5 shows A, 0.5 and above shows B.");
  EXPECT_EQ(qg::input_help(fade, "selector"), "0 shows A, 1 shows B, values between transition.");
  for (std::string_view key : {"seam", "reverse"}) {
    EXPECT_TRUE(qg::input_help(cut, key).has_value()) << key;
    EXPECT_EQ(qg::input_help(cut, key), qg::input_help(fade, key)) << key;
  }
  EXPECT_EQ(qg::input_help(cut, "a"), std::nullopt);
  EXPECT_EQ(qg::input_help(cut, "nope"), std::nullopt);
  EXPECT_EQ(qg::input_help(catalog::phasor(), "spread"),
            "Offsets the phase per laser, creating chase patterns across multiple outputs");
  EXPECT_EQ(
      qg::input_help(catalog::duplicator(), "rotation"),
      "Total rotation spread across all copies (scaled to ±720°): copy k turns k × Rotation × 720° ÷ Amount, "
      "so 0.5 spaces the copies evenly around a full turn.");
}

// Which inputs carry help: exactly these, across every kind in the catalogue.
TEST(InputHelp, InputsWithHelpTexts) {
  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> expected = {
      {"Oscillator", {"cycles", "phase", "phase_offset", "level", "exponent", "pulse_width"}},
      {"Envelope", {"hit", "duration"}},
      {"Random", {"position", "min", "max", "smooth", "seed", "trigger"}},
      {"Counter", {"trigger", "reset", "step", "min", "max"}},
      {"AudioInput", {"gain", "freq_low", "freq_high"}},
      {"MultiplyAdd", {"multiply", "add"}},
      {"ParametricCurve", {"x", "y", "z", "scale", "rotation", "color"}},
      {"Line", {"angle"}},
      {"Text", {"scale_x", "scale_y", "trim", "spacing"}},
      {"Draw", {"progress", "trail", "tail_fade", "explode"}},
      {"TrimPath", {"end", "start", "tail_fade"}},
      {"CameraProjection", {"translate_x", "translate_y", "translate_z", "pan", "tilt", "roll"}},
      {"Dotter", {"count", "phase", "path_mix", "corner_threshold", "color"}},
      {"Duplicator", {"amount", "rotation", "scale", "shift_x", "shift_y"}},
      {"Colorize", {"color", "preserve_brightness", "preserve_saturation", "fade_ends", "mix"}},
      {"Phasor", {"offset", "speed_hz", "spread"}},
      {"LaserChase", {"phase", "width", "fade"}},
      {"Noise", {"detail", "speed", "level", "seed"}},
      {"Mix", {"t"}},
      {"MapRange", {"value", "from_low", "from_high", "to_low", "to_high"}},
      {"Remap", {"value"}},
      {"FromPolar", {"r", "phase", "elevation"}},
      {"ScalarSwitch", {"selector"}},
      {"FrameSwitch", {"selector", "seam", "reverse"}},
      {"Brightness", {"brightness"}},
      {"Output", {"scale_x", "scale_y", "shift_x", "shift_y", "rotation"}},
  };
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> actual;
  for (std::size_t o = 0; o < qg::NodeKind::kCount; ++o) {
    const qg::NodeKind kind = *qg::NodeKind::from_ordinal(o);
    std::vector<std::string_view> keys;
    for (const qg::InputSpec& in : qg::schema_for(kind).inputs)
      if (qg::input_help(kind, in.key)) keys.push_back(in.key);
    if (!keys.empty()) actual.emplace_back(kind.name(), keys);
  }
  auto by_name = [](const auto& a, const auto& b) { return a.first < b.first; };
  auto sorted_expected = expected;
  std::sort(sorted_expected.begin(), sorted_expected.end(), by_name);
  std::sort(actual.begin(), actual.end(), by_name);
  EXPECT_EQ(actual, sorted_expected);
}

}  // namespace graph_config_fields_test
