#include "dac/presentation/output_model/network_fifo.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/util/numeric.hpp"

namespace quorvexia::dac {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& network_fifo_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::presentation::output_model::network_fifo");
  return l;
}

// A device that refuses every write this long is treated as lost.
constexpr Duration kStallLimit = 2s;

Duration points_time(std::uint64_t points, std::uint32_t pps) {
  return from_seconds(static_cast<double>(points) / static_cast<double>(std::max<std::uint32_t>(pps, 1)));
}

}  // namespace

void NetworkFifoAdapter::on_reconnect(const DacInfo& info) {
  max_points_ = info.caps.max_points_per_chunk;
  last_pps_.reset();
}

void NetworkFifoAdapter::drain_and_blank(LoopCtx& ctx, Duration timeout) {
  drain_via_estimator(ctx, timeout);
  drain_and_blank_default(ctx);
}

StepOutcome NetworkFifoAdapter::step(LoopCtx& ctx) {
  const std::uint32_t pps = ctx.pps;
  const FifoBackend* fifo = ctx.backend.as_fifo();
  double t = to_seconds(ctx.target_buffer) * static_cast<double>(pps);
  if (fifo) {
    if (auto ceiling = fifo->target_buffer_ceiling()) {
      t = std::min(t, static_cast<double>(std::max<std::uint64_t>(*ceiling, 1)));
    }
  }
  const auto target = engine::saturating_cast<std::uint64_t>(t);

  // At least 5 ms and 16 points per write, so small top-ups do not flood the network.
  std::uint64_t m = engine::saturating_cast<std::uint64_t>(std::ceil(static_cast<double>(pps) * 0.005));
  m = std::min(std::min(std::max<std::uint64_t>(m, 16), max_points_), target);

  // The device is still playing what was written at the earlier rate.
  const std::uint32_t r = last_pps_.value_or(pps);
  std::uint64_t buffered = 0;
  if (const BufferEstimator* estimator = fifo ? fifo->estimator() : nullptr) {
    buffered = estimator->estimated_fullness(estimator->needs_clock() ? ctx.clock.now() : Instant{}, r);
  }

  std::uint64_t n = 0;
  if (buffered > target) {
    if (r == pps) {
      return ctx.sleep_with_control_check(points_time(buffered - target, pps))
          .value_or(StepOutcome::Continue);
    }
    n = std::max<std::uint64_t>(m, 1);
  } else {
    const double missing = std::max(t - static_cast<double>(buffered), 0.0);
    const std::uint64_t need =
        std::min(engine::saturating_cast<std::uint64_t>(std::ceil(missing)), max_points_);
    if (r == pps && need == 0) {
      ctx.sleep_and_mark_activity(1ms);
      return StepOutcome::Continue;
    }
    if (r == pps && need < m) {
      return ctx.sleep_with_control_check(points_time(m - need, pps)).value_or(StepOutcome::Continue);
    }
    n = r == pps ? need : std::max<std::uint64_t>({need, m, 1});
  }
  return write(ctx, n);
}

StepOutcome NetworkFifoAdapter::write(LoopCtx& ctx, std::uint64_t n) {
  FifoContentSource* source = ctx.source.as_fifo();
  FifoBackend* fifo = ctx.backend.as_fifo();
  if (!source || !fifo) {
    source_mismatch(ctx, "NetworkFifoAdapter");
    return StepOutcome::Stop;
  }
  if (source->produce_chunk(n, ctx.pps, ctx.armed).empty()) {
    ctx.sleep_and_mark_activity(1ms);
    return StepOutcome::Continue;
  }
  const Instant t0 = ctx.clock.now();
  const std::uint64_t w0 = ctx.shared.armed_word.load(std::memory_order_acquire);
  while (true) {
    const auto slice = source->cached_slice();
    if (!slice) return StepOutcome::Continue;
    auto result = fifo->try_write_points(ctx.pps, *slice);
    if (!result) return handle_write_error(ctx, std::move(result.error()), network_fifo_logger());
    if (*result == WriteOutcome::Written) {
      last_pps_ = ctx.pps;
      commit_write(ctx, slice->size());
      return StepOutcome::Continue;
    }
    ctx.stamp_activity();
    ctx.clock.yield_now();
    if (ctx.shared.stop_requested.load(std::memory_order_acquire)) return StepOutcome::Stop;
    const StepOutcome o = process_control_messages(ctx.control_rx);
    ctx.close_if_disarmed();
    if (o != StepOutcome::Continue) return o;
    const std::uint64_t w = ctx.shared.armed_word.load(std::memory_order_acquire);
    if (((w & 1u) != 0) != ctx.armed || w != w0) return StepOutcome::StateChanged;
    if (ctx.clock.now() - t0 >= kStallLimit) {
      network_fifo_logger().warn("write stalled (WouldBlock > {}), treating as disconnect", "2s");
      (void)fifo->disconnect();
      ctx.on_error(Error::disconnected("write stalled: continuous WouldBlock"));
      return StepOutcome::Reconnect;
    }
    ctx.sleep_and_mark_activity(100us);
  }
}

}  // namespace quorvexia::dac
