// The driver interfaces every DAC driver implements: DacBackend for what
// all drivers do, and on top of it FrameSwapBackend (devices that take whole
// frames) or FifoBackend (devices with a point buffer). A driver is used by
// one thread at a time: its opener, then the session's scheduler thread;
// drivers with worker threads of their own hide them behind these calls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "dac/backend/estimator.hpp"
#include "dac/device/capabilities.hpp"
#include "dac/device/error.hpp"
#include "engine/laser/laser_point.hpp"

namespace quorvexia::dac {

using engine::LaserPoint;

// The success value of a write. WouldBlock: nothing was accepted because the
// device has no room now; the caller offers the same points again later.
enum class WriteOutcome : std::uint8_t { Written, WouldBlock };

class DacBackend {
 public:
  virtual ~DacBackend() = default;

  virtual DacType dac_type() const = 0;
  // May change when the driver connects.
  virtual const DacCapabilities& caps() const = 0;
  virtual Result<> connect() = 0;
  // Callers call it on their failure paths whether or not the driver is
  // connected, and ignore its result there.
  virtual Result<> disconnect() = 0;
  virtual bool is_connected() const = 0;
  // Stops output at the end of a session.
  virtual Result<> stop() = 0;
  // Opens or closes the device's emission. Callers close it on every
  // failure and disarm path.
  virtual Result<> set_shutter(bool open) = 0;
  // Whether the device reported a stop of its own (an emergency stop, an
  // open interlock) in its newest status, also after the connection was
  // lost. Such a driver fails its armed writes as lost; the session asks
  // this before and after it reconnects, and a stop ends the user's arm.
  virtual bool device_stopped() const { return false; }
};

class FrameSwapBackend : public DacBackend {
 public:
  virtual std::uint64_t frame_capacity() const = 0;
  virtual bool is_ready_for_frame() = 0;
  // Hands one whole frame to the device, to be shown at `pps`.
  virtual Result<WriteOutcome> write_frame(std::uint32_t pps, std::span<const LaserPoint> points) = 0;
  // The same write for a caller that has just seen is_ready_for_frame answer
  // yes, so a driver may skip its own readiness check.
  virtual Result<WriteOutcome> write_frame_after_ready(std::uint32_t pps,
                                                       std::span<const LaserPoint> points) {
    return write_frame(pps, points);
  }
};

class FifoBackend : public DacBackend {
 public:
  // Appends points to the device buffer; answers WouldBlock instead of
  // waiting when there is no room (a BlockingFifo driver may wait).
  virtual Result<WriteOutcome> try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) = 0;
  // The driver's buffer estimate; none for a driver without one.
  virtual const BufferEstimator* estimator() const = 0;
  // The highest buffer level, in points, a scheduler should aim for.
  virtual std::optional<std::uint64_t> target_buffer_ceiling() const { return std::nullopt; }
  // Empties the device buffer when output is armed.
  virtual Result<> reset_device_buffer() { return {}; }
};

}  // namespace quorvexia::dac
