#pragma once

// The sampled frames of a sequence folder: one slot per frame while every
// frame is kept, or only the most recent one (sequences prepared in the
// background keep their retained memory small). Frames are shared and never
// changed, so a frame handed out stays valid when the cache drops it.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine::input {

using SharedPathFrame = std::shared_ptr<const PathFrame>;

class SequenceFrameCache {
 public:
  explicit SequenceFrameCache(std::size_t frames) : slots_(frames) {}

  bool caches_all_frames() const { return cache_all_; }
  std::size_t slot_count() const { return slots_.size(); }
  // The frame sampled last, when only that one is kept.
  const SharedPathFrame& last() const { return last_; }

  // Keeps only the most recent frame from now on; the slots' storage is freed.
  void keep_last_frame_only();
  // Drops every sampled frame.
  void invalidate();

  // The frame at `index` from the cache, or sampled with `sample()` (which
  // returns a PathFrame) and kept.
  template <class Sample>
  SharedPathFrame get(std::size_t index, Sample&& sample) {
    if (!cache_all_ && last_ && last_index_ == index) return last_;
    if (index < slots_.size() && slots_[index]) return slots_[index];
    auto frame = std::make_shared<const PathFrame>(sample());
    if (index < slots_.size()) slots_[index] = frame;
    if (!cache_all_) {
      last_ = frame;
      last_index_ = index;
    }
    return frame;
  }

 private:
  std::vector<SharedPathFrame> slots_;
  SharedPathFrame last_;
  std::size_t last_index_ = 0;
  bool cache_all_ = true;
};

}  // namespace quorvexia::engine::input
