// LoopRig: everything an output-model adapter step needs, built around a
// fake driver, a slice pipeline and a fake clock, for driving adapters one
// step at a time on the test's own thread.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "dac/presentation/output_model/adapter.hpp"
#include "dac/presentation/slice_pipeline.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_driver.hpp"

namespace quorvexia::dac::testing {

struct LoopRig {
  explicit LoopRig(DacType type, std::optional<DacCapabilities> caps = std::nullopt,
                   bool with_estimator = true, TransitionFn transition = default_transition) {
    const DacCapabilities c = caps.value_or(caps_for_dac_type(type));
    SlicePipelineSettings settings;
    settings.transition_fn = std::move(transition);
    settings.startup_blank = Duration::zero();
    if (c.output_model == OutputModel::UsbFrameSwap) {
      backend.emplace(frame_backend(log, clock, c));
      settings.frame_capacity = c.max_points_per_chunk;
      auto p = std::make_unique<SlicePipeline>(std::move(settings));
      pipeline = p.get();
      source.emplace(SourceOwned::frame(std::move(p)));
    } else {
      backend.emplace(fifo_backend(log, type, clock, c, with_estimator));
      auto p = std::make_unique<SlicePipeline>(std::move(settings));
      pipeline = p.get();
      source.emplace(SourceOwned::fifo(std::move(p)));
    }
    auto [tx, rx_] = engine::make_channel<ControlMsg>();
    rx.emplace(std::move(rx_));
    shared = std::make_shared<SessionShared>(std::move(tx), Duration::zero(),
                                             PpsState{30000, c.pps_min, c.pps_max});
    control.emplace(shared);
    metrics = FrameSessionMetrics::create(true, clock);
  }

  FakeFifoDriver& fifo() { return static_cast<FakeFifoDriver&>(*backend->as_fifo()); }

  // Sets the session's rate and arming, then builds this pass's context.
  LoopCtx ctx(std::uint32_t pps, bool armed) {
    shared->pps_state.update([pps](PpsState& state) { state.pps = pps; });
    if (armed != shared->desired_armed()) (void)(armed ? control->arm() : control->disarm());
    while (rx->try_receive()) {
    }
    return LoopCtx{*source, target_buffer, *backend, *shared, *rx,  *metrics,
                   shutter, on_error,      clock,    pps,     armed};
  }

  FakeClock clock;
  std::shared_ptr<DriverLog> log = std::make_shared<DriverLog>();
  std::optional<BackendKind> backend;
  std::optional<SourceOwned> source;
  SlicePipeline* pipeline = nullptr;
  std::shared_ptr<SessionShared> shared;
  std::optional<engine::Receiver<ControlMsg>> rx;
  std::optional<SessionControl> control;
  std::shared_ptr<FrameSessionMetrics> metrics;
  ShutterState shutter = ShutterState::Closed;
  std::vector<Error> errors;
  ErrorHook on_error = [this](Error e) { errors.push_back(std::move(e)); };
  Duration target_buffer = std::chrono::milliseconds(80);
};

}  // namespace quorvexia::dac::testing
