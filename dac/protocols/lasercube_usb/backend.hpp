// LaserCubeUsbBackend: a LaserCube USB DAC as a FIFO driver. It converts
// chunks of points to samples, sets the point rate when it changed and
// sends the samples, each transfer bounded by 100 ms: a device that takes
// nothing for now answers WouldBlock (the bytes it did take are kept, and
// the same chunk offered again continues where it stopped), and one that
// takes nothing for 2 s while its output is on counts as lost. The device
// buffer's fill is estimated in software. Used by one thread at a time.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "dac/backend/backend.hpp"
#include "dac/protocols/lasercube_usb/stream.hpp"

namespace quorvexia::dac::lasercube_usb {

// A LaserPoint as a sample before mirroring: coordinates onto 0..4095
// (halves away from zero), colours scaled by the intensity onto 0..255
// (halves up).
Sample to_sample(const LaserPoint& p);

class LaserCubeUsbBackend final : public FifoBackend {
 public:
  static constexpr Duration kSampleTimeout = std::chrono::milliseconds(100);
  static constexpr Duration kLostAfter = std::chrono::seconds(2);

  explicit LaserCubeUsbBackend(std::unique_ptr<UsbDevice> device, const Clock& clock = system_clock());
  ~LaserCubeUsbBackend() override;

  DacType dac_type() const override { return DacFamily::LaserCubeUsb; }
  const DacCapabilities& caps() const override { return caps_; }
  Result<> connect() override;
  Result<> disconnect() override;
  bool is_connected() const override { return stream_ != nullptr; }
  Result<> stop() override;
  Result<> set_shutter(bool open) override;

  Result<WriteOutcome> try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) override;
  const BufferEstimator* estimator() const override { return &estimator_; }
  Result<> reset_device_buffer() override;

  const SoftwareDecayEstimator& software_estimator() const { return estimator_; }
  const Stream* stream() const { return stream_.get(); }

 private:
  // Tears the stream down for a lost device (disconnected "USB device
  // error: {}"); any other error leaves it (a backend error).
  Error handle_stream_error(const LaserCubeUsbError& e);

  std::unique_ptr<UsbDevice> device_;
  std::unique_ptr<Stream> stream_;
  DacCapabilities caps_;
  SoftwareDecayEstimator estimator_;
  std::vector<Sample> samples_;
  std::vector<Sample> pending_;  // the chunk whose transfer is under way
  Instant last_progress_{};
  const Clock* clock_;
};

}  // namespace quorvexia::dac::lasercube_usb
