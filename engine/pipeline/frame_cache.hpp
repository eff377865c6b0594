// Converted frames remembered by what they were made from, so that an
// unchanged clip is converted for a laser once and then shared. Whether a
// source changed is told by epochs the output coordinator bumps; the cache
// never compares frame contents. Bounded by flushing as a whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/laser/laser_frame.hpp"

namespace quorvexia::engine::pipeline {

struct FrameCacheKey {
  std::string dac;
  std::uint64_t source_epoch = 0;
  std::uint64_t laser_epoch = 0;
  std::uint64_t source_id = 0;
  std::uint32_t laser = 0;
  std::uint16_t brightness = 0;  // thousandths

  bool operator==(const FrameCacheKey&) const = default;
};

// round(b * 1000) held to 0..65535.
std::uint16_t brightness_key(float brightness);

struct FrameCacheKeyHash {
  std::size_t operator()(const FrameCacheKey& key) const;
};

class FrameCache {
 public:
  explicit FrameCache(std::size_t max_entries = 64) : max_entries_(max_entries) {}

  // Counts a hit or a miss.
  std::optional<laser::SharedLaserFrame> get(const FrameCacheKey& key);
  // Drops older versions of the same source output first; flushes
  // everything when full.
  void insert(const FrameCacheKey& key, laser::SharedLaserFrame frame);
  void invalidate_laser(std::uint32_t laser);
  void clear() { entries_.clear(); }

  std::size_t size() const { return entries_.size(); }
  std::size_t max_entries() const { return max_entries_; }
  std::uint64_t hits() const { return hits_; }
  std::uint64_t misses() const { return misses_; }

 private:
  using Entries = std::unordered_map<FrameCacheKey, laser::SharedLaserFrame, FrameCacheKeyHash>;
  Entries entries_;
  std::size_t max_entries_;
  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
};

}  // namespace quorvexia::engine::pipeline
