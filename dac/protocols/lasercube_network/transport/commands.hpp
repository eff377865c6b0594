// What a LaserCube connection's caller sends its transport worker: point
// writes (TransportCommand) on a bounded channel, control messages
// (PriorityCommand) on an unbounded one, and the pool of spare sample
// vectors; plus the worker's timing.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "dac/protocols/lasercube_network/protocol.hpp"
#include "dac/protocols/lasercube_network/transport/state.hpp"
#include "dac/protocols/vector_pool.hpp"

namespace quorvexia::dac::lasercube_network {

struct TransportCommand {
  std::vector<Point> points;
  HostQueueReservation reservation;  // exactly these points, not committed
  std::uint64_t generation = 0;      // the generation counter when it was made
  std::uint32_t pps = 0;             // the rate the caller asked for
};

struct PriorityCommand {
  enum class Kind : std::uint8_t { SetOutput, Stop, Shutdown };
  Kind kind = Kind::Stop;
  bool enabled = false;  // SetOutput
  std::uint64_t generation = 0;
};

inline constexpr std::size_t kDataChannelCapacity = 128;
inline constexpr std::size_t kPointPoolCapacity = 16;
using PointBufferPool = VectorPool<Point>;

// The worker's timing; the defaults are the device's, tests shorten them.
struct TransportTimings {
  // Full-info polls while the output is off, and while it is on.
  Duration poll_while_off = std::chrono::milliseconds(250);
  Duration poll_while_on = std::chrono::milliseconds(2500);
  Duration diagnostics_interval = std::chrono::seconds(1);
  Duration handshake_timeout = std::chrono::milliseconds(300);
  int handshake_attempts = 3;
};

}  // namespace quorvexia::dac::lasercube_network
