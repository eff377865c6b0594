// Which clips keep a running handler each tick — those on show, selected,
// focused, leased for a preview or warming up — with the one-at-a-time
// warm-up choice and its back-off, the preview leases, and the laser-stream
// receivers whose newest geometry feeds receiver layers.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

#include "dac/time/clock.hpp"
#include "engine/frame/frame.hpp"
#include "engine/util/node_recycler.hpp"

namespace quorvexia::runtime {

class Pipeline;

// Clips that keep a handler for a preview for 3 s; at most two at once.
struct PreviewLeases {
  static constexpr auto kLease = std::chrono::seconds(3);
  struct Lease {
    ::quorvexia::dac::Instant expires_at{};
    std::uint64_t clip_id = 0;
    bool served = false;
  };
  std::vector<Lease> leases;
  // Clips whose lease was served (a frame rendered) since the published
  // state last listed them.
  std::vector<std::uint64_t> served_clips;

  // A repeated request renews its lease; a third clip evicts the lease
  // closest to expiry (the first of equal ones).
  void request(std::uint64_t clip_id, ::quorvexia::dac::Instant now);
  void drop_expired(::quorvexia::dac::Instant now);
  bool holds(std::uint64_t clip_id) const;
};

// What a laser-stream receiver (IDN on 7255, PONK on 5583) last received.
struct ReceivedGeometry {
  std::shared_ptr<const engine::FrameGraph> geometry;
  std::optional<::quorvexia::dac::Instant> last_arrival;
};

// The laser-stream receivers, by (port, protocol).
class LaserReceivers {
 public:
  virtual ~LaserReceivers() = default;
  virtual void ensure(std::uint16_t port, std::uint8_t protocol) = 0;
  virtual void update() = 0;
  virtual void cleanup_unused(const std::vector<std::pair<std::uint16_t, std::uint8_t>>& wanted) = 0;
  // None when no receiver is open on (port, protocol).
  virtual std::optional<ReceivedGeometry> latest(std::uint16_t port, std::uint8_t protocol) const = 0;
};

class IdleLaserReceivers final : public LaserReceivers {
 public:
  void ensure(std::uint16_t, std::uint8_t) override {}
  void update() override {}
  void cleanup_unused(const std::vector<std::pair<std::uint16_t, std::uint8_t>>&) override {}
  std::optional<ReceivedGeometry> latest(std::uint16_t, std::uint8_t) const override { return std::nullopt; }
};

inline constexpr auto kReceiverStaleAfter = std::chrono::milliseconds(300);

struct ClipSources {
  std::unordered_set<std::uint64_t> needed_clips;
  engine::NodeRecycler<std::unordered_set<std::uint64_t>> needed_spare;  // refilled every tick
  std::unordered_set<std::uint64_t> warm_clips;
  std::unordered_set<std::uint64_t> kept_clips;
  std::unordered_set<std::uint64_t> warmed_clips;
  std::optional<std::pair<std::uint64_t, std::optional<::quorvexia::dac::Instant>>> warmup_target;
  std::optional<std::pair<std::uint64_t, ::quorvexia::dac::Instant>> warmup_pending;
  PreviewLeases preview_leases;
  std::vector<std::pair<std::uint64_t, bool>> handler_order;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> wanted_receivers;
};

// Tick phase: needed, warm and kept clips, handlers dropped and ensured in
// order, file preparation, receivers kept open.
void tick_clip_sources(Pipeline& p, ::quorvexia::dac::Instant now);
// Tick phase just before rendering: each receiver layer gets its receiver's
// geometry when it is at most 300 ms old, else none.
void tick_live_inputs(Pipeline& p, ::quorvexia::dac::Instant now);

}  // namespace quorvexia::runtime
