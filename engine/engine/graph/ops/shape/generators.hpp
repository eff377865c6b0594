// The outline figures of the shape generator: one stroke each, z = 0.
#pragma once

#include <cstdint>

#include "engine/clip/shape_settings.hpp"
#include "engine/engine/graph/ops/shape/shape.hpp"
#include "engine/types/frame.hpp"

namespace quorvexia::engine::graph::shape_generators {

Stroke circle(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);
Stroke square(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);
Stroke polygon(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);
Stroke star(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);
Stroke wave(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);
Stroke rose(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);
Stroke spiral(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);
Stroke spirograph(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);
Stroke rosette(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);
Stroke waveform_tunnel(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);
Stroke line(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m);

}  // namespace quorvexia::engine::graph::shape_generators
