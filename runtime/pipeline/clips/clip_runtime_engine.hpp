// The show's running clips backed by the engine's clip handler: the tick,
// its frames, the per-laser evaluation, file playback, live inputs and the
// graph preview's capture, as the show thread's stages ask for them.
#pragma once

#include <memory>

#include "runtime/pipeline/clips/clip_runtime.hpp"

namespace quorvexia::runtime {

// Clip runtimes that prepare their media on the media-prepare workers.
std::shared_ptr<ClipRuntimes> make_engine_clip_runtimes();

}  // namespace quorvexia::runtime
