#include "dac/presentation/driver.hpp"

#include <chrono>

#include <fmt/format.h>

#include "engine/util/log.hpp"

namespace quorvexia::dac {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& driver_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::presentation::driver");
  return l;
}

const engine::log::Logger& session_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::presentation::session");
  return l;
}

bool frame_model(OutputModel model) { return model == OutputModel::UsbFrameSwap; }

// Everything a pass needs besides the adapter, so the arming steps read as
// the loop describes them.
class Loop {
 public:
  explicit Loop(DriverInputs& in) : in_(in), adapter_(make_adapter(in.backend.caps(), *in.clock)) {}

  Result<SessionExit> run();

 private:
  // Where the pass goes after following the arming: over again from the
  // top, or on to a step built with the arming it acted on. The chunk never
  // reads the shared word again: a change since then is followed on the next
  // pass, so no chunk claims an arming whose sequence has not run.
  struct Next {
    enum Kind : std::uint8_t { Pass, Step };
    Kind kind = Step;
    bool armed = false;
  };

  LoopCtx context(std::uint32_t pps, bool armed) {
    return LoopCtx{in_.source,     in_.target_buffer, in_.backend, *in_.shared, in_.control_rx, *in_.metrics,
                   state_.shutter, in_.on_error,      *in_.clock,  pps,         armed};
  }
  void shutter(bool open) { set_shutter_recorded(in_.backend, state_.shutter, open); }
  // Reconnects; none when the session goes on. A stop the old device
  // reported, or the replacement shows, ends the user's arm first.
  std::optional<SessionExit> reconnect() {
    leave_arm_on_device_stop();
    auto exit = driver::reconnect(in_, *adapter_, state_);
    if (!exit) leave_arm_on_device_stop();
    return exit;
  }
  void leave_arm_on_device_stop();
  // Follows the desired arming; an exit, or where the pass goes on.
  std::variant<SessionExit, Next> follow_arming(std::uint32_t pps);
  std::optional<std::variant<SessionExit, Next>> arm(std::uint64_t word, std::uint32_t pps);
  void armed_steady(std::uint64_t word);
  Result<SessionExit> source_ended(std::uint32_t pps, bool armed);

  DriverInputs& in_;
  std::unique_ptr<OutputModelAdapter> adapter_;
  LoopState state_;
};

// Light comes back after a device-side stop only on a new arm of the user,
// never by itself after a reconnection. An arm the loop has not acted on
// yet is left alone: its arm sequence is what clears the device's stop.
void Loop::leave_arm_on_device_stop() {
  if (!in_.backend.device_stopped()) return;
  const std::uint64_t w = in_.shared->armed_word.load(std::memory_order_acquire);
  if (w != state_.armed_word_served || !in_.shared->disarm_for_device_stop(w)) return;
  shutter(false);
  driver_logger().warn("{}: output disarmed until armed again", kDeviceStopReason);
}

std::optional<std::variant<SessionExit, Loop::Next>> Loop::arm(std::uint64_t word, std::uint32_t pps) {
  ContentSource& source = in_.source.common();
  source.discard_cached();
  adapter_->on_state_change(true);
  source.arm_startup_blank(pps);
  source.reset_output_filter(FilterResetReason::Arm);
  if (FifoBackend* fifo = in_.backend.as_fifo()) {
    if (auto reset = fifo->reset_device_buffer(); !reset) {
      driver_logger().error("reset_device_buffer on arm failed; disconnecting safely: {}",
                            reset.error().message());
      shutter(false);
      (void)in_.backend.disconnect();
      if (auto exit = reconnect()) return *exit;
      return Next{Next::Pass};
    }
  }
  state_.last_armed_word = word;
  state_.armed_word_served = word;
  return std::nullopt;
}

void Loop::armed_steady(std::uint64_t word) {
  if (in_.shared->armed_word.load(std::memory_order_acquire) == word &&
      state_.shutter != ShutterState::Open) {
    shutter(true);
  }
  // A disarm that arrived meanwhile closes it again at once.
  if (in_.shared->armed_word.load(std::memory_order_acquire) != word) shutter(false);
}

std::variant<SessionExit, Loop::Next> Loop::follow_arming(std::uint32_t pps) {
  const std::uint64_t w = in_.shared->armed_word.load(std::memory_order_acquire);
  const bool armed = (w & 1u) != 0;
  const bool was_armed = (state_.last_armed_word & 1u) != 0;
  if (w != state_.last_armed_word && armed && !was_armed) {
    if (auto out = arm(w, pps)) return *out;
    armed_steady(w);
    return Next{Next::Step, true};
  }
  if (w != state_.last_armed_word) {
    // Disarmed, or flipped more than once since the last pass: the full
    // disarm sequence first.
    if (state_.shutter != ShutterState::Closed) shutter(false);
    ContentSource& source = in_.source.common();
    source.discard_cached();
    adapter_->on_state_change(false);
    source.on_disarm();
    source.reset_output_filter(FilterResetReason::Disarm);
    state_.last_armed_word = w;
    // Changed again: this pass stays disarmed, the next one follows.
    if (in_.shared->armed_word.load(std::memory_order_acquire) != w) return Next{Next::Step, false};
    if (armed) {
      if (auto out = arm(w, pps)) return *out;
      armed_steady(w);
    } else if (state_.shutter != ShutterState::Closed) {
      shutter(false);
    }
    return Next{Next::Step, armed};
  }
  if (armed) {
    armed_steady(w);
  } else if (state_.shutter != ShutterState::Closed) {
    shutter(false);
  }
  return Next{Next::Step, armed};
}

Result<SessionExit> Loop::source_ended(std::uint32_t pps, bool armed) {
  if (auto error = in_.source.as_fifo()->take_stop_error()) {
    shutter(false);
    return fail(std::move(*error));
  }
  LoopCtx ctx = context(pps, armed);
  adapter_->drain_and_blank(ctx, in_.drain_timeout);
  return SessionExit::SourceEnded;
}

Result<SessionExit> Loop::run() {
  while (true) {
    in_.metrics->stamp_activity();
    if (in_.shared->stop_requested.load(std::memory_order_acquire)) {
      shutter(false);
      return SessionExit::Stopped;
    }
    const std::uint32_t pps = in_.shared->pps_state.get().pps;
    in_.source.common().set_color_delay(in_.shared->color_delay.get());
    if (in_.pending_frame) {
      if (auto frame = in_.pending_frame->take()) in_.source.common().submit_frame(std::move(frame));
    }
    if (!in_.backend.is_connected()) {
      if (auto exit = reconnect()) return *exit;
      continue;
    }
    if (process_control_messages(in_.control_rx) == StepOutcome::Stop) {
      shutter(false);
      return SessionExit::Stopped;
    }
    const auto arming = follow_arming(pps);
    if (const auto* exit = std::get_if<SessionExit>(&arming)) return *exit;
    const Next next = std::get<Next>(arming);
    if (next.kind == Next::Pass) continue;
    if (in_.after_arming) in_.after_arming();

    LoopCtx ctx = context(pps, next.armed);
    switch (adapter_->step(ctx)) {
      case StepOutcome::Continue:
      case StepOutcome::StateChanged:
        if (FifoContentSource* fifo = in_.source.as_fifo(); fifo && fifo->is_ended())
          return source_ended(pps, next.armed);
        break;
      case StepOutcome::Stop:
        shutter(false);
        return SessionExit::Stopped;
      case StepOutcome::Reconnect:
        if (auto exit = reconnect()) return *exit;
        break;
    }
  }
}

// Both kinds must fit the model before anything is sent.
std::optional<Error> pairing_error(DriverInputs& in) {
  const OutputModel model = in.backend.caps().output_model;
  if (!in.backend.agrees_with_model()) return in.backend.mismatch_error();
  if (in.source.is_fifo() == frame_model(model)) {
    return Error::invalid_config(fmt::format("output model {} requires a {} content source, got {}",
                                             output_model_name(model), frame_model(model) ? "frame" : "FIFO",
                                             in.source.label()));
  }
  return std::nullopt;
}

}  // namespace

Duration target_buffer_for(const DacType& type, OutputModel model) {
  switch (type.family()) {
    case DacFamily::EtherDream:
      return 80ms;
    case DacFamily::LaserCubeNetwork:
      return 120ms;
    case DacFamily::Custom:
      return 20ms;
    default:
      return frame_model(model) ? 20ms : 50ms;
  }
}

ReconnectValidator make_reconnect_validator(std::string device_id, OutputModel model) {
  return [device_id = std::move(device_id), model](const DacInfo& info, const BackendKind& backend,
                                                   std::uint32_t pps) {
    const OutputModel replacement = backend.caps().output_model;
    if (replacement != model) {
      session_logger().error(
          "'{}' reconnected device output model {} differs from original {}; the pacing adapter cannot be "
          "swapped "
          "mid-session",
          device_id, output_model_name(replacement), output_model_name(model));
      return false;
    }
    if (pps < info.caps.pps_min || pps > info.caps.pps_max) {
      session_logger().error("'{}' PPS {} outside new device range [{}, {}]", device_id, pps,
                             info.caps.pps_min, info.caps.pps_max);
      return false;
    }
    return true;
  };
}

void log_output_error(Error error) {
  session_logger().warn("frame-session output error: {}", error.message());
}

namespace driver {

Result<SessionExit> run(DriverInputs inputs) {
  Result<SessionExit> result = SessionExit::Stopped;
  if (auto error = pairing_error(inputs)) {
    inputs.backend.close_and_disconnect();
    result = fail(std::move(*error));
  } else {
    result = Loop(inputs).run();
  }
  if (inputs.backend.is_connected()) {
    if (auto r = inputs.backend.stop(); !r) {
      driver_logger().debug("backend stop at session end failed: {}", r.error().message());
    }
    if (auto r = inputs.backend.disconnect(); !r) {
      driver_logger().debug("backend disconnect at session end failed: {}", r.error().message());
    }
  }
  return result;
}

}  // namespace driver
}  // namespace quorvexia::dac
