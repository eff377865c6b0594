#include "engine/clip/model/clip_ids.hpp"

#include <algorithm>
#include <atomic>
#include <limits>

#include "engine/clip/model/clip.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::clip {

namespace {

constexpr std::uint64_t kNoIdLeft = std::numeric_limits<std::uint64_t>::max();

std::atomic<std::uint64_t>& next_clip_id() {
  static std::atomic<std::uint64_t> counter{1};
  return counter;
}

const log::Logger& clip_ids_logger() {
  static const auto logger = log::get("quorvexia_engine::clip");
  return logger;
}

}  // namespace

std::expected<std::uint64_t, std::string> draw_clip_id() {
  auto& counter = next_clip_id();
  std::uint64_t id = counter.load();
  do {
    if (id == kNoIdLeft) return std::unexpected(std::string(kIdsExhausted));
  } while (!counter.compare_exchange_weak(id, id + 1));
  return id;
}

void init_clip_id_counter(std::span<const Clip> clips) {
  std::uint64_t max_id = 0;
  for (const Clip& clip : clips) {
    max_id = std::max(max_id, clip.id);
    for (const Layer& layer : clip.layers) max_id = std::max(max_id, layer.id);
  }
  const std::uint64_t target = max_id == kNoIdLeft ? kNoIdLeft : max_id + 1;
  auto& counter = next_clip_id();
  std::uint64_t current = counter.load();
  while (current < target) {
    if (counter.compare_exchange_weak(current, target)) {
      clip_ids_logger().info("Initialized clip ID counter to {} (max existing ID: {})", target, max_id);
      return;
    }
  }
}

std::uint64_t peek_next_clip_id() { return next_clip_id().load(); }

void set_next_clip_id_for_testing(std::uint64_t value) { next_clip_id().store(value); }

}  // namespace quorvexia::engine::clip
