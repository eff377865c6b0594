// The settings records that node kinds hold: keyframes and sequencer
// settings, audio and envelope settings, remap curves, text settings and
// drawing documents.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clip/draw_document.hpp"
#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/clip/sequencer/sequencer_params.hpp"
#include "engine/clip/text_settings.hpp"
#include "engine/json/record.hpp"
#include "engine/tests/json_test_support.hpp"

namespace qc = quorvexia::engine::clip;
namespace qj = quorvexia::engine::json;
using quorvexia::engine::CurveType;

namespace clip_node_records_test {

using namespace quorvexia::engine::test;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- sequencer settings ---------------------------------------------------

TEST(ClipSequencerParams, PhaseStepAndSnapping) {
  using S = qc::SequencerSnap;
  EXPECT_EQ(qc::phase_step(S::Off, 4), std::nullopt);
  EXPECT_EQ(qc::phase_step(S::Sixteenth, 4), 0.0625f);
  EXPECT_EQ(qc::phase_step(S::Quarter, 4), 0.25f);
  EXPECT_EQ(qc::phase_step(S::Quarter, 0), 1.0f);  // 0 beats count as 1
  EXPECT_EQ(qc::phase_step(S::Half, 1), 2.0f);
  EXPECT_EQ(qc::phase_step(S::ThirtySecond, 1), 0.125f);
  struct SnapCase {
    S snap;
    std::uint8_t beats;
    float phase, want;
  };
  const SnapCase cases[] = {
      {S::Off, 4, 1.7f, 1.7f},
      {S::Sixteenth, 4, 0.3f, 0.3125f},
      {S::Quarter, 4, 0.125f, 0.25f},  // halfway goes up
      {S::Half, 3, 0.9f, 1.0f},        // the end is nearer than 2/3
      {S::Half, 3, 0.8f, 2.0f / 3.0f},
      {S::Half, 5, 1.0f, 1.0f},    // grid point 1.2 capped
      {S::Eighth, 4, 1.3f, 1.0f},  // above the pass
      {S::Sixteenth, 4, 0.0f, 0.0f},
      {S::Quarter, 0, 0.4f, 0.0f},
      {S::Quarter, 0, 0.5f, 1.0f},
      {S::Half, 1, 0.5f, 0.0f},                                // as near the end as the grid: the grid wins
      {S::Half, 7, 0.9285714626312256f, 0.8571429252624512f},  // the same tie at 6/7  // tie: grid point 1.0
      {S::Sixteenth, 4, kNaN, 1.0f},
  };
  for (const SnapCase& c : cases) EXPECT_EQ(qc::snap_phase(c.snap, c.beats, c.phase), c.want) << c.phase;
  EXPECT_TRUE(std::isnan(qc::snap_phase(S::Off, 4, kNaN)));
}

TEST(ClipSequencerParams, DefaultsRandomTestAndEquality) {
  const qc::SequencerParams def;
  EXPECT_EQ(def.beats, 4);
  ASSERT_EQ(def.keyframes.size(), 2u);
  EXPECT_EQ(def.keyframes[0], (qc::SequencerKeyframe{0.0f, 1.0f, CurveType::Linear, std::nullopt}));
  EXPECT_EQ(def.keyframes[1], (qc::SequencerKeyframe{1.0f, 0.0f, CurveType::Linear, std::nullopt}));
  EXPECT_EQ(def.rate_sync_rate, qc::SyncRate::Bpm);
  EXPECT_EQ(def.snap, qc::SequencerSnap::Sixteenth);
  EXPECT_FALSE(def.has_random_keyframes());
  qc::SequencerParams none = def;
  none.keyframes.clear();
  EXPECT_FALSE(none.has_random_keyframes());
  qc::SequencerParams last_random = def;
  last_random.keyframes.back().random = qc::RandomRange{0.9f, 0.1f};
  EXPECT_TRUE(last_random.has_random_keyframes());
  EXPECT_NE(last_random, def);
  qc::SequencerParams nan = def;
  nan.keyframes[0].value = kNaN;
  EXPECT_NE(nan, qc::SequencerParams(nan));
  qc::SequencerParams neg_zero = def;
  neg_zero.keyframes[0].phase = -0.0f;
  EXPECT_EQ(neg_zero, def);
}

TEST(ClipSequencerParams, JsonForm) {
  constexpr std::string_view kDefault =
      R"({"beats":4,"keyframes":[{"phase":0.0,"value":1.0,"curve":"Linear"},{"phase":1.0,"value":0.0,"curve":"Linear"}],)"
      R"("rate_sync_rate":"bpm","bipolar":false,"snap":"Sixteenth","seed":0})";
  EXPECT_EQ(qj::to_json_text(qc::SequencerParams{}), kDefault);
  EXPECT_EQ(read_ok<qc::SequencerParams>(kDefault), qc::SequencerParams{});
  EXPECT_EQ(
      tree_text(qc::SequencerParams{}),
      R"({"beats":4,"bipolar":false,"keyframes":[{"curve":"Linear","phase":0.0,"value":1.0},)"
      R"({"curve":"Linear","phase":1.0,"value":0.0}],"rate_sync_rate":"bpm","seed":0,"snap":"Sixteenth"})");
  const JsonCase cases[] = {
      {R"({"beats":2,"keyframes":[]})",
       R"({"beats":2,"keyframes":[],"rate_sync_rate":"bpm","bipolar":false,"snap":"Sixteenth","seed":0})",
       ""},
      {R"({})", "!missing field `beats`", ""},
      {R"({"keyframes":[]})", "!missing field `beats`", ""},
      {R"({"beats":4})", "!missing field `keyframes`", ""},
      {R"({"beats":4.0,"keyframes":[]})", "!invalid type: floating point `4.0`, expected u8", ""},
      {R"({"beats":-1,"keyframes":[]})", "!invalid value: integer `-1`, expected u8", ""},
      {R"({"beats":256,"keyframes":[]})", "!invalid value: integer `256`, expected u8", ""},
      {R"({"beats":1,"keyframes":[],"seed":4294967295,"bipolar":true})",
       R"({"beats":1,"keyframes":[],"rate_sync_rate":"bpm","bipolar":true,"snap":"Sixteenth","seed":4294967295})",
       ""},
      {R"({"beats":1,"keyframes":[],"bipolar":1})", "!invalid type: integer `1`, expected a boolean", ""},
      {R"({"beats":1,"keyframes":[],"snap":"sixteenth"})",
       "!unknown variant `sixteenth`, expected one of `Off`, `Half`, `Quarter`, `Eighth`, `Sixteenth`, "
       "`ThirtySecond`",
       ""},
      {R"({"beats":1,"keyframes":[],"snap":{"Eighth":null}})",
       R"({"beats":1,"keyframes":[],"rate_sync_rate":"bpm","bipolar":false,"snap":"Eighth","seed":0})", ""},
      {R"({"beats":1,"keyframes":[],"snap":3})", "!invalid type: integer `3`, expected string or map",
       R"({"beats":1,"keyframes":[],"rate_sync_rate":"bpm","bipolar":false,"snap":"Eighth","seed":0})"},
      {R"({"beats":1,"keyframes":[],"snap":6})", "!invalid type: integer `6`, expected string or map",
       "!invalid value: integer `6`, expected variant index 0 <= i < 6"},
      {R"({"beats":1,"keyframes":[],"speed":{"deep":[1]}})",
       R"({"beats":1,"keyframes":[],"rate_sync_rate":"bpm","bipolar":false,"snap":"Sixteenth","seed":0})",
       ""},
      {R"({"beats":1,"beats":2,"keyframes":[]})",
       R"({"beats":2,"keyframes":[],"rate_sync_rate":"bpm","bipolar":false,"snap":"Sixteenth","seed":0})",
       "!duplicate field `beats`"},
      {R"([4,[],"bpm2x"])",
       R"({"beats":4,"keyframes":[],"rate_sync_rate":"bpm2x","bipolar":false,"snap":"Sixteenth","seed":0})",
       ""},
      {R"([4])", "!invalid length 1, expected struct SequencerParams with 6 elements", ""},
      {R"([4,[],"bpm",false,"Off",0,1])", "!invalid length 7, expected fewer elements in array",
       "!invalid length 7, expected 6 elements in sequence"},
      {R"("x")", "!invalid type: string \"x\", expected struct SequencerParams", ""},
  };
  run_json_cases<qc::SequencerParams>(cases);
}

// ---- keyframes --------------------------------------------------------------

TEST(ClipSequencerKeyframe, JsonForm) {
  const JsonCase cases[] = {
      {R"({"phase":0,"value":1,"curve":"Linear"})", R"({"phase":0.0,"value":1.0,"curve":"Linear"})", ""},
      {R"({"phase":0.5,"value":0.5,"curve":"Hold","random":null})",
       R"({"phase":0.5,"value":0.5,"curve":"Hold"})", ""},
      {R"({"phase":0.5,"value":0.5,"curve":"Hold","note":{"x":1}})",
       R"({"phase":0.5,"value":0.5,"curve":"Hold"})", ""},
      {R"({"phase":0,"value":1,"curve":"Linear","random":{"min":0.25,"max":0.75}})",
       R"({"phase":0.0,"value":1.0,"curve":"Linear","random":{"min":0.25,"max":0.75}})", ""},
      {R"({"phase":0,"value":1,"curve":"Linear","random":[0.2,0.8]})",
       R"({"phase":0.0,"value":1.0,"curve":"Linear","random":{"min":0.2,"max":0.8}})", ""},
      {R"({"phase":0,"value":1,"curve":"Linear","random":{"min":0.8,"max":0.2}})",
       R"({"phase":0.0,"value":1.0,"curve":"Linear","random":{"min":0.8,"max":0.2}})", ""},
      {R"({"phase":0,"value":1,"curve":"Linear","random":{"min":0.2}})", "!missing field `max`", ""},
      {R"({"phase":0,"value":1,"curve":"Linear","random":{}})", "!missing field `min`", ""},
      {R"({"phase":0,"value":1,"curve":"Linear","random":[0.2]})",
       "!invalid length 1, expected struct RandomRange with 2 elements", ""},
      {R"({"phase":0,"value":1,"curve":"Linear","random":[0.2,0.3,0.4]})",
       "!invalid length 3, expected fewer elements in array",
       "!invalid length 3, expected 2 elements in sequence"},
      {R"({"phase":0,"value":1,"curve":"Linear","random":"wide"})",
       "!invalid type: string \"wide\", expected struct RandomRange", ""},
      {R"([0.5,0.25,"Hold"])", R"({"phase":0.5,"value":0.25,"curve":"Hold"})", ""},
      {R"([0.5,0.25,"Hold",null])", R"({"phase":0.5,"value":0.25,"curve":"Hold"})", ""},
      {R"([0.5,0.25])", "!invalid length 2, expected struct SequencerKeyframe with 4 elements", ""},
      {R"([0.5,0.25,"Hold",null,1])", "!invalid length 5, expected fewer elements in array",
       "!invalid length 5, expected 4 elements in sequence"},
      {R"({"phase":0,"value":1})", "!missing field `curve`", ""},
      {R"({})", "!missing field `phase`", ""},
      {R"({"value":1,"curve":"Linear"})", "!missing field `phase`", ""},
      {R"({"phase":0,"value":1,"curve":"linear"})",
       "!unknown variant `linear`, expected one of `Linear`, `SineIn`, `SineOut`, `SineInOut`, `Hold`, "
       "`ExponentialIn`, `ExponentialOut`, `BounceIn`, `BounceOut`",
       ""},
      {R"({"phase":"0.5","value":1,"curve":"Linear"})", "!invalid type: string \"0.5\", expected f32", ""},
      {R"({"phase":0.1,"phase":0.2,"value":1,"curve":"Linear"})",
       R"({"phase":0.2,"value":1.0,"curve":"Linear"})", "!duplicate field `phase`"},
      {R"({"phase":16777217,"value":-3,"curve":"Linear"})",
       R"({"phase":16777216.0,"value":-3.0,"curve":"Linear"})", ""},
      {R"("Linear")", "!invalid type: string \"Linear\", expected struct SequencerKeyframe", ""},
  };
  run_json_cases<qc::SequencerKeyframe>(cases);
}

TEST(ClipSequencerKeyframe, ListsAreReadStrictlyAndKeptInOrder) {
  const JsonCase cases[] = {
      {R"({"keyframes":[]})", R"({"keyframes":[]})", ""},
      {R"({"keyframes":[[0.9,0,"Linear"],[0.1,2,"Hold"]]})",
       R"({"keyframes":[{"phase":0.9,"value":0.0,"curve":"Linear"},{"phase":0.1,"value":2.0,"curve":"Hold"}]})",
       ""},
      {R"({"keyframes":[[0,0,"Linear"],[0.5],[1,1,"Linear"]]})",
       "!invalid length 1, expected struct SequencerKeyframe with 4 elements", ""},
      {R"({"keyframes":{}})", "!invalid type: map, expected a sequence", ""},
  };
  run_json_cases<qc::RemapCurve>(cases);
  EXPECT_EQ(
      qj::to_json_text(qc::SequencerKeyframe{0.0f, 1.0f, CurveType::Linear, qc::RandomRange{0.25f, 0.75f}},
                       qj::Style::Pretty),
      "{\n  \"phase\": 0.0,\n  \"value\": 1.0,\n  \"curve\": \"Linear\",\n  \"random\": {\n    \"min\": "
      "0.25,\n"
      "    \"max\": 0.75\n  }\n}");
  EXPECT_EQ(tree_text(qc::SequencerKeyframe{0.1f, 1.0f, CurveType::Hold, qc::RandomRange{0.0f, 1.0f}}),
            R"({"curve":"Hold","phase":0.10000000149011612,"random":{"max":1.0,"min":0.0},"value":1.0})");
}

// ---- audio, envelope, remap -------------------------------------------------

TEST(ClipModulationParams, AudioParamsJson) {
  constexpr std::string_view kDefault =
      R"({"mode":"Loudness","channel":0,"gain":1.0,"fall":0.1,"freq_low":20.0,"freq_high":20000.0,)"
      R"("waveform_window_ms":20.0})";
  EXPECT_EQ(qj::to_json_text(qc::AudioParams{}), kDefault);
  EXPECT_EQ(read_ok<qc::AudioParams>(kDefault), qc::AudioParams{});
  EXPECT_EQ(read_ok<qc::AudioParams>(R"({"gain":1,"fall":0.1,"freq_low":20,"freq_high":20000})"),
            qc::AudioParams{});
  EXPECT_EQ(tree_text(qc::AudioParams{}),
            R"({"channel":0,"fall":0.10000000149011612,"freq_high":20000.0,"freq_low":20.0,"gain":1.0,)"
            R"("mode":"Loudness","waveform_window_ms":20.0})");
  const JsonCase cases[] = {
      {R"({})", "!missing field `gain`", ""},
      {R"({"gain":1})", "!missing field `fall`", ""},
      {R"({"gain":1,"fall":0.1,"freq_low":20})", "!missing field `freq_high`", ""},
      {R"({"mode":"loudness","gain":1,"fall":0.1,"freq_low":20,"freq_high":30})",
       "!unknown variant `loudness`, expected one of `Loudness`, `Spectrum`, `Waveform`", ""},
      {R"({"mode":{"Spectrum":null},"gain":1,"fall":0.1,"freq_low":20,"freq_high":30})",
       R"({"mode":"Spectrum","channel":0,"gain":1.0,"fall":0.1,"freq_low":20.0,"freq_high":30.0,)"
       R"("waveform_window_ms":20.0})",
       ""},
      {R"({"mode":1,"gain":1,"fall":0.1,"freq_low":20,"freq_high":30})",
       "!invalid type: integer `1`, expected string or map", ""},
      {R"({"channel":-1,"gain":1,"fall":0.1,"freq_low":20,"freq_high":30})",
       "!invalid value: integer `-1`, expected usize", ""},
      {R"({"channel":1.5,"gain":1,"fall":0.1,"freq_low":20,"freq_high":30})",
       "!invalid type: floating point `1.5`, expected usize", ""},
      {R"({"gain":-4,"fall":0,"freq_low":900,"freq_high":30})",
       R"({"mode":"Loudness","channel":0,"gain":-4.0,"fall":0.0,"freq_low":900.0,"freq_high":30.0,)"
       R"("waveform_window_ms":20.0})",
       ""},
      {R"(["Waveform",1,2.0,0.2,30,15000])",
       R"({"mode":"Waveform","channel":1,"gain":2.0,"fall":0.2,"freq_low":30.0,"freq_high":15000.0,)"
       R"("waveform_window_ms":20.0})",
       ""},
      {R"([])", "!invalid length 2, expected struct AudioParams with 7 elements", ""},
      {R"(["Waveform"])", "!invalid length 2, expected struct AudioParams with 7 elements", ""},
      {R"(["Waveform",1,2.0])", "!invalid length 3, expected struct AudioParams with 7 elements", ""},
      {R"(["Waveform",1,2,0.2,30,15000,20,8])", "!invalid length 8, expected fewer elements in array",
       "!invalid length 8, expected 7 elements in sequence"},
      {R"("x")", "!invalid type: string \"x\", expected struct AudioParams", ""},
  };
  run_json_cases<qc::AudioParams>(cases);
  qc::AudioParams neg_zero;
  neg_zero.fall = 0.0f;
  qc::AudioParams pos_zero = neg_zero;
  neg_zero.fall = -0.0f;
  EXPECT_EQ(neg_zero, pos_zero);
  qc::AudioParams nan;
  nan.gain = kNaN;
  EXPECT_NE(nan, qc::AudioParams(nan));
}

TEST(ClipModulationParams, EnvelopeParamsDefaultAndJson) {
  const qc::EnvelopeParams a, b;
  EXPECT_EQ(a.duration, 1.0f);
  const std::vector<qc::SequencerKeyframe> want = {{0.0f, 0.0f, CurveType::ExponentialOut, std::nullopt},
                                                   {0.1f, 1.0f, CurveType::ExponentialOut, std::nullopt},
                                                   {0.25f, 0.7f, CurveType::Hold, std::nullopt},
                                                   {0.7f, 0.7f, CurveType::ExponentialOut, std::nullopt},
                                                   {1.0f, 0.0f, CurveType::Linear, std::nullopt}};
  EXPECT_EQ(a.keyframes, want);
  EXPECT_EQ(a, b);
  EXPECT_NE(a.keyframes.data(), b.keyframes.data());
  const JsonCase cases[] = {
      {R"({"duration":2,"keyframes":[]})", R"({"duration":2.0,"keyframes":[]})", ""},
      {R"({"keyframes":[]})", "!missing field `duration`", ""},
      {R"({"duration":2})", "!missing field `keyframes`", ""},
      {R"({})", "!missing field `duration`", ""},
      {R"([2,[]])", R"({"duration":2.0,"keyframes":[]})", ""},
      {R"([])", "!invalid length 0, expected struct EnvelopeParams with 2 elements", ""},
      {R"([2])", "!invalid length 1, expected struct EnvelopeParams with 2 elements", ""},
      {R"([2,[],3])", "!invalid length 3, expected fewer elements in array",
       "!invalid length 3, expected 2 elements in sequence"},
      {R"(5)", "!invalid type: integer `5`, expected struct EnvelopeParams", ""},
      {R"({"duration":2,"keyframes":[],"duration":3})", R"({"duration":3.0,"keyframes":[]})",
       "!duplicate field `duration`"},
  };
  run_json_cases<qc::EnvelopeParams>(cases);
}

TEST(ClipModulationParams, RemapCurveValidityAndJson) {
  const auto curve = [](std::vector<std::pair<float, float>> points) {
    qc::RemapCurve c;
    c.keyframes.clear();
    for (auto [p, v] : points) c.keyframes.push_back({p, v, CurveType::Linear, std::nullopt});
    return c;
  };
  const float inf = std::numeric_limits<float>::infinity();
  struct ValidCase {
    qc::RemapCurve curve;
    bool valid;
  };
  qc::RemapCurve wild_random = curve({{0.0f, 0.0f}});
  wild_random.keyframes[0].random = qc::RandomRange{-5.0f, 9.0f};
  const ValidCase cases[] = {
      {qc::RemapCurve{}, true},
      {curve({}), false},
      {curve({{0.5f, 0.5f}}), true},
      {curve({{0.0f, 0.0f}, {0.5f, 0.1f}, {0.5f, 0.9f}, {1.0f, 1.0f}}), true},
      {curve({{0.0f, 0.0f}, {0.6f, 0.0f}, {0.4f, 0.0f}}), false},
      {curve({{1.0000001f, 0.5f}}), false},
      {curve({{0.5f, 1.0000001f}}), false},
      {curve({{-0.1f, 0.5f}}), false},
      {curve({{0.5f, -0.1f}}), false},
      {curve({{kNaN, 0.5f}}), false},
      {curve({{0.5f, inf}}), false},
      {curve({{-0.0f, -0.0f}}), true},
      {wild_random, true},
  };
  for (const ValidCase& c : cases) EXPECT_EQ(c.curve.is_valid(), c.valid) << qj::to_json_text(c.curve);
  EXPECT_EQ(qc::RemapCurve{}, curve({{0.0f, 0.0f}, {1.0f, 1.0f}}));
  qc::RemapCurve with_range = qc::RemapCurve{};
  with_range.keyframes[0].random = qc::RandomRange{0.0f, 0.0f};
  EXPECT_NE(with_range, qc::RemapCurve{});

  const JsonCase json_cases[] = {
      {R"([[{"phase":0,"value":0.5,"curve":"Hold"}]])",
       R"({"keyframes":[{"phase":0.0,"value":0.5,"curve":"Hold"}]})", ""},
      {R"({"keyframes":[{"phase":0,"value":0.5,"curve":"Hold"}],"name":"x"})",
       R"({"keyframes":[{"phase":0.0,"value":0.5,"curve":"Hold"}]})", ""},
      {R"({"keyframes":[{"phase":2,"value":-1,"curve":"Linear"}]})",
       R"({"keyframes":[{"phase":2.0,"value":-1.0,"curve":"Linear"}]})", ""},
      {R"([])", "!invalid length 0, expected struct RemapCurve with 1 element", ""},
      {R"([{"phase":0,"value":0.5,"curve":"Hold"}])", "!invalid type: map, expected a sequence", ""},
      {R"([[],[]])", "!invalid length 2, expected fewer elements in array",
       "!invalid length 2, expected 1 element in sequence"},
      {R"({})", "!missing field `keyframes`", ""},
      {R"(true)", "!invalid type: boolean `true`, expected struct RemapCurve", ""},
  };
  run_json_cases<qc::RemapCurve>(json_cases);
}

// ---- text settings -----------------------------------------------------------

TEST(ClipTextSettings, DefaultTestAndEquality) {
  const auto with = [](auto change) {
    qc::TextSettings s;
    change(s);
    return s;
  };
  struct DefaultCase {
    qc::TextSettings settings;
    bool is_default;
  };
  const DefaultCase cases[] = {
      {qc::TextSettings{}, true},
      {with([](auto& s) { s.trim = 0.001f; }), false},
      {with([](auto& s) { s.trim = -0.0f; }), true},
      {with([](auto& s) { s.font_path = ""; }), false},
      {with([](auto& s) { s.anchor_x = qc::AnchorX::Left; }), false},
      {with([](auto& s) { s.text = " "; }), false},
      {with([](auto& s) { s.resolution = qc::ResolutionSetting::Low; }), false},
      {with([](auto& s) { s.letter_spacing = kNaN; }), false},
      {with([](auto& s) { s.scale_y = kNaN; }), false},
  };
  for (const DefaultCase& c : cases)
    EXPECT_EQ(c.settings.is_default(), c.is_default) << qj::to_json_text(c.settings);
  const qc::TextSettings nan = with([](auto& s) { s.scale_x = kNaN; });
  EXPECT_FALSE(nan == nan);
  EXPECT_EQ(with([](auto& s) { s.trim = -0.0f; }), qc::TextSettings{});
  EXPECT_NE(with([](auto& s) { s.font_path = "a"; }), with([](auto& s) { s.font_path = "b"; }));
}

TEST(ClipTextSettings, DebugText) {
  EXPECT_EQ(qc::to_string(qc::TextSettings{}),
            "TextSettings { font_path: none, text: \"\", scale_x: 1.0, scale_y: 1.0, letter_spacing: 1.0, "
            "trim: 0.0, anchor_x: Center, resolution: High }");
  qc::TextSettings s;
  s.font_path = "Sans";
  s.text = "a\"b";
  s.trim = -0.5f;
  s.resolution = qc::ResolutionSetting::VeryHigh;
  EXPECT_EQ(qc::to_string(s),
            "TextSettings { font_path: \"Sans\", text: \"a\\\"b\", scale_x: 1.0, scale_y: 1.0, "
            "letter_spacing: 1.0, trim: -0.5, anchor_x: Center, resolution: VeryHigh }");
}

TEST(ClipTextSettings, SanitizedText) {
  const std::string a199(199, 'a');
  const std::string a198(198, 'a');
  struct SanitizeCase {
    std::string text;
    std::string want;
  };
  const SanitizeCase cases[] = {
      {"", ""},
      {"a\nb", "a b"},
      {"a\r\nb", "a\r b"},
      {"\n\n", "  "},
      {"a\tb\x01", "a\tb\x01"},
      {std::string(200, 'x'), std::string(200, 'x')},
      {std::string(250, 'y'), std::string(200, 'y')},
      {a199 + "\xC3\xA9" + "tail", a199},
      {a198 + "\xC3\xA9" + "tail", a198 + "\xC3\xA9"},
      {a198 + "\xE2\x82\xAC" + "tail", a198},  // a three-byte character crossing byte 200
  };
  for (const SanitizeCase& c : cases) {
    qc::TextSettings s;
    s.text = c.text;
    EXPECT_EQ(s.sanitized_text(), c.want) << c.text.size();
  }
  // 150 two-byte characters are cut to 100.
  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "\xC3\xA9";
  qc::TextSettings s;
  s.text = wide;
  EXPECT_EQ(s.sanitized_text(), wide.substr(0, 200));
}

TEST(ClipTextSettings, JsonForm) {
  EXPECT_EQ(tree_text(qc::TextSettings{}),
            R"({"anchor_x":"Center","letter_spacing":1.0,"resolution":"high","scale_x":1.0,"scale_y":1.0,)"
            R"("text":"","trim":0.0})");
  qc::TextSettings scaled;
  scaled.scale_x = 1.1f;
  scaled.font_path = "Sans";
  EXPECT_EQ(tree_text(scaled),
            R"({"anchor_x":"Center","font_path":"Sans","letter_spacing":1.0,"resolution":"high",)"
            R"("scale_x":1.100000023841858,"scale_y":1.0,"text":"","trim":0.0})");
  EXPECT_TRUE(read_ok<qc::TextSettings>("{}").is_default());
  EXPECT_TRUE(read_ok<qc::TextSettings>("[]").is_default());
  const JsonCase cases[] = {
      {R"({"text":"Hi","size":3})",
       R"({"text":"Hi","scale_x":1.0,"scale_y":1.0,"letter_spacing":1.0,"trim":0.0,"anchor_x":"Center",)"
       R"("resolution":"high"})",
       ""},
      {R"(["Sans","Hi",2])",
       R"({"font_path":"Sans","text":"Hi","scale_x":2.0,"scale_y":1.0,"letter_spacing":1.0,"trim":0.0,)"
       R"("anchor_x":"Center","resolution":"high"})",
       ""},
      {R"([null,"",1,1,1,0,"Left","low",9])", "!invalid length 9, expected fewer elements in array",
       "!invalid length 9, expected 8 elements in sequence"},
      {R"({"font_path":null})",
       R"({"text":"","scale_x":1.0,"scale_y":1.0,"letter_spacing":1.0,"trim":0.0,"anchor_x":"Center",)"
       R"("resolution":"high"})",
       ""},
      {R"({"text":null})", "!invalid type: unit value, expected a string", ""},
      {R"({"scale_x":"2"})", "!invalid type: string \"2\", expected f32", ""},
      {R"({"anchor_x":"center"})", "!unknown variant `center`, expected one of `Left`, `Center`, `Right`",
       ""},
      {R"({"anchor_x":{"Right":null},"resolution":{"manual":30}})",
       R"({"text":"","scale_x":1.0,"scale_y":1.0,"letter_spacing":1.0,"trim":0.0,"anchor_x":"Right",)"
       R"("resolution":"medium"})",
       ""},
      {R"({"anchor_x":{"Right":1}})", "!invalid type: integer `1`, expected unit", ""},
      {R"({"anchor_x":null})", "!invalid type: unit value, expected string or map", ""},
      {R"({"text":"a","text":"b"})",
       R"({"text":"b","scale_x":1.0,"scale_y":1.0,"letter_spacing":1.0,"trim":0.0,"anchor_x":"Center",)"
       R"("resolution":"high"})",
       "!duplicate field `text`"},
      {R"("Hi")", "!invalid type: string \"Hi\", expected struct TextSettings", ""},
  };
  run_json_cases<qc::TextSettings>(cases);
  std::vector<std::string> reported;
  auto r = qj::from_text_tree<qc::TextSettings>(
      R"({"text":"Hi","size":3})",
      [&](std::string_view, std::string_view key) { reported.emplace_back(key); });
  ASSERT_TRUE(r);
  EXPECT_EQ(reported, std::vector<std::string>{"size"});
}

// ---- drawing documents ---------------------------------------------------------

TEST(ClipDrawDocument, ObjectAndAnchorForms) {
  const JsonCase object_cases[] = {
      {R"({"id":1})", R"({"id":1,"anchors":[],"closed":false,"color":[255,255,255]})", ""},
      {R"([7])", R"({"id":7,"anchors":[],"closed":false,"color":[255,255,255]})", ""},
      {R"([])", "!invalid length 0, expected struct DrawObject with 4 elements", ""},
      {R"({"anchors":[]})", "!missing field `id`", ""},
      {R"({"id":18446744073709551615})",
       R"({"id":18446744073709551615,"anchors":[],"closed":false,)"
       R"("color":[255,255,255]})",
       ""},
      {R"({"id":-1})", "!invalid value: integer `-1`, expected u64", ""},
      {R"({"id":3.0})", "!invalid type: floating point `3.0`, expected u64", ""},
      {R"({"id":1,"closed":1})", "!invalid type: integer `1`, expected a boolean", ""},
      {R"({"id":1,"color":[255,0,256]})", "!invalid value: integer `256`, expected u8", ""},
      {R"({"id":1,"color":[1.0,0,0]})", "!invalid type: floating point `1.0`, expected u8", ""},
      {R"({"id":1,"color":[1,0]})", "!invalid length 2, expected an array of length 3", ""},
      {R"({"id":1,"anchors":{}})", "!invalid type: map, expected a sequence", ""},
      {R"({"id":1,"label":{"deep":1}})", R"({"id":1,"anchors":[],"closed":false,"color":[255,255,255]})", ""},
      {R"({"id":1,"id":2})", R"({"id":2,"anchors":[],"closed":false,"color":[255,255,255]})",
       "!duplicate field `id`"},
      {R"({"id":2,"anchors":[{"point":[1,2],"in_handle":[0,0]}]})", "!missing field `out_handle`", ""},
      {R"({"id":2,"anchors":[{}]})", "!missing field `point`", ""},
      {R"({"id":2,"anchors":[{"point":[1],"in_handle":[0,0],"out_handle":[0,0]}]})",
       "!invalid length 1, expected an array of length 2", ""},
      {R"({"id":2,"anchors":[{"point":[1,2,3],"in_handle":[0,0],"out_handle":[0,0]}]})",
       "!invalid length 3, expected fewer elements in array",
       "!invalid length 3, expected 2 elements in sequence"},
      {R"({"id":2,"anchors":[[[1,2],[0,0]]]})", "!invalid length 2, expected struct Anchor with 3 elements",
       ""},
      {R"({"id":2,"anchors":[[[1,2],[0,0],[0.5,-3]]],"closed":true,"color":[1,2,3]})",
       R"({"id":2,"anchors":[{"point":[1.0,2.0],"in_handle":[0.0,0.0],"out_handle":[0.5,-3.0]}],"closed":true,)"
       R"("color":[1,2,3]})",
       ""},
      {R"("x")", "!invalid type: string \"x\", expected struct DrawObject", ""},
  };
  run_json_cases<qc::DrawObject>(object_cases);
  const qc::DrawObject object{3, {qc::Anchor{{0.3f, 0.0f}, {0.0f, 0.0f}, {0.2f, 0.0f}}}, false, {255, 0, 0}};
  EXPECT_EQ(tree_text(object),
            R"({"anchors":[{"in_handle":[0.0,0.0],"out_handle":[0.20000000298023224,0.0],)"
            R"("point":[0.30000001192092896,0.0]}],"closed":false,"color":[255,0,0],"id":3})");
  EXPECT_EQ(read_ok<qc::DrawObject>(qj::to_json_text(object)), object);
}

TEST(ClipDrawDocument, DocumentFormAndSharing) {
  const JsonCase cases[] = {
      {R"({"objects":[]})", R"({"objects":[]})", ""},
      {R"({})", R"({"objects":[]})", ""},
      {R"([])", R"({"objects":[]})", ""},
      {R"({"version":2,"objects":[{"id":4}]})",
       R"({"objects":[{"id":4,"anchors":[],"closed":false,"color":[255,255,255]}]})", ""},
      {R"({"objects":[],"objects":[]})", R"({"objects":[]})", "!duplicate field `objects`"},
      {R"([[],[]])", "!invalid length 2, expected fewer elements in array",
       "!invalid length 2, expected 1 element in sequence"},
      {R"("doc")", "!invalid type: string \"doc\", expected struct DocumentOwned", ""},
  };
  run_json_cases<qc::DrawDocument>(cases);
  // Two documents read from the same text are equal, yet not shared.
  constexpr std::string_view text = R"({"objects":[{"id":1,"anchors":[[[0,0],[0,0],[0.5,0.5]]]},{"id":2}]})";
  const qc::DrawDocument a = read_ok<qc::DrawDocument>(text);
  const qc::DrawDocument b = read_ok<qc::DrawDocument>(text);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a.shares_with(b));
  const qc::DrawDocument copy = a;
  EXPECT_TRUE(copy.shares_with(a));
  EXPECT_EQ(a.use_count(), 2);
  EXPECT_TRUE(qc::DrawDocument{}.objects().empty());
}

}  // namespace clip_node_records_test
