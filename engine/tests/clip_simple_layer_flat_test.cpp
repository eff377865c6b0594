// The flat stored form of a simple layer's settings: both conversions, the
// written keys, the reader's rules and the tracked reading that reports the
// keys it skips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clip/simple_layer_flat.hpp"
#include "engine/tests/json_test_support.hpp"

namespace clip_simple_layer_flat_test {

namespace qc = quorvexia::engine::clip;
namespace qj = quorvexia::engine::json;
using namespace quorvexia::engine::test;
using qc::InputMode;
using qc::SimpleLayerCommon;
using qc::SimpleLayerCommonFlat;

constexpr std::string_view kLissajous =
    R"("lissajous":{"x":{"cycles":1,"phase_offset":0,"level":0,"waveform":"Sine"},)"
    R"("y":{"cycles":1,"phase_offset":0,"level":0,"waveform":"Sine"},"color":{"Hsl":[360,1,0.5]}})";

// An object holding a valid "lissajous" and the given further members.
std::string with_lissajous(std::string_view members = {}) {
  std::string out = "{" + std::string(kLissajous);
  if (!members.empty()) out += "," + std::string(members);
  return out + "}";
}

// Reads the settings the way a layer's content hands them over: buffered.
std::expected<SimpleLayerCommon, qj::Error> read_settings(std::string_view text) {
  auto parsed = qj::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  auto flat = qj::from_buffered<SimpleLayerCommonFlat>(*parsed);
  if (!flat) return std::unexpected(flat.error());
  return qc::from_flat(std::move(*flat));
}

SimpleLayerCommon settings(std::string_view text) {
  auto r = read_settings(text);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : SimpleLayerCommon{};
}

std::string error_of(std::string_view text) {
  auto r = read_settings(text);
  return r ? std::string("<ok>") : r.error().message;
}

std::vector<std::string> keys_of(const qj::Value& tree) {
  std::vector<std::string> keys;
  for (const auto& m : *tree.object()) keys.push_back(m.key);
  return keys;
}

TEST(ClipSimpleLayerFlat, DefaultRecordWritesItsAlwaysKeys) {
  const qj::Value tree = qj::to_json_tree(SimpleLayerCommon{});
  EXPECT_EQ(keys_of(tree), (std::vector<std::string>{"camera",
                                                     "color_override",
                                                     "dotter",
                                                     "duplicator",
                                                     "file_resolution",
                                                     "ilda_paused",
                                                     "ilda_playback_mode",
                                                     "ilda_speed",
                                                     "input_mode",
                                                     "lissajous",
                                                     "obj_crease_angle",
                                                     "obj_max_projected_chains",
                                                     "obj_min_projected_chain_length",
                                                     "obj_sc_threshold",
                                                     "obj_suggestive_contours",
                                                     "obj_visibility_mode",
                                                     "output",
                                                     "points",
                                                     "shape",
                                                     "source_fidelity",
                                                     "vectorization_params"}));
  const std::string text = qj::to_text(tree);
  for (std::string_view piece : {R"("obj_sc_threshold":0.009999999776482582)", R"("points":500)",
                                 R"("source_fidelity":{"UpstreamCap":500})", R"("input_mode":"Shape")",
                                 R"("obj_visibility_mode":"BackfaceCull")", R"("file_resolution":"high")"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  // Read back, the text gives the same record.
  EXPECT_EQ(settings(text), SimpleLayerCommon{});
}

TEST(ClipSimpleLayerFlat, ReadingWithMissingKeys) {
  EXPECT_EQ(error_of("{}"), "missing field `lissajous`");
  const SimpleLayerCommon s = settings(with_lissajous());
  EXPECT_EQ(s, SimpleLayerCommon{});
  struct Cap {
    std::string_view members;
    std::uint64_t cap;
  };
  const Cap caps[] = {
      {R"("points":300)", 300},
      {R"("points":300,"source_fidelity":{"UpstreamCap":800})", 800},
      {R"("points":300,"source_fidelity":null)", 300},
      {"", 500},
  };
  for (const Cap& c : caps)
    EXPECT_EQ(settings(with_lissajous(c.members)).source_fidelity.upstream_cap, c.cap) << c.members;
  SimpleLayerCommon capped;
  capped.source_fidelity.upstream_cap = 800;
  const std::string text = qj::to_text(qj::to_json_tree(capped));
  EXPECT_NE(text.find(R"("points":800)"), std::string::npos);
  EXPECT_NE(text.find(R"("source_fidelity":{"UpstreamCap":800})"), std::string::npos);
}

TEST(ClipSimpleLayerFlat, ReadingErrors) {
  struct Row {
    std::string_view members;
    std::string_view error;
  };
  const Row rows[] = {
      {R"("source_fidelity":"UpstreamCap")", "invalid type: unit variant, expected newtype variant"},
      {R"("source_fidelity":{"UpstreamCap":-1})", "invalid value: integer `-1`, expected u64"},
      {R"("points":500.0)", "invalid type: floating point `500.0`, expected u64"},
      {R"("points":-1)", "invalid value: integer `-1`, expected u64"},
      {R"("input_mode":"Circle")",
       "unknown variant `Circle`, expected one of `Shape`, `Lissajous`, `Synth`, `File`, `Ndi`, "
       "`LaserReceiver`, "
       "`Text`, `Draw`"},
      {R"("ilda_playback_mode":"loop")",
       "unknown variant `loop`, expected one of `Loop`, `Bounce`, `Random`, `PlayOnceClear`, `PlayOnceHold`"},
      {R"("obj_visibility_mode":"all")",
       "unknown variant `all`, expected one of `All`, `BackfaceCull`, `HiddenLine`"},
      {R"("color_override":null)", "invalid type: unit value, expected a boolean"},
      {R"("ilda_speed":null)", "invalid type: unit value, expected f32"},
      {R"("camera":"front")", "invalid type: string \"front\", expected struct Camera"},
      {R"("shape":{"size":1,"size":2})", "duplicate field `size`"},
      {R"("points":1,"points":2)", "duplicate field `points`"},
      {R"("ilda_fps":2,"ilda_speed":1)", "duplicate field `ilda_speed`"},
      {R"("synth":{})", "duplicate field `lissajous`"},
      {R"("file_resolution":"Very High")",
       "unknown variant `Very High`, expected one of `auto`, `manual`, `low`, `medium`, `high`, `very_high`"},
  };
  for (const Row& r : rows) EXPECT_EQ(error_of(with_lissajous(r.members)), r.error) << r.members;
  EXPECT_EQ(error_of("[]"), "invalid type: sequence, expected struct SimpleLayerCommonFlat");
  // Keys of the surrounding layer content are skipped.
  EXPECT_EQ(settings(with_lissajous(R"("mode":"simple","mask_shape":5,"colour":1)")), SimpleLayerCommon{});
}

TEST(ClipSimpleLayerFlat, OlderKeysReadAsTheCurrentOnes) {
  std::string synth(kLissajous);
  synth.replace(0, std::string_view(R"("lissajous")").size(), R"("synth")");
  const SimpleLayerCommon older = settings("{" + synth + R"(,"input_mode":"File","ilda_fps":2})");
  EXPECT_EQ(older.source.get_if<qc::FileSettings>()->ilda_speed, 2.0f);
  EXPECT_EQ(older, settings(with_lissajous(R"("input_mode":"File","ilda_speed":2)")));
  const std::string back = qj::to_text(qj::to_json_tree(older));
  EXPECT_EQ(back.find("synth"), std::string::npos) << back;
  EXPECT_EQ(back.find("ilda_fps"), std::string::npos) << back;
  EXPECT_NE(back.find(R"("ilda_speed":2.0)"), std::string::npos) << back;
}

TEST(ClipSimpleLayerFlat, FileSourceFrameRate) {
  struct Row {
    std::string_view members;
    std::optional<float> rate;
  };
  const Row rows[] = {
      {R"("input_mode":"File","ilda_frame_rate":500)", 120.0f},
      {R"("input_mode":"File","ilda_frame_rate":0.2)", 1.0f},
      {R"("input_mode":"File","ilda_frame_rate":30)", 30.0f},
      {R"("input_mode":"File")", std::nullopt},
      {R"("input_mode":"File","ilda_frame_rate":null)", std::nullopt},
  };
  for (const Row& r : rows) {
    const SimpleLayerCommon s = settings(with_lissajous(r.members));
    ASSERT_EQ(s.input_mode(), InputMode::File);
    EXPECT_EQ(s.source.get_if<qc::FileSettings>()->ilda_frame_rate, r.rate) << r.members;
    const std::string back = qj::to_text(qj::to_json_tree(s));
    EXPECT_EQ(back.find("ilda_frame_rate") != std::string::npos, r.rate.has_value()) << back;
  }
  // A new file source writes its frame rate and no path.
  SimpleLayerCommon fresh;
  fresh.set_input_mode(InputMode::File);
  const std::string text = qj::to_text(qj::to_json_tree(fresh));
  EXPECT_NE(text.find(R"("ilda_frame_rate":25.0)"), std::string::npos);
  EXPECT_EQ(text.find("image_path"), std::string::npos);
}

TEST(ClipSimpleLayerFlat, LaserReceiverAndVisibilityNames) {
  SimpleLayerCommon s;
  s.set_input_mode(InputMode::LaserReceiver);
  std::string text = qj::to_text(qj::to_json_tree(s));
  EXPECT_NE(text.find(R"("receiver_protocol":"Idn")"), std::string::npos);
  EXPECT_EQ(text.find("laser_receiver_point_mode"), std::string::npos);
  s.source.get_if<qc::LaserReceiverSettings>()->laser_receiver_point_mode =
      qc::LaserReceiverPointMode::RebuildPaths;
  text = qj::to_text(qj::to_json_tree(s));
  EXPECT_NE(text.find(R"("laser_receiver_point_mode":"RebuildPaths")"), std::string::npos);
  EXPECT_EQ(settings(text), s);
  const SimpleLayerCommon bare = settings(with_lissajous(R"("input_mode":"LaserReceiver")"));
  EXPECT_EQ(*bare.source.get_if<qc::LaserReceiverSettings>(), qc::LaserReceiverSettings{});
  const SimpleLayerCommon all =
      settings(with_lissajous(R"("input_mode":"File","obj_visibility_mode":"All")"));
  EXPECT_NE(qj::to_text(qj::to_json_tree(all)).find(R"("obj_visibility_mode":"BackfaceCull")"),
            std::string::npos);
  // An empty object after a name reads here (buffered), as does the older name of a mode.
  EXPECT_EQ(settings(with_lissajous(R"("input_mode":{"Synth":{}})")).input_mode(), InputMode::Lissajous);
  EXPECT_EQ(settings(with_lissajous(R"("input_mode":"LaserReceiver","receiver_protocol":{"Ponk":{}})"))
                .source.get_if<qc::LaserReceiverSettings>()
                ->receiver_protocol,
            qc::ReceiverProtocol::Ponk);
}

TEST(ClipSimpleLayerFlat, OnlyTheActiveSourceSurvives) {
  // A shape layer that also carries a video source name and a text loses both.
  const SimpleLayerCommon s =
      settings(with_lissajous(R"("input_mode":"Shape","ndi_source":"cam","text":{"text":"Hi"})"));
  EXPECT_EQ(s, SimpleLayerCommon{});
  const std::string back = qj::to_text(qj::to_json_tree(s));
  EXPECT_EQ(back.find("ndi_source"), std::string::npos);
  EXPECT_EQ(back.find(R"("text")"), std::string::npos);
  // The layer colour travels in "lissajous" whatever the source; a text layer's too.
  const SimpleLayerCommon text = settings(
      R"({"input_mode":"Text","text":{"text":"Hi"},"lissajous":{"x":[1,0,0,0,0,0.5,"Sine"],)"
      R"("y":[1,0,0,0,0,0.5,"Sine"],"color":{"Hsv":[240,1,1]},"color_fade_ends":1,"resolution":"low"}})");
  EXPECT_EQ(text.color, qc::LayerColor::hsv(240, 1, 1));
  EXPECT_EQ(text.color_fade_ends, 1.0f);
  EXPECT_EQ(text.source.get_if<qc::TextSettings>()->text, "Hi");
  // A shape layer's flat form carries default oscillators beside its colour.
  SimpleLayerCommon shape;
  shape.color = qc::LayerColor::hsl(120, 1, 0.5f);
  const SimpleLayerCommonFlat flat = qc::to_flat(shape);
  EXPECT_EQ(flat.lissajous.x, qc::Oscillator{});
  EXPECT_EQ(flat.lissajous.resolution, qc::ResolutionSetting::High);
  EXPECT_EQ(flat.lissajous.color, shape.color);
}

TEST(ClipSimpleLayerFlat, DefaultTextAndDrawingAreLeftOut) {
  SimpleLayerCommon text;
  text.set_input_mode(InputMode::Text);
  EXPECT_EQ(qj::to_text(qj::to_json_tree(text)).find(R"("text")"), std::string::npos);
  SimpleLayerCommon draw;
  draw.set_input_mode(InputMode::Draw);
  EXPECT_EQ(qj::to_text(qj::to_json_tree(draw)).find(R"("draw")"), std::string::npos);
  draw.source.get_if<qc::DrawSettings>()->trail = 0.5f;
  EXPECT_NE(qj::to_text(qj::to_json_tree(draw)).find(R"("draw")"), std::string::npos);
}

// Every source written and read back, through text and through the tree.
TEST(ClipSimpleLayerFlat, EverySourceRoundTrips) {
  std::vector<SimpleLayerCommon> layers;
  for (std::uint8_t i = 0; i < qc::kInputModeNames.size(); ++i) {
    SimpleLayerCommon s;
    s.set_input_mode(static_cast<InputMode>(i));
    s.color = qc::LayerColor::hsv(10, 0.5f, 0.25f);
    s.color_fade_ends = 0.5f;
    s.color_override = true;
    s.source_fidelity.upstream_cap = 123;
    s.dotter.enabled = true;
    s.camera.pan = 15;
    s.output.scale_lock = false;
    layers.push_back(s);
  }
  layers[0].source.get_if<qc::ShapeSettings>()->kind = qc::ShapeKind::Star;
  layers[1].source.get_if<qc::LissajousSettings>()->y.level = 1;
  layers[1].source.get_if<qc::LissajousSettings>()->resolution = qc::ResolutionSetting::Low;
  auto& file = *layers[2].source.get_if<qc::FileSettings>();
  file.image_path = "/media/a.svg";
  file.ilda_playback_mode = qc::IldaPlaybackMode::Bounce;
  file.obj_max_projected_chains = 7;
  file.file_resolution = qc::ResolutionSetting::Medium;
  layers[3].source.get_if<qc::NdiSettings>()->spout_source = "spout";
  layers[4].source.get_if<qc::LaserReceiverSettings>()->receiver_protocol = qc::ReceiverProtocol::Ponk;
  layers[5].source.get_if<qc::TextSettings>()->font_path = "Sans";
  layers[6].source.get_if<qc::DrawSettings>()->objects.push_back(
      qc::DrawObject::line(2, {0, 0}, {1, 0}, {0, 0, 255}));
  for (const SimpleLayerCommon& s : layers) {
    EXPECT_EQ(settings(qj::to_json_text(s)), s) << qj::to_json_text(s);
    EXPECT_EQ(qj::from_tree<SimpleLayerCommon>(qj::to_json_tree(s)), s) << qj::to_json_text(s);
  }
}

// ---- tracked reading ------------------------------------------------------------

struct Tracked {
  std::vector<std::string> reports;
  std::string outcome;  // "ok" or the error message
};

Tracked tracked(std::string_view text) {
  Tracked t;
  auto parsed = qj::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  auto r = qc::read_flat_tracked(qj::to_tree(std::move(*parsed)),
                                 [&t](std::string_view path) { t.reports.emplace_back(path); });
  t.outcome = r ? "ok" : r.error().message;
  return t;
}

TEST(ClipSimpleLayerFlat, TrackedReadingReportsSkippedKeys) {
  struct Row {
    std::string text;
    std::vector<std::string> reports;
    std::string outcome;
  };
  const Row rows[] = {
      {with_lissajous(R"("foo":1)"), {"foo"}, "ok"},
      {with_lissajous(R"("foo":{"bar":1})"), {"foo"}, "ok"},
      {with_lissajous(R"("shape":{"kind":"Circle","sides":3})"), {"shape.sides"}, "ok"},
      {with_lissajous(R"("draw":{"objects":[{"id":1},{"id":2},{"id":3,"label":{"x":1}}]})"),
       {"draw.objects.2.label"},
       "ok"},
      {R"({"lissajous":{"x":{"cycles":1,"phase_offset":0,"level":0,"waveform":"Sine"},)"
       R"("y":{"cycles":1,"phase_offset":0,"level":0,"waveform":"Sine"},"color":{"Hsl":{"hue":1,"saturation":1,)"
       R"("lightness":0.5,"lightnes":1}}}})",
       {"lissajous.color.lightnes"},
       "ok"},
      {with_lissajous(R"("text":{"text":"Hi","size":3},"camera":{"translate_x":0,"translate_y":0,"pan":0,)"
                      R"("tilt":0,"roll":0,"zoom":2})"),
       {"camera.zoom", "text.size"},
       "ok"},
      {with_lissajous(R"("vectorization_params":{"mode":1})"), {"vectorization_params.mode"}, "ok"},
      {with_lissajous(R"("receiver_protocol":{"Ponk":null})"), {}, "ok"},
      // Older keys are used keys; a path keeps the key as written.
      {with_lissajous(R"("ilda_fps":2,"camera":{"offset_x":0,"offset_y":0,"pan":0,"tilt":0,"roll":0})"),
       {},
       "ok"},
      {R"({"synth":{"x":{"cycles":1,"phase_offset":0,"level":0,"waveform":"Sine","q":1},)"
       R"("y":{"cycles":1,"phase_offset":0,"level":0,"waveform":"Sine"},"color":{"Hsl":[360,1,0.5]}}})",
       {"synth.x.q"},
       "ok"},
      {with_lissajous(R"("ilda_fps":2,"ilda_speed":1)"), {}, "duplicate field `ilda_speed`"},
      {with_lissajous(R"("receiver_protocol":{"Ponk":{}})"), {}, "invalid type: map, expected unit"},
      // Members come in key order: an error hides the unknown keys after it.
      {with_lissajous(R"("alpha":1,"camera":"x")"),
       {"alpha"},
       "invalid type: string \"x\", expected struct Camera"},
      {with_lissajous(R"("camera":"x","zeta":1)"), {}, "invalid type: string \"x\", expected struct Camera"},
      {R"({"alpha":1,"zeta":{"q":1}})", {"alpha", "zeta"}, "missing field `lissajous`"},
  };
  for (const Row& r : rows) {
    const Tracked t = tracked(r.text);
    EXPECT_EQ(t.reports, r.reports) << r.text;
    EXPECT_EQ(t.outcome, r.outcome) << r.text;
  }
  // The flat reader takes what the tracked one refuses.
  EXPECT_EQ(error_of(with_lissajous(R"("receiver_protocol":{"Ponk":{}})")), "<ok>");
}

}  // namespace clip_simple_layer_flat_test
