// A group of a frame being converted for one laser, as the conversion hands
// it from preparing to emitting.
#pragma once

#include <span>
#include <variant>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine::pipeline {

// One group of the conversion: consecutive strokes and points, mapped, cut
// and ordered; or an authored run of the input, converted point for point.
// Both refer to lists the caller keeps while the group is emitted.
struct PreparedSegment {
  struct Paths {
    std::span<const Stroke> strokes;
  };
  struct Authored {
    const FrameSegment::Authored* run = nullptr;
  };
  std::variant<Paths, Authored> value;
};

}  // namespace quorvexia::engine::pipeline
