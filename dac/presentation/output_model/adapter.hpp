// What every output-model adapter shares: the OutputModelAdapter interface
// (one step of feeding per scheduler pass), the per-pass context LoopCtx,
// the waits that stay responsive to stop, arm and disarm, the drain at the
// end of a stream, and the common handling of write results. Adapters run
// on the session's scheduler thread only and wait only through the
// context's clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "dac/backend/backend_kind.hpp"
#include "dac/presentation/content_source.hpp"
#include "dac/session/control.hpp"
#include "dac/session/metrics.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac {

enum class StepOutcome : std::uint8_t {
  Continue,
  StateChanged,  // a control message or an arming change arrived; run again at once
  Stop,
  Reconnect,  // the driver is to be replaced
};

// What the scheduler knows of the device's shutter; Unknown after a failed set_shutter.
enum class ShutterState : std::uint8_t { Open, Closed, Unknown };

using ErrorHook = std::function<void(Error)>;

struct LoopCtx {
  SourceOwned& source;
  Duration target_buffer;  // the device-buffer latency the NetworkFifo model aims for
  BackendKind& backend;
  SessionShared& shared;
  engine::Receiver<ControlMsg>& control_rx;
  FrameSessionMetrics& metrics;
  ShutterState& shutter;
  ErrorHook& on_error;
  const Clock& clock;
  std::uint32_t pps = 0;  // read at the start of the pass
  bool armed = false;     // the arming the pass acted on (its sequence has run)

  void stamp_activity() { metrics.stamp_activity(); }
  // clock.sleep, then stamp activity.
  void sleep_and_mark_activity(Duration d);
  // Waits `d` in slices of at most 2 ms; none when the whole time passed
  // without a stop, a control message or a disarm to act on.
  std::optional<StepOutcome> sleep_with_control_check(Duration d);
  // set_shutter(open) recorded in `shutter`.
  void set_shutter(bool open);
  // Closes the shutter when the session is disarmed and it is not closed.
  void close_if_disarmed();
  // Stop flag, disarm shutter and control queue, as checked during every wait.
  std::optional<StepOutcome> check_control();
};

// Takes every waiting message without blocking: Stop at once (later ones
// stay queued), StateChanged when Arm or Disarm was taken, else Continue.
StepOutcome process_control_messages(engine::Receiver<ControlMsg>& rx);

// set_shutter(open) on the driver, recording Open/Closed or Unknown.
void set_shutter_recorded(BackendKind& backend, ShutterState& shutter, bool open);

// Waits, up to `timeout`, until the device buffer is estimated empty.
void drain_via_estimator(LoopCtx& ctx, Duration timeout);

// Closes the shutter and writes 16 blank points at the origin (even while
// disarmed); the write's result is ignored.
void drain_and_blank_default(LoopCtx& ctx);

// Reports an adapter paired with the wrong kind of content source; the
// caller then returns Stop.
void source_mismatch(LoopCtx& ctx, std::string_view adapter_name);

// The common reaction to a failed write: Stopped -> Stop; Disconnected ->
// on_error, Reconnect; anything else is logged, the driver disconnected,
// on_error, Reconnect.
StepOutcome handle_write_error(LoopCtx& ctx, Error error, const engine::log::Logger& logger);

// Accepted write: stamp activity and last write, commit the cached points.
void commit_write(LoopCtx& ctx, std::uint64_t count);

class OutputModelAdapter {
 public:
  virtual ~OutputModelAdapter() = default;
  // One pass of feeding.
  virtual StepOutcome step(LoopCtx& ctx) = 0;
  // The driver was replaced; take the new caps from `info`.
  virtual void on_reconnect(const DacInfo& info) = 0;
  // Every arm and disarm, right after the source's cache was discarded.
  virtual void on_state_change(bool armed) { (void)armed; }
  // End of a finite stream.
  virtual void drain_and_blank(LoopCtx& ctx, Duration timeout) {
    (void)timeout;
    drain_and_blank_default(ctx);
  }
};

// The adapter of the driver's output model.
std::unique_ptr<OutputModelAdapter> make_adapter(const DacCapabilities& caps, const Clock& clock);

}  // namespace quorvexia::dac
