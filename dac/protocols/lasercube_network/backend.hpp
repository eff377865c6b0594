// LaserCubeNetworkBackend: the FIFO driver of one LaserCube network DAC,
// fed by the network FIFO output model. Each connection runs a transport
// (two sockets and a worker thread); the backend converts and queues
// points without ever waiting, and answers for the device's buffer with
// the transport's shared estimate.
#pragma once

#include <memory>

#include "dac/backend/backend.hpp"
#include "dac/protocols/lasercube_network/transport/handle.hpp"

namespace quorvexia::dac::lasercube_network {

class LaserCubeNetworkBackend final : public FifoBackend {
 public:
  explicit LaserCubeNetworkBackend(AddressedDevice device, const Clock& clock = system_clock(),
                                   TransportTimings timings = {});

  DacType dac_type() const override { return DacFamily::LaserCubeNetwork; }
  const DacCapabilities& caps() const override { return caps_; }
  Result<> connect() override;
  Result<> disconnect() override;
  // A transport heard from within the last 6 s.
  bool is_connected() const override;
  Result<> stop() override;
  // Closing starts a new generation, so writes still on their way are
  // never sent; opening keeps them.
  Result<> set_shutter(bool open) override;
  // The device switched its output off while it was meant to be on (an
  // open interlock, a reset); it stays so until the user arms again.
  bool device_stopped() const override;

  Result<WriteOutcome> try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) override;
  const BufferEstimator* estimator() const override;

  const TransportHandle* transport() const { return transport_.get(); }

 private:
  Result<> send_priority(PriorityCommand command);

  std::unique_ptr<TransportHandle> transport_;
  AddressedDevice device_;
  DacCapabilities caps_;
  SharedTransportState idle_state_;
  const Clock* clock_;
  TransportTimings timings_;
};

}  // namespace quorvexia::dac::lasercube_network
