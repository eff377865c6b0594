// Leases in the retained-media budget: compare-and-exchange loops with
// checked additions, so the count never wraps and never passes the limit.
#include "engine/input/handler/media_budget.hpp"

namespace quorvexia::engine::input {

std::optional<MediaLease> MediaLease::reserve(std::shared_ptr<MediaBudget> budget, std::uint64_t static_bytes,
                                              std::uint64_t sampled_bytes, std::uint64_t limit) {
  std::uint64_t wanted = 0;
  if (!checked_add(static_bytes, sampled_bytes, wanted)) {
    return std::nullopt;
  }
  std::uint64_t c = budget->count.load(std::memory_order_acquire);
  for (;;) {
    std::uint64_t after = 0;
    if (!checked_add(c, wanted, after) || after > limit) {
      return std::nullopt;
    }
    if (budget->count.compare_exchange_weak(c, after, std::memory_order_acq_rel)) {
      return MediaLease(std::move(budget), static_bytes, wanted, limit);
    }
  }
}

MediaLease::MediaLease(MediaLease&& other) noexcept
    : budget_(std::move(other.budget_)),
      static_bytes_(other.static_bytes_),
      leased_bytes_(other.leased_bytes_),
      limit_(other.limit_) {
  other.leased_bytes_ = 0;
}

MediaLease& MediaLease::operator=(MediaLease&& other) noexcept {
  if (this != &other) {
    release();
    budget_ = std::move(other.budget_);
    static_bytes_ = other.static_bytes_;
    leased_bytes_ = other.leased_bytes_;
    limit_ = other.limit_;
    other.leased_bytes_ = 0;
  }
  return *this;
}

MediaLease::~MediaLease() { release(); }

void MediaLease::release() {
  if (budget_ && leased_bytes_ > 0) {
    budget_->count.fetch_sub(leased_bytes_, std::memory_order_acq_rel);
  }
  leased_bytes_ = 0;
}

bool MediaLease::resize(std::uint64_t sampled_bytes) {
  std::uint64_t needed = 0;
  if (!budget_ || !checked_add(static_bytes_, sampled_bytes, needed)) {
    return false;
  }
  std::uint64_t c = budget_->count.load(std::memory_order_acquire);
  for (;;) {
    std::uint64_t after = 0;
    if (c < leased_bytes_ || !checked_add(c - leased_bytes_, needed, after) || after > limit_) {
      return false;
    }
    if (budget_->count.compare_exchange_weak(c, after, std::memory_order_acq_rel)) {
      leased_bytes_ = needed;
      return true;
    }
  }
}

}  // namespace quorvexia::engine::input
