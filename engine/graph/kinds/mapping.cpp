// Declarations of the kinds that reshape a value: Map Range (one range onto
// another) and Remap (through a drawn curve).
#include "engine/graph/kinds/mapping.hpp"

#include <array>

#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/eval/point_map.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/ops/map_range.hpp"
#include "engine/graph/ops/remap.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

using namespace ports;
using namespace point_map;

// ---- Map Range ----

constexpr std::array kMapRangeIn{
    num("value", "Value", 0.0f, "The signal to remap from the From range to the To range."),
    num("from_low", "From Low", 0.0f,
        "Input that maps to To Low. Set it above From High to invert the mapping."),
    num("from_high", "From High", 1.0f, "Input that maps to To High."),
    num("to_low", "To Low", 0.0f,
        "Output when Value equals From Low, and whenever From Low and From High are equal."),
    num("to_high", "To High", 1.0f,
        "Output when Value equals From High. Set it below To Low to invert the output."),
};
constexpr std::array kMapRangeRows{in_row("value"),  in_row("from_low"), in_row("from_high"),
                                   in_row("to_low"), in_row("to_high"),  cfg(ConfigField::MapRangeLimit)};

struct MapRangeIn {
  static constexpr std::size_t value = input_index(kMapRangeIn, "value");
  static constexpr std::size_t from_low = input_index(kMapRangeIn, "from_low");
  static constexpr std::size_t from_high = input_index(kMapRangeIn, "from_high");
  static constexpr std::size_t to_low = input_index(kMapRangeIn, "to_low");
  static constexpr std::size_t to_high = input_index(kMapRangeIn, "to_high");
};

// Uniform inputs map in double precision, and stay precise when one of them
// is; per-point inputs map point by point.
Scalar eval_map_range(NodeEval& e, std::size_t, std::size_t n) {
  using In = MapRangeIn;
  const MapRangeLimit limit = e.params<MapRange>().limit;
  const Scalar v = e.scalar(In::value, n), fl = e.scalar(In::from_low, n), fh = e.scalar(In::from_high, n),
               tl = e.scalar(In::to_low, n), th = e.scalar(In::to_high, n);
  const Scalar* all[] = {&v, &fl, &fh, &tl, &th};
  bool varying = false, precise = false;
  for (const Scalar* x : all) {
    varying = varying || x->is_varying();
    precise = precise || is_precise(*x);
  }
  if (!varying) {
    const double r =
        map_range(limit, *v.as_double(), *fl.as_double(), *fh.as_double(), *tl.as_double(), *th.as_double());
    return precise ? Scalar::uniform_precise(r, n) : Scalar::uniform(static_cast<float>(r), n);
  }
  std::vector<float> s0, s1, s2, s3, s4;
  const Lane l0 = lane(v, n, s0), l1 = lane(fl, n, s1), l2 = lane(fh, n, s2), l3 = lane(tl, n, s3),
             l4 = lane(th, n, s4);
  std::vector<float> out = e.buffer(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<float>(map_range(limit, l0[i], l1[i], l2[i], l3[i], l4[i]));
  }
  return Scalar::varying(std::move(out));
}

// ---- Remap ----

constexpr std::array kRemapIn{
    num("value", "Value", 0.0f,
        "The signal to read through the curve: 0–1, or −1–1 when Bipolar is on. Values past either end hold "
        "the "
        "curve's end value."),
};
constexpr std::array kRemapRows{cfg(ConfigField::RemapBipolar), in_row("value")};
constexpr std::array kRemapExtra{ConfigField::RemapCurve, ConfigField::CurveWidth};
constexpr std::array<std::string_view, 6> kRemapWords = {"curve",    "shaper", "transfer",
                                                         "response", "lookup", "envelope"};
constexpr std::size_t kRemapValue = input_index(kRemapIn, "value");

Scalar eval_remap(NodeEval& e, std::size_t, std::size_t n) {
  const Remap& p = e.params<Remap>();
  const Scalar v = e.scalar(kRemapValue, n);
  return map1(e, v, n, [&](float x) { return remap(p.curve.keyframes, p.bipolar, x); });
}

}  // namespace

constinit const KindInfo MapRange::kInfo{
    .name = kName,
    .title = "Map Range",
    .description = "Remap or rescale a value from one range to another.",
    .schema = tables(kMapRangeIn, kOutScalar, kMapRangeRows),
    .input_rates = {InputRates::Mode::AllPoint},
    .output_rate = OutputRate::Inputs,
    .make = [] { return NodeKind(MapRange{.limit = MapRangeLimit::Off}); },
    .evaluation = {.scalar = &eval_map_range},
};

constinit const KindInfo Remap::kInfo{
    .name = kName,
    .title = "Remap",
    .description = "Reshape a value through a drawn curve, for responses a modulator can't make on its own.",
    .search_words = kRemapWords,
    .schema = tables(kRemapIn, kOutScalar, kRemapRows),
    .extra_settings = kRemapExtra,
    .input_rates = {InputRates::Mode::AllPoint},
    .output_rate = OutputRate::Inputs,
    .make =
        [] {
          Remap k;
          k.curve.keyframes = clip::identity_remap_keyframes();
          k.bipolar = false;
          k.width = kDefaultNodeWidth;
          return NodeKind(std::move(k));
        },
    .evaluation = {.scalar = &eval_remap},
};

}  // namespace quorvexia::engine::graph::kinds
