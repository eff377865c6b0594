// One clip of the earlier product as a current clip: one simple layer (three
// oscillators, or an image file), its modulators and the routings that
// reproduce the legacy modulation.
#pragma once

#include <optional>

#include "engine/clip/model/clip.hpp"
#include "engine/project/legacy/schema.hpp"

namespace quorvexia::engine::project::legacy {

// Never fails: what cannot be carried over is left out with a warning. Empty
// only when no clip or layer id is left to draw.
std::optional<clip::Clip> convert_clip(const LegacyClip& legacy);

}  // namespace quorvexia::engine::project::legacy
