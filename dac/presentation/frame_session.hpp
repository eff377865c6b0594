// FrameSession: the running output of one opened DAC. The show side hands
// frames over with send_frame, which never waits (one pending slot, newest
// frame wins); the session's "laser-frame-scheduler" thread takes the
// newest frame on each pass, follows the desired arming with the shutter,
// feeds the driver through its output model and replaces a lost driver.
// Steer it through `control` from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "dac/device/capabilities.hpp"
#include "dac/session/control.hpp"
#include "dac/session/metrics.hpp"
#include "engine/laser/laser_point.hpp"

namespace quorvexia::dac {

// How a session ended without an error.
enum class SessionExit : std::uint8_t {
  Stopped,                  // a stop was requested, or an adapter asked to stop
  SourceEnded,              // a finite content source ended and was drained
  Disconnected,             // the driver was lost and not replaced
  IncompatibleReplacement,  // a replacement device was found but rejected
};

std::string_view session_exit_name(SessionExit exit);

// The one-slot pending-frame box shared by the show side and the scheduler.
// Lock-free: the show thread swaps a pointer and never waits.
class PendingFrame {
 public:
  // Stores the frame, dropping one still waiting.
  void put(engine::SharedLaserPoints frame) { slot_.exchange(std::move(frame), std::memory_order_acq_rel); }
  engine::SharedLaserPoints take() { return slot_.exchange(nullptr, std::memory_order_acq_rel); }

 private:
  std::atomic<engine::SharedLaserPoints> slot_;
};

// What the scheduler thread leaves behind.
struct SessionThreadOutcome {
  std::atomic<bool> finished{false};
  std::optional<Result<SessionExit>> result;
  bool panicked = false;  // the thread ended by an escaping exception
};

class FrameSession {
 public:
  FrameSession(SessionControl control, std::shared_ptr<PendingFrame> pending_frame,
               std::shared_ptr<FrameSessionMetrics> metrics, DacInfo info,
               std::shared_ptr<SessionThreadOutcome> outcome, std::jthread thread);
  FrameSession(FrameSession&&) noexcept;
  FrameSession& operator=(FrameSession&&) noexcept;
  // Stops the session (ignoring a failed wake-up) and waits for its thread.
  ~FrameSession();

  SessionControl control;
  std::shared_ptr<PendingFrame> pending_frame;
  std::shared_ptr<FrameSessionMetrics> metrics;
  DacInfo info;  // with the connected driver's caps

  // Never waits for the scheduler; a frame not yet taken is dropped.
  void send_frame(engine::SharedLaserPoints frame) { pending_frame->put(std::move(frame)); }

  // Whether the scheduler thread has ended; false once it was joined.
  bool is_finished() const;

  // Waits for the scheduler thread without asking it to stop. Without a
  // thread (already joined) the answer is Stopped; a thread ended by a fault
  // gives Disconnected "thread panicked".
  Result<SessionExit> join();

 private:
  void finish();

  std::shared_ptr<SessionThreadOutcome> outcome_;
  std::jthread thread_;
};

}  // namespace quorvexia::dac
