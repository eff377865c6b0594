#include "dac/protocols/lasercube_network/discovery.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "dac/protocols/lasercube_network/backend.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::lasercube_network {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& lc_discovery_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::lasercube_network::discovery");
  return l;
}

constexpr int kMaxDevices = 10;
const Ipv4Address kEveryone{{255, 255, 255, 255}};

std::string local_text(const net::UdpSocket& socket) {
  auto local = socket.local_address();
  return local ? "Ok(" + local->to_string() + ")" : "Err(" + local.error().message + ")";
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

DiscoverDacs::DiscoverDacs(std::vector<net::UdpSocket> interface_sockets, net::UdpSocket main_socket,
                           std::optional<net::UdpSocket> passive_socket, std::uint16_t command_port)
    : interface_sockets_(std::move(interface_sockets)),
      main_socket_(std::move(main_socket)),
      passive_socket_(std::move(passive_socket)),
      command_port_(command_port) {}

std::optional<OriginDatagram> DiscoverDacs::recv_interface() {
  for (std::size_t i = 0; i < interface_sockets_.size(); ++i) {
    auto got = interface_sockets_[i].recv_from(buffer_);
    if (got) {
      lc_discovery_logger().trace("discovery: {} bytes from {} on interface socket {}", got->size,
                                  got->from.to_string(), local_text(interface_sockets_[i]));
      return OriginDatagram{got->size, got->from, {PacketOrigin::Kind::Interface, i}};
    }
    if (!got.error().is_timeout()) {
      lc_discovery_logger().debug("discovery: failed to receive from interface socket {}: {}",
                                  local_text(interface_sockets_[i]), got.error().message);
    }
  }
  if (!passive_socket_) return std::nullopt;
  while (true) {
    auto got = passive_socket_->recv_from(buffer_);
    if (!got) {
      if (!got.error().is_timeout()) {
        lc_discovery_logger().debug("discovery: failed to receive from passive socket: {}",
                                    got.error().message);
      }
      return std::nullopt;
    }
    // The scan's own alive broadcasts come back from our interface addresses.
    const bool own =
        std::any_of(interface_sockets_.begin(), interface_sockets_.end(), [&](const net::UdpSocket& s) {
          auto local = s.local_address();
          return local && local->ip == got->from.ip;
        });
    if (own) continue;
    lc_discovery_logger().trace("discovery: {} bytes from {} on passive socket", got->size,
                                got->from.to_string());
    return OriginDatagram{got->size, got->from, {PacketOrigin::Kind::Passive, 0}};
  }
}

net::IoResult<AddressedDevice> DiscoverDacs::next_device() {
  while (true) {
    std::optional<OriginDatagram> datagram = recv_interface();
    if (!datagram) {
      auto got = main_socket_.recv_from(buffer_);
      if (!got) {
        if (got.error().is_timeout()) {
          datagram = recv_interface();
          if (!datagram) return std::unexpected(std::move(got.error()));
        } else if (got.error().kind == net::IoErrorKind::ConnectionReset) {
          lc_discovery_logger().debug("discovery: ignoring connection reset from main socket: {}",
                                      got.error().message);
          continue;
        } else {
          return std::unexpected(std::move(got.error()));
        }
      } else {
        lc_discovery_logger().trace("discovery: {} bytes from {} on main socket", got->size,
                                    got->from.to_string());
        // Not from an interface socket, so an answer goes out from the main socket.
        datagram = OriginDatagram{got->size, got->from, {PacketOrigin::Kind::Passive, 0}};
      }
    }
    const auto d = std::span<const std::uint8_t>(buffer_).first(datagram->size);
    const IpAddress& ip = datagram->from.ip;
    const bool seen = std::find(seen_addresses_.begin(), seen_addresses_.end(), ip) != seen_addresses_.end();
    if (d.size() == 2 && d[0] == cmd::Alive && d[1] == 0) {
      if (seen) continue;
      lc_discovery_logger().debug("discovery: alive response from {}, sending unicast full-info request",
                                  net::ip_to_string(ip));
      const net::SocketAddress to{ip, command_port_};
      net::UdpSocket& from = datagram->origin.kind == PacketOrigin::Kind::Interface
                                 ? interface_sockets_[datagram->origin.index]
                                 : main_socket_;
      if (auto sent = from.send_to(std::span(&cmd::FullInfo, 1), to); !sent) {
        lc_discovery_logger().warn("discovery: unicast full-info request to {} failed: {}", to.to_string(),
                                   sent.error().message);
      }
      continue;
    }
    if (seen) continue;
    auto status = LaserCubeNetworkStatus::parse(d, ip);
    if (!status) {
      lc_discovery_logger().debug("discovery: discarding {}-byte packet from {}: {}", d.size(),
                                  datagram->from.to_string(), status.error().message);
      continue;
    }
    lc_discovery_logger().debug("discovery: found device at {} (model: \"{}\")", datagram->from.to_string(),
                                status->model_name);
    seen_addresses_.push_back(ip);
    const ConnectionProfile profile = ConnectionProfile::for_status(*status);
    return AddressedDevice{std::move(*status), profile, datagram->from, kCommandPort, kDataPort};
  }
}

std::vector<net::UdpSocket> make_interface_sockets(const std::vector<net::InterfaceAddress>& interfaces) {
  std::vector<net::UdpSocket> sockets;
  for (const net::InterfaceAddress& interface : interfaces) {
    auto socket = net::broadcast_socket_bound_to(interface.address);
    if (!socket) {
      lc_discovery_logger().debug("discovery: failed to create broadcast socket on {}: {}",
                                  interface.address.to_string(), socket.error().message());
      continue;
    }
    sockets.emplace_back(std::move(*socket));
  }
  return sockets;
}

net::IoResult<net::UdpSocket> make_passive_alive_socket(std::uint16_t port) {
  auto socket = net::UdpSocket::open_v4();
  if (!socket) return socket;
  for (auto step :
       {socket->set_broadcast(true), socket->set_reuse_address(true), socket->set_reuse_port(true),
        socket->bind_to(net::SocketAddress::v4(0, 0, 0, 0, port)), socket->set_nonblocking(true)}) {
    if (!step) return std::unexpected(std::move(step.error()));
  }
  return socket;
}

void send_discovery_broadcasts(net::UdpSocket& main_socket, net::UdpSocket* passive_socket,
                               const std::vector<net::InterfaceAddress>& interfaces,
                               std::vector<net::UdpSocket>& interface_sockets) {
  net::UdpSocket& alive_sender = passive_socket ? *passive_socket : main_socket;
  const auto full_info = std::span(&cmd::FullInfo, 1);
  const auto alive = std::span(&cmd::Alive, 1);
  for (const net::InterfaceAddress& interface : interfaces) {
    const Ipv4Address directed = net::directed_broadcast(interface);
    lc_discovery_logger().debug("discovery: interface {} netmask {} -> directed broadcast {}",
                                interface.address.to_string(), interface.netmask.to_string(),
                                directed.to_string());
    for (int round = 0; round < 2; ++round) {
      for (const auto& [sender, bytes, port] : {std::tuple{&main_socket, full_info, kCommandPort},
                                                std::tuple{&alive_sender, alive, kAlivePort}}) {
        const auto to = net::SocketAddress::v4(directed, port);
        if (auto sent = sender->send_to(bytes, to); !sent) {
          lc_discovery_logger().debug("discovery: directed broadcast to {} failed: {}", to.to_string(),
                                      sent.error().message);
        }
      }
    }
  }
  if (interfaces.empty()) lc_discovery_logger().warn("discovery: no usable network interfaces found");
  for (int round = 0; round < 2; ++round) {
    if (auto sent = main_socket.send_to(full_info, net::SocketAddress::v4(kEveryone, kCommandPort)); !sent) {
      lc_discovery_logger().warn("discovery: limited broadcast (cmd) failed: {}", sent.error().message);
    }
    if (auto sent = alive_sender.send_to(alive, net::SocketAddress::v4(kEveryone, kAlivePort)); !sent) {
      lc_discovery_logger().warn("discovery: limited broadcast (alive) failed: {}", sent.error().message);
    }
  }
  for (net::UdpSocket& socket : interface_sockets) {
    for (int round = 0; round < 2; ++round) {
      if (auto sent = socket.send_to(full_info, net::SocketAddress::v4(kEveryone, kCommandPort)); !sent) {
        lc_discovery_logger().debug("discovery: per-interface limited full-info broadcast from {} failed: {}",
                                    local_text(socket), sent.error().message);
      }
      if (auto sent = socket.send_to(alive, net::SocketAddress::v4(kEveryone, kAlivePort)); !sent) {
        lc_discovery_logger().debug("discovery: per-interface limited broadcast from {} failed: {}",
                                    local_text(socket), sent.error().message);
      }
    }
  }
}

DiscoveredDevice device_of(const AddressedDevice& device) {
  const LaserCubeNetworkStatus& s = device.status;
  const std::string ip = net::ip_to_string(s.ip);
  std::string key = trimmed(s.serial_number);
  if (key.empty() || std::all_of(key.begin(), key.end(), [](char c) { return c == '0'; })) key = ip;
  DiscoveredDeviceInfo info =
      DiscoveredDeviceInfo::make(DacFamily::LaserCubeNetwork, "lasercube-network:" + key,
                                 s.model_name.empty() ? "LaserCube " + ip : s.model_name + " " + ip);
  if (const std::string alias = "lasercube-network:" + ip; alias != info.stable_id)
    info.alias_ids.push_back(alias);
  info.hardware_name = s.serial_number;
  info.ip_address = s.ip;
  auto data = std::make_unique<LaserCubeConnectData>();
  data->device = device;
  DiscoveredDevice out = DiscoveredDevice::make(std::move(info), std::move(data));
  out.caps = DacCapabilities{device.profile.max_udp_samples_per_packet, 1,
                             s.point_rate_max ? s.point_rate_max : 30000, OutputModel::NetworkFifo};
  return out;
}

std::vector<DiscoveredDevice> list_devices(DiscoverDacs& scan) {
  std::vector<DiscoveredDevice> devices;
  for (int call = 0; call < kMaxDevices; ++call) {
    auto next = scan.next_device();
    if (next) {
      devices.push_back(device_of(*next));
    } else if (next.error().is_timeout()) {
      break;
    }
  }
  return devices;
}

std::vector<DiscoveredDevice> LaserCubeNetworkDiscoverer::scan() {
  auto main = net::UdpSocket::open_v4();
  if (!main) return {};
  for (auto step : {main->set_broadcast(true), main->set_reuse_address(true),
                    main->bind_to(net::SocketAddress{}), main->set_read_timeout(1s)}) {
    if (!step) return {};
  }
  auto interfaces = net::get_local_interfaces();
  if (!interfaces) {
    lc_discovery_logger().warn("discovery: failed to enumerate interfaces: {}", interfaces.error().message());
  }
  const std::vector<net::InterfaceAddress> list = interfaces.value_or(std::vector<net::InterfaceAddress>{});
  std::vector<net::UdpSocket> interface_sockets = make_interface_sockets(list);
  std::optional<net::UdpSocket> passive;
  if (auto made = make_passive_alive_socket(); made) {
    passive.emplace(std::move(*made));
  } else {
    lc_discovery_logger().debug("discovery: could not bind passive listener on port {}: {}", kAlivePort,
                                made.error().message);
  }
  send_discovery_broadcasts(*main, passive ? &*passive : nullptr, list, interface_sockets);
  DiscoverDacs state(std::move(interface_sockets), std::move(*main), std::move(passive));
  if (!state.main_socket().set_read_timeout(receive_timeout_)) return {};
  return list_devices(state);
}

Result<BackendKind> LaserCubeNetworkDiscoverer::connect(std::unique_ptr<ConnectData> data) {
  auto* mine = dynamic_cast<LaserCubeConnectData*>(data.get());
  if (!mine) return fail(misrouted_connect_data("LaserCube Network"));
  return BackendKind::fifo(std::make_unique<LaserCubeNetworkBackend>(mine->device));
}

}  // namespace quorvexia::dac::lasercube_network
