// File health of the running clips: each file layer carries the error its
// handler reports now (cleared once the file is fine), and how long one loop
// of each visible file layer lasts, for sizing loop recordings.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"

namespace quorvexia::runtime {

// Copies each running clip's current file errors into its layers; true when
// a layer changed (its layer list is copied first when a snapshot shares it).
bool sync_file_errors(std::vector<engine::clip::Clip>& clips, const ClipHandlers& handlers);

// Seconds per loop by layer id for the clip's visible file layers of known
// length at a rate above 0; empty when the clip is not running.
std::unordered_map<std::uint64_t, double> clip_layer_file_frame_durations(const ClipHandlers& handlers,
                                                                          const engine::clip::Clip& clip,
                                                                          std::uint32_t fallback_fps);

}  // namespace quorvexia::runtime
