#include "dac/protocols/ether_dream/discovery.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "dac/protocols/ether_dream/backend.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::ether_dream {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& ed_discovery_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::ether_dream::discovery");
  return l;
}

}  // namespace

net::IoResult<RecvDacBroadcasts> RecvDacBroadcasts::open(std::uint16_t port) {
  auto socket = net::UdpSocket::open_v4();
  if (!socket) return std::unexpected(std::move(socket.error()));
  for (auto set : {socket->set_reuse_address(true), socket->set_reuse_port(true)}) {
    if (!set) return std::unexpected(std::move(set.error()));
  }
  if (auto bound = socket->bind_to(net::SocketAddress::v4(0, 0, 0, 0, port)); !bound) {
    return std::unexpected(std::move(bound.error()));
  }
  return RecvDacBroadcasts(std::move(*socket));
}

net::IoResult<std::pair<BroadcastInfo, net::SocketAddress>> RecvDacBroadcasts::next_broadcast() {
  auto got = socket_.recv_from(buffer_);
  if (!got) return std::unexpected(std::move(got.error()));
  if (got->size < BroadcastInfo::kSize) {
    return std::unexpected(net::IoError::make(
        net::IoErrorKind::UnexpectedEof,
        fmt::format("received {} bytes, expected at least {}", got->size, BroadcastInfo::kSize)));
  }
  return std::pair{BroadcastInfo::read(buffer_), got->from};
}

DiscoveredDevice device_of(const BroadcastInfo& broadcast, const IpAddress& ip) {
  const auto& m = broadcast.mac_address;
  DiscoveredDeviceInfo info = DiscoveredDeviceInfo::make(
      DacFamily::EtherDream,
      fmt::format("etherdream:{:02x}:{:02x}:{:02x}:{:02x}:{:02x}:{:02x}", m[0], m[1], m[2], m[3], m[4], m[5]),
      net::ip_to_string(ip));
  info.mac_address = m;
  info.ip_address = ip;
  auto sighting = std::make_unique<EtherDreamSighting>();
  sighting->broadcast = broadcast;
  sighting->ip = ip;
  DiscoveredDevice device = DiscoveredDevice::make(std::move(info), std::move(sighting));
  device.caps = DacCapabilities{broadcast.capacity_or_default(), 1, broadcast.max_rate_or_default(),
                                OutputModel::NetworkFifo};
  return device;
}

std::vector<DiscoveredDevice> EtherDreamDiscoverer::scan() {
  auto listener = RecvDacBroadcasts::open();
  if (!listener) {
    ed_discovery_logger().warn("Ether Dream discovery: failed to bind UDP broadcast socket: {}",
                               listener.error().message);
    return {};
  }
  if (auto set = listener->socket().set_read_timeout(200ms); !set) {
    ed_discovery_logger().warn("Ether Dream discovery: failed to set socket timeout: {}",
                               set.error().message);
    return {};
  }
  const auto deadline = std::chrono::steady_clock::now() + window_;
  std::vector<std::array<std::uint8_t, 6>> seen;
  std::vector<DiscoveredDevice> devices;
  while (std::chrono::steady_clock::now() < deadline) {
    auto next = listener->next_broadcast();
    if (!next) {
      if (!next.error().is_timeout()) {
        ed_discovery_logger().warn("Ether Dream discovery: recv error: {}", next.error().message);
      }
      continue;
    }
    const auto& [broadcast, from] = *next;
    if (std::find(seen.begin(), seen.end(), broadcast.mac_address) != seen.end()) continue;
    seen.push_back(broadcast.mac_address);
    devices.push_back(device_of(broadcast, from.ip));
  }
  return devices;
}

Result<BackendKind> EtherDreamDiscoverer::connect(std::unique_ptr<ConnectData> data) {
  auto* sighting = dynamic_cast<EtherDreamSighting*>(data.get());
  if (!sighting) return fail(misrouted_connect_data("EtherDream"));
  net::SocketAddress address{sighting->ip, kCommandPort};
  return BackendKind::fifo(std::make_unique<EtherDreamBackend>(sighting->broadcast, address));
}

}  // namespace quorvexia::dac::ether_dream
