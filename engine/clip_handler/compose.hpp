// Composing a clip's frame from its layer stack: layers' segments appended
// in layer order (translucent layers dimmed), each visible mask cutting what
// the layers before it drew. Shared by the clip's tick and its per-laser
// evaluation.
#pragma once

#include <cstddef>
#include <variant>

#include "engine/clip_handler/mask.hpp"
#include "engine/frame/frame.hpp"

namespace quorvexia::engine::clip_handler {

// |opacity − 1| below the 32-bit float epsilon counts as fully opaque.
bool fully_opaque(float opacity);
// A mask layer takes part above this opacity; an ordinary layer above 0.
inline constexpr float kMaskOpacityThreshold = 1e-4f;

// One channel dimmed by `opacity`: rounded half away from zero, in 0..255.
std::uint8_t dim_channel(std::uint8_t c, float opacity);
// Every colour of the segment dimmed (blanked points of authored runs keep
// theirs); positions and flags untouched.
void dim_segment(FrameSegment& segment, float opacity);

// A layer's segments with its opacity, as one entry of the stack.
struct StackLayer {
  FrameGraph segments;
  float opacity = 1.0f;
};
using StackItem = std::variant<MaskEntry, StackLayer>;

// Builds the composed frame one item at a time into `out`. The segments
// `out` held before, and those in `spare`, lend their point storage to the
// segments copied in, so composing into an earlier frame of the same shape
// allocates nothing; segments left over wait in `spare` for the next time.
class Composition {
 public:
  Composition(MaskScratch& scratch, FrameGraph& spare, FrameGraph& out);

  // Room for this many more segments (one growth instead of one per layer).
  void reserve(std::size_t segments) { frame_.reserve(frame_.size() + segments); }
  void add_mask(const MaskEntry& mask);
  void add_layer(const FrameGraph& segments, float opacity);
  // False when no layer was added; otherwise `out` holds the frame (possibly
  // empty) within the frame point budget (segments past it dropped, warned
  // once per `budget_warned`).
  bool finish(bool* budget_warned);

 private:
  MaskScratch& scratch_;
  FrameGraph& spare_;  // last segment first in line
  FrameGraph& frame_;
  bool layer_added_ = false;
};

}  // namespace quorvexia::engine::clip_handler
