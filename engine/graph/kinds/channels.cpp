// Declarations of the kinds that build or split several channels: Color
// (three channels into a colour), To Channels (RGB), From Polar and To Polar.
#include "engine/graph/kinds/channels.hpp"

#include <array>

#include "engine/frame/color.hpp"
#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/eval/point_map.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/ops/channels.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

using namespace ports;
using namespace point_map;

constexpr InputRates kChannelsAllPoint{InputRates::Mode::AllPoint};

// ---- Color: one input table per colour space; keys are the same in all three ----

constexpr std::array kColorHslIn{
    with(num("channel_0", "Hue", 1.0f, 0.0f, 1.0f, 0.005f), kTurns),
    num("channel_1", "Sat", 1.0f, 0.0f, 1.0f, 0.001f),
    num("channel_2", "Light", 0.5f, 0.0f, 1.0f, 0.001f),
};
constexpr std::array kColorHsvIn{
    with(num("channel_0", "Hue", 1.0f, 0.0f, 1.0f, 0.005f), kTurns),
    num("channel_1", "Sat", 1.0f, 0.0f, 1.0f, 0.001f),
    num("channel_2", "Value", 1.0f, 0.0f, 1.0f, 0.001f),
};
constexpr std::array kColorRgbIn{
    num("channel_0", "R", 1.0f, 0.0f, 1.0f, 0.005f),
    num("channel_1", "G", 1.0f, 0.0f, 1.0f, 0.001f),
    num("channel_2", "B", 1.0f, 0.0f, 1.0f, 0.001f),
};
constexpr auto kColorRows = input_rows(kColorHslIn);
constexpr std::array kColorOut{out_colour("color", "Color")};
constexpr std::array kColorExtra{ConfigField::ColorSpace};

struct ColorIn {
  static constexpr std::size_t channel_0 = input_index(kColorHslIn, "channel_0");
  static constexpr std::size_t channel_1 = input_index(kColorHslIn, "channel_1");
  static constexpr std::size_t channel_2 = input_index(kColorHslIn, "channel_2");
};
static_assert(input_index(kColorHsvIn, "channel_0") == ColorIn::channel_0 &&
              input_index(kColorRgbIn, "channel_2") == ColorIn::channel_2);

std::span<const InputSpec> color_inputs(ColorSpace space, BlendMode) {
  if (space == ColorSpace::Hsv) return kColorHsvIn;
  if (space == ColorSpace::Rgb) return kColorRgbIn;
  return kColorHslIn;
}

RgbF unit_rgb(Rgb8 c) {
  return RgbF{static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
              static_cast<float>(c.b) / 255.0f};
}

// `hue` is in the colour library's degrees; HSV and HSL colours land on the
// 8-bit grid.
RgbF convert(ColorSpace space, float hue, float c1, float c2) {
  switch (space) {
    case ColorSpace::Rgb:
      return RgbF{hue, c1, c2};
    case ColorSpace::Hsv:
      return unit_rgb(hsv_to_rgb(hue, c1, c2));
    case ColorSpace::Hsl:
    default:
      return unit_rgb(hsl_to_rgb(hue, c1, c2));
  }
}

// One colour when every channel is uniform, else one per point in the
// node's own list.
graph::Color eval_color_node(NodeEval& e, std::size_t n) {
  using In = ColorIn;
  const ColorSpace space = e.params<kinds::Color>().space;
  const Scalar c0 = e.scalar(In::channel_0, n);
  const Scalar c1 = e.scalar(In::channel_1, n);
  const Scalar c2 = e.scalar(In::channel_2, n);
  // Hue is stored in turns (the unit factor takes it to degrees); red is
  // taken as it is.
  const float k0 = e.unit_factor(In::channel_0);
  if (!c0.is_varying() && !c1.is_varying() && !c2.is_varying()) {
    return graph::Color::uniform(convert(space, c0.first() * k0, c1.first(), c2.first()), n);
  }
  auto list = e.color_list(n);
  if (space == ColorSpace::Hsv) {
    hsv_to_unit_rgb(point_values(c0), k0, point_values(c1), point_values(c2), std::span(*list).first(n));
  } else {
    for (std::size_t i = 0; i < n; ++i) (*list)[i] = convert(space, c0.at(i) * k0, c1.at(i), c2.at(i));
  }
  return graph::Color{graph::Color::Varying{std::move(list)}};
}

// ---- the three-output kinds: all three outputs are computed and cached
// together; port 0 and 1 are the first two, any other port the third ----

template <class Compute>
Scalar three_outputs(NodeEval& e, std::size_t port, std::size_t n, Compute compute) {
  const std::size_t wanted = port < 2 ? port : 2;
  // Another name for the third output reads the one already computed.
  if (port != wanted)
    if (const Scalar* hit = e.cached(wanted, n)) return *hit;
  std::array<Scalar, 3> channels = compute(e, n);
  // The evaluator caches the returned value under the requested port.
  for (std::size_t p = 0; p < channels.size(); ++p)
    if (p != port) e.store(p, n, channels[p]);
  return std::move(channels[wanted]);
}

// Uniform when every input is uniform, else one value per point in three
// pooled buffers.
template <class Op>
std::array<Scalar, 3> polar_channels(NodeEval& e, std::size_t n, Op op) {
  const Scalar a = e.scalar(0, n), b = e.scalar(1, n), c = e.scalar(2, n);
  if (!a.is_varying() && !b.is_varying() && !c.is_varying()) {
    const std::array<float, 3> v = op(a.first(), b.first(), c.first());
    return {Scalar::uniform(v[0], n), Scalar::uniform(v[1], n), Scalar::uniform(v[2], n)};
  }
  std::vector<float> sa, sb, sc;
  const Lane la = lane(a, n, sa), lb = lane(b, n, sb), lc = lane(c, n, sc);
  std::array<std::vector<float>, 3> out{e.buffer(n), e.buffer(n), e.buffer(n)};
  for (std::size_t i = 0; i < n; ++i) {
    const std::array<float, 3> v = op(la[i], lb[i], lc[i]);
    for (std::size_t k = 0; k < 3; ++k) out[k][i] = v[k];
  }
  return {Scalar::varying(std::move(out[0])), Scalar::varying(std::move(out[1])),
          Scalar::varying(std::move(out[2]))};
}

constexpr std::array kToChannelsIn{colour_no_default("color", "Color")};
constexpr auto kToChannelsRows = input_rows(kToChannelsIn);
constexpr std::array kToChannelsOut{out("r", "R"), out("g", "G"), out("b", "B")};
constexpr std::size_t kToChannelsColor = input_index(kToChannelsIn, "color");

std::array<Scalar, 3> rgb_channels(NodeEval& e, std::size_t n) {
  const graph::Color c = e.color(kToChannelsColor, n, RgbF{});
  if (!c.is_varying()) {
    const RgbF rgb = c.at(0);
    return {Scalar::uniform(rgb.r, n), Scalar::uniform(rgb.g, n), Scalar::uniform(rgb.b, n)};
  }
  std::vector<float> r = e.buffer(n), gr = e.buffer(n), b = e.buffer(n);
  const auto& colours = std::get<graph::Color::Varying>(c.value).values;
  split_rgb(colours ? std::span<const RgbF>(*colours) : std::span<const RgbF>(), r, gr, b);
  return {Scalar::varying(std::move(r)), Scalar::varying(std::move(gr)), Scalar::varying(std::move(b))};
}

Scalar eval_to_channels(NodeEval& e, std::size_t port, std::size_t n) {
  return three_outputs(e, port, n, rgb_channels);
}

constexpr std::array kFromPolarIn{
    num("r", "R", 1.0f, -1.0f, 1.0f, 0.001f, "Radius (distance from center)."),
    num("phase", "Phase (θ)", 0.0f, 0.0f, 1.0f, 0.001f, "Azimuthal angle as a 0–1 turn (horizontal sweep)."),
    num("elevation", "Elevation (φ)", 0.25f, 0.0f, 1.0f, 0.001f,
        "Polar angle as a 0–1 turn (vertical tilt). 0 = north pole (+Z), 0.25 = equator (XY plane), 0.5 = "
        "south "
        "pole (−Z)."),
};
constexpr auto kFromPolarRows = input_rows(kFromPolarIn);
constexpr std::array kFromPolarOut{out("x", "X"), out("y", "Y"), out("z", "Z")};
constexpr std::array<std::string_view, 1> kFromPolarOlderNames{"Polar"};
// The operation takes its three inputs in table order.
static_assert(input_index(kFromPolarIn, "r") == 0 && input_index(kFromPolarIn, "phase") == 1 &&
              input_index(kFromPolarIn, "elevation") == 2);

Scalar eval_from_polar(NodeEval& e, std::size_t port, std::size_t n) {
  return three_outputs(e, port, n, [](NodeEval& node, std::size_t count) {
    return polar_channels(node, count, [](float a, float b, float c) { return from_polar(a, b, c); });
  });
}

constexpr std::array kToPolarIn{
    num("x", "X", 0.0f, -1.0f, 1.0f, 0.001f),
    num("y", "Y", 0.0f, -1.0f, 1.0f, 0.001f),
    num("z", "Z", 0.0f, -1.0f, 1.0f, 0.001f),
};
constexpr auto kToPolarRows = input_rows(kToPolarIn);
constexpr std::array kToPolarOut{out("r", "R"), out("phase", "Phase (θ)"), out("elevation", "Elevation (φ)")};
static_assert(input_index(kToPolarIn, "x") == 0 && input_index(kToPolarIn, "y") == 1 &&
              input_index(kToPolarIn, "z") == 2);

Scalar eval_to_polar(NodeEval& e, std::size_t port, std::size_t n) {
  return three_outputs(e, port, n, [](NodeEval& node, std::size_t count) {
    return polar_channels(node, count, [](float a, float b, float c) { return to_polar(a, b, c); });
  });
}

}  // namespace

constinit const KindInfo Color::kInfo{
    .name = kName,
    .title = "Color",
    .description = "Construct color from components.",
    .schema = tables(kColorHslIn, kColorOut, kColorRows),
    .extra_settings = kColorExtra,
    .inputs_for = &color_inputs,
    .input_rates = kChannelsAllPoint,
    .output_rate = OutputRate::Inputs,
    .make = [] { return NodeKind(Color{.space = ColorSpace::Hsl}); },
    .evaluation = {.color = &eval_color_node},
};

constinit const KindInfo ToChannelsRgb::kInfo{
    .name = kName,
    .title = "To Channels (RGB)",
    .description = "Split color into R, G, B scalars.",
    .schema = tables(kToChannelsIn, kToChannelsOut, kToChannelsRows),
    .input_rates = kChannelsAllPoint,
    .output_rate = OutputRate::Inputs,
    .make = &starting_default<ToChannelsRgb>,
    .evaluation = {.scalar = &eval_to_channels},
};

constinit const KindInfo FromPolar::kInfo{
    .name = kName,
    .title = "From Polar",
    .older_names = kFromPolarOlderNames,
    .description = "Polar to Cartesian (R, Phase, Elevation → X, Y, Z).",
    .schema = tables(kFromPolarIn, kFromPolarOut, kFromPolarRows),
    .input_rates = kChannelsAllPoint,
    .output_rate = OutputRate::Inputs,
    .make = &starting_default<FromPolar>,
    .evaluation = {.scalar = &eval_from_polar},
};

constinit const KindInfo ToPolar::kInfo{
    .name = kName,
    .title = "To Polar",
    .description = "Cartesian to Polar (X, Y, Z → R, Phase, Elevation).",
    .schema = tables(kToPolarIn, kToPolarOut, kToPolarRows),
    .input_rates = kChannelsAllPoint,
    .output_rate = OutputRate::Inputs,
    .make = &starting_default<ToPolar>,
    .evaluation = {.scalar = &eval_to_polar},
};

}  // namespace quorvexia::engine::graph::kinds
