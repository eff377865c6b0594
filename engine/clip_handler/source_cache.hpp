// A layer's source cache: the source frame of its last evaluation, which
// later evaluations of the same tick (per-laser passes) and of later ticks
// (while a video frame is being vectorised) reuse, and why it was emptied.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/graph/eval/eval_sources.hpp"

namespace quorvexia::engine::clip_handler {

enum class SourceInvalidation : std::uint8_t {
  FilePathChanged,
  InputModeChanged,
  LayerTypeChanged,
  VectorizationParamsChanged,
  TargetPointsChanged,
  NoSourceFrame,
};

// The variant's name ("NoSourceFrame").
std::string_view name(SourceInvalidation reason);

struct SourceCache {
  graph::Frame frame;  // null while empty

  // Empties the cache; a filled one logs "source cache invalidated: <reason>"
  // at trace level, an empty one nothing.
  void invalidate(SourceInvalidation reason);
};

}  // namespace quorvexia::engine::clip_handler
