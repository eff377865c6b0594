#include "dac/presentation/output_model/adapter.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include <fmt/format.h>

#include "dac/presentation/output_model/blocking_fifo.hpp"
#include "dac/presentation/output_model/network_fifo.hpp"
#include "dac/presentation/output_model/udp_timed.hpp"
#include "dac/presentation/output_model/usb_frame_swap.hpp"

namespace quorvexia::dac {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& adapter_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::presentation::output_model");
  return l;
}

}  // namespace

StepOutcome process_control_messages(engine::Receiver<ControlMsg>& rx) {
  bool took = false;
  while (true) {
    auto msg = rx.try_receive();
    if (!msg) break;
    if (*msg == ControlMsg::Stop) return StepOutcome::Stop;
    took = true;
  }
  return took ? StepOutcome::StateChanged : StepOutcome::Continue;
}

void set_shutter_recorded(BackendKind& backend, ShutterState& shutter, bool open) {
  if (backend.set_shutter(open)) {
    shutter = open ? ShutterState::Open : ShutterState::Closed;
  } else {
    shutter = ShutterState::Unknown;
  }
}

void LoopCtx::set_shutter(bool open) { set_shutter_recorded(backend, shutter, open); }

void LoopCtx::close_if_disarmed() {
  if (!shared.desired_armed() && shutter != ShutterState::Closed) set_shutter(false);
}

std::optional<StepOutcome> LoopCtx::check_control() {
  if (shared.stop_requested.load(std::memory_order_acquire)) return StepOutcome::Stop;
  close_if_disarmed();
  const StepOutcome o = process_control_messages(control_rx);
  if (o != StepOutcome::Continue) return o;
  return std::nullopt;
}

void LoopCtx::sleep_and_mark_activity(Duration d) {
  clock.sleep(d);
  stamp_activity();
}

std::optional<StepOutcome> LoopCtx::sleep_with_control_check(Duration d) {
  const Instant deadline = clock.now() + d;
  while (true) {
    const Instant now = clock.now();
    if (now >= deadline) return std::nullopt;
    clock.sleep(std::min<Duration>(deadline - now, 2ms));
    stamp_activity();
    if (auto o = check_control()) return o;
  }
}

void drain_via_estimator(LoopCtx& ctx, Duration timeout) {
  if (timeout <= Duration::zero()) return;
  const std::uint32_t rate = std::min(ctx.pps, ctx.backend.caps().pps_max);
  const Instant deadline = ctx.clock.now() + timeout;
  if (ctx.clock.now() >= deadline) return;
  while (true) {
    const FifoBackend* fifo = ctx.backend.as_fifo();
    const BufferEstimator* estimator = fifo ? fifo->estimator() : nullptr;
    if (!estimator) return;
    // An estimate that ignores the clock takes any fixed instant.
    const Instant at = estimator->needs_clock() ? ctx.clock.now() : Instant{};
    if (estimator->estimated_fullness(at, rate) == 0) return;
    if (ctx.check_control()) return;
    ctx.clock.sleep(5ms);
    ctx.stamp_activity();
    if (ctx.clock.now() >= deadline) return;
  }
}

void drain_and_blank_default(LoopCtx& ctx) {
  ctx.set_shutter(false);
  static constexpr std::array<LaserPoint, 16> kBlank{};
  if (FifoBackend* fifo = ctx.backend.as_fifo()) {
    (void)fifo->try_write_points(ctx.pps, kBlank);
  } else if (FrameSwapBackend* frame = ctx.backend.as_frame_swap()) {
    (void)frame->write_frame(ctx.pps, kBlank);
  }
}

void source_mismatch(LoopCtx& ctx, std::string_view adapter_name) {
  std::string text = fmt::format(
      "{} requires a content source matching its output model (pairing violated; this is a driver wiring "
      "bug)",
      adapter_name);
  adapter_logger().error("{}", text);
  ctx.on_error(Error::invalid_config(std::move(text)));
}

StepOutcome handle_write_error(LoopCtx& ctx, Error error, const engine::log::Logger& log) {
  if (error.is<Error::Stopped>()) return StepOutcome::Stop;
  if (!error.is<Error::Disconnected>()) {
    log.warn("write error, disconnecting backend: {}", error.message());
    (void)ctx.backend.disconnect();
  }
  ctx.on_error(std::move(error));
  return StepOutcome::Reconnect;
}

void commit_write(LoopCtx& ctx, std::uint64_t count) {
  ctx.metrics.stamp_write();
  ctx.source.common().commit_written(count, ctx.armed);
}

std::unique_ptr<OutputModelAdapter> make_adapter(const DacCapabilities& caps, const Clock& clock) {
  switch (caps.output_model) {
    case OutputModel::UsbFrameSwap:
      return std::make_unique<UsbFrameSwapAdapter>();
    case OutputModel::NetworkFifo:
      return std::make_unique<NetworkFifoAdapter>(caps.max_points_per_chunk);
    case OutputModel::UdpTimed:
      return std::make_unique<UdpTimedAdapter>(caps.max_points_per_chunk, clock);
    case OutputModel::BlockingFifo:
      return std::make_unique<BlockingFifoAdapter>(caps.max_points_per_chunk);
  }
  return std::make_unique<NetworkFifoAdapter>(caps.max_points_per_chunk);
}

}  // namespace quorvexia::dac
