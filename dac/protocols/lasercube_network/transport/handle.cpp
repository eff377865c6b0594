#include "dac/protocols/lasercube_network/transport/handle.hpp"

#include <array>
#include <system_error>

#include "dac/protocols/lasercube_network/transport/worker.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::dac::lasercube_network {

using namespace std::chrono_literals;

namespace {

CommunicationError io(net::IoError e) { return CommunicationError::from_io(std::move(e)); }

net::IoResult<net::UdpSocket> connected_socket(const net::SocketAddress& device, std::uint16_t port) {
  net::SocketAddress any;
  if (!device.is_v4()) any.ip = Ipv6Address{};
  auto socket = net::UdpSocket::bind(any);
  if (!socket) return socket;
  // An IPv6 destination loses its flow information and scope.
  if (auto r = socket->connect(net::SocketAddress{device.ip, port}); !r)
    return std::unexpected(std::move(r.error()));
  return socket;
}

}  // namespace

CommResult<> verify_reachable(net::UdpSocket& socket, Duration attempt_timeout, int attempts) {
  std::optional<CommunicationError> failure;
  if (auto r = socket.set_read_timeout(attempt_timeout); !r) return std::unexpected(io(std::move(r.error())));
  bool reached = false;
  std::array<std::uint8_t, 1500> buffer{};
  for (int attempt = 0; attempt < attempts && !reached && !failure; ++attempt) {
    if (auto sent = socket.send(std::span(&cmd::FullInfo, 1)); !sent) {
      failure = io(std::move(sent.error()));
      break;
    }
    while (true) {
      auto got = socket.recv(buffer);
      if (!got) {
        if (!got.error().is_timeout()) failure = io(std::move(got.error()));
        break;
      }
      if (*got > 0 && buffer[0] == cmd::FullInfo) {
        reached = true;
        break;
      }
    }
  }
  if (auto r = socket.set_read_timeout(1s); !r) return std::unexpected(io(std::move(r.error())));
  if (failure) return std::unexpected(std::move(*failure));
  if (!reached) {
    return std::unexpected(
        CommunicationError::protocol("LaserCube network device did not respond to full-info handshake"));
  }
  return {};
}

TransportHandle::TransportHandle(engine::Sender<TransportCommand> data,
                                 engine::Sender<PriorityCommand> priority,
                                 std::shared_ptr<std::atomic<std::uint64_t>> generation_counter,
                                 SharedTransportState shared, std::shared_ptr<PointBufferPool> spare)
    : data_sender(std::move(data)),
      priority_sender(std::move(priority)),
      generation(std::move(generation_counter)),
      state(std::move(shared)),
      pool(std::move(spare)) {}

CommResult<std::unique_ptr<TransportHandle>> TransportHandle::connect(const AddressedDevice& device,
                                                                      const Clock& clock,
                                                                      TransportTimings timings) {
  auto command = connected_socket(device.addr, device.command_port);
  if (!command) return std::unexpected(io(std::move(command.error())));
  auto data = connected_socket(device.addr, device.data_port);
  if (!data) return std::unexpected(io(std::move(data.error())));
  if (auto r = data->set_nonblocking(true); !r) return std::unexpected(io(std::move(r.error())));
  for (const Bytes& datagram : startup_commands(device.status, device.profile.remote_buffer_cutoff)) {
    for (int i = 0; i < 2; ++i) {
      if (auto sent = command->send(datagram); !sent) return std::unexpected(io(std::move(sent.error())));
    }
  }
  if (auto reached = verify_reachable(*command, timings.handshake_timeout, timings.handshake_attempts);
      !reached) {
    return std::unexpected(std::move(reached.error()));
  }
  if (auto r = command->set_nonblocking(true); !r) return std::unexpected(io(std::move(r.error())));

  SharedTransportState state(device.status, device.profile, clock);
  auto generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto pool = std::make_shared<PointBufferPool>(kPointPoolCapacity);
  auto [data_tx, data_rx] = engine::make_channel<TransportCommand>(kDataChannelCapacity);
  auto [priority_tx, priority_rx] = engine::make_channel<PriorityCommand>();
  std::unique_ptr<TransportHandle> handle(
      new TransportHandle(std::move(data_tx), std::move(priority_tx), generation, state, pool));
  WorkerParts parts{device, std::move(*command), std::move(*data),       state,  generation,
                    pool,   std::move(data_rx),  std::move(priority_rx), timings};
  try {
    handle->worker = engine::spawn_realtime("lasercube-network-transport", [parts = std::move(parts)]() mutable {
      TransportWorker(std::move(parts)).run();
    });
  } catch (const std::system_error& e) {
    handle->state.lock()->connected = false;
    return std::unexpected(CommunicationError::protocol(e.what()));
  }
  return handle;
}

void TransportHandle::shutdown() {
  const std::uint64_t g = new_generation();
  (void)priority_sender.send(PriorityCommand{PriorityCommand::Kind::Shutdown, false, g});
  if (worker) {
    if (worker->joinable()) worker->join();
    worker.reset();
  }
  state.lock()->connected = false;
}

TransportHandle::~TransportHandle() { shutdown(); }

}  // namespace quorvexia::dac::lasercube_network
