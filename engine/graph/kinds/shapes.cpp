// Declarations of the flat shapes (circle to line), Spectrum Bars and the
// parametric curve. Each shape fills its shape settings from fixed values
// and its inputs, takes its outline point count from its resolution, and
// hands the per-point values of its wired inputs to the shape generator.
#include "engine/graph/kinds/shapes.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/frame/color.hpp"
#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/kinds/shape_frames.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/graph/ops/shape/spectrum_bars.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

using namespace ports;
using clip::ShapeKind;
using clip::ShapeSettings;
using shape_frames::outline_into;
using shape_frames::ShapeInputs;

// Flat shapes: every input of Circle, Wave and Spiral is read per point;
// the others read the inputs that decide their outline once.
constexpr InputRates kShapeAllPoint{InputRates::Mode::AllPoint};

// A shape kind: a frame of its own, no scalar outputs.
template <class K>
constexpr KindInfo shape_kind(std::string_view title, std::string_view description, NodeSchema schema,
                              InputRates rates, void (*draw)(NodeEval&, FrameGraph&),
                              std::span<const ConfigField> extra = {}) {
  return KindInfo{.name = K::kName,
                  .title = title,
                  .description = description,
                  .schema = schema,
                  .extra_settings = extra,
                  .input_rates = rates,
                  .make = &starting_default<K>,
                  .evaluation = {.frame_into = draw}};
}

const auto kNoCounts = [](ShapeInputs&, ShapeSettings&, ShapeSettings&) {};

// ---- Circle, Square ----

constexpr std::array kCircleIn{
    num("scale_x", "Scale X", 0.5f, 0.0f, 1.0f, 0.001f),
    num("scale_y", "Scale Y", 0.5f, 0.0f, 1.0f, 0.001f),
};
constexpr auto kCircleRows = config_then_inputs(ConfigField::ShapeResolution, kCircleIn);

struct CircleIn {
  static constexpr std::size_t scale_x = input_index(kCircleIn, "scale_x");
  static constexpr std::size_t scale_y = input_index(kCircleIn, "scale_y");
};

void draw_circle(NodeEval& e, FrameGraph& out) {
  outline_into(
      e, ShapeKind::Circle, e.params<Circle>().resolution, kNoCounts,
      [](ShapeInputs& in, ShapeSettings& rec, ShapePerPointModulation& mod, std::size_t n) {
        rec.scale_x = in.per_point(CircleIn::scale_x, n, mod.scale_x);
        rec.scale_y = in.per_point(CircleIn::scale_y, n, mod.scale_y);
      },
      out);
}

constexpr std::array kSquareIn{
    num("scale_x", "Scale X", 0.5f, 0.0f, 1.0f, 0.001f),
    num("scale_y", "Scale Y", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("corner_radius", "Corner Radius", 0.0f, 0.0f, 0.5f, 0.01f), kPercent0),
};
constexpr auto kSquareRows = config_then_inputs(ConfigField::ShapeResolution, kSquareIn);
constexpr std::array<std::string_view, 2> kSquarePointInputs{"scale_x", "scale_y"};

struct SquareIn {
  static constexpr std::size_t scale_x = input_index(kSquareIn, "scale_x");
  static constexpr std::size_t scale_y = input_index(kSquareIn, "scale_y");
  static constexpr std::size_t corner_radius = input_index(kSquareIn, "corner_radius");
};

void draw_square(NodeEval& e, FrameGraph& out) {
  outline_into(
      e, ShapeKind::Square, e.params<Square>().resolution,
      [](ShapeInputs& in, ShapeSettings& rec, ShapeSettings& counts) {
        rec.square_corner_radius = counts.square_corner_radius = in.once(SquareIn::corner_radius);
      },
      [](ShapeInputs& in, ShapeSettings& rec, ShapePerPointModulation& mod, std::size_t n) {
        rec.scale_x = in.per_point(SquareIn::scale_x, n, mod.scale_x);
        rec.scale_y = in.per_point(SquareIn::scale_y, n, mod.scale_y);
      },
      out);
}

// ---- Polygon, Star ----

constexpr std::array kPolygonIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("sides", "Sides", 6.0f, 3.0f, 12.0f, 0.1f), kWhole),
};
constexpr auto kPolygonRows = config_then_inputs(ConfigField::ShapeResolution, kPolygonIn);
constexpr std::array<std::string_view, 1> kSizePointInput{"size"};

struct PolygonIn {
  static constexpr std::size_t size = input_index(kPolygonIn, "size");
  static constexpr std::size_t sides = input_index(kPolygonIn, "sides");
};

void draw_polygon(NodeEval& e, FrameGraph& out) {
  outline_into(
      e, ShapeKind::Polygon, e.params<Polygon>().resolution,
      [](ShapeInputs& in, ShapeSettings& rec, ShapeSettings& counts) {
        rec.polygon_sides = counts.polygon_sides = in.count(PolygonIn::sides);
      },
      [](ShapeInputs& in, ShapeSettings& rec, ShapePerPointModulation& mod, std::size_t n) {
        rec.size = in.per_point(PolygonIn::size, n, mod.size);
      },
      out);
}

constexpr std::array kStarIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("points", "Points", 5.0f, 3.0f, 12.0f, 0.1f), kWhole),
    num("depth", "Depth", 0.5f, 0.0f, 1.0f, 0.001f),
};
constexpr auto kStarRows = config_then_inputs(ConfigField::ShapeResolution, kStarIn);
constexpr std::array<std::string_view, 2> kStarPointInputs{"size", "depth"};

struct StarIn {
  static constexpr std::size_t size = input_index(kStarIn, "size");
  static constexpr std::size_t points = input_index(kStarIn, "points");
  static constexpr std::size_t depth = input_index(kStarIn, "depth");
};

void draw_star(NodeEval& e, FrameGraph& out) {
  outline_into(
      e, ShapeKind::Star, e.params<Star>().resolution,
      [](ShapeInputs& in, ShapeSettings& rec, ShapeSettings& counts) {
        rec.star_points = counts.star_points = in.count(StarIn::points);
      },
      [](ShapeInputs& in, ShapeSettings& rec, ShapePerPointModulation& mod, std::size_t n) {
        rec.size = in.per_point(StarIn::size, n, mod.size);
        rec.star_depth = in.per_point(StarIn::depth, n, mod.star_depth);
      },
      out);
}

// ---- Wave ----

constexpr std::array kWaveIn{
    num("scale_x", "Scale X", 0.5f, 0.0f, 1.0f, 0.001f),
    num("scale_y", "Scale Y", 0.5f, 0.0f, 1.0f, 0.001f),
    num("phase", "Phase", 0.0f, 0.0f, 1.0f, 0.005f),
    num("wave_shape", "Wave Shape", 0.0f, 0.0f, 1.0f, 0.001f),
    num("cycles", "Cycles", 2.0f, 0.0f, 10.0f, 0.01f),
};
constexpr auto kWaveRows = config_then_inputs(ConfigField::ShapeResolution, kWaveIn);

struct WaveIn {
  static constexpr std::size_t scale_x = input_index(kWaveIn, "scale_x");
  static constexpr std::size_t scale_y = input_index(kWaveIn, "scale_y");
  static constexpr std::size_t phase = input_index(kWaveIn, "phase");
  static constexpr std::size_t wave_shape = input_index(kWaveIn, "wave_shape");
  static constexpr std::size_t cycles = input_index(kWaveIn, "cycles");
};

void draw_wave(NodeEval& e, FrameGraph& out) {
  outline_into(
      e, ShapeKind::Wave, e.params<Wave>().resolution, kNoCounts,
      [](ShapeInputs& in, ShapeSettings& rec, ShapePerPointModulation& mod, std::size_t n) {
        rec.scale_x = in.per_point(WaveIn::scale_x, n, mod.scale_x);
        rec.scale_y = in.per_point(WaveIn::scale_y, n, mod.scale_y);
        rec.phase_offset = in.per_point(WaveIn::phase, n, mod.phase_offset);
        rec.wave_shape = in.per_point(WaveIn::wave_shape, n, mod.wave_shape);
        rec.wave_cycles = in.per_point(WaveIn::cycles, n, mod.wave_cycles);
      },
      out);
}

// ---- Rose, Spirograph, Rosette: Rose and Rosette share their inputs;
// Spirograph's N starts at 2 ----

constexpr std::array kRoseIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("rose_n", "N", 5.0f, 1.0f, 12.0f, 0.1f), kWhole),
    with(num("rose_d", "D", 1.0f, 1.0f, 8.0f, 0.1f), kWhole),
};
constexpr auto kRoseRows = config_then_inputs(ConfigField::ShapeResolution, kRoseIn);
constexpr auto kRosetteRows = input_rows(kRoseIn);
constexpr std::array kSpirographIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("rose_n", "N", 5.0f, 2.0f, 12.0f, 0.1f), kWhole),
    with(num("rose_d", "D", 1.0f, 1.0f, 8.0f, 0.1f), kWhole),
};
constexpr auto kSpirographRows = input_rows(kSpirographIn);
constexpr std::array kRoseLikeExtra{ConfigField::ShapeResolution, ConfigField::RoseN, ConfigField::RoseD};

struct RoseIn {
  static constexpr std::size_t size = input_index(kRoseIn, "size");
  static constexpr std::size_t rose_n = input_index(kRoseIn, "rose_n");
  static constexpr std::size_t rose_d = input_index(kRoseIn, "rose_d");
};
static_assert(input_index(kSpirographIn, "size") == RoseIn::size &&
              input_index(kSpirographIn, "rose_n") == RoseIn::rose_n &&
              input_index(kSpirographIn, "rose_d") == RoseIn::rose_d);

template <class K>
void draw_rose_like(NodeEval& e, ShapeKind kind, FrameGraph& out) {
  outline_into(
      e, kind, e.params<K>().resolution,
      [](ShapeInputs& in, ShapeSettings& rec, ShapeSettings& counts) {
        rec.rose_n = counts.rose_n = in.count(RoseIn::rose_n);
        rec.rose_d = counts.rose_d = in.count(RoseIn::rose_d);
      },
      [](ShapeInputs& in, ShapeSettings& rec, ShapePerPointModulation& mod, std::size_t n) {
        rec.size = in.per_point(RoseIn::size, n, mod.size);
      },
      out);
}
void draw_rose(NodeEval& e, FrameGraph& out) { draw_rose_like<Rose>(e, ShapeKind::Rose, out); }
void draw_spirograph(NodeEval& e, FrameGraph& out) {
  draw_rose_like<Spirograph>(e, ShapeKind::Spirograph, out);
}
void draw_rosette(NodeEval& e, FrameGraph& out) { draw_rose_like<Rosette>(e, ShapeKind::Rosette, out); }

// Spirograph and Rosette keep N and D as parameters too: unconnected, the
// inputs start from them.
template <class K>
std::optional<float> rose_like_default(const NodeKind& kind, std::size_t input) {
  const K& k = *kind.get_if<K>();
  if (input == RoseIn::rose_n) return static_cast<float>(k.rose_n);
  if (input == RoseIn::rose_d) return static_cast<float>(k.rose_d);
  return std::nullopt;
}

template <class K>
constexpr KindInfo rose_like(std::string_view title, std::string_view description, NodeSchema schema,
                             void (*draw)(NodeEval&, FrameGraph&)) {
  KindInfo info = shape_kind<K>(title, description, schema, {InputRates::Mode::Listed, kSizePointInput}, draw,
                                kRoseLikeExtra);
  info.own_input_default = &rose_like_default<K>;
  return info;
}

// ---- Spiral, Waveform Tunnel ----

constexpr std::array kSpiralIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    num("turns", "Turns", 3.0f, 0.0f, 64.0f, 0.1f),
    num("exponent", "Exponent", 1.0f, 0.25f, 2.0f, 0.01f),
};
constexpr auto kSpiralRows = config_then_inputs(ConfigField::ShapeResolution, kSpiralIn);
constexpr std::array kWaveformTunnelIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    num("turns", "Turns", 4.0f, 0.0f, 64.0f, 0.1f),
    num("exponent", "Exponent", 1.0f, 0.25f, 2.0f, 0.01f),
};
constexpr auto kWaveformTunnelRows = input_rows(kWaveformTunnelIn);
constexpr std::array kResolutionExtra{ConfigField::ShapeResolution};

struct SpiralIn {
  static constexpr std::size_t size = input_index(kSpiralIn, "size");
  static constexpr std::size_t turns = input_index(kSpiralIn, "turns");
  static constexpr std::size_t exponent = input_index(kSpiralIn, "exponent");
};
static_assert(input_index(kWaveformTunnelIn, "size") == SpiralIn::size &&
              input_index(kWaveformTunnelIn, "turns") == SpiralIn::turns &&
              input_index(kWaveformTunnelIn, "exponent") == SpiralIn::exponent);

template <class K>
void draw_spiral_like(NodeEval& e, ShapeKind kind, FrameGraph& out) {
  outline_into(
      e, kind, e.params<K>().resolution, kNoCounts,
      [](ShapeInputs& in, ShapeSettings& rec, ShapePerPointModulation& mod, std::size_t n) {
        rec.size = in.per_point(SpiralIn::size, n, mod.size);
        rec.spiral_turns = in.per_point(SpiralIn::turns, n, mod.spiral_turns);
        rec.spiral_exponent = in.per_point(SpiralIn::exponent, n, mod.spiral_exponent);
      },
      out);
}
void draw_spiral(NodeEval& e, FrameGraph& out) { draw_spiral_like<Spiral>(e, ShapeKind::Spiral, out); }
void draw_waveform_tunnel(NodeEval& e, FrameGraph& out) {
  draw_spiral_like<WaveformTunnel>(e, ShapeKind::WaveformTunnel, out);
}

// ---- Line ----

constexpr std::array kLineIn{
    num("size", "Length", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("angle", "Angle", 0.0f, 0.0f, 1.0f, 0.001f,
             "Rotation around the pivot, in turns (displayed in degrees)."),
         Hints{.scale = 360.0f, .decimals = 0, .suffix = "°", .unit_factor = 360.0f}),
};
constexpr std::array kLineRows{cfg(ConfigField::ShapeResolution), cfg(ConfigField::LinePivot), in_row("size"),
                               in_row("angle")};

struct LineIn {
  static constexpr std::size_t size = input_index(kLineIn, "size");
  static constexpr std::size_t angle = input_index(kLineIn, "angle");
};

void draw_line(NodeEval& e, FrameGraph& out) {
  const clip::LinePivot pivot = e.params<Line>().pivot;
  outline_into(
      e, ShapeKind::Line, e.params<Line>().resolution,
      // The point count of a line follows its full length.
      [](ShapeInputs&, ShapeSettings&, ShapeSettings& counts) { counts.size = 1.0f; },
      [pivot](ShapeInputs& in, ShapeSettings& rec, ShapePerPointModulation& mod, std::size_t n) {
        rec.size = in.per_point(LineIn::size, n, mod.size);
        rec.angle = in.e.once_natural(LineIn::angle);  // degrees
        rec.line_pivot = pivot;
      },
      out);
}

// ---- Spectrum Bars ----

constexpr std::array kSpectrumBarsIn{
    num("level", "Level", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("bars", "Bars", 12.0f, 3.0f, 64.0f, 1.0f), kWhole),
    num("scale_x", "Scale X", 0.5f, 0.0f, 1.0f, 0.001f),
    num("scale_y", "Scale Y", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("notch", "Notch Depth", 0.03f, 0.0f, 0.5f, 0.01f), kPercent0),
    with(num("notch_width", "Notch Width", 0.3f, 0.0f, 0.9f, 0.01f), kPercent0),
    toggle("mirror", "Mirror", false),
    toggle("circular", "Circular", false),
    num("inner_radius", "Inner Radius", 0.35f, 0.2f, 0.95f, 0.01f),
};
constexpr auto kSpectrumBarsRows = config_then_inputs(ConfigField::ShapeResolution, kSpectrumBarsIn);
constexpr std::array<std::string_view, 1> kLevelPointInput{"level"};

struct SpectrumBarsIn {
  static constexpr std::size_t level = input_index(kSpectrumBarsIn, "level");
  static constexpr std::size_t bars = input_index(kSpectrumBarsIn, "bars");
  static constexpr std::size_t scale_x = input_index(kSpectrumBarsIn, "scale_x");
  static constexpr std::size_t scale_y = input_index(kSpectrumBarsIn, "scale_y");
  static constexpr std::size_t notch = input_index(kSpectrumBarsIn, "notch");
  static constexpr std::size_t notch_width = input_index(kSpectrumBarsIn, "notch_width");
  static constexpr std::size_t mirror = input_index(kSpectrumBarsIn, "mirror");
  static constexpr std::size_t circular = input_index(kSpectrumBarsIn, "circular");
  static constexpr std::size_t inner_radius = input_index(kSpectrumBarsIn, "inner_radius");
};

// The level input is read once per bar.
void draw_spectrum_bars(NodeEval& e, FrameGraph& out) {
  using In = SpectrumBarsIn;
  const float bars_in = e.once(In::bars);
  const std::size_t bars =
      std::isfinite(bars_in) ? static_cast<std::size_t>(std::clamp(std::round(bars_in), 3.0f, 64.0f)) : 3;
  const Scalar level = e.scalar(In::level, bars);
  std::array<float, 64> levels{};
  for (std::size_t i = 0; i < bars; ++i) levels[i] = level.at(i);
  SpectrumBarsParams params;
  params.scale_x = e.once(In::scale_x);
  params.scale_y = e.once(In::scale_y);
  params.notch_depth = e.once(In::notch);
  params.notch_width = e.once(In::notch_width);
  params.mirror = e.once(In::mirror) >= 0.5f;
  params.circular = e.once(In::circular) >= 0.5f;
  params.inner_radius = e.once(In::inner_radius);
  const clip::ResolutionSetting resolution = e.params<SpectrumBars>().resolution;
  generate_spectrum_bars_into(std::span<const float>(levels.data(), bars), params, resolution, out);
}

// ---- Parametric Curve ----

constexpr std::array kParametricCurveIn{
    num("x", "X", 0.0f, -1.0f, 1.0f, 0.001f, "Horizontal position per point, -1 (left) to 1 (right)."),
    num("y", "Y", 0.0f, -1.0f, 1.0f, 0.001f,
        "Vertical position per point, -1 (top) to 1 (bottom) in the preview."),
    num("z", "Z", 0.0f, -1.0f, 1.0f, 0.001f, "Depth position per point (used with Camera Projection)."),
    num("scale", "Scale", 1.0f, 0.0f, 2.0f, 0.02f, "Uniform scale applied to the whole frame."),
    num("rotation", "Rotation", 0.0f, -1.0f, 1.0f, 0.001f,
        "Frame rotation in full turns. Positive turns clockwise in the preview, the opposite of the Output's "
        "Rotation."),
    colour("color", "Color", 1.0f, 1.0f, 1.0f, "Per-point color, evaluated at each sample."),
};
constexpr auto kParametricCurveRows = config_then_inputs(ConfigField::ShapeResolution, kParametricCurveIn);
constexpr std::array kCurveDefaultColorExtra{ConfigField::DefaultColor};
constexpr std::array<std::string_view, 1> kParametricCurveOlderNames{"FrameBuilder"};

struct ParametricCurveIn {
  static constexpr std::size_t x = input_index(kParametricCurveIn, "x");
  static constexpr std::size_t y = input_index(kParametricCurveIn, "y");
  static constexpr std::size_t z = input_index(kParametricCurveIn, "z");
  static constexpr std::size_t scale = input_index(kParametricCurveIn, "scale");
  static constexpr std::size_t rotation = input_index(kParametricCurveIn, "rotation");
  static constexpr std::size_t color = input_index(kParametricCurveIn, "color");
};

// One stroke built point by point; unconnected, the colour is the node's own.
void draw_parametric_curve(NodeEval& e, FrameGraph& out) {
  using In = ParametricCurveIn;
  const ParametricCurve& params = e.params<ParametricCurve>();
  const std::size_t n = clip::sample_count(params.resolution);
  const Scalar xs = e.scalar(In::x, n);
  const Scalar ys = e.scalar(In::y, n);
  const Scalar zs = e.scalar(In::z, n);
  const Scalar scales = e.scalar(In::scale, n);
  const Scalar rotations = e.scalar(In::rotation, n);
  const ColorTriple& d = params.default_color;
  const graph::Color colors = e.color(In::color, n, RgbF{d[0], d[1], d[2]});

  constexpr float kTwoPi = 6.2831855f;
  Stroke& stroke = reuse_stroke(out, 0);
  stroke.points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float x = xs.at(i), y = ys.at(i), sc = scales.at(i);
    const float a = rotations.at(i) * kTwoPi;
    const float c = std::cos(a), sn = std::sin(a);
    const RgbF rgb = colors.at(i);
    PathPoint p;
    p.x = sc * (x * c - y * sn);
    p.y = sc * (x * sn + y * c);
    p.z = zs.at(i);
    p.r = quantise_channel(rgb.r);
    p.g = quantise_channel(rgb.g);
    p.b = quantise_channel(rgb.b);
    stroke.points.push_back(p);
  }
  truncate_frame(out, 1);
}

}  // namespace

constinit const KindInfo Circle::kInfo = shape_kind<Circle>(
    "Circle", "Circle shape.", tables(kCircleIn, kOutFrame, kCircleRows), kShapeAllPoint, &draw_circle);
constinit const KindInfo Square::kInfo = shape_kind<Square>(
    "Square", "Square with optional corner rounding.", tables(kSquareIn, kOutFrame, kSquareRows),
    {InputRates::Mode::Listed, kSquarePointInputs}, &draw_square);
constinit const KindInfo Polygon::kInfo = shape_kind<Polygon>(
    "Polygon", "Regular polygon with N sides.", tables(kPolygonIn, kOutFrame, kPolygonRows),
    {InputRates::Mode::Listed, kSizePointInput}, &draw_polygon);
constinit const KindInfo Star::kInfo = shape_kind<Star>(
    "Star", "Star with configurable points and depth.", tables(kStarIn, kOutFrame, kStarRows),
    {InputRates::Mode::Listed, kStarPointInputs}, &draw_star);
constinit const KindInfo Wave::kInfo = shape_kind<Wave>(
    "Wave", "Sine/triangle wave shape.", tables(kWaveIn, kOutFrame, kWaveRows), kShapeAllPoint, &draw_wave);
constinit const KindInfo Rose::kInfo =
    shape_kind<Rose>("Rose", "Rose curve (rhodonea).", tables(kRoseIn, kOutFrame, kRoseRows),
                     {InputRates::Mode::Listed, kSizePointInput}, &draw_rose);
constinit const KindInfo Spiral::kInfo =
    shape_kind<Spiral>("Spiral", "Spiral with adjustable turns and exponent.",
                       tables(kSpiralIn, kOutFrame, kSpiralRows), kShapeAllPoint, &draw_spiral);
constinit const KindInfo Spirograph::kInfo =
    rose_like<Spirograph>("Spirograph", "Hypotrochoid-style procedural loop.",
                          tables(kSpirographIn, kOutFrame, kSpirographRows), &draw_spirograph);
constinit const KindInfo Rosette::kInfo = rose_like<Rosette>(
    "Rosette", "Braided radial rosette.", tables(kRoseIn, kOutFrame, kRosetteRows), &draw_rosette);
constinit const KindInfo WaveformTunnel::kInfo =
    shape_kind<WaveformTunnel>("Waveform Tunnel", "Open spiral with waveform depth.",
                               tables(kWaveformTunnelIn, kOutFrame, kWaveformTunnelRows), kShapeAllPoint,
                               &draw_waveform_tunnel, kResolutionExtra);
constinit const KindInfo Line::kInfo = shape_kind<Line>(
    "Line", "Straight line with a length, angle and pivot.", tables(kLineIn, kOutFrame, kLineRows),
    {InputRates::Mode::Listed, kSizePointInput}, &draw_line);
constinit const KindInfo SpectrumBars::kInfo =
    shape_kind<SpectrumBars>("Spectrum Bars", "Audio bars drawn as one skyline line.",
                             tables(kSpectrumBarsIn, kOutFrame, kSpectrumBarsRows),
                             {InputRates::Mode::Listed, kLevelPointInput}, &draw_spectrum_bars);

constinit const KindInfo ParametricCurve::kInfo{
    .name = kName,
    .title = "Parametric Curve",
    .older_names = kParametricCurveOlderNames,
    .description = "X/Y/color inputs to laser frame.",
    .schema = tables(kParametricCurveIn, kOutFrame, kParametricCurveRows),
    .extra_settings = kCurveDefaultColorExtra,
    .input_rates = kShapeAllPoint,
    .make =
        [] {
          return NodeKind(
              ParametricCurve{.resolution = clip::ResolutionSetting::High, .default_color = kWhite});
        },
    .evaluation = {.frame_into = &draw_parametric_curve},
};

}  // namespace quorvexia::engine::graph::kinds
