#include "dac/presentation/output_model/usb_frame_swap.hpp"

#include <chrono>

namespace quorvexia::dac {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& usb_frame_swap_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::presentation::output_model::usb_frame_swap");
  return l;
}

}  // namespace

void UsbFrameSwapAdapter::on_reconnect(const DacInfo&) {
  retries_ = 0;
  has_cached_ = false;
}

void UsbFrameSwapAdapter::on_state_change(bool) {
  retries_ = 0;
  has_cached_ = false;
}

StepOutcome UsbFrameSwapAdapter::step(LoopCtx& ctx) {
  FrameSwapBackend* device = ctx.backend.as_frame_swap();
  if (!device) {
    ctx.on_error(Error::invalid_config("frame readiness queried on a FIFO backend"));
    return StepOutcome::Stop;
  }
  if (!device->is_ready_for_frame()) return ctx.sleep_with_control_check(1ms).value_or(StepOutcome::Continue);
  FrameContentSource* source = ctx.source.as_frame();
  if (!source) {
    source_mismatch(ctx, "UsbFrameSwapAdapter");
    return StepOutcome::Stop;
  }
  if (!has_cached_) {
    if (source->produce_frame(ctx.pps, ctx.armed).empty()) {
      ctx.sleep_and_mark_activity(1ms);
      return StepOutcome::Continue;
    }
    has_cached_ = true;
  }
  const auto frame = source->cached_slice();
  if (!frame) {
    has_cached_ = false;
    return StepOutcome::Continue;
  }
  const std::size_t points = frame->size();
  auto result = device->write_frame_after_ready(ctx.pps, *frame);
  if (result) {
    if (*result == WriteOutcome::WouldBlock) {
      ctx.stamp_activity();
      ctx.sleep_and_mark_activity(1ms);
      return StepOutcome::Continue;
    }
    commit_write(ctx, points);
    has_cached_ = false;
    retries_ = 0;
    if (ctx.pps == 0 || points == 0) return StepOutcome::Continue;
    // Readiness is polled about twice per frame.
    const Duration half = from_seconds(static_cast<double>(points) / static_cast<double>(ctx.pps) * 0.5);
    return ctx.sleep_with_control_check(half).value_or(StepOutcome::Continue);
  }
  Error error = std::move(result.error());
  if (error.is<Error::Stopped>()) return StepOutcome::Stop;
  if (error.is<Error::Disconnected>()) {
    ctx.on_error(std::move(error));
    return StepOutcome::Reconnect;
  }
  ++retries_;
  if (retries_ <= kMaxRetries) {
    // The same cached frame is written again on the next pass.
    usb_frame_swap_logger().debug("frame write error (transient, retry {}/{}): {}", retries_, kMaxRetries,
                                  error.message());
    ctx.stamp_activity();
    ctx.sleep_and_mark_activity(1ms);
    return StepOutcome::Continue;
  }
  usb_frame_swap_logger().warn("frame write error, disconnecting backend after {} transient retries: {}",
                               kMaxRetries, error.message());
  retries_ = 0;
  has_cached_ = false;
  (void)device->disconnect();
  ctx.on_error(std::move(error));
  return StepOutcome::Reconnect;
}

}  // namespace quorvexia::dac
