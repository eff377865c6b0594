// Opening a DAC as a running frame session: Dac::start_frame_session checks
// and connects the driver with its output closed, builds the control block
// and the pending-frame slot, and starts the "laser-frame-scheduler" thread,
// whose body (session_thread) builds the content source and runs the loop.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "dac/discovery/dac.hpp"
#include "dac/presentation/driver.hpp"
#include "dac/presentation/session_config.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::dac {

namespace {

const engine::log::Logger& start_session_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::presentation::session");
  return l;
}

// The highest priority the system grants this thread within the normal
// scheduling class: the lowest nice value it accepts. A real-time class is
// left alone: a spinning scheduler must never starve the rest of the machine.
std::optional<std::error_code> raise_thread_priority() {
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  int err = 0;
  for (int nice = -20; nice < 0; ++nice) {
    if (::setpriority(PRIO_PROCESS, tid, nice) == 0) return std::nullopt;
    err = errno;
  }
  return std::error_code(err, std::system_category());
}

// Everything the scheduler thread receives.
struct ThreadInputs {
  BackendKind backend;
  FrameSessionConfig config;
  engine::Receiver<ControlMsg> control_rx;
  std::shared_ptr<SessionShared> shared;
  std::shared_ptr<PendingFrame> pending_frame;
  std::shared_ptr<FrameSessionMetrics> metrics;
  std::optional<ReconnectPolicy> policy;
  std::shared_ptr<const Clock> clock;
};

Result<SessionExit> session_thread(ThreadInputs in) {
  if (auto failed = raise_thread_priority()) {
    start_session_logger().warn("laser-frame-scheduler: could not raise thread priority: {}",
                                failed->message());
  }
  const DacCapabilities caps = in.backend.caps();
  FrameSwapBackend* frame_device = in.backend.as_frame_swap();
  const std::optional<std::uint64_t> capacity =
      frame_device ? std::optional<std::uint64_t>(frame_device->frame_capacity()) : std::nullopt;

  SlicePipelineSettings settings;
  settings.frame_capacity = capacity;
  settings.transition_fn = std::move(in.config.transition_fn);
  settings.idle_position = in.config.idle_position;
  settings.initial_buffer =
      caps.output_model == OutputModel::UsbFrameSwap ? capacity.value_or(0) : caps.max_points_per_chunk;
  settings.color_delay = in.config.color_delay;
  settings.startup_blank = in.config.startup_blank;
  settings.output_filter = std::move(in.config.output_filter);
  auto pipeline = std::make_unique<SlicePipeline>(std::move(settings));
  pipeline->reset_output_filter(FilterResetReason::SessionStart);
  SourceOwned source =
      frame_device ? SourceOwned::frame(std::move(pipeline)) : SourceOwned::fifo(std::move(pipeline));

  const std::string device_id = in.policy ? in.policy->target.device_id : std::string();
  ReconnectValidator validator = make_reconnect_validator(device_id, caps.output_model);

  if (!in.backend.is_connected()) {
    if (auto connected = in.backend.connect(); !connected) {
      in.metrics->set_connected(false);
      in.metrics->stamp_activity();
      return fail(std::move(connected.error()));
    }
  }
  const Duration target = target_buffer_for(in.backend.dac_type(), in.backend.caps().output_model);
  auto metrics = in.metrics;
  Result<SessionExit> result = driver::run(
      DriverInputs{std::move(in.backend), std::move(source), std::move(in.control_rx), std::move(in.policy),
                   target, Duration::zero(), std::move(in.shared), in.metrics, std::move(validator),
                   log_output_error, std::move(in.clock), std::move(in.pending_frame)});
  metrics->set_connected(false);
  metrics->stamp_activity();
  return result;
}

// Closes and disconnects the driver, then fails with `error`.
std::unexpected<Error> abandon(BackendKind& backend, Error error) {
  backend.close_and_disconnect();
  return fail(std::move(error));
}

// Connects a disconnected driver and closes its output.
Result<> connect_closed(BackendKind& backend) {
  if (!backend.is_connected()) {
    if (auto connected = backend.connect(); !connected) return abandon(backend, std::move(connected.error()));
  }
  if (auto closed = backend.set_shutter(false); !closed) return abandon(backend, std::move(closed.error()));
  return {};
}

}  // namespace

Result<FrameSession> Dac::start_frame_session(FrameSessionConfig config) && {
  if (!backend) return fail(Error::invalid_config("device backend has already been used for a session"));
  BackendKind driver = std::move(*backend);
  backend.reset();

  if (!driver.agrees_with_model()) return abandon(driver, driver.mismatch_error());
  if (auto ready = connect_closed(driver); !ready) return fail(std::move(ready.error()));
  const DacCapabilities caps = driver.caps();
  if (config.pps < caps.pps_min || config.pps > caps.pps_max) {
    return abandon(driver, Error::invalid_config(fmt::format("PPS {} is outside device range [{}, {}]",
                                                             config.pps, caps.pps_min, caps.pps_max)));
  }
  info.caps = caps;

  std::optional<ReconnectPolicy> policy;
  if (config.reconnect) {
    if (!reconnect_target) {
      return abandon(driver,
                     Error::invalid_config("reconnect requires a reconnect target — use open_device(), "
                                           "open_device_with(), or Dac::with_discovery_factory()"));
    }
    policy = ReconnectPolicy::make(std::move(*config.reconnect), std::move(*reconnect_target));
    config.reconnect.reset();
  }
  reconnect_target.reset();

  if (!driver.agrees_with_model()) return abandon(driver, driver.mismatch_error());
  if (!driver.is_connected()) {
    if (auto ready = connect_closed(driver); !ready) return fail(std::move(ready.error()));
  }

  std::shared_ptr<const Clock> clock =
      config.clock ? config.clock : std::shared_ptr<const Clock>(std::shared_ptr<void>(), &system_clock());
  auto [control_tx, control_rx] = engine::make_channel<ControlMsg>();
  auto shared = std::make_shared<SessionShared>(std::move(control_tx), config.color_delay,
                                                PpsState{config.pps, caps.pps_min, caps.pps_max});
  auto pending = std::make_shared<PendingFrame>();
  auto metrics = FrameSessionMetrics::create(driver.is_connected(), *clock);
  auto outcome = std::make_shared<SessionThreadOutcome>();

  std::jthread thread;
  try {
    thread = engine::spawn_realtime(
        "laser-frame-scheduler",
        [outcome, in = ThreadInputs{std::move(driver), std::move(config), std::move(control_rx), shared,
                                    pending, metrics, std::move(policy), clock}]() mutable {
          try {
            outcome->result = session_thread(std::move(in));
          } catch (...) {
            outcome->panicked = true;
          }
          outcome->finished.store(true, std::memory_order_release);
        });
  } catch (const std::system_error& e) {
    return fail(Error::backend(e.code()));
  }
  return FrameSession(SessionControl(std::move(shared)), std::move(pending), std::move(metrics),
                      std::move(info), std::move(outcome), std::move(thread));
}

}  // namespace quorvexia::dac
