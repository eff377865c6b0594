// The process-wide budget of memory that background-prepared media may
// retain, and the lease by which one file source holds its share.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace quorvexia::engine::input {

struct MediaBudget {
  std::atomic<std::uint64_t> count{0};  // bytes retained now
};

// a + b, or nothing when the sum does not fit 64 bits.
constexpr bool checked_add(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
  out = a + b;
  return out >= a;
}

class MediaLease {
 public:
  // Reserves `static_bytes + sampled_bytes` in the budget; nothing when the
  // sum would pass the limit (or wrap).
  static std::optional<MediaLease> reserve(std::shared_ptr<MediaBudget> budget, std::uint64_t static_bytes,
                                           std::uint64_t sampled_bytes, std::uint64_t limit);
  MediaLease(MediaLease&& other) noexcept;
  MediaLease& operator=(MediaLease&& other) noexcept;
  MediaLease(const MediaLease&) = delete;
  MediaLease& operator=(const MediaLease&) = delete;
  // Gives the leased bytes back.
  ~MediaLease();

  // Replaces what this lease adds with static bytes + `sampled_bytes`; false
  // (nothing changed) when that would pass the limit.
  bool resize(std::uint64_t sampled_bytes);
  void set_static_bytes(std::uint64_t bytes) { static_bytes_ = bytes; }

  std::uint64_t static_bytes() const { return static_bytes_; }
  std::uint64_t leased_bytes() const { return leased_bytes_; }
  std::uint64_t limit() const { return limit_; }
  const std::shared_ptr<MediaBudget>& budget() const { return budget_; }

 private:
  MediaLease(std::shared_ptr<MediaBudget> budget, std::uint64_t static_bytes, std::uint64_t leased,
             std::uint64_t limit)
      : budget_(std::move(budget)), static_bytes_(static_bytes), leased_bytes_(leased), limit_(limit) {}
  void release();

  std::shared_ptr<MediaBudget> budget_;
  std::uint64_t static_bytes_ = 0;
  std::uint64_t leased_bytes_ = 0;
  std::uint64_t limit_ = 0;
};

}  // namespace quorvexia::engine::input
