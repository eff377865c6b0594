// The checks a tracked command passes before it is applied, and the small
// look-ups they share. Each failure is a control error with its exact
// message; the checks change nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::runtime {

class Pipeline;
struct PipelineCommand;
struct OutputGroupCommand;

// A layer's id and content kind.
struct LayerShape {
  std::uint64_t layer_id = 0;
  engine::clip::LayerType kind{};
  friend bool operator==(const LayerShape&, const LayerShape&) = default;
};
std::vector<LayerShape> layer_shapes(const engine::clip::Clip& clip);

// The first clip with this id, else ClipNotFound "clip {id} no longer exists".
std::expected<const engine::clip::Clip*, ControlError> require_tracked_clip(
    std::span<const engine::clip::Clip> clips, std::uint64_t clip_id);
// A free cell (CellOccupied, cell counted from one) for an unused clip id.
std::expected<void, ControlError> require_new_clip_slot(std::span<const engine::clip::Clip> clips,
                                                        std::uint64_t new_clip_id, std::uint64_t row,
                                                        std::uint64_t column);
std::expected<void, ControlError> validate_tracked_group(const Pipeline& p,
                                                         const OutputGroupCommand& command);

// Every check of the inner command of a tracked command, in order.
std::expected<void, ControlError> validate_tracked(const Pipeline& p, const PipelineCommand& command);

}  // namespace quorvexia::runtime
