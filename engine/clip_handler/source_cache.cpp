// The source cache's invalidation.
#include "engine/clip_handler/source_cache.hpp"

#include <array>
#include <utility>

#include "engine/util/log.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

constexpr std::array<std::string_view, 6> kInvalidationNames = {
    "FilePathChanged",     "InputModeChanged", "LayerTypeChanged", "VectorizationParamsChanged",
    "TargetPointsChanged", "NoSourceFrame"};

const log::Logger& source_cache_logger() {
  static const log::Logger& logger = log::get("quorvexia_engine::clip_handler::source_cache");
  return logger;
}

}  // namespace

std::string_view name(SourceInvalidation reason) {
  const auto i = static_cast<std::size_t>(reason);
  return i < kInvalidationNames.size() ? kInvalidationNames[i] : std::string_view("Unknown");
}

void SourceCache::invalidate(SourceInvalidation reason) {
  graph::Frame taken = std::exchange(frame, nullptr);
  if (!taken) return;
  taken.reset();
  source_cache_logger().trace("source cache invalidated: {}", name(reason));
}

}  // namespace quorvexia::engine::clip_handler
