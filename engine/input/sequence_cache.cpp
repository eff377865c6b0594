#include "engine/input/sequence_cache.hpp"

namespace quorvexia::engine::input {

void SequenceFrameCache::keep_last_frame_only() {
  cache_all_ = false;
  slots_ = {};
}

void SequenceFrameCache::invalidate() {
  last_.reset();
  if (cache_all_) slots_.assign(slots_.size(), nullptr);
}

}  // namespace quorvexia::engine::input
