#pragma once

// Reply pieces that several requests and the reply renderer share.
//
// Thread ownership: the host thread; read only.

#include <cstdint>
#include <span>

#include "engine/clip/model/clip.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::runtime::helpers {

// {"layers": [each layer of the clip, in order]}; {"layers": []} when no
// clip has the id.
engine::json::Value layers_response(std::uint64_t clip_id, std::span<const engine::clip::Clip> clips);
// The clip's modulators and routings.
engine::json::Value modulation_response(const engine::clip::Clip& clip);
// clip_not_found "clip no longer selected".
ControlError clip_gone_error();

}  // namespace quorvexia::runtime::helpers
