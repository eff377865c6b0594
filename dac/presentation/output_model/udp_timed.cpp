#include "dac/presentation/output_model/udp_timed.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/util/numeric.hpp"

namespace quorvexia::dac {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& udp_timed_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::presentation::output_model::udp_timed");
  return l;
}

// Sleeping stops this long before a deadline; the rest is spent yielding,
// so deadlines are hit within a fraction of a millisecond.
constexpr Duration kYieldWindow = 500us;

}  // namespace

UdpTimedAdapter::UdpTimedAdapter(std::uint64_t max_points, const Clock& clock)
    : clock_(&clock), next_deadline_(clock.now()), period_(10ms), max_points_(max_points) {}

void UdpTimedAdapter::on_reconnect(const DacInfo& info) {
  next_deadline_ = clock_->now();
  has_cached_ = false;
  max_points_ = info.caps.max_points_per_chunk;
  last_chunk_ = 0;
}

void UdpTimedAdapter::on_state_change(bool) { has_cached_ = false; }

void UdpTimedAdapter::drain_and_blank(LoopCtx& ctx, Duration timeout) {
  drain_via_estimator(ctx, timeout);
  drain_and_blank_default(ctx);
}

StepOutcome UdpTimedAdapter::step(LoopCtx& ctx) {
  while (true) {
    const Instant now = ctx.clock.now();
    if (now >= next_deadline_) break;
    const Duration remaining = next_deadline_ - now;
    if (remaining <= kYieldWindow) {
      ctx.clock.yield_now();
    } else {
      ctx.clock.sleep(std::min<Duration>(remaining - kYieldWindow, 1ms));
    }
    ctx.stamp_activity();
    if (auto o = ctx.check_control()) return *o;
  }

  next_deadline_ += period_;
  const Instant now = ctx.clock.now();
  const Instant floor = now.time_since_epoch() > 3 * period_ ? now - 3 * period_ : now;
  next_deadline_ = std::max(next_deadline_, floor);

  // The rate is read again here, so a change takes effect at the next slice.
  const std::uint32_t p = ctx.shared.pps_state.get().pps;
  const std::uint64_t n =
      std::min(engine::saturating_cast<std::uint64_t>(std::ceil(static_cast<double>(p) * 0.01)), max_points_);
  if (n != last_chunk_ || p != last_pps_) {
    last_chunk_ = n;
    last_pps_ = p;
    // A capped slice shortens the period: 179 points at 30 kpps every 5.97 ms.
    period_ = from_seconds(static_cast<double>(n) / static_cast<double>(std::max<std::uint32_t>(p, 1)));
  }

  FifoContentSource* source = ctx.source.as_fifo();
  FifoBackend* fifo = ctx.backend.as_fifo();
  if (!source || !fifo) {
    source_mismatch(ctx, "UdpTimedAdapter");
    return StepOutcome::Stop;
  }
  source->reserve_buf(n);
  if (!has_cached_) {
    if (source->produce_chunk(n, p, ctx.armed).empty()) return StepOutcome::Continue;
    has_cached_ = true;
  }
  const auto slice = source->cached_slice();
  if (!slice) {
    has_cached_ = false;
    return StepOutcome::Continue;
  }
  auto result = fifo->try_write_points(p, *slice);
  if (!result) return handle_write_error(ctx, std::move(result.error()), udp_timed_logger());
  if (*result == WriteOutcome::Written) {
    commit_write(ctx, slice->size());
    has_cached_ = false;
    return StepOutcome::Continue;
  }
  // The slice stays cached and goes out at the next deadline.
  ctx.stamp_activity();
  return StepOutcome::Continue;
}

}  // namespace quorvexia::dac
