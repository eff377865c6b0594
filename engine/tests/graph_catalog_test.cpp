#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/schema/config.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"

namespace qg = quorvexia::engine::graph;
namespace qc = quorvexia::engine::clip;
namespace qj = quorvexia::engine::json;
namespace catalog = qg::catalog;
namespace config = qg::config;
namespace kinds = qg::kinds;
using CF = qg::ConfigField;

namespace graph_catalog_test {

std::vector<std::string_view> kind_names(const std::vector<qg::NodeKind>& ks) {
  std::vector<std::string_view> out;
  for (const auto& k : ks) out.push_back(k.name());
  return out;
}

TEST(Catalog, EntriesInMenuOrder) {
  const std::vector<std::string_view> expected = {"Oscillator",   "Phasor",
                                                  "Bpm",          "Noise",
                                                  "Random",       "Counter",
                                                  "Envelope",     "Sequencer",
                                                  "AudioInput",   "DmxInput",
                                                  "OscInput",     "MidiInput",
                                                  "LaserIndex",   "Timecode",
                                                  "Circle",       "Square",
                                                  "Polygon",      "Star",
                                                  "Wave",         "Rose",
                                                  "Spiral",       "Spirograph",
                                                  "Rosette",      "WaveformTunnel",
                                                  "Line",         "SpectrumBars",
                                                  "Cube",         "Pyramid",
                                                  "Octahedron",   "Sphere",
                                                  "Cylinder",     "ParametricCurve",
                                                  "File",         "Ndi",
                                                  "Text",         "Draw",
                                                  "TrimPath",     "CameraProjection",
                                                  "Duplicator",   "Dotter",
                                                  "Colorize",     "Brightness",
                                                  "LaserChase",   "Merge",
                                                  "FrameSwitch",  "Add",
                                                  "Subtract",     "Multiply",
                                                  "Divide",       "Sin",
                                                  "Cos",          "Abs",
                                                  "Power",        "Min",
                                                  "Max",          "Mod",
                                                  "Clamp",        "Mix",
                                                  "MapRange",     "Remap",
                                                  "ScalarSwitch", "MultiplyAdd",
                                                  "FromPolar",    "ToPolar",
                                                  "Color",        "ToChannelsRgb",
                                                  "Output",       "Note"};
  std::vector<std::string_view> actual;
  std::set<std::uint8_t> ordinals;
  for (const catalog::CatalogEntry& e : catalog::entries()) {
    const qg::NodeKind k = e.constructor();
    actual.push_back(k.name());
    ordinals.insert(k.ordinal());
    EXPECT_FALSE(e.description.empty()) << k.name();
    EXPECT_EQ(catalog::description_of(k), e.description);
  }
  EXPECT_EQ(actual, expected);
  // Every kind but the effect input, once each.
  EXPECT_EQ(ordinals.size(), qg::NodeKind::kCount - 1);
  EXPECT_EQ(catalog::description_of(qg::NodeKind(kinds::FxInput{})), "");

  // Mod is built by `modulo`.
  const catalog::CatalogEntry& mod = catalog::entries()[55];
  EXPECT_EQ(mod.constructor, &catalog::modulo);
  EXPECT_EQ(mod.description, "Remainder after division.");
  EXPECT_EQ(catalog::entries()[0].description,
            "Periodic waveform swept across the frame's points, not over time.");
  EXPECT_EQ(catalog::entries()[57].description, "Linear blend: a + t·(b − a).");
  EXPECT_EQ(catalog::entries()[67].description, "Comment. Shortcut: N.");
}

// Starting parameters, read through the configuration fields.
TEST(Catalog, StartingParameters) {
  struct Case {
    qg::NodeKind (*make)();
    std::vector<std::pair<CF, std::string_view>> fields;  // field, JSON text
  };
  const Case cases[] = {
      {&catalog::osc, {{CF::OscillatorWaveform, R"("Sine")"}}},
      {&catalog::phasor,
       {{CF::PhasorBpmSync, "false"}, {CF::PhasorWrap, "false"}, {CF::PhasorSyncRate, R"("bpm")"}}},
      {&catalog::noise, {{CF::NoiseSyncAcrossLasers, "false"}}},
      {&catalog::random, {{CF::RandomSteps, "8"}, {CF::RandomSyncAcrossLasers, "true"}}},
      {&catalog::counter, {{CF::CounterCountOn, R"("Beat")"}, {CF::CounterLimit, R"("Loop")"}}},
      // Five keyframes, each with the easing of the segment ending at it.
      {&catalog::envelope,
       {{CF::EnvelopeDuration, "1.0"},
        {CF::CurveWidth, "240.0"},
        {CF::CurveKeyframes,
         R"([{"curve":"ExponentialOut","phase":0.0,"value":0.0},)"
         R"({"curve":"ExponentialOut","phase":0.10000000149011612,"value":1.0},)"
         R"({"curve":"Hold","phase":0.25,"value":0.699999988079071},)"
         R"({"curve":"ExponentialOut","phase":0.699999988079071,"value":0.699999988079071},)"
         R"({"curve":"Linear","phase":1.0,"value":0.0}])"}}},
      {&catalog::sequencer,
       {{CF::SequencerSeed, "0"},
        {CF::SequencerBipolar, "false"},
        {CF::SequencerSnap, R"("Sixteenth")"},
        {CF::SequencerRate, R"("bpm")"},
        {CF::SequencerBeats, "4"},
        {CF::CurveWidth, "240.0"},
        {CF::CurveKeyframes,
         R"([{"curve":"Linear","phase":0.0,"value":1.0},{"curve":"Linear","phase":1.0,"value":0.0}])"}}},
      {&catalog::audio_input,
       {{CF::AudioMode, R"("Loudness")"},
        {CF::AudioChannel, "0"},
        {CF::AudioGain, "1.0"},
        {CF::AudioFall, "0.10000000149011612"},
        {CF::AudioFreqLow, "20.0"},
        {CF::AudioFreqHigh, "20000.0"},
        {CF::AudioWaveformWindow, "20.0"}}},
      {&catalog::dmx_input, {{CF::DmxUniverse, "0"}, {CF::DmxChannel, "1"}}},
      {&catalog::osc_input, {{CF::OscAddress, R"("/osc/input")"}, {CF::OscArgIndex, "0"}}},
      {&catalog::midi_input, {{CF::MidiChannel, "0"}, {CF::MidiSource, R"("Cc")"}, {CF::MidiNumber, "0"}}},
      {&catalog::circle, {{CF::ShapeResolution, R"("high")"}}},
      {&catalog::cylinder, {{CF::ShapeResolution, R"("high")"}}},
      {&catalog::spirograph, {{CF::ShapeResolution, R"("high")"}, {CF::RoseN, "5"}, {CF::RoseD, "1"}}},
      {&catalog::rosette, {{CF::ShapeResolution, R"("high")"}, {CF::RoseN, "5"}, {CF::RoseD, "1"}}},
      {&catalog::line, {{CF::LinePivot, R"("Center")"}, {CF::ShapeResolution, R"("high")"}}},
      {&catalog::parametric_curve, {{CF::ShapeResolution, R"("high")"}, {CF::DefaultColor, "[1.0,1.0,1.0]"}}},
      {&catalog::text,
       {{CF::TextString, R"("")"},
        {CF::TextScaleX, "1.0"},
        {CF::TextScaleY, "1.0"},
        {CF::TextLetterSpacing, "1.0"},
        {CF::TextTrim, "0.0"},
        {CF::TextAnchor, R"("Center")"},
        {CF::TextResolution, R"("high")"}}},
      {&catalog::draw, {{CF::DrawDocument, R"({"objects":[]})"}, {CF::DrawWidth, "280.0"}}},
      {&catalog::duplicator, {{CF::DuplicatorMirrorMode, R"("Off")"}}},
      {&catalog::dotter, {{CF::DotterCornerMode, "false"}, {CF::DefaultColor, "[1.0,1.0,1.0]"}}},
      {&catalog::colorize, {{CF::DefaultColor, "[1.0,0.0,0.0]"}}},
      {&catalog::laser_chase,
       {{CF::ChaseDirection, R"("Forward")"}, {CF::ChaseBpmSync, "false"}, {CF::ChaseSyncRate, R"("bpm")"}}},
      {&catalog::frame_switch, {{CF::BlendMode, R"("Cut")"}}},
      {&catalog::map_range, {{CF::MapRangeLimit, R"("Off")"}}},
      {&catalog::remap,
       {{CF::RemapBipolar, "false"},
        {CF::CurveWidth, "240.0"},
        {CF::RemapCurve,
         R"({"keyframes":[{"curve":"Linear","phase":0.0,"value":0.0},{"curve":"Linear","phase":1.0,"value":1.0}]})"}}},
      {&catalog::color, {{CF::ColorSpace, R"("Hsl")"}}},
      {&catalog::note, {{CF::NoteText, R"("")"}, {CF::NoteWidth, "240.0"}}},
  };
  for (const Case& c : cases) {
    const qg::NodeKind kind = c.make();
    SCOPED_TRACE(std::string(kind.name()));
    // The cases name every field of the kind.
    EXPECT_EQ(qg::settings::kind_settings(kind).size(), c.fields.size());
    for (const auto& [field, text] : c.fields) {
      const auto v = config::get(kind, field);
      ASSERT_TRUE(v.has_value()) << qg::name(field) << ": " << v.error().message;
      EXPECT_EQ(qj::to_text(*v), text) << qg::name(field);
    }
  }

  // The text starts without a font file.
  const qg::NodeKind text = catalog::text();
  ASSERT_TRUE(text.get_if<kinds::Text>()->settings.has_value());
  EXPECT_FALSE(text.get_if<kinds::Text>()->settings->font_path.has_value());

  // Kinds without parameters.
  for (auto make :
       {&catalog::bpm, &catalog::laser_index, &catalog::timecode, &catalog::file, &catalog::ndi,
        &catalog::trim_path, &catalog::camera_projection, &catalog::brightness, &catalog::merge,
        &catalog::add, &catalog::modulo, &catalog::mix, &catalog::scalar_switch, &catalog::multiply_add,
        &catalog::to_polar, &catalog::to_channels_rgb, &catalog::output}) {
    const qg::NodeKind k = make();
    EXPECT_FALSE(k.has_params()) << k.name();
    EXPECT_TRUE(qg::settings::kind_settings(k).empty()) << k.name();
  }
}

TEST(Catalog, ConstructorsBuildFreshValues) {
  // Each call allocates its own drawing, so editing one node's drawing never
  // reaches another's.
  const qg::NodeKind a = catalog::draw();
  const qg::NodeKind b = catalog::draw();
  ASSERT_TRUE(a.get_if<kinds::Draw>()->document.has_value());
  EXPECT_FALSE(a.get_if<kinds::Draw>()->document->shares_with(*b.get_if<kinds::Draw>()->document));
  EXPECT_EQ(a, b);
  // Every constructor gives equal kinds on every call, and kinds from
  // different entries never compare equal (so the equality above is not
  // vacuous, and no two entries build the same node).
  std::vector<qg::NodeKind> first;
  std::vector<qg::NodeKind> second;
  for (const catalog::CatalogEntry& e : catalog::entries()) {
    first.push_back(e.constructor());
    second.push_back(e.constructor());
  }
  for (std::size_t i = 0; i < first.size(); ++i) {
    for (std::size_t j = 0; j < second.size(); ++j) {
      if (i == j) {
        EXPECT_EQ(first[i], second[j]) << first[i].name();
      } else {
        EXPECT_NE(first[i], second[j]) << first[i].name() << " and " << second[j].name();
      }
    }
  }
}

TEST(Catalog, LaserDependenceOfNewNodes) {
  // A new Random node is the same on all lasers, a new Noise node differs.
  EXPECT_TRUE(catalog::random().get_if<kinds::Random>()->params.sync_across_lasers);
  EXPECT_FALSE(catalog::noise().get_if<kinds::Noise>()->sync_across_lasers);
  // Colorize starts red, the other colour defaults white.
  EXPECT_EQ(catalog::colorize().get_if<kinds::Colorize>()->default_color,
            (qg::ColorTriple{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(catalog::parametric_curve().get_if<kinds::ParametricCurve>()->default_color, qg::kWhite);
  EXPECT_EQ(catalog::dotter().get_if<kinds::Dotter>()->default_color, qg::kWhite);
}

TEST(Catalog, PortVariants) {
  auto color_in = [](qg::ColorSpace s) { return qg::NodeKind(kinds::Color{s}); };
  auto switch_in = [](qg::BlendMode m) { return qg::NodeKind(kinds::FrameSwitch{m}); };
  struct Case {
    qg::NodeKind kind;
    std::vector<qg::NodeKind> expected;
  };
  using S = qg::ColorSpace;
  using M = qg::BlendMode;
  const Case cases[] = {
      {color_in(S::Hsl), {color_in(S::Hsv), color_in(S::Rgb)}},
      {color_in(S::Hsv), {color_in(S::Hsl), color_in(S::Rgb)}},
      {color_in(S::Rgb), {color_in(S::Hsl), color_in(S::Hsv)}},
      {switch_in(M::Cut), {switch_in(M::Fade), switch_in(M::Wipe), switch_in(M::Morph)}},
      {switch_in(M::Wipe), {switch_in(M::Cut), switch_in(M::Fade), switch_in(M::Morph)}},
      {catalog::circle(), {}},
      {catalog::osc(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(catalog::port_variants(c.kind), c.expected) << c.kind.name();
  // The variants are what make a Color node's labels change.
  const auto variants = catalog::port_variants(color_in(S::Hsv));
  EXPECT_EQ(kind_names(variants), (std::vector<std::string_view>{"Color", "Color"}));
  EXPECT_EQ(qg::schema_for(variants[1]).inputs[0].label, "R");
}

}  // namespace graph_catalog_test
