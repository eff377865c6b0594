// The outline figures of the shape generator: one stroke each, z = 0.
// Each overwrites the stroke it is given (points and both flags), keeping
// its point storage.
#pragma once

#include <cstdint>

#include "engine/clip/shape_settings.hpp"
#include "engine/frame/frame.hpp"
#include "engine/graph/ops/shape/shape.hpp"

namespace quorvexia::engine::graph::shape_generators {

void circle(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out);
void square(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out);
void polygon(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m,
             Stroke& out);
void star(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out);
void wave(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out);
void rose(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out);
void spiral(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out);
void spirograph(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m,
                Stroke& out);
void rosette(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m,
             Stroke& out);
void waveform_tunnel(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m,
                     Stroke& out);
void line(const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out);

}  // namespace quorvexia::engine::graph::shape_generators
