#include "dac/presentation/output_model/blocking_fifo.hpp"

#include <chrono>

namespace quorvexia::dac {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& blocking_fifo_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::presentation::output_model::blocking_fifo");
  return l;
}

}  // namespace

void BlockingFifoAdapter::on_reconnect(const DacInfo& info) {
  chunk_ = std::min(info.caps.max_points_per_chunk, kMaxChunk);
  has_cached_ = false;
}

void BlockingFifoAdapter::on_state_change(bool) { has_cached_ = false; }

void BlockingFifoAdapter::drain_and_blank(LoopCtx& ctx, Duration timeout) {
  drain_via_estimator(ctx, timeout);
  if (FifoBackend* fifo = ctx.backend.as_fifo()) (void)fifo->reset_device_buffer();
  drain_and_blank_default(ctx);
}

StepOutcome BlockingFifoAdapter::step(LoopCtx& ctx) {
  if (!ctx.armed) return ctx.sleep_with_control_check(2ms).value_or(StepOutcome::Continue);
  FifoContentSource* source = ctx.source.as_fifo();
  FifoBackend* fifo = ctx.backend.as_fifo();
  if (!source || !fifo) {
    source_mismatch(ctx, "BlockingFifoAdapter");
    return StepOutcome::Stop;
  }
  source->reserve_buf(chunk_);
  if (!has_cached_) {
    if (source->produce_chunk(chunk_, ctx.pps, true).empty()) {
      ctx.sleep_and_mark_activity(1ms);
      return StepOutcome::Continue;
    }
    has_cached_ = true;
  }
  const auto slice = source->cached_slice();
  if (!slice) {
    has_cached_ = false;
    return StepOutcome::Continue;
  }
  auto result = fifo->try_write_points(ctx.pps, *slice);
  if (!result) return handle_write_error(ctx, std::move(result.error()), blocking_fifo_logger());
  if (*result == WriteOutcome::Written) {
    commit_write(ctx, slice->size());
    has_cached_ = false;
    return StepOutcome::Continue;
  }
  if (ctx.shared.stop_requested.load(std::memory_order_acquire)) return StepOutcome::Stop;
  ctx.close_if_disarmed();
  if (!ctx.shared.desired_armed()) return StepOutcome::StateChanged;
  // The chunk stays cached and goes out on the next pass.
  ctx.sleep_and_mark_activity(100us);
  return StepOutcome::Continue;
}

}  // namespace quorvexia::dac
