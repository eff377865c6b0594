// Declarations of the kinds that change a frame: Trim Path, Camera
// Projection, Dotter, Duplicator, Colorize and Brightness. Each writes into
// its own list of the last tick; one that changes nothing passes its input
// frame on.
#include "engine/graph/kinds/frame_effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/ops/camera.hpp"
#include "engine/graph/ops/colorize.hpp"
#include "engine/graph/ops/dotter.hpp"
#include "engine/graph/ops/duplicator.hpp"
#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/graph/ops/trim.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

using namespace ports;

// ---- Trim Path ----

constexpr std::array kTrimPathIn{
    frame_in("frame", "Frame"),
    num("end", "End", 1.0f, 0.0f, 1.0f, 0.001f,
        "Where the visible stretch ends, as a fraction 0–1 of the frame's total path length. Animate it from "
        "0 "
        "to 1 to draw the frame on."),
    num("start", "Start", 0.0f, 0.0f, 1.0f, 0.001f,
        "Where the visible stretch begins, 0–1 along the total path length. Nothing shows while Start is at "
        "or "
        "past End."),
    num("tail_fade", "Tail Fade", 0.0f, 0.0f, 1.0f, 0.001f,
        "Dims the visible stretch toward Start, ramping up to full brightness at End. 1 gives the strongest "
        "fade."),
};
constexpr auto kTrimPathRows = input_rows(kTrimPathIn);
constexpr std::array<std::string_view, 4> kTrimPathWords = {"progress", "reveal", "draw on", "write on"};

struct TrimPathIn {
  static constexpr std::size_t frame = input_index(kTrimPathIn, "frame");
  static constexpr std::size_t end = input_index(kTrimPathIn, "end");
  static constexpr std::size_t start = input_index(kTrimPathIn, "start");
  static constexpr std::size_t tail_fade = input_index(kTrimPathIn, "tail_fade");
};

std::expected<Frame, EvalError> eval_trim_path(NodeEval& e) {
  using In = TrimPathIn;
  auto f = e.frame(In::frame);
  if (!f) return f;
  const float end = e.once(In::end), start = e.once(In::start), fade = e.once(In::tail_fade);
  const bool start_off = start == 0.0f || (start < 0.0f && std::isfinite(start));
  const bool end_off = std::isfinite(end) && end >= 1.0f;
  const bool fade_off = fade == 0.0f || (fade < 0.0f && std::isfinite(fade));
  if (start_off && end_off && fade_off) return *f;
  return e.write([&](FrameGraph& out) { apply_animated_trim_path_into(**f, start, end, fade, out); });
}

// ---- Camera Projection ----

constexpr Hints kCameraUnits{.unit_factor = 2.5f};
constexpr std::array kCameraIn{
    frame_in("frame", "Frame"),
    with(num("translate_x", "Translate X", 0.0f, -1.0f, 1.0f, 0.001f, "Camera X offset (scaled ×2.5)."),
         kCameraUnits),
    with(num("translate_y", "Translate Y", 0.0f, -1.0f, 1.0f, 0.001f,
             "Camera Y offset (scaled ×2.5). Positive moves the picture up in the preview."),
         kCameraUnits),
    with(num("translate_z", "Translate Z", 0.0f, -1.0f, 1.0f, 0.001f,
             "Camera Z offset / depth (scaled ×2.5)."),
         kCameraUnits),
    with(num("pan", "Pan", 0.0f, -1.0f, 1.0f, 0.005f, "Horizontal rotation (scaled to ±180°)."), kHalfTurns),
    with(num("tilt", "Tilt", 0.0f, -1.0f, 1.0f, 0.005f, "Vertical rotation (scaled to ±180°)."), kHalfTurns),
    with(num("roll", "Roll", 0.0f, -1.0f, 1.0f, 0.005f, "Rotation around the view axis (scaled to ±180°)."),
         kHalfTurns),
};
constexpr auto kCameraRows = input_rows(kCameraIn);
constexpr std::array<std::string_view, 5> kCameraWords = {"move", "position", "rotate", "transform",
                                                          "perspective"};

struct CameraIn {
  static constexpr std::size_t frame = input_index(kCameraIn, "frame");
  static constexpr std::size_t translate_x = input_index(kCameraIn, "translate_x");
  static constexpr std::size_t translate_y = input_index(kCameraIn, "translate_y");
  static constexpr std::size_t translate_z = input_index(kCameraIn, "translate_z");
  static constexpr std::size_t pan = input_index(kCameraIn, "pan");
  static constexpr std::size_t tilt = input_index(kCameraIn, "tilt");
  static constexpr std::size_t roll = input_index(kCameraIn, "roll");
};

// A scalar as a per-point camera parameter; it must outlive the result.
PointParam point_param(const Scalar& s) {
  if (const auto* v = std::get_if<Scalar::Varying>(&s.value)) return PointParam{0.0f, v->values.span()};
  return PointParam{s.first(), {}};
}

// Every parameter is read per point, in scene units and degrees.
std::expected<Frame, EvalError> eval_camera(NodeEval& e) {
  using In = CameraIn;
  auto f = e.frame(In::frame);
  if (!f) return f;
  std::size_t n = count_frame_points(**f);
  if (n == 0) n = 1;
  constexpr std::array<std::size_t, 6> kParams{In::translate_x, In::translate_y, In::translate_z,
                                               In::pan,         In::tilt,        In::roll};
  std::array<Scalar, 6> in;
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = e.natural(kParams[i], n);
  const CameraParams params{point_param(in[0]), point_param(in[1]), point_param(in[2]),
                            point_param(in[3]), point_param(in[4]), point_param(in[5])};
  Frame result = e.write([&](FrameGraph& out) { apply_camera_to_frame_per_point_into(**f, params, out); });
  for (Scalar& v : in) e.recycle(v);
  return result;
}

// ---- Dotter ----

constexpr std::array kDotterIn{
    frame_in("frame", "Frame"),
    num("count", "Count", 20.0f, 1.0f, 200.0f, 1.0f, "Total number of dots."),
    num("phase", "Phase", 0.0f, 0.0f, 1.0f, 0.005f, "Shifts the dots along the path."),
    num("path_mix", "Path Mix", 0.0f, 0.0f, 1.0f, 0.01f,
        "Blends the original path back in, dimmed, underneath the dots."),
    num("corner_threshold", "Corner Threshold", 30.0f, 5.0f, 170.0f, 1.0f,
        "Minimum change in direction for a corner dot. Lower values detect gentler bends."),
    colour("color", "Color", 1.0f, 1.0f, 1.0f,
           "Per-dot color. When connected, it overrides the source frame's color."),
};
constexpr std::array kDotterRows{in_row("frame"),
                                 in_row("count"),
                                 in_row("phase"),
                                 in_row("path_mix"),
                                 cfg(ConfigField::DotterCornerMode),
                                 in_row("corner_threshold"),
                                 in_row("color")};
constexpr std::array kDefaultColorExtra{ConfigField::DefaultColor};
constexpr std::array<std::string_view, 1> kColorPointInput{"color"};

struct DotterIn {
  static constexpr std::size_t frame = input_index(kDotterIn, "frame");
  static constexpr std::size_t count = input_index(kDotterIn, "count");
  static constexpr std::size_t phase = input_index(kDotterIn, "phase");
  static constexpr std::size_t path_mix = input_index(kDotterIn, "path_mix");
  static constexpr std::size_t corner_threshold = input_index(kDotterIn, "corner_threshold");
  static constexpr std::size_t color = input_index(kDotterIn, "color");
};

// A wired colour is read once per dot; unconnected, dots keep their path's
// colour.
std::expected<Frame, EvalError> eval_dotter(NodeEval& e) {
  using In = DotterIn;
  auto f = e.frame(In::frame);
  if (!f) return f;
  DotterParams params;
  params.count = e.once(In::count);
  params.phase = e.once(In::phase);
  params.path_mix = e.once(In::path_mix);
  params.corner_threshold = e.once(In::corner_threshold);
  params.corner_mode = e.params<Dotter>().corner_mode;
  graph::Color color;
  if (e.connected(In::color)) {
    const std::int32_t c = std::clamp(saturating_cast<std::int32_t>(std::round(params.count)), 1, 200);
    color = e.color(In::color, static_cast<std::size_t>(c), RgbF{});
    params.color = color.arg();
  }
  return e.write([&](FrameGraph& out) { apply_dotter_into(**f, params, out); });
}

// ---- Duplicator ----

constexpr std::array kDuplicatorIn{
    frame_in("frame", "Frame"),
    num("amount", "Amount", 1.0f, 1.0f, 20.0f, 0.1f, "Number of copies, including the original."),
    with(num("rotation", "Rotation", 0.5f, -1.0f, 1.0f, 0.005f,
             "Total rotation spread across all copies (scaled to ±720°): copy k turns k × Rotation × 720° ÷ "
             "Amount, so 0.5 spaces the copies evenly around a full turn."),
         Hints{.unit_factor = 720.0f}),
    num("scale", "Scale", 1.0f, 0.0f, 2.0f, 0.001f,
        "Each copy is scaled by this amount relative to the previous one."),
    num("shift_x", "Shift X", 0.0f, -1.0f, 1.0f, 0.001f, "Horizontal offset added per copy."),
    num("shift_y", "Shift Y", 0.0f, -1.0f, 1.0f, 0.001f, "Vertical offset added per copy."),
};
constexpr auto kDuplicatorRows = config_then_inputs(ConfigField::DuplicatorMirrorMode, kDuplicatorIn);
constexpr std::array<std::string_view, 5> kDuplicatorWords = {"copy", "repeat", "array", "rotate", "clone"};

struct DuplicatorIn {
  static constexpr std::size_t frame = input_index(kDuplicatorIn, "frame");
  static constexpr std::size_t amount = input_index(kDuplicatorIn, "amount");
  static constexpr std::size_t rotation = input_index(kDuplicatorIn, "rotation");
  static constexpr std::size_t scale = input_index(kDuplicatorIn, "scale");
  static constexpr std::size_t shift_x = input_index(kDuplicatorIn, "shift_x");
  static constexpr std::size_t shift_y = input_index(kDuplicatorIn, "shift_y");
};

std::expected<Frame, EvalError> eval_duplicator(NodeEval& e) {
  using In = DuplicatorIn;
  auto f = e.frame(In::frame);
  if (!f) return f;
  const float amount = e.once(In::amount), rotation = e.once_natural(In::rotation), scale = e.once(In::scale),
              sx = e.once(In::shift_x), sy = e.once(In::shift_y);
  const clip::MirrorMode mirror = e.params<Duplicator>().mirror_mode;
  bool* warned = &e.states().frame_budget_warned;
  return e.write([&](FrameGraph& out) {
    apply_duplicator_into(**f, mirror, amount, rotation, scale, sx, sy, kFramePointBudget, out, warned);
  });
}

// ---- Colorize ----

constexpr std::array kColorizeIn{
    frame_in("frame", "Frame"),
    colour("color", "Color", 1.0f, 1.0f, 1.0f,
           "The target color, evaluated per point. Unconnected, the node uses its own swatch color."),
    toggle(
        "preserve_brightness", "Preserve Brightness", true,
        "Preserve source brightness — when on, each pixel keeps its original brightness and only its hue is "
        "replaced (tint). When off, every pixel is painted at the colorize color's full brightness."),
    toggle("preserve_saturation", "Preserve Saturation", true,
           "Preserve source saturation — when on, whites, grays, and blacks pass through unchanged; only "
           "already-saturated pixels get tinted. When off, the colorize is applied to every pixel."),
    num("fade_ends", "Fade Ends", 0.0f, 0.0f, 1.0f, 0.01f,
        "Fades brightness at path endpoints. Useful for open paths."),
    num("mix", "Mix", 1.0f, 0.0f, 1.0f, 0.01f,
        "Blends between the source color (0) and the colorized result (1)."),
};
constexpr auto kColorizeRows = input_rows(kColorizeIn);
constexpr std::array<std::string_view, 4> kColorizeWords = {"tint", "gradient", "rainbow", "hue"};

struct ColorizeIn {
  static constexpr std::size_t frame = input_index(kColorizeIn, "frame");
  static constexpr std::size_t color = input_index(kColorizeIn, "color");
  static constexpr std::size_t preserve_brightness = input_index(kColorizeIn, "preserve_brightness");
  static constexpr std::size_t preserve_saturation = input_index(kColorizeIn, "preserve_saturation");
  static constexpr std::size_t fade_ends = input_index(kColorizeIn, "fade_ends");
  static constexpr std::size_t mix = input_index(kColorizeIn, "mix");
};

// The colour is read once per point of the input frame; unconnected, the
// node's own swatch colour.
std::expected<Frame, EvalError> eval_colorize(NodeEval& e) {
  using In = ColorizeIn;
  auto f = e.frame(In::frame);
  if (!f) return f;
  std::size_t n = count_frame_points(**f);
  if (n == 0) n = 1;
  const ColorTriple& d = e.params<Colorize>().default_color;
  const graph::Color color = e.color(In::color, n, RgbF{d[0], d[1], d[2]});
  const bool keep_brightness = e.once(In::preserve_brightness) >= 0.5f,
             keep_saturation = e.once(In::preserve_saturation) >= 0.5f;
  const float fade_ends = e.once(In::fade_ends), amount = e.once(In::mix);
  return e.write([&](FrameGraph& out) {
    out = **f;  // reuses the list's storage
    out = apply_colorize(std::move(out), color.arg(), keep_brightness, keep_saturation, fade_ends, amount);
  });
}

// ---- Brightness ----

constexpr std::array kBrightnessIn{
    frame_in("frame", "Frame"),
    num("brightness", "Brightness", 1.0f, 0.0f, 1.0f, 0.001f,
        "Brightness multiplier. 1.0 is unchanged, 0 is fully dark."),
};
constexpr auto kBrightnessRows = input_rows(kBrightnessIn);

struct BrightnessIn {
  static constexpr std::size_t frame = input_index(kBrightnessIn, "frame");
  static constexpr std::size_t brightness = input_index(kBrightnessIn, "brightness");
};

std::expected<Frame, EvalError> eval_brightness(NodeEval& e) {
  auto f = e.frame(BrightnessIn::frame);
  if (!f) return f;
  return e.dimmed(*f, e.once(BrightnessIn::brightness));
}

}  // namespace

constinit const KindInfo TrimPath::kInfo{
    .name = kName,
    .title = "Trim Path",
    .description = "Reveal paths by length, like Draw's Progress.",
    .search_words = kTrimPathWords,
    .schema = tables(kTrimPathIn, kOutFrame, kTrimPathRows),
    .make = &starting_default<TrimPath>,
    .evaluation = {.frame = &eval_trim_path},
};

constinit const KindInfo CameraProjection::kInfo{
    .name = kName,
    .title = "Camera Projection",
    .description = "3D camera transform on frame.",
    .search_words = kCameraWords,
    .schema = tables(kCameraIn, kOutFrame, kCameraRows),
    .input_rates = {InputRates::Mode::AllPoint},
    .make = &starting_default<CameraProjection>,
    .evaluation = {.frame = &eval_camera},
};

constinit const KindInfo Dotter::kInfo{
    .name = kName,
    .title = "Dotter",
    .description = "Distribute points along paths.",
    .schema = tables(kDotterIn, kOutFrame, kDotterRows),
    .extra_settings = kDefaultColorExtra,
    .input_rates = {InputRates::Mode::Listed, kColorPointInput},
    .make = [] { return NodeKind(Dotter{.corner_mode = false, .default_color = kWhite}); },
    .evaluation = {.frame = &eval_dotter},
};

constinit const KindInfo Duplicator::kInfo{
    .name = kName,
    .title = "Duplicator",
    .description = "Copies the frame, each copy turned, scaled and shifted further.",
    .search_words = kDuplicatorWords,
    .schema = tables(kDuplicatorIn, kOutFrame, kDuplicatorRows),
    .make = [] { return NodeKind(Duplicator{.mirror_mode = clip::MirrorMode::Off}); },
    .evaluation = {.frame = &eval_duplicator},
};

constinit const KindInfo Colorize::kInfo{
    .name = kName,
    .title = "Colorize",
    .description = "Apply color to frame points.",
    .search_words = kColorizeWords,
    .schema = tables(kColorizeIn, kOutFrame, kColorizeRows),
    .extra_settings = kDefaultColorExtra,
    .input_rates = {InputRates::Mode::Listed, kColorPointInput},
    // A new Colorize paints red, so adding one shows at once.
    .make =
        [] {
          return NodeKind(Colorize{.default_color = {1.0f, 0.0f, 0.0f}});
        },
    .evaluation = {.frame = &eval_colorize},
};

constinit const KindInfo Brightness::kInfo{
    .name = kName,
    .title = "Brightness",
    .description = "Scale frame brightness by a scalar.",
    .schema = tables(kBrightnessIn, kOutFrame, kBrightnessRows),
    .make = &starting_default<Brightness>,
    .evaluation = {.frame = &eval_brightness},
};

}  // namespace quorvexia::engine::graph::kinds
