#include "engine/pipeline/frame_cache.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/util/log.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::pipeline {

namespace {

const log::Logger& frame_cache_logger() {
  static const log::Logger& l = log::get("quorvexia_engine::pipeline::frame_cache");
  return l;
}

std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

std::uint16_t brightness_key(float brightness) {
  return saturating_cast<std::uint16_t>(round_half_away(brightness * 1000.0f));
}

std::size_t FrameCacheKeyHash::operator()(const FrameCacheKey& k) const {
  std::size_t h = std::hash<std::string>{}(k.dac);
  h = mix(h, k.source_epoch);
  h = mix(h, k.laser_epoch);
  h = mix(h, k.source_id);
  h = mix(h, k.laser);
  return mix(h, k.brightness);
}

std::optional<laser::SharedLaserFrame> FrameCache::get(const FrameCacheKey& key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) {
    ++misses_;
    frame_cache_logger().trace("Frame cache MISS: laser={}, dac={}, source_epoch={}, laser_epoch={}",
                               key.laser, key.dac, key.source_epoch, key.laser_epoch);
    return std::nullopt;
  }
  ++hits_;
  frame_cache_logger().trace("Frame cache HIT: laser={}, dac={}, source_epoch={}, laser_epoch={}", key.laser,
                             key.dac, key.source_epoch, key.laser_epoch);
  return it->second;
}

void FrameCache::insert(const FrameCacheKey& key, laser::SharedLaserFrame frame) {
  const auto older_version = [&](const auto& entry) {
    const FrameCacheKey& k = entry.first;
    return k.laser == key.laser && k.dac == key.dac && k.source_id == key.source_id &&
           k.laser_epoch == key.laser_epoch && k.brightness == key.brightness &&
           k.source_epoch != key.source_epoch;
  };
  // The entry of an older version makes way for the new one, its node
  // reused: replacing a changing clip's frame allocates nothing.
  Entries::node_type reused;
  if (const auto older = std::find_if(entries_.begin(), entries_.end(), older_version); older != entries_.end())
    reused = entries_.extract(older);
  std::erase_if(entries_, older_version);
  if (entries_.size() >= max_entries_) {
    frame_cache_logger().debug("Frame cache full ({} entries), clearing. Stats: {} hits, {} misses",
                               entries_.size(), hits_, misses_);
    entries_.clear();
  }
  if (reused && !entries_.contains(key)) {
    reused.key() = key;
    reused.mapped() = std::move(frame);
    entries_.insert(std::move(reused));
    return;
  }
  entries_.insert_or_assign(key, std::move(frame));
}

void FrameCache::invalidate_laser(std::uint32_t laser) {
  const std::size_t removed =
      std::erase_if(entries_, [&](const auto& entry) { return entry.first.laser == laser; });
  if (removed > 0)
    frame_cache_logger().debug("Frame cache: invalidated {} entries for laser {}", removed, laser);
}

}  // namespace quorvexia::engine::pipeline
