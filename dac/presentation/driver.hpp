// The scheduler loop of a frame session (driver::run) and reconnection
// (driver::reconnect), with everything the loop owns. Runs on the session's
// scheduler thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dac/presentation/frame_session.hpp"
#include "dac/presentation/output_model/adapter.hpp"
#include "dac/session/reconnect_config.hpp"

namespace quorvexia::dac {

// Whether a replacement driver may take over a running session at the
// current point rate.
using ReconnectValidator = std::function<bool(const DacInfo&, const BackendKind&, std::uint32_t)>;

struct DriverInputs {
  BackendKind backend;
  SourceOwned source;
  engine::Receiver<ControlMsg> control_rx;
  std::optional<ReconnectPolicy> reconnect;
  Duration target_buffer{};  // what the NetworkFifo model aims for
  Duration drain_timeout{};  // how long an ended FIFO source waits for the device
  std::shared_ptr<SessionShared> shared;
  std::shared_ptr<FrameSessionMetrics> metrics;
  ReconnectValidator reconnect_validator;
  ErrorHook on_error;
  std::shared_ptr<const Clock> clock;
  std::shared_ptr<PendingFrame> pending_frame;
  // Called on the scheduler thread once a pass has followed the arming and
  // before it builds its chunk; none in the program. Tests change the
  // desired arming there.
  std::function<void()> after_arming = {};
};

// The loop's own state, handed to reconnection.
struct LoopState {
  std::optional<Instant> last_reconnect;
  std::uint64_t last_armed_word = 0;
  // The word of the last arm sequence run; reconnection keeps it.
  std::uint64_t armed_word_served = 0;
  ShutterState shutter = ShutterState::Closed;
};

// The device-buffer latency a session aims for: EtherDream 80 ms,
// LaserCubeNetwork 120 ms, Custom 20 ms, other frame-swap devices 20 ms,
// every other device 50 ms.
Duration target_buffer_for(const DacType& type, OutputModel model);

// Refuses a replacement with another output model or a range that excludes
// the current rate, logging why.
ReconnectValidator make_reconnect_validator(std::string device_id, OutputModel model);

// The default error hook: a warning "frame-session output error: {}".
void log_output_error(Error error);

namespace driver {

// The scheduler loop; consumes the inputs.
Result<SessionExit> run(DriverInputs inputs);

// Finds the device again and swaps it in: none when reconnected, else how
// the session ends.
std::optional<SessionExit> reconnect(DriverInputs& inputs, OutputModelAdapter& adapter, LoopState& state);

}  // namespace driver
}  // namespace quorvexia::dac
