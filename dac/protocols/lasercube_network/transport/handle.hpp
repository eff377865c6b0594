// TransportHandle: what the LaserCube backend keeps of one connection: the
// sending ends of the worker's two channels, the generation counter, the
// shared state and pool, and the worker thread. connect opens the two
// sockets, sends the start-up commands, checks that the device answers and
// starts the worker; shutdown stops it and waits for it.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "dac/net/udp.hpp"
#include "dac/protocols/lasercube_network/error.hpp"
#include "dac/protocols/lasercube_network/transport/commands.hpp"
#include "engine/util/channel.hpp"

namespace quorvexia::dac::lasercube_network {

// Asks for the full-info reply up to `attempts` times; any datagram that
// starts with 0x77 proves the device is there.
CommResult<> verify_reachable(net::UdpSocket& command_socket,
                              Duration attempt_timeout = std::chrono::milliseconds(300), int attempts = 3);

class TransportHandle {
 public:
  static CommResult<std::unique_ptr<TransportHandle>> connect(const AddressedDevice& device,
                                                              const Clock& clock = system_clock(),
                                                              TransportTimings timings = {});
  TransportHandle(const TransportHandle&) = delete;
  TransportHandle& operator=(const TransportHandle&) = delete;
  // Shuts the worker down (waiting for it) first.
  ~TransportHandle();

  // A new generation and Shutdown; waits for the worker; marks the state ended.
  void shutdown();
  // Connected and heard from within the last 6 s.
  bool is_usable() const { return state.is_usable(); }

  // Starts a new generation: point writes made before it are dropped.
  std::uint64_t new_generation() { return generation->fetch_add(1) + 1; }

  engine::Sender<TransportCommand> data_sender;
  engine::Sender<PriorityCommand> priority_sender;
  std::shared_ptr<std::atomic<std::uint64_t>> generation;
  SharedTransportState state;
  std::shared_ptr<PointBufferPool> pool;
  std::optional<std::jthread> worker;

 private:
  TransportHandle(engine::Sender<TransportCommand> data, engine::Sender<PriorityCommand> priority,
                  std::shared_ptr<std::atomic<std::uint64_t>> generation, SharedTransportState state,
                  std::shared_ptr<PointBufferPool> pool);
};

}  // namespace quorvexia::dac::lasercube_network
