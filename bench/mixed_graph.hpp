// The 30-node mixed graph of the evaluator benchmark (signal sources,
// arithmetic, colour, per-point camera, duplicator, trim, output) and the
// ring it reads, shared with the test that pins its results bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/frame/frame.hpp"
#include "engine/graph/eval/eval_sources.hpp"
#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::bench {

using namespace quorvexia::engine;
using namespace quorvexia::engine::graph;

struct Builder {
  NodeList nodes;
  std::uint64_t add(NodeKind kind) {
    const std::uint64_t id = nodes.size();
    nodes.push_back(NodeSpec::defaults_for(std::move(kind), id, {0.0f, 0.0f}));
    return id;
  }
  void wire(std::uint64_t to, const char* key, std::uint64_t from, const char* port) {
    nodes[to].inputs[key].connection = Connection{from, port};
  }
  void set(std::uint64_t id, const char* key, float v) { nodes[id].inputs[key].default_value = v; }
};

inline FrameGraph ring(std::size_t points) {
  Stroke s;
  for (std::size_t i = 0; i < points; ++i) {
    const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(points - 1);
    s.points.push_back(PathPoint{0.5f * std::cos(a), 0.5f * std::sin(a), 0.0f, 255, 255, 255});
  }
  return FrameGraph{FrameSegment{std::move(s)}};
}

// Which part of the mixed graph depends on the laser.
enum class LaserPart {
  // The laser index and per-laser noise and random values reach the colour
  // chain and the camera: every frame node and most scalars run per laser;
  // the oscillators, phasor, beat and their arithmetic are shared.
  Most,
  // The colour chain is the same on every laser (noise synchronised, the
  // random value and the laser index unwired there); the laser index pans
  // the camera, so the projection, copies, chase, dimming, trim and output
  // run per laser on what the shared colour chain coloured.
  Half,
};

// 30 nodes; the FxInput node (position 0) receives a 500-point ring.
inline NodeGraph mixed_graph(LaserPart part = LaserPart::Most) {
  Builder b;
  const auto input = b.add(kinds::FxInput{});   // 0
  const auto bpm = b.add(kinds::Bpm{});         // 1
  const auto phasor = b.add(kinds::Phasor{});   // 2
  const auto osc = b.add(kinds::Oscillator{});  // 3
  const auto osc2 = b.add(kinds::Oscillator{clip::WaveformType::Triangle});
  const auto noise = b.add(kinds::Noise{part == LaserPart::Half});
  const auto random = b.add(kinds::Random{});
  const auto laser = b.add(kinds::LaserIndex{});
  const auto add = b.add(kinds::Add{});
  const auto mul = b.add(kinds::Multiply{});
  const auto sin = b.add(kinds::Sin{});
  const auto cos = b.add(kinds::Cos{});
  const auto mix = b.add(kinds::Mix{});
  const auto clamp = b.add(kinds::Clamp{});
  const auto map = b.add(kinds::MapRange{});
  const auto remap = b.add(kinds::Remap{});
  const auto madd = b.add(kinds::MultiplyAdd{});
  const auto abs = b.add(kinds::Abs{});
  const auto mn = b.add(kinds::Min{});
  const auto sw = b.add(kinds::ScalarSwitch{});
  const auto color = b.add(kinds::Color{ColorSpace::Hsv});
  const auto colorize = b.add(kinds::Colorize{});
  const auto camera = b.add(kinds::CameraProjection{});
  const auto dup = b.add(kinds::Duplicator{});
  const auto chase = b.add(kinds::LaserChase{});
  const auto bright = b.add(kinds::Brightness{});
  const auto trim = b.add(kinds::TrimPath{});
  const auto div = b.add(kinds::Divide{});
  const auto mod = b.add(kinds::Mod{});
  const auto out = b.add(kinds::Output{});

  b.set(phasor, "speed_hz", 0.5f);
  b.wire(add, "a", bpm, "beat_phase");
  b.wire(add, "b", phasor, "out");
  b.wire(mul, "a", add, "out");
  if (part == LaserPart::Half)
    b.wire(mul, "b", phasor, "out");
  else
    b.wire(mul, "b", laser, "normalized");
  b.wire(sin, "value", mul, "out");
  b.wire(cos, "value", phasor, "out");
  b.wire(mix, "a", sin, "out");
  b.wire(mix, "b", cos, "out");
  b.wire(mix, "t", osc, "out");
  b.wire(clamp, "value", mix, "out");
  b.wire(map, "value", clamp, "out");
  b.wire(remap, "value", noise, "out");
  b.wire(madd, "value", remap, "out");
  b.wire(madd, "multiply", part == LaserPart::Half ? osc2 : random, "out");
  b.wire(abs, "value", osc2, "quadrature");
  b.wire(mn, "a", abs, "out");
  b.wire(mn, "b", madd, "out");
  b.wire(sw, "selector", osc2, "out");
  b.wire(sw, "a", map, "out");
  b.wire(sw, "b", mn, "out");
  b.wire(div, "a", sw, "out");
  b.wire(mod, "a", div, "out");
  b.wire(color, "channel_0", phasor, "out");
  b.wire(color, "channel_2", mod, "out");
  b.wire(colorize, "frame", input, "frame");
  b.wire(colorize, "color", color, "color");
  b.wire(camera, "frame", colorize, "frame");
  b.wire(camera, "pan", part == LaserPart::Half ? laser : sin,
         part == LaserPart::Half ? "normalized" : "out");
  b.wire(camera, "tilt", osc, "phase");
  b.wire(dup, "frame", camera, "frame");
  b.set(dup, "amount", 3.0f);
  b.wire(chase, "frame", dup, "frame");
  b.wire(bright, "frame", chase, "frame");
  b.wire(bright, "brightness", clamp, "out");
  b.wire(trim, "frame", bright, "frame");
  b.set(trim, "end", 0.9f);
  b.wire(out, "frame", trim, "frame");
  return NodeGraph(b.nodes, out);
}

// The sources of one clip: the ring on the input, played on `lasers` lasers.
inline EvalSources mixed_graph_sources(std::uint32_t lasers) {
  EvalSources sources;
  sources.source_frames[0] = std::make_shared<const FrameGraph>(ring(500));
  sources.laser_count = lasers;
  return sources;
}

// The clock at t seconds, the beat at 120 bpm.
inline void at_time(EvalSources& sources, double t) {
  sources.time_seconds = t;
  sources.beat_position = t * 2.0;
}

// Laser `l` of the sources' laser count.
inline void for_laser(EvalSources& sources, std::uint32_t l) {
  const std::uint32_t lasers = sources.laser_count;
  sources.laser_index = l;
  sources.laser_position = lasers > 1 ? static_cast<float>(l) / static_cast<float>(lasers - 1) : 0.0f;
}

}  // namespace quorvexia::bench
